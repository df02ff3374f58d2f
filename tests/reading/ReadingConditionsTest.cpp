// The readers on what real scans bring that a clean standard scan does not: resolutions from fax
// to 1200 dpi, a box printed off its registration, scanner blur, grain and JPEG, specks of dust.
// Each element is drawn and read alone, at its place on an answer sheet.

#include "model/ScanDataTable.h"
#include "model/VisualDigit.h"
#include "reading/DigitReader.h"
#include "support/AnswerSheet.h"
#include "support/Handwriting.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "tools/sample/ScanDistortions.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>
#include <random>

namespace {

constexpr double kResolutions[] = {100, 150, 200, 300, 600, 1000, 1200};

// A part of a page scanned alone: the picture, and the transform from page millimetres to its
// pixels that registration found.
struct TPartScan {
    QImage Image;
    TQuorimaMatris3D Registration;
    QTransform Printed; // where the page actually lies on the picture
};

class ReadingConditions : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Sheet = TAnswerSheet::Build(*Project);
        Answers = Sheet.Digit->FillingValue();
        Sheet.Digit->ClearFillingValue();
    }

    // The digit box printed empty at Dpi with 3 mm of paper around it, ShiftMm away from where
    // the registration puts it.
    TPartScan PrintDigitBox(double Dpi, QPointF ShiftMm) const
    {
        const TRectF r = Sheet.Digit->Rect()->RectF();
        const double s = Dpi / 25.4, margin = 3;
        TPartScan scan;
        scan.Image = QImage(int(std::lround((r.Width + 2 * margin) * s)), int(std::lround((r.Height + 2 * margin) * s)),
                            QImage::Format_RGB32);
        scan.Image.fill(Qt::white);
        const double dx = (margin - r.X) * s, dy = (margin - r.Y) * s;
        scan.Registration = {{{s, 0, dx}, {0, s, dy}, {0, 0, 1}}};
        scan.Printed = QTransform(s, 0, 0, s, dx + ShiftMm.x() * s, dy + ShiftMm.y() * s);
        QPainter g(&scan.Image);
        g.setRenderHint(QPainter::Antialiasing);
        g.setTransform(scan.Printed);
        Sheet.Digit->Draw(g, true);
        return scan;
    }

    QString ReadDigits(const QImage& Image, const TQuorimaMatris3D& Registration) const
    {
        QImage working = Image.convertToFormat(QImage::Format_RGB32);
        TScanDataTable table;
        TQuickPixel q(working);
        ReadVisualDigit(*Sheet.Digit, table, Registration, q, false, kNeutralCalibration);
        return table.ReadValue(Sheet.Digit->Link());
    }

    TAnswerSheet Sheet;
    QString Answers;
};

// What a scanner does at Dpi: optics that blur over a pixel or 0.04 mm, whichever is more,
// grain, and JPEG.
QImage Scanned(const QImage& Picture, double Dpi)
{
    QImage scanned = Noisy(Blurred(Picture, std::max(0.6, 0.04 * Dpi / 25.4)), 8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scanned.save(&buffer, "JPG", 85);
    return QImage::fromData(bytes, "JPG");
}

} // namespace

TEST_F(ReadingConditions, DigitsReadExactlyAtEveryResolution)
{
    // A stroke 0.35 mm off the middle of a bar leaves the bar's middle line at its edge, which a
    // pixel of a quarter of a millimetre (100 dpi) blurs into paper: sloppy hands are read from
    // 150 dpi up. Two hands at each resolution, in turn.
    const std::pair<const char*, TWriter> careful[] = {
        {"careful pencil", Pencil(kCarefulWander)}, {"careful black pen", BlackPen(kCarefulWander)}};
    const std::pair<const char*, TWriter> sloppy[] = {
        {"sloppy pen", Pen(kSloppyWander)}, {"sloppy pencil", Pencil(kSloppyWander)}, {"sloppy black pen", BlackPen(kSloppyWander)}};
    // Off the registration by less than the corner squares' search reaches at any resolution.
    const QPointF shifts[] = {{0.3, -0.2}, {-0.25, 0.3}};
    const QString blank(Answers.size(), u' ');
    for (size_t i = 0; i < std::size(kResolutions); ++i) {
        const double dpi = kResolutions[i];
        const QPointF shift = shifts[i % std::size(shifts)];
        SCOPED_TRACE(testing::Message() << dpi << " dpi, box off by " << shift.x() << ", " << shift.y() << " mm");
        TPartScan scan = PrintDigitBox(dpi, shift);
        EXPECT_EQ(ReadDigits(Scanned(scan.Image, dpi), scan.Registration), blank);
        const std::pair<const char*, TWriter> hands[]
            = {careful[i % std::size(careful)], dpi < 150 ? careful[(i + 1) % std::size(careful)] : sloppy[i % std::size(sloppy)]};
        for (const auto& [name, writer] : hands) {
            QImage written = scan.Image;
            WriteDigits(written, scan.Printed, *Sheet.Digit, Answers, writer, unsigned(dpi));
            EXPECT_EQ(ReadDigits(Scanned(written, dpi), scan.Registration), Answers) << name;
        }
    }
}

TEST_F(ReadingConditions, ASpeckInADotsPlaceDecidesNoDigit)
{
    // Specks below a quarter of a code cell (0.5 mm) in the colon's and the point's squares, of
    // written and of empty cells.
    const QString written = "0123456789";
    std::mt19937 random(4);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15);
    for (const double dpi : {150.0, 200.0, 300.0, 600.0})
        for (const double speck : {0.3, 0.38, 0.45}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, specks of " << speck << " mm");
            TPartScan scan = PrintDigitBox(dpi, {0, 0});
            WriteDigits(scan.Image, scan.Printed, *Sheet.Digit, written, Pen(kCarefulWander), 7);
            QPainter g(&scan.Image);
            g.setRenderHint(QPainter::Antialiasing);
            g.setTransform(scan.Printed);
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::black);
            for (const TRectF& cell : Sheet.Digit->Cells())
                for (const int segment : {3, 7, 10}) {
                    const TDigitSegmentPolygon dot = DigitSegmentPolygon(cell, segment);
                    const QPointF middle((dot.Corners[0].X + dot.Corners[2].X) / 2 + jitter(random),
                                         (dot.Corners[0].Y + dot.Corners[2].Y) / 2 + jitter(random));
                    if (segment != 10 || random() % 2)
                        g.drawEllipse(middle, speck / 2, speck / 2);
                }
            g.end();
            EXPECT_EQ(ReadDigits(Scanned(scan.Image, dpi), scan.Registration),
                      written + QString(Answers.size() - written.size(), u' '));
        }
}

TEST_F(ReadingConditions, DigitsReadExactlyUnderTheEdgeOfAShadow)
{
    // The edge of a 65 % shadow across the box, and a band down through its middle cells.
    const TShadowBand bands[] = {{0, 0.3, 0.6, 0.65}, {0.5, 0.1, 0.15, 0.65, true}};
    const QString blank(Answers.size(), u' ');
    for (const double dpi : {150.0, 300.0})
        for (const TShadowBand& band : bands) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, band " << (band.Vertical ? "down" : "across"));
            TPartScan scan = PrintDigitBox(dpi, {0, 0});
            EXPECT_EQ(ReadDigits(Scanned(Shadowed(scan.Image, band), dpi), scan.Registration), blank);
            WriteDigits(scan.Image, scan.Printed, *Sheet.Digit, Answers, Pencil(kCarefulWander), unsigned(dpi));
            EXPECT_EQ(ReadDigits(Scanned(Shadowed(scan.Image, band), dpi), scan.Registration), Answers);
        }
}
