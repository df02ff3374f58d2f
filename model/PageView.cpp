/*
 * The geometry of a page view and the editing done in it. A set-up (InitOriginAndScale,
 * InitFitOriginAndScale or InitOriginAndScale_SVG) stores the page's scale, its reciprocal, a
 * translation and the visible rectangle, and every conversion between page and display coordinates
 * reads those values, so a set-up must come before them. Hit testing turns a pointer position into
 * a graphic cursor, which is held in one shared variable. Moving, resizing and their dotted
 * preview read that cursor to choose which edges a drag moves. Selection, counting and selection
 * frames work on the direct children of a page or container that are groups or visual elements.
 */
#include "model/PageView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "model/Layer.h"
#include "model/Page.h"
#include "model/Quorima.h"
#include "model/QuickPixel.h"
#include "model/SvgFormat.h"
#include "model/ValueStream.h"
#include "model/VisualElement.h"

namespace {

// The one cursor shared by hit testing, moving or resizing, and their preview; it is written
// through SetCurrentGraphicCursor and read through CurrentGraphicCursor.
TGraphicCursor gGraphicCursor;

// Display positions far outside any bitmap are held here, so that offsets added to them cannot
// overflow.
constexpr double kMaxDisplay = 1.0e9;
// Handles and the centre of a selection are caught this many display pixels around their point.
constexpr double kCatchPixels = 7;
// Print preview fits the page into 95% of the view; printing itself uses the whole view.
constexpr double kPrintPreviewFill = 0.95;
constexpr double kFitFill = 0.9;
// Display pixels kept free on the view's smaller side when the page is scaled for the screen.
constexpr int kScreenMargin = 20;
constexpr uint32_t kLockedFrameColor = 0xFFBFBFBFu;
constexpr uint32_t kFrameColor = 0xFF000000u;

int32_t RoundToDisplay(double Value)
{
    // NaN gives 0. Other values are clamped, then rounded in the current rounding mode, which by
    // default sends halves to even (2.5 gives 2).
    if (std::isnan(Value))
        return 0;
    return int32_t(std::nearbyint(std::clamp(Value, -kMaxDisplay, kMaxDisplay)));
}

// The scale that fits a W x H extent whole into the view, at k of its size.
double FitScale(int ViewWidth, int ViewHeight, double W, double H, double k)
{
    // Compares the aspect ratios by cross-multiplying. For a view of 800x600 and an extent of
    // 200x100, 80000 is not more than 120000, so the width decides: 800*k/200 = 4k. A zero extent
    // gives an infinite scale, which UsableScale replaces.
    return double(ViewWidth) * H > double(ViewHeight) * W ? ViewHeight * k / H : ViewWidth * k / W;
}

// An empty page, a view without room or a zoom of zero give no scale to work with: such a view
// is drawn at one pixel per millimetre rather than with infinite or negative numbers.
float UsableScale(double Scale)
{
    const float scale = float(Scale);
    // The reciprocal is checked as well: a tiny float such as 1e-39 has an infinite reciprocal and
    // is replaced by 1.
    return std::isfinite(scale) && scale > 0 && std::isfinite(1.0f / scale) ? scale : 1.0f;
}

// The steps every set-up shares: the scale, the visible rectangle, and the translation that puts
// page point -Offset at the centre of the view; applied to g when one is given.
void SetUpView(TPage& Page, QPainter* g, double Scale, int ViewWidth, int ViewHeight, const TPointF& Offset)
{
    Page.SetActualScale(UsableScale(Scale));
    // Taken from the stored float scale, so conversions in both directions use the same pair.
    Page.SetReverseActualScale(1.0f / Page.ActualScale());
    const float width = float(ViewWidth * double(Page.ReverseActualScale()));
    const float height = float(ViewHeight * double(Page.ReverseActualScale()));
    // Display x = (page x + translate) * scale. For a view 800 wide at scale 4 with Offset 0,
    // width is 200 and translate is 100, so page x 0 lands on display 400, the centre.
    const TPointF translate{width / 2 + Offset.X, height / 2 + Offset.Y};
    Page.SetActualTranslate(translate);
    Page.SetViewRect({-translate.X, -translate.Y, width, height});
    if (g) {
        // Scaling before translating makes the painter map a point as (p + translate) * scale,
        // which is the same mapping PageToDisplayX uses.
        g->scale(Page.ActualScale(), Page.ActualScale());
        g->translate(translate.X, translate.Y);
    }
}

double PrintScale(const TPage& Page, int ViewWidth, int ViewHeight, double k)
{
    return FitScale(ViewWidth, ViewHeight, Page.Size()->X(), Page.Size()->Y(), k);
}

void ResetUserView(TPage& Page)
{
    // Printing and SVG ignore the user's zoom and pan.
    Page.SetScale(1);
    Page.SetOrigin({0, 0});
}

bool LayerVisible(const TLayeredComponent& Item)
{
    // An item without a layer counts as visible.
    return !Item.Layer() || Item.Layer()->Visible();
}

// Selected, visible and not locked: the items the move cursor and Alt act on.
bool IsActive(const TLayeredComponent& Item)
{
    return LayerVisible(Item) && Item.Selected() && !Item.Locked();
}

bool IsEditable(const TLayeredComponent& Item)
{
    return IsActive(Item) && Item.CanEdit();
}

bool PassesEditFilter(const TLayeredComponent& Item, const TLayer* slayer)
{
    // A null slayer accepts items of any layer.
    return IsEditable(Item) && (!slayer || Item.Layer() == slayer);
}

// A child of a page or group that the view works on: a group (by the bounds of its elements) or
// an element (by its rectangle).
struct TViewItem {
    TLayeredComponent* Item;
    TContainer* Group; // nil for an element
    TRectF Rect;
};

std::optional<TViewItem> ViewItemOf(TQuorimaComponent* Child)
{
    // The container test comes first, so a child that is a container is treated as a group.
    // Children that are neither a container nor a visual element are skipped.
    if (auto* group = dynamic_cast<TContainer*>(Child))
        return TViewItem{group, group, group->GetBoundsRect()};
    if (auto* element = dynamic_cast<TVisualElement*>(Child))
        return TViewItem{element, nullptr, element->Rect()->RectF()};
    return std::nullopt;
}

template <typename F>
void ForEachViewItem(const TContainer& Container, F Act)
{
    // Direct children only, in list order; groups are not entered.
    for (const auto& child : Container.list())
        if (const std::optional<TViewItem> item = ViewItemOf(child.get()))
            Act(*item);
}

bool Within(double A, double B, double e)
{
    return std::abs(A - B) <= e;
}

bool NearPoint(const TPointF& P, double X, double Y, double e)
{
    // A square catch area, edges included.
    return Within(P.X, X, e) && Within(P.Y, Y, e);
}

// The handles in the order the hit test tries them, with the cursor each gives.
struct THandle {
    double FX, FY; // position: 0 left/top edge minus the catch distance, 0.5 middle, 1 right/bottom plus it
    TGraphicCursor Cursor;
};
// Corners come before side middles, and the first match wins, so where catch areas overlap on a
// small rectangle a corner is taken. The flag is true for the handles on the left or top side.
constexpr THandle kHandles[] = {
    {0, 0, {crSizeDiagonalDown, true}},   {1, 1, {crSizeDiagonalDown, false}},
    {1, 0, {crSizeDiagonalUp, true}},     {0, 1, {crSizeDiagonalUp, false}},
    {0, 0.5, {crSizeHorizontal, true}},   {1, 0.5, {crSizeHorizontal, false}},
    {0.5, 0, {crSizeVertical, true}},     {0.5, 1, {crSizeVertical, false}},
};

double HandleCoordinate(double Start, double Extent, double F, double e)
{
    // For X 10, Width 20 and e 2: F 0 gives 8, F 0.5 gives 20 and F 1 gives 32. The outer handles
    // sit e outside the edges, so they are caught from the edge out to 2e beyond it.
    return F == 0.5 ? Start + Extent / 2 : F == 0 ? Start - e : Start + Extent + e;
}

bool HitsRect(const TRectF& SR, const TRectF& R)
{
    // A drag rectangle must hold R wholly. A rectangle of zero size, a click, must lie inside R
    // with edges included: SR {5,5,0,0} hits R {0,0,10,10}.
    if (SR.Width != 0 || SR.Height != 0)
        return R.X >= SR.X && R.Y >= SR.Y && R.X + R.Width <= SR.X + SR.Width && R.Y + R.Height <= SR.Y + SR.Height;
    return SR.X >= R.X && SR.Y >= R.Y && SR.X <= R.X + R.Width && SR.Y <= R.Y + R.Height;
}

// Which edges a cursor moves: left, top, right, bottom.
struct TMovedEdges {
    bool Left, Top, Right, Bottom;
};

std::optional<TMovedEdges> EdgesOf(const TGraphicCursor& Cursor)
{
    const bool n = Cursor.IsNormalDirection;
    switch (Cursor.Cursor) {
    case crSizeDiagonalDown: return TMovedEdges{n, n, !n, !n};
    case crSizeDiagonalUp: return TMovedEdges{!n, n, n, !n};
    case crSizeHorizontal: return TMovedEdges{n, false, !n, false};
    case crSizeVertical: return TMovedEdges{false, n, false, !n};
    // Moving reports only left and top; EditedRect rebuilds the right and bottom edges from the
    // size.
    case crMoveSelection: return TMovedEdges{true, true, false, false};
    default: return std::nullopt;
    }
}

// An edge value moved by d, onto the grid when snapping is on (halves to the even grid line).
float MovedEdge(float Value, float d, const TQuorima* Quorima, float Step)
{
    const float moved = Value + d;
    if (!Quorima || !Quorima->SnapToGrid() || !(Step > 0))
        return moved;
    // With step 5, value 12 and d 0.5, 12.5/5 = 2.5 rounds to 2, giving 10.
    return float(Step * std::nearbyint(double(moved) / Step));
}

// The rectangle the current cursor's operation gives R; nothing when it would turn inside out.
std::optional<TRectF> EditedRect(const TRectF& R, const TMovedEdges& Edges, bool Move, const TPointF& d,
                                 const TQuorima* Quorima)
{
    // Without a Quorima the steps are zero, and MovedEdge does not snap.
    const TPointF step = Quorima ? Quorima->GridSteps() : TPointF{};
    float left = Edges.Left ? MovedEdge(R.X, d.X, Quorima, step.X) : R.X;
    float top = Edges.Top ? MovedEdge(R.Y, d.Y, Quorima, step.Y) : R.Y;
    float right = Edges.Right ? MovedEdge(R.X + R.Width, d.X, Quorima, step.X) : R.X + R.Width;
    float bottom = Edges.Bottom ? MovedEdge(R.Y + R.Height, d.Y, Quorima, step.Y) : R.Y + R.Height;
    if (Move) {
        // The size is kept, so a snapped left or top edge carries the whole rectangle.
        right = left + R.Width;
        bottom = top + R.Height;
    }
    const TRectF edited{left, top, right - left, bottom - top};
    // The negated test also rejects NaN. With X 0, Width 10 and d.X 15 on the left edge, left is
    // 15 and right is 10, so the width of -5 is refused.
    if (!(edited.Width >= 0 && edited.Height >= 0))
        return std::nullopt;
    return edited;
}

} // namespace

