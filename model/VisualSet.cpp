/*
 * Lays out and draws an answer set. SetCells turns the rectangle and the layout members into cell
 * slots, and SetPolygonCorners gives the corners of a polygon figure. Draw paints the optional
 * outer box, then for each cell an optional splitter line, the figure filled with the pre-filled
 * or the normal brush, and the char set's label, turned by the string style's angle. The
 * constructor gives a new set a 48 by 8 mm rectangle.
 */
#include "model/VisualSet.h"

#include "model/ElementPainting.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/VisualElementKind.h"

#include <QPainter>
#include <cmath>
#include <numbers>

// ---- cell geometry ----------------------------------------------------------------------------

float SetCellPitch(const TSetCellLayout& Layout)
{
    // A horizontal set 8 mm high has pitch 8 whatever its width.
    return Layout.Orientation == soHorizontal ? Layout.Rect.Height : Layout.Rect.Width;
}

std::vector<TSetCell> SetCells(const TSetCellLayout& Layout, int Count)
{
    std::vector<TSetCell> cells;
    // Enum bytes beyond the known values give no cells, so such a set draws only its outer box.
    if (Layout.Orientation > soVertical || Layout.Direction > sdInvert)
        return cells;
    const TRectF& r = Layout.Rect;
    const bool horizontal = Layout.Orientation == soHorizontal;
    const bool invert = Layout.Direction == sdInvert;
    const float pitch = SetCellPitch(Layout);
    const float halfPitch = pitch / 2.0f;
    const float halfGap = Layout.Intermediate / 2.0f;
    // A 48 by 8 horizontal set at X 0 with StartInterval 2 and Intermediate 1 has pitch 8 and
    // figures of side 7 inset by 0.5, with slots at 2, 10, 18, 26 and 34; a sixth slot at 42 would
    // end at 50 > 48, which stops the walk.
    const float side = pitch - Layout.Intermediate;
    const float first = horizontal ? r.X : r.Y;
    const float last = horizontal ? r.X + r.Width : r.Y + r.Height;
    // The slots are walked one pitch at a time, in single precision, exactly as the sheets were
    // always laid out; comparisons are written so that damaged (NaN) values fit nothing.
    float s = invert ? last - Layout.StartInterval : first + Layout.StartInterval;
    for (int i = 0; i < Count; ++i) {
        if (invert) {
            // An inverted set steps back before testing, so its first slot ends StartInterval
            // before the far edge; the same set with sdInvert has slots at 38, 30, 22, 14 and 6,
            // and the next one at -2 fails.
            s = s - pitch;
            if (!(s >= first))
                break;
        } else if (!(s + pitch <= last)) {
            break;
        }
        TSetCell cell;
        cell.SlotStart = s;
        // Cell i belongs to label i in either direction, so an inverted set numbers its labels
        // from the far edge.
        if (horizontal) {
            cell.Centre = {s + halfPitch, r.Y + halfPitch};
            cell.Figure = {s + halfGap, r.Y + halfGap, side, side};
        } else {
            cell.Centre = {r.X + halfPitch, s + halfPitch};
            cell.Figure = {r.X + halfGap, s + halfGap, side, side};
        }
        cells.push_back(cell);
        // An inverted walk has already stepped at the top of the loop.
        if (!invert)
            s = s + pitch;
    }
    return cells;
}

QPolygonF SetPolygonCorners(const TRectF& Figure, int Sides, float StartDegree)
{
    QPolygonF corners;
    if (Sides < TVisualSet::kMinCountOfSides || Sides > TVisualSet::kMaxCountOfSides)
        return corners;
    // The radius comes from the width alone; SetCells makes figures square. Sides 4 and
    // StartDegree 0 on a figure of width 7 at (0.5, 0.5) give the corners (7.5, 4), (4, 7.5),
    // (0.5, 4) and (4, 0.5).
    const float radius = Figure.Width / 2.0f;
    const float cx = Figure.X + Figure.Width / 2.0f;
    const float cy = Figure.Y + Figure.Height / 2.0f;
    const double start = double(StartDegree) * std::numbers::pi / 180.0;
    for (int j = 0; j < Sides; ++j) {
        const double t = start + j * 2.0 * std::numbers::pi / Sides;
        corners.append(QPointF(float(cx + radius * std::cos(t)), float(cy + radius * std::sin(t))));
    }
    return corners;
}

// ---- the element ------------------------------------------------------------------------------

TVisualSet::TVisualSet(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer)
    : TVisualElementKind(_Quorima, _Page, _Container, _Layer, veSet),
      fOutLineColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtLine)),
      fOutBrushColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtBrush)),
      fInLineColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtLine)),
      fInBrushColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtBrush)),
      fFontStyleBridge(std::make_unique<TFontStyleBridge>(_Quorima, this, true)),
      fStringStyleBridge(std::make_unique<TStringStyleBridge>(_Quorima, this))
{
    // At pitch 8 this default leaves room for six cells when there is no start interval.
    Rect()->Assign({0, 0, 48, 8});
}

TVisualSet::~TVisualSet() = default;

void TVisualSet::SetCountOfSides(int Value)
{
    if (Value >= kMinCountOfSides && Value <= kMaxCountOfSides)
        SetAndMarkChanged(fCountOfSides, Value);
}

TSetCellLayout TVisualSet::CellLayout() const
{
    return {Rect()->RectF(), fSetOrientation, fSetDirection, fStartInterval, fIntermediate};
}

