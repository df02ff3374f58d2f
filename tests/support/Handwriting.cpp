#include "support/Handwriting.h"

#include "model/Page.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "support/AnswerSheet.h"
#include "tools/sample/SheetBuilding.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <random>

namespace {

// The middle line of each segment's bar in template units (24 across, 48 down), from end to end;
// the dots are a point.
struct TBarLine {
    float U0, V0, U1, V1;
};
constexpr TBarLine kBarLines[kDigitSegmentCount] = {
    {4, 4, 20, 4},   {3, 5, 3, 21},   {12, 14, 12, 14}, {21, 5, 21, 21},  {5, 24, 19, 24},
    {3, 27, 3, 43},  {12, 34, 12, 34}, {21, 27, 21, 43}, {4, 44, 20, 44}, {12, 44, 12, 44},
};

// A student's hand on a picture of the page.
class THand {
public:
    THand(QImage& Picture, const QTransform& PageToPicture, const TWriter& Writer, unsigned Seed)
        : fPainter(&Picture), fWriter(Writer), fRandom(Seed)
    {
        fPainter.setRenderHint(QPainter::Antialiasing);
        fPainter.setTransform(PageToPicture);
    }

    // Blackens a bubble almost to its outline, a little off its middle.
    void FillBubble(const TRectF& Figure)
    {
        const double d = 0.85 * std::min(Figure.Width, Figure.Height);
        const QPointF c(Figure.X + Figure.Width / 2 + Off(0.05 * d), Figure.Y + Figure.Height / 2 + Off(0.05 * d));
        fPainter.setPen(Qt::NoPen);
        fPainter.setBrush(fWriter.Ink);
        fPainter.drawEllipse(c, d / 2, d / 2);
    }

    // Blackens Share of a bubble's circle: all of it but a segment cut off by a chord at a random
    // angle, as a student who stops short of one side.
    void FillShare(const TRectF& Figure, double Share)
    {
        const double r = std::min(Figure.Width, Figure.Height) / 2;
        const QPointF c(Figure.X + Figure.Width / 2, Figure.Y + Figure.Height / 2);
        QPainterPath circle;
        circle.addEllipse(c, r, r);
        // The chord's distance from the middle that cuts off 1 - Share of the circle's area: the
        // segment of half-angle t has the share (2t - sin 2t) / (2 pi).
        double lo = 0, hi = std::numbers::pi / 2;
        for (int i = 0; i < 60; ++i) {
            const double t = (lo + hi) / 2;
            ((2 * t - std::sin(2 * t)) / (2 * std::numbers::pi) < 1 - Share ? lo : hi) = t;
        }
        const double d = r * std::cos(lo);
        QPainterPath kept;
        kept.addRect(QRectF(-2 * r, -2 * r, 2 * r + d, 4 * r));
        const double angle = std::uniform_real_distribution<double>(0, 360)(fRandom);
        fPainter.setPen(Qt::NoPen);
        fPainter.setBrush(fWriter.Ink);
        fPainter.drawPath(circle.intersected(QTransform().translate(c.x(), c.y()).rotate(angle).map(kept)));
    }

    // A mark in an empty bubble that is no answer.
    void Stray(const TRectF& Figure, TStray Kind)
    {
        const double r = std::min(Figure.Width, Figure.Height) / 2;
        const QPointF c(Figure.X + Figure.Width / 2 + Off(0.15 * r), Figure.Y + Figure.Height / 2 + Off(0.15 * r));
        switch (Kind) {
        case TStray::Line: {
            const double angle = std::uniform_real_distribution<double>(0, std::numbers::pi)(fRandom);
            const QPointF reach(1.2 * r * std::cos(angle), 1.2 * r * std::sin(angle));
            fPainter.setPen(QPen(fWriter.Ink, fWriter.StrokeWidth, Qt::SolidLine, Qt::RoundCap));
            fPainter.drawLine(c - reach, c + reach);
            break;
        }
        case TStray::Dot:
            fPainter.setPen(Qt::NoPen);
            fPainter.setBrush(fWriter.Ink);
            fPainter.drawEllipse(c, 0.5, 0.5);
            break;
        case TStray::Erasure: {
            // What a rubber leaves of a full fill: a fifth of the ink, smeared a little wider.
            QColor faint = fWriter.Ink;
            faint.setAlphaF(0.2f);
            fPainter.setPen(Qt::NoPen);
            fPainter.setBrush(faint);
            fPainter.drawEllipse(c, 1.05 * r, 1.05 * r);
            break;
        }
        case TStray::None:
            break;
        }
    }