// ---- the graphic cursor ---------------------------------------------------------------------

const TGraphicCursor& CurrentGraphicCursor()
{
    return gGraphicCursor;
}

void SetCurrentGraphicCursor(const TGraphicCursor& Value)
{
    gGraphicCursor = Value;
}

void TGraphicCursor::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    // Low byte, then high byte of the 16-bit pattern, so negative cursor values survive: -2 is
    // written as 0xFE, 0xFF.
    Writer.WriteByte(uint8_t(uint16_t(Cursor)));
    Writer.WriteByte(uint8_t(uint16_t(Cursor) >> 8));
    Writer.WriteBoolean(IsNormalDirection);
    Writer.WriteListEnd();
}

void TGraphicCursor::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    const uint8_t low = Reader.ReadByte();
    const uint8_t high = Reader.ReadByte();
    // Read in the order written; the cast back to int16_t restores the sign (0xFFFE gives -2).
    Cursor = int16_t(uint16_t(low | high << 8));
    IsNormalDirection = Reader.ReadBoolean();
    Reader.ReadListEnd();
}

// ---- set-ups --------------------------------------------------------------------------------

void TPage::InitOriginAndScale(QPainter* g, int ViewWidth, int ViewHeight, bool _print, bool _preview)
{
    double scale;
    if (_print) {
        ResetUserView(*this);
        // The page's size is fitted into the view, at 95% for a preview.
        scale = PrintScale(*this, ViewWidth, ViewHeight, _preview ? kPrintPreviewFill : 1.0);
    } else {
        // Screen scale = user zoom * room / d. For an 820x620 view the room is 600; a 210x297
        // portrait page takes d = 297, so zoom 1 gives about 2.02. A view smaller than the margin
        // gives a negative scale, which UsableScale turns into 1.
        const double room = std::min(ViewWidth, ViewHeight) - kScreenMargin;
        const float w = Size()->X();
        const float h = Size()->Y();
        // Portrait pages are fitted by their longer side; any other orientation by the shorter
        // side.
        const double d = PageOrientation() == poPortrait ? std::max(w, h) : std::min(w, h);
        scale = Scale() * room / d;
    }
    SetUpView(*this, g, scale, ViewWidth, ViewHeight, Origin());
}

