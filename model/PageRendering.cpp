// Drawing whole pages: into a canvas through an off-screen bitmap, fitted as a preview, the
// designer's grid, and the SVG form.

#include "model/Project.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "model/Page.h"
#include "model/PageView.h"
#include "model/QuickPixel.h"
#include "model/Quorima.h"

namespace {

// More grid lines than this in one direction are more than any view shows: such a grid (a step
// far below a pixel of a damaged view) is not drawn.
constexpr double kMaxGridLines = 100000;
// Grid lines closer than this many display pixels are spread to it.
constexpr float kMinGridPixels = 8;

bool HasArea(int Width, int Height)
{
    return Width > 0 && Height > 0;
}

bool HasSize(const TPage& Page)
{
    const float w = Page.Size()->X();
    const float h = Page.Size()->Y();
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// The smoothing and text-rendering settings of the application object, numbered as the drawing
// library of the first program numbered them: smoothing 2 (high quality), 4 (antialias) and
// 5 (antialias 8x4) smooth edges; text hints 1 and 2 (single bit per pixel) do not smooth text.
void ApplyQuality(QPainter& g, const TQuorima& Quorima)
{
    const int smoothing = Quorima.GSmoothingMode();
    const int textHint = Quorima.GTextRenderingHint();
    g.setRenderHint(QPainter::Antialiasing, smoothing == 2 || smoothing == 4 || smoothing == 5);
    g.setRenderHint(QPainter::TextAntialiasing, textHint != 1 && textHint != 2);
}

// Smoothing off (the default of a new graphics), pictures scaled smoothly (its default too).
void ApplyDefaultQuality(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// A white bitmap of the area; a null image when the area is too large to allocate.
QImage NewPageBitmap(int Width, int Height)
{
    QImage bitmap(Width, Height, QImage::Format_ARGB32);
    if (!bitmap.isNull())
        bitmap.fill(Qt::white);
    return bitmap;
}

// The whole bitmap onto the canvas at its top-left corner, replacing what was there.
void CopyToCanvas(QPainter& Canvas, const QImage& Bitmap)
{
    Canvas.save();
    if (Canvas.paintEngine() && Canvas.paintEngine()->hasFeature(QPaintEngine::PorterDuff))
        Canvas.setCompositionMode(QPainter::CompositionMode_Source);
    Canvas.drawImage(QPoint(0, 0), Bitmap);
    Canvas.restore();
}

// Lines of one direction at 0 and every multiple of Step inside (Low, High): first 0, -Step,
// -2 Step ... while above Low, then 0, Step ... while below High, so that the line at 0 is drawn
// twice. Positions are stepped in single precision.
template <typename F>
void ForEachGridLine(float Low, float High, float Step, F Line)
{
    for (float v = 0; v > Low; v = v - Step)
        Line(v);
    for (float v = 0; v < High; v = v + Step)
        Line(v);
}

float GridStep(float Step, float ActualScale, float ReverseActualScale)
{
    return Step * ActualScale < kMinGridPixels ? kMinGridPixels * ReverseActualScale : Step;
}

// The lines are walked from 0 to both edges, also where 0 lies far outside the view.
bool GridLinesBounded(float Low, float High, float Step)
{
    return std::isfinite(Step) && Step > 0 && std::isfinite(Low) && std::isfinite(High)
        && (std::max(0.0, -double(Low)) + std::max(0.0, double(High))) / Step <= kMaxGridLines;
}

struct TDrawMode {
    bool Print;
    bool Preview;
    bool Contour;
};

// The page set up for the Width x Height area of g and drawn with the application's smoothing,
// under or over the designer's grid (never on paper).
void DrawPageView(const TProject& Project, TPage& Page, QPainter& g, TLayer* slayer, int Width, int Height,
                  TDrawMode Mode)
{
    const TQuorima& quorima = *Project.Quorima();
    const bool grid = quorima.GridVisible() && !Mode.Print;
    ApplyDefaultQuality(g);
    Page.InitOriginAndScale(&g, Width, Height, Mode.Print, Mode.Preview);
    if (grid && !quorima.GridTop())
        Project.DrawGrid(&Page, g);
    ApplyQuality(g, quorima);
    Page.Draw(g, slayer, Mode.Print, Mode.Preview, Mode.Contour);
    g.setRenderHint(QPainter::Antialiasing, false);
    if (grid && quorima.GridTop())
        Project.DrawGrid(&Page, g);
}

} // namespace

void TProject::DrawPage(TPage* Page, QPainter& Canvas, TLayer* slayer, int Width, int Height, bool _print,
                        bool _preview, bool _contour) const
{
    if (!Page || !HasSize(*Page) || !HasArea(Width, Height))
        return;
    QImage bitmap = NewPageBitmap(Width, Height);
    if (bitmap.isNull())
        return;
    const TQuorima& quorima = *Quorima();
    {
        QPainter g(&bitmap);
        DrawPageView(*this, *Page, g, slayer, Width, Height, {_print, _preview, _contour});
    }
    if (!_print) {
        TQuickPixel pixels(bitmap);
        Page->Draw_Select(pixels, quorima.SelectionLayer());
    }
    if (StartActiveCursorSelectionRect() || StartActiveMoveOrEditVector()) {
        QPainter designer(&bitmap);
        if (StartActiveCursorSelectionRect()) {
            const TRect band = Page->PageRectToDisplayRect(ActiveCursorSelectionRect());
            DrawXorFrame(designer, TQuorima::MakeDisplayRect({band.Left, band.Top}, {band.Right, band.Bottom}));
        }
        if (StartActiveMoveOrEditVector())
            Page->Draw_MoveOrEditObjects(designer, quorima.SelectionLayer(), ActiveMoveOrEditVector());
    }
    CopyToCanvas(Canvas, bitmap);
}

void TProject::DrawPageOnPrinter(TPage* Page, QPainter& Canvas, int Width, int Height) const
{
    if (!Page || !HasSize(*Page) || !HasArea(Width, Height))
        return;
    Canvas.save();
    Canvas.setClipRect(QRect(0, 0, Width, Height), Qt::IntersectClip);
    DrawPageView(*this, *Page, Canvas, nullptr, Width, Height, {true, true, false});
    Canvas.restore();
}

void TProject::DrawFitPage(TPage* Page, QPainter& Canvas, int Width, int Height) const
{
    if (!Page || !HasSize(*Page) || !HasArea(Width, Height))
        return;
    QImage bitmap = NewPageBitmap(Width, Height);
    if (bitmap.isNull())
        return;
    {
        QPainter g(&bitmap);
        ApplyDefaultQuality(g);
        Page->InitFitOriginAndScale(&g, Width, Height);
        ApplyQuality(g, *Quorima());
        Page->Draw(g, nullptr, false, true, true);
    }
    CopyToCanvas(Canvas, bitmap);
}

void TProject::DrawGrid(TPage* Page, QPainter& g) const
{
    if (!Page || !HasSize(*Page))
        return;
    const TQuorima& quorima = *Quorima();
    const float scale = Page->ActualScale();
    const float reverse = Page->ReverseActualScale();
    const float stepX = GridStep(quorima.GridSteps().X, scale, reverse);
    const float stepY = GridStep(quorima.GridSteps().Y, scale, reverse);
    const TRectF& view = Page->ViewRect();
    const float left = view.X;
    const float top = view.Y;
    const float right = view.X + view.Width;
    const float bottom = view.Y + view.Height;
    if (!(view.Width > 0 && view.Height > 0) || !GridLinesBounded(left, right, stepX)
        || !GridLinesBounded(top, bottom, stepY))
        return;
    g.save();
    // Lines half a display pixel wide, unsmoothed, come out one pixel wide and in full colour; a
    // cosmetic pen does that at any zoom, where a thinner pen would come out faded.
    g.setPen(QPen(QColor::fromRgba(quorima.GridColor()), 0, Qt::SolidLine, Qt::FlatCap));
    ForEachGridLine(left, right, stepX, [&](float x) { g.drawLine(QPointF(x, top), QPointF(x, bottom)); });
    ForEachGridLine(top, bottom, stepY, [&](float y) { g.drawLine(QPointF(left, y), QPointF(right, y)); });
    g.restore();
}

QString TProject::DrawPage_SVG(TPage* Page, int Width, int Height, bool _print) const
{
    if (!Page)
        return {};
    QString sb = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
        "<svg version=\"1.1\" baseProfile=\"full\"\r\n"
        "xmlns=\"http://www.w3.org/2000/svg\"\r\n"
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n"
        "xmlns:ev=\"http://www.w3.org/2001/xml-events\"\r\n"
        "width = \"100%\" height = \"100%\" style=\"shape-rendering:auto;\">\r\n");
    Page->InitOriginAndScale_SVG(sb, Width, Height);
    // The elements of the designer's selection layer, as the page view shows them.
    Page->Draw_JS(sb, Quorima()->SelectionLayer(), _print);
    sb += QStringLiteral("</g>\r\n</svg>");
    return sb;
}