    // One stroke along the bar of segment k (0-based) of a cell, off its middle line by up to
    // the writer's wander across the bar, slightly slanted and not quite from end to end.
    void Stroke(const TRectF& Cell, int k)
    {
        const TBarLine& bar = kBarLines[k];
        const float uUnit = Cell.Width / kDigitTemplateWidth, vUnit = Cell.Height / kDigitTemplateHeight;
        const bool dot = bar.U0 == bar.U1 && bar.V0 == bar.V1;
        const bool across = bar.V0 == bar.V1; // a horizontal bar strays up and down
        const double wander = fWriter.Wander;
        const double offset = Off(wander);
        const double slant = Off(0.3 * wander);
        const double off0 = std::clamp(offset + slant, -wander, wander), off1 = std::clamp(offset - slant, -wander, wander);
        QPointF from(Cell.X + bar.U0 * uUnit, Cell.Y + bar.V0 * vUnit), to(Cell.X + bar.U1 * uUnit, Cell.Y + bar.V1 * vUnit);
        if (dot) {
            from += QPointF(Off(wander) - 0.5 * uUnit, Off(wander));
            to = from + QPointF(uUnit, 0);
        } else if (across) {
            from += QPointF(Off(uUnit), off0);
            to += QPointF(Off(uUnit), off1);
        } else {
            from += QPointF(off0, Off(vUnit));
            to += QPointF(off1, Off(vUnit));
        }
        fPainter.setPen(QPen(fWriter.Ink, fWriter.StrokeWidth, Qt::SolidLine, Qt::RoundCap));
        fPainter.drawLine(from, to);
    }

private:
    double Off(double Most) { return std::uniform_real_distribution<double>(-Most, Most)(fRandom); }

    QPainter fPainter;
    TWriter fWriter;
    std::mt19937 fRandom;
};

// Each character of Value in its cell, one stroke along every segment of its pattern.
void WriteDigitsBy(THand& Hand, const TVisualDigit& Digit, const QString& Value)
{
    const std::vector<TRectF> cells = Digit.Cells();
    for (size_t i = 0; i < cells.size() && qsizetype(i) < Value.size(); ++i) {
        const char* pattern = kDigitPatterns[size_t(DigitPatternRow(Value[qsizetype(i)]))];
        for (int k = 0; k < kDigitSegmentCount; ++k)
            // The point lies inside the bottom bar: a stroke along the bar covers it.
            if (pattern[k] == '1' && !(k == 9 && pattern[8] == '1'))
                Hand.Stroke(cells[i], k);
    }
}

// What a hand does to one bubble, given its figure.
using TBubbleHand = std::function<void(THand&, const TRectF&)>;

// The sheet printed with its form only at Dpi, then filled in: Answer on every bubble the
// sheet's answers fill, Empty (when given) on every other, and the digits written.
QImage FillIn(TAnswerSheet& Sheet, double Dpi, const TWriter& Writer, unsigned Seed, const TBubbleHand& Answer,
              const TBubbleHand& Empty = {})
{
    // The program draws no answers: the form is printed empty and the student fills it in.
    std::vector<QString> answers;
    for (TVisualSet* set : Sheet.Sets) {
        answers.push_back(set->CharSet().FilledCells());
        set->CharSet().ClearFilledCells();
    }
    const QString digits = Sheet.Digit->FillingValue();
    Sheet.Digit->ClearFillingValue();
    QImage picture = RenderSheet(*Sheet.Page, Dpi);
    for (size_t i = 0; i < answers.size(); ++i)
        Sheet.Sets[i]->CharSet().SetFilledCells(answers[i]);
    Sheet.Digit->SetFillingValue(digits);

    THand hand(picture, PageToPicture(*Sheet.Page), Writer, Seed);
    for (size_t i = 0; i < answers.size(); ++i) {
        const std::vector<TSetCell> cells = Sheet.Sets[i]->Cells();
        for (size_t j = 0; j < cells.size(); ++j) {
            if (Sheet.Sets[i]->CharSet().IsFilled(int(j)))
                Answer(hand, cells[j].Figure);
            else if (Empty)
                Empty(hand, cells[j].Figure);
        }
    }
    WriteDigitsBy(hand, *Sheet.Digit, digits);
    return picture;
}

} // namespace

TWriter Pen(double Wander)
{
    return {QColor(25, 45, 150), 0.8, Wander};
}

TWriter BlackPen(double Wander)
{
    return {QColor(20, 20, 30), 0.7, Wander};
}

TWriter Pencil(double Wander)
{
    return {QColor(95, 95, 100), 0.9, Wander};
}

QImage FillInByHand(TAnswerSheet& Sheet, double Dpi, const TWriter& Writer, unsigned Seed)
{
    return FillIn(Sheet, Dpi, Writer, Seed, [](THand& Hand, const TRectF& Figure) { Hand.FillBubble(Figure); });
}

QImage FillInPartly(TAnswerSheet& Sheet, double Dpi, const TWriter& Writer, const TPartialFill& Fill, unsigned Seed)
{
    return FillIn(
        Sheet, Dpi, Writer, Seed, [&](THand& Hand, const TRectF& Figure) { Hand.FillShare(Figure, Fill.Share); },
        [&](THand& Hand, const TRectF& Figure) { Hand.Stray(Figure, Fill.Stray); });
}

void WriteDigits(QImage& Picture, const QTransform& PageToPicture, const TVisualDigit& Digit, const QString& Value,
                 const TWriter& Writer, unsigned Seed)
{
    THand hand(Picture, PageToPicture, Writer, Seed);
    WriteDigitsBy(hand, Digit, Value);
}

void DrawDot(QImage& Picture, const TPage& Page, TPointF Centre, double Diameter, QColor Ink)
{
    QPainter painter(&Picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(PageToPicture(Page));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    painter.drawEllipse(QPointF(Centre.X, Centre.Y), Diameter / 2, Diameter / 2);
}