void TPage::InitFitOriginAndScale(QPainter* g, int ViewWidth, int ViewHeight)
{
    // The bounds of the contents when there are any; otherwise the page rectangle centred on 0.
    // The centre of the rectangle becomes the centre of the view.
    const TRectF bounds = HasBounds() ? GetBoundsRect()
                                      : TRectF{-Size()->X() / 2, -Size()->Y() / 2, Size()->X(), Size()->Y()};
    const double scale = FitScale(ViewWidth, ViewHeight, bounds.Width, bounds.Height, kFitFill);
    SetUpView(*this, g, scale, ViewWidth, ViewHeight,
              {-(bounds.X + bounds.Width / 2), -(bounds.Y + bounds.Height / 2)});
}

void TPage::InitOriginAndScale_SVG(QString& sb, int ViewWidth, int ViewHeight)
{
    ResetUserView(*this);
    SetUpView(*this, nullptr, PrintScale(*this, ViewWidth, ViewHeight, 1.0), ViewWidth, ViewHeight, Origin());
    // Opens a group whose transform matches the set-up; DrawPage_SVG closes it.
    sb += QStringLiteral("<g transform=\"scale(%1,%2) translate(%3,%4)\">\r\n")
              .arg(SvgNumber(ActualScale()), SvgNumber(ActualScale()), SvgNumber(ActualTranslate().X),
                   SvgNumber(ActualTranslate().Y));
}