void TVisualSet::Draw(QPainter& g, bool _print) const
{
    if (!IsLayerVisible(*this))
        return;
    g.save();
    // Without fOutLine, neither the outer fill nor its frame is drawn.
    if (fOutLine)
        FillAndOutlineRect(g, ToQRectF(Rect()->RectF()), BridgeColor(*fOutBrushColorStyleBridge),
                           LinePen(BridgeColor(*fOutLineColorStyleBridge), fOutLineWidth));
    const QPen cellPen = LinePen(BridgeColor(*fInLineColorStyleBridge), fInLineWidth);
    const QColor cellBrush = ArgbColor(BridgeColor(*fInBrushColorStyleBridge));
    // Pre-filled cells take FillingColor instead of the inner brush bridge's colour.
    const QColor fillBrush = ArgbColor(FillingColor(*this));
    const TFontStyle* font = fFontStyleBridge->FontStyle();
    // Without a font style the colour stays an invalid QColor, but DrawLabel then returns before
    // using it.
    const QColor labelColor = font ? ArgbColor(font->Color()) : QColor();
    const TRectF& r = Rect()->RectF();
    const std::vector<TSetCell> cells = Cells();
    // When the rectangle is too short there are fewer cells than labels; the surplus labels are
    // neither drawn nor filled.
    for (size_t i = 0; i < cells.size(); ++i) {
        const TSetCell& cell = cells[i];
        const bool filled = fCharSet.IsFilled(int(i));
        g.setPen(cellPen);
        if (fSplitter) {
            if (fSetOrientation == soHorizontal)
                g.drawLine(QPointF(cell.SlotStart, r.Y), QPointF(cell.SlotStart, r.Y + r.Height));
            else
                g.drawLine(QPointF(r.X, cell.SlotStart), QPointF(r.X + r.Width, cell.SlotStart));
        }
        g.setBrush(filled ? fillBrush : cellBrush);
        DrawFigure(g, cell.Figure);
        // On paper a filled cell swallows its label; on screen the label stays readable.
        DrawLabel(g, fCharSet.Chars()[qsizetype(i)], cell.Figure, filled && _print ? fillBrush : labelColor);
    }
    g.restore();
}

void TVisualSet::DrawFigure(QPainter& g, const TRectF& Figure) const
{
    const QRectF f = ToQRectF(Figure);
    switch (fSetType) {
    case vstCircle:
        g.drawEllipse(f);
        break;
    case vstSquare_H:
        g.drawRect(f);
        break;
    case vstSquare_V:
        // A square turned 45 degrees: a diamond through the middles of the figure's sides.
        g.drawPolygon(QPolygonF({QPointF(f.left(), f.center().y()), QPointF(f.center().x(), f.top()),
                                 QPointF(f.right(), f.center().y()), QPointF(f.center().x(), f.bottom())}),
                      Qt::OddEvenFill);
        break;
    case vstPolygon:
        // A stored side count outside 3 to 36 draws no figure.
        if (const QPolygonF corners = SetPolygonCorners(Figure, fCountOfSides, fPolygonStartDegree); !corners.isEmpty())
            g.drawPolygon(corners, Qt::OddEvenFill);
        break;
    case vstNone:
        break;
    }
}

void TVisualSet::DrawLabel(QPainter& g, const QString& Label, const TRectF& Figure, const QColor& Color) const
{
    const TFontStyle* font = fFontStyleBridge->FontStyle();
    const TStringStyle* layout = fStringStyleBridge->StringStyle();
    if (!font || !layout || Label.isEmpty())
        return;
    // Unlike a text element, a label's box always shrinks by the indent and turns about its own
    // centre.
    const QPointF indent = StringIndent(*layout, Figure.Width, Figure.Height);
    // The box keeps its far edges and loses the indent only on the near ones; an indent of (1, 1)
    // on a 7 mm figure at (0.5, 0.5) gives a 6 by 6 box at (1.5, 1.5).
    const QRectF box(Figure.X + indent.x(), Figure.Y + indent.y(), Figure.Width - indent.x(), Figure.Height - indent.y());
    g.save();
    RotateAbout(g, box.center(), layout->Angle());
    DrawStyledString(g, Label, box, *font, *layout, Color);
    g.restore();
}

// The record starts with one list of the numbers and flags in this order, then the char set and
// the six style bridges as separate parts; any change of order changes what is written and read.
template <class V, class... S>
void TVisualSet::Fields(V& v, S&... s)
{
    v.List([&] {
        v.Enum(vstPolygon, s.fSetType...);
        v.Enum(soVertical, s.fSetOrientation...);
        v.Enum(sdInvert, s.fSetDirection...);
        v(s.fOutLineWidth..., s.fInLineWidth..., s.fIntermediate...);
        v(s.fOutLine..., s.fStartInterval...);
        // Stored as found: drawing skips a polygon of a count outside 3 to 36.
        v(s.fCountOfSides..., s.fPolygonStartDegree...);
        v(s.fSplitter..., s.fCalibration...);
    });
    v.Part(s.fCharSet...);
    v.Part(s.fOutLineColorStyleBridge...);
    v.Part(s.fOutBrushColorStyleBridge...);
    v.Part(s.fInLineColorStyleBridge...);
    v.Part(s.fInBrushColorStyleBridge...);
    v.Part(s.fFontStyleBridge...);
    v.Part(s.fStringStyleBridge...);
}

template class TVisualElementKind<TVisualSet>;