// ---- conversions ----------------------------------------------------------------------------

int32_t TPage::PageToDisplayX(float X) const
{
    // With translate 100 and scale 4, page x -100 gives display 0 and page x 0 gives display 400.
    return RoundToDisplay((double(X) + ActualTranslate().X) * ActualScale());
}

int32_t TPage::PageToDisplayY(float Y) const
{
    return RoundToDisplay((double(Y) + ActualTranslate().Y) * ActualScale());
}

TPoint TPage::PagePointToDisplayPoint(float X, float Y) const
{
    return {PageToDisplayX(X), PageToDisplayY(Y)};
}

TRect TPage::PageRectToDisplayRect(const TRectF& R) const
{
    return {PageToDisplayX(R.X), PageToDisplayY(R.Y), PageToDisplayX(R.X + R.Width), PageToDisplayY(R.Y + R.Height)};
}

float TPage::DisplayToPageX(double X) const
{
    // The exact inverse, without rounding: display 400 gives 400 * 0.25 - 100 = 0.
    return float(X * ReverseActualScale() - ActualTranslate().X);
}

float TPage::DisplayToPageY(double Y) const
{
    return float(Y * ReverseActualScale() - ActualTranslate().Y);
}

TPointF TPage::DisplayPointToPagePoint(double X, double Y) const
{
    return {DisplayToPageX(X), DisplayToPageY(Y)};
}

TRectF TPage::DisplayRectToPageRect(const TRect& R) const
{
    // The display rectangle holds corners while the page rectangle holds a size, so width and
    // height come from the display extents times the reciprocal scale.
    return {DisplayToPageX(R.Left), DisplayToPageY(R.Top), float((double(R.Right) - R.Left) * ReverseActualScale()),
            float((double(R.Bottom) - R.Top) * ReverseActualScale())};
}

// ---- hit testing and selection --------------------------------------------------------------

TGraphicCursor TPage::GetGraphicCursor(int16_t CurrentCursor, TShiftState Shift, int32_t X, int32_t Y) const
{
    const bool keep = CurrentGraphicCursor().IsNormalDirection;
    // Cursors outside the crSizeDiagonalDown..crSelect range, and any cursor while the left button
    // is held, stay as they are, so a drag keeps its cursor.
    if (CurrentCursor < crSizeDiagonalDown || CurrentCursor > crSelect || (Shift & ssLeft))
        return {CurrentCursor, keep};
    const TPointF p = DisplayPointToPagePoint(X, Y);
    // Seven display pixels, in page units.
    const double e = kCatchPixels * ReverseActualScale();
    for (const auto& child : list()) {
        const std::optional<TViewItem> item = ViewItemOf(child.get());
        if (!item || !IsActive(*item->Item))
            continue;
        const TRectF& r = item->Rect;
        // The first active child in list order decides. With Alt held it gives the move cursor
        // wherever the pointer is; without Alt, only near the child's centre.
        if ((Shift & ssAlt) || NearPoint(p, r.X + r.Width / 2.0, r.Y + r.Height / 2.0, e))
            return {crMoveSelection, true};
        // Items that cannot be edited offer no resize handles.
        if (!item->Item->CanEdit())
            continue;
        for (const THandle& handle : kHandles)
            if (NearPoint(p, HandleCoordinate(r.X, r.Width, handle.FX, e), HandleCoordinate(r.Y, r.Height, handle.FY, e), e))
                return handle.Cursor;
    }
    return {crSelect, keep};
}

void TPage::SelectVisualObjects(const TRectF& SR, TShiftState Shift, TLayer* slayer)
{
    // The right button changes no selection.
    if (Shift & ssRight)
        return;
    const bool additive = Shift & (ssShift | ssCtrl);
    // Without Shift or Ctrl, the page's SetSelected(false) runs before the loop.
    if (!additive)
        SetSelected(false);
    // A page layer that is hidden or cannot be selected stops the loop; the step above has already
    // run.
    if (Layer() && (!Layer()->Selectable() || !Layer()->Visible()))
        return;
    const bool click = SR.Width == 0 && SR.Height == 0;
    // Walks from the end of the list, so a click reaches the topmost, last-drawn child first.
    for (int i = Count() - 1; i >= 0; --i) {
        const std::optional<TViewItem> item = ViewItemOf(GetItem(i));
        if (!item)
            continue;
        const bool hit = HitsRect(SR, item->Rect) && (!slayer || item->Item->Layer() == slayer);
        // An item stays selected only when Shift or Ctrl is held; otherwise its state is the hit
        // alone. Shift or Ctrl never unselects a hit item.
        item->Item->SetSelected((item->Item->Selected() && additive) || hit);
        // A plain click selects only the topmost item under it.
        if (click && !additive && item->Item->Selected())
            return;
    }
}

int TPage::GetSelectionsElementsCount() const
{
    int count = 0;
    // Counts direct groups and elements only.
    ForEachViewItem(*this, [&count](const TViewItem& item) { count += item.Item->Selected() ? 1 : 0; });
    return count;
}

TLayeredComponent* TPage::GetFirstSelectionObject() const
{
    for (const auto& child : list())
        if (const std::optional<TViewItem> item = ViewItemOf(child.get()); item && item->Item->Selected())
            return item->Item;
    return nullptr;
}

TContainer* TPage::GetFirstSelectionObjectContainer() const
{
    const TLayeredComponent* first = GetFirstSelectionObject();
    return first ? first->Container() : nullptr;
}

TLayer* TPage::GetFirstSelectionObjectLayer() const
{
    const TLayeredComponent* first = GetFirstSelectionObject();
    return first ? first->Layer() : nullptr;
}

TLayeredComponent* TPage::GetSimpleSelectionObject() const
{
    return GetSelectionsElementsCount() == 1 ? GetFirstSelectionObject() : nullptr;
}

// ---- moving, resizing and their preview -----------------------------------------------------

void TContainer::Do_MoveOrEditObjects(const TPointF& VectorF, TLayer* slayer)
{
    const TGraphicCursor cursor = CurrentGraphicCursor();
    const std::optional<TMovedEdges> edges = EdgesOf(cursor);
    // Cursors other than the resize and move ones change nothing.
    if (!edges)
        return;
    const bool move = cursor.Cursor == crMoveSelection;
    ForEachViewItem(*this, [&](const TViewItem& item) {
        if (!PassesEditFilter(*item.Item, slayer))
            return;
        // The rectangle is worked out for groups too, so a drag that would turn a group inside out
        // leaves it as it is.
        const std::optional<TRectF> edited = EditedRect(item.Rect, *edges, move, VectorF, Quorima());
        if (!edited)
            return;
        if (item.Group) {
            // A group forwards the same vector to its own children rather than taking a rectangle;
            // slayer filters them too.
            item.Group->Do_MoveOrEditObjects(VectorF, slayer);
        } else if (*edited != item.Rect) {
            static_cast<TVisualElement*>(item.Item)->Rect()->Assign(*edited);
            MarkChanged();
        }
    });
}

void TContainer::Draw_MoveOrEditObjects(QPainter& Canvas, TLayer* slayer, const TPoint& Vector) const
{
    const TGraphicCursor cursor = CurrentGraphicCursor();
    const std::optional<TMovedEdges> edges = EdgesOf(cursor);
    const TPage* page = GetPageComponent();
    if (!edges || !page)
        return;
    const double reverse = page->ReverseActualScale();
    // Vector is in display pixels; the reciprocal scale turns it into page units.
    const TPointF vector{float(Vector.X * reverse), float(Vector.Y * reverse)};
    ForEachViewItem(*this, [&](const TViewItem& item) {
        if (!PassesEditFilter(*item.Item, slayer))
            return;
        const TRectF edited = EditedRect(item.Rect, *edges, cursor.Cursor == crMoveSelection, vector, Quorima())
                                  .value_or(item.Rect);
        DrawXorFrame(Canvas, page->PageRectToDisplayRect(edited));
    });
}

void DrawXorFrame(QPainter& Canvas, const TRect& Rect)
{
    // An empty or inverted rectangle draws nothing.
    if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
        return;
    Canvas.save();
    // Without the page transform, the coordinates are device pixels.
    Canvas.resetTransform();
    // An XOR frame drawn twice in the same place leaves the pixels as they were.
    Canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    Canvas.setPen(QPen(Qt::black, 0, Qt::DotLine));
    Canvas.setBrush(Qt::NoBrush);
    // The width is one less so the frame ends on pixel Right-1: Left 10 and Right 20 outline
    // pixels 10 to 19.
    Canvas.drawRect(QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left - 1, Rect.Bottom - Rect.Top - 1));
    Canvas.restore();
}

void TContainer::Draw_Select(TQuickPixel& q, TLayer* slayer) const
{
    const TPage* page = GetPageComponent();
    if (!page)
        return;
    ForEachViewItem(*this, [&](const TViewItem& item) {
        // Layer visibility and locking are not checked here; locked items get the grey frame.
        if (!item.Item->Selected() || (slayer && item.Item->Layer() != slayer))
            return;
        TVisualElement::DrawSelectionRect(*page, q, item.Rect, item.Item->Locked() ? kLockedFrameColor : kFrameColor,
                                          item.Item->CanEdit());
    });
}
