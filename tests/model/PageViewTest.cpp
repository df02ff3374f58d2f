/*
 * Tests of how a page maps between millimetres and display pixels: the screen, print, fitted and
 * SVG views, the fallback to scale 1 for unusable set-ups, and the rounding of coordinates. Hit
 * testing, click and rectangle selection, and moving or resizing by the current graphic cursor
 * with grid snapping follow. The pixels of the move preview and of the selection frames are then
 * checked on images, mostly at one pixel per millimetre so that page coordinates read directly as
 * pixels. The current graphic cursor is shared state: SetCurrentGraphicCursor sets it, and the
 * move code and hit testing read it.
 */
#include <QImage>
#include <QPainter>
#include <cmath>

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/PageView.h"
#include "model/QuickPixel.h"
#include "model/VisualElement.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

namespace {

// Opaque white as QImage::pixel returns it for Format_ARGB32.
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;

class PageView : public TModelFixture {
protected:
    // A Qt application must exist before anything is painted.
    PageView()
    {
        EnsureQtApplication();
        Page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        Page->Size()->Assign({210, 297});
        // The cursor is reset on construction and on destruction so that no test inherits
        // another's.
        SetCurrentGraphicCursor({});
    }
    ~PageView() override { SetCurrentGraphicCursor({}); }

    // A 200 x 300 mm page printed into 200 x 300 pixels: one pixel per millimetre, and page
    // point (x, y) at display (x + 100, y + 150).
    void UseOnePixelPerMillimetre()
    {
        // With print on and the last flag false, the page fills the bitmap exactly: 200 pixels
        // over 200 mm is scale 1, with the centre at (100, 150).
        Page->Size()->Assign({200, 300});
        Page->InitOriginAndScale(nullptr, 200, 300, true, false);
    }

    TVisualElement* NewElement(const TRectF& Rect, bool Selected = true)
    {
        // New elements go on the page's layer and are selected by default, ready for moving and
        // frame drawing.
        auto* element = Page->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
        element->Rect()->Assign(Rect);
        element->SetSelected(Selected);
        return element;
    }

    TPage* Page;
};

QImage WhiteImage(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(kWhitePixel);
    return image;
}

// B must be at least as large as A; the result is the number of pixels that differ.
int ChangedPixels(const QImage& A, const QImage& B)
{
    int count = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            count += A.pixel(x, y) != B.pixel(x, y);
    return count;
}

} // namespace

TEST_F(PageView, ScreenViewOfAnA4Page)
{
    // Screen view of A4 in 800 x 600: the height sets the scale, 600 less 20 pixels of margin over
    // 297 mm, and page point (0, 0) lands at the centre.
    Page->InitOriginAndScale(nullptr, 800, 600, false, false);
    EXPECT_EQ(Page->ActualScale(), float(580.0 / 297));
    EXPECT_EQ(Page->ReverseActualScale(), 1.0f / Page->ActualScale());
    EXPECT_EQ(Page->PagePointToDisplayPoint(0, 0), (TPoint{400, 300}));
    // The page's edges: 194.95 and 605.05 across, 10 and 590 down.
    EXPECT_EQ(Page->PageRectToDisplayRect({-105, -148.5f, 210, 297}), (TRect{195, 10, 605, 590}));
    // The view rect covers all 800 pixels in page units and starts at minus the translation.
    EXPECT_FLOAT_EQ(Page->ViewRect().Width, 800 / Page->ActualScale());
    EXPECT_FLOAT_EQ(Page->ViewRect().X, -Page->ActualTranslate().X);

    // An origin of 10 mm shifts the page by 10 × 580 / 297 ≈ 19.53 pixels, and 400 + 19.53 rounds
    // to 420.
    Page->SetOrigin({10, 0});
    Page->InitOriginAndScale(nullptr, 800, 600, false, false);
    EXPECT_EQ(Page->PageToDisplayX(0), 420); // 19.5 pixels to the right
    EXPECT_EQ(Page->PageToDisplayY(0), 300);

    Page->Size()->Assign({297, 210});
    Page->SetPageOrientation(poLandscape);
    Page->InitOriginAndScale(nullptr, 800, 600, false, false);
    // Landscape: 580 pixels over the 210 mm height.
    EXPECT_EQ(Page->ActualScale(), float(580.0 / 210));
}

TEST_F(PageView, PrintViewFitsThePageAndResetsTheUserView)
{
    // Scale and origin are set away from their defaults so the test can show the print view resets
    // them.
    Page->SetScale(3);
    Page->SetOrigin({10, 20});
    Page->InitOriginAndScale(nullptr, 2100, 2970, true, true);
    // 95 % of 2100 is 1995 pixels over 210 mm, which is 9.5 pixels per millimetre; the height, 297
    // × 9.5 = 2821.5, also fits within 2970.
    EXPECT_EQ(Page->ActualScale(), 9.5f);
    EXPECT_EQ(Page->Scale(), 1);
    EXPECT_EQ(Page->Origin(), (TPointF{0, 0}));
    // 95 % of the bitmap, centred: 1995 x 2821.5 pixels about (1050, 1485).
    const TRect page = Page->PageRectToDisplayRect({-105, -148.5f, 210, 297});
    EXPECT_EQ(Page->PagePointToDisplayPoint(0, 0), (TPoint{1050, 1485}));
    EXPECT_NEAR(page.Right - page.Left, 1995, 1);
    EXPECT_NEAR(page.Bottom - page.Top, 2821.5, 1);

    // With the last flag false, the page fills the bitmap: 210 pixels over 210 mm is scale 1.
    Page->InitOriginAndScale(nullptr, 210, 297, true, false);
    EXPECT_EQ(Page->ActualScale(), 1);
    EXPECT_EQ(Page->PageToDisplayX(-102.5f), 2); // 2.5 and 3.5 go to the even neighbour
    EXPECT_EQ(Page->PageToDisplayX(-101.5f), 4);
    // A page x sent to the display and back lands within half a millimetre of where it started,
    // the rounding to whole pixels at scale 1.
    for (float x : {-104.3f, 0.2f, 33.7f, 104.9f})
        EXPECT_LE(std::abs(Page->DisplayToPageX(Page->PageToDisplayX(x)) - x), 0.5f) << x;
    // Display rects are left, top, right, bottom: (5, 10)–(25, 50) maps to x 5 − 105 = −100 and y
    // 10 − 148.5 = −138.5, 20 wide and 40 high.
    EXPECT_EQ(Page->DisplayRectToPageRect({5, 10, 25, 50}), (TRectF{-100, -138.5f, 20, 40}));
}

TEST_F(PageView, UnusableSetUpsFallBackToScaleOne)
{
    // Each case leaves no usable scale: a zero or negative page, an empty bitmap, a 15-pixel
    // bitmap smaller than the 20 pixels of screen margin, or a zoom of 0 or −2.
    const struct {
        TPointF size;
        int width, height;
        bool print;
        float zoom;
    } cases[] = {
        {{0, 0}, 800, 600, false, 1}, {{0, 0}, 800, 600, true, 1}, {{210, 297}, 0, 0, false, 1},
        {{210, 297}, 0, 0, true, 1},  {{210, 297}, 15, 15, false, 1}, {{210, 297}, 800, 600, false, 0},
        {{210, 297}, 800, 600, false, -2}, {{-210, -297}, 800, 600, true, 1},
    };
    for (const auto& c : cases) {
        Page->Size()->Assign(c.size);
        Page->SetScale(c.zoom);
        Page->InitOriginAndScale(nullptr, c.width, c.height, c.print, false);
        EXPECT_EQ(Page->ActualScale(), 1) << c.width << " " << c.print;
        EXPECT_EQ(Page->ReverseActualScale(), 1);
        // Besides the scale, the view rect and the translation must stay finite.
        EXPECT_TRUE(std::isfinite(Page->ViewRect().Width) && std::isfinite(Page->ActualTranslate().X));
    }
    Page->Size()->Assign({0, 0});
    // Fitting a 0 x 0 page with no elements falls back to scale 1 as well.
    Page->InitFitOriginAndScale(nullptr, 400, 400);
    EXPECT_EQ(Page->ActualScale(), 1);
}

TEST_F(PageView, FittedViewCentresTheElementsOrThePage)
{
    QImage image = WhiteImage(400, 400);
    QPainter g(&image);
    // With no elements, the fit uses the page: 90 % of 400 is 360 pixels over its 297 mm height.
    Page->InitFitOriginAndScale(&g, 400, 400);
    EXPECT_EQ(Page->ActualScale(), float(360.0 / 297));
    EXPECT_EQ(Page->PagePointToDisplayPoint(0, 0), (TPoint{200, 200}));

    NewElement({10, 20, 40, 10}, false);
    NewElement({30, 0, 5, 5}, false);
    g.resetTransform();
    // The elements span x 10 to 50 and y 0 to 30, so the fit takes 360 / 40 = 9, and their centre
    // (30, 15) goes to the bitmap centre; the painter is reset first because the previous fit set
    // its transform.
    Page->InitFitOriginAndScale(&g, 400, 400);
    EXPECT_EQ(Page->ActualScale(), 9); // the 40 mm wide bounds fill 90 % of the width
    EXPECT_EQ(Page->PagePointToDisplayPoint(30, 15), (TPoint{200, 200}));
    // The fit changes only the actual scale; the user zoom stays 1.
    EXPECT_EQ(Page->Scale(), 1);
    // The painter was given the same view.
    const QPointF mapped = g.worldTransform().map(QPointF(10, 0));
    EXPECT_NEAR(mapped.x(), Page->PageToDisplayX(10), 0.5);
    EXPECT_NEAR(mapped.y(), Page->PageToDisplayY(0), 0.5);
}

TEST_F(PageView, SvgViewOpensItsGroup)
{
    Page->SetOrigin({5, 5});
    QString sb = "x";
    // At 2 pixels per millimetre the group scales by 2 and moves the page centre, half of 210 x
    // 297, to the origin; the text is appended after what sb held, and the origin is reset.
    Page->InitOriginAndScale_SVG(sb, 420, 594);
    EXPECT_EQ(sb, "x<g transform=\"scale(2.00,2.00) translate(105.00,148.50)\">\r\n");
    EXPECT_EQ(Page->Origin(), (TPointF{0, 0}));
}

TEST_F(PageView, GraphicCursorRecord)
{
    const TGraphicCursor cursor{crMoveSelection, true};
    TValueWriter writer;
    cursor.WriteDataToStream(writer);
    EXPECT_EQ(ToHex(writer.Data()), "01 05 00 09 00");

    // The read takes both the cursor and the flag from the record, overwriting both starting
    // values with −2 and false.
    const QByteArray bytes = HexBytes("01 FE FF 08 00");
    TValueReader reader(bytes);
    TGraphicCursor read{crSelect, true};
    read.ReadDataFromStream(reader);
    EXPECT_EQ(read, (TGraphicCursor{-2, false}));
}

TEST_F(PageView, HitTestFindsHandlesAndCentres)
{
    UseOnePixelPerMillimetre();
    // Display: left 100, top 150, right 120, bottom 160, centre (110, 155); handles 7 pixels out.
    auto* element = NewElement({0, 0, 20, 10});
    SetCurrentGraphicCursor({0, true});
    // Each case gives a display point and the cursor expected there: the four corner handles, the
    // four side handles, the centre and the body, and two points where nothing can be grabbed;
    // opposite handles share a code and differ in the flag.
    const struct {
        int x, y;
        TGraphicCursor expected;
    } cases[] = {
        {97, 147, {1, true}},  {127, 167, {1, false}}, {127, 143, {2, true}}, {93, 167, {2, false}},
        {93, 155, {3, true}},  {127, 155, {3, false}}, {110, 143, {4, true}}, {110, 167, {4, false}},
        {110, 155, {5, true}}, {116, 160, {5, true}},  {180, 250, {6, true}}, {85, 155, {6, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Page->GetGraphicCursor(crSelect, 0, c.x, c.y), c.expected) << c.x << "," << c.y;

    // Cursor 7 is returned unchanged, with the flag true.
    EXPECT_EQ(Page->GetGraphicCursor(7, 0, 110, 155), (TGraphicCursor{7, true}));
    EXPECT_EQ(Page->GetGraphicCursor(crSizeVertical, ssLeft, 110, 155), (TGraphicCursor{4, true}));
    // With Alt held, a point away from the element still gives the body cursor while the element
    // is selected.
    EXPECT_EQ(Page->GetGraphicCursor(crSelect, ssAlt, 5, 5), (TGraphicCursor{5, true}));

    // An element that cannot be edited loses its handles but can still be taken by its body.
    element->SetCanEdit(false);
    EXPECT_EQ(Page->GetGraphicCursor(crSelect, 0, 97, 147), (TGraphicCursor{6, true}));
    EXPECT_EQ(Page->GetGraphicCursor(crSelect, 0, 110, 155), (TGraphicCursor{5, true}));
    // A locked element gives nothing at its body, with or without Alt.
    element->SetLocked(true);
    for (TShiftState shift : {TShiftState(0), TShiftState(ssAlt)})
        EXPECT_EQ(Page->GetGraphicCursor(crSelect, shift, 110, 155), (TGraphicCursor{6, true}));
    element->SetLocked(false);
    element->SetSelected(false);
    EXPECT_EQ(Page->GetGraphicCursor(crSelect, ssAlt, 110, 155), (TGraphicCursor{6, true}));
}

TEST_F(PageView, ClicksSelectTheTopmostAndRectanglesEverythingInside)
{
    // upper is added after lower, so it lies on top where the two overlap at (15, 15).
    auto* lower = NewElement({0, 0, 20, 20}, false);
    auto* upper = NewElement({10, 10, 20, 20}, false);
    auto* group = Page->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements);
    auto* inGroup = group->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    inGroup->Rect()->Assign({50, 50, 5, 5});

    // A zero-size rect is a click, and only the topmost item under it is selected.
    Page->SelectVisualObjects({15, 15, 0, 0}, 0, nullptr);
    EXPECT_FALSE(lower->Selected());
    EXPECT_TRUE(upper->Selected());
    EXPECT_EQ(Page->GetSimpleSelectionObject(), upper);

    // A dragged rect selects the items inside it; the group at (50, 50) lies outside.
    Page->SelectVisualObjects({-1, -1, 40, 40}, 0, nullptr);
    EXPECT_TRUE(lower->Selected() && upper->Selected());
    EXPECT_FALSE(group->Selected());
    EXPECT_EQ(Page->GetSelectionsElementsCount(), 2);
    // The first selection is the first child in page order, lower, and its container is the page
    // itself.
    EXPECT_EQ(Page->GetFirstSelectionObject(), lower);
    EXPECT_EQ(Page->GetFirstSelectionObjectContainer(), Page);
    EXPECT_EQ(Page->GetFirstSelectionObjectLayer(), Page->Layer());
    EXPECT_EQ(Page->GetSimpleSelectionObject(), nullptr);

    // Ctrl keeps the selection and adds every item under the point; the edge counts as inside.
    Page->SelectVisualObjects({50, 50, 0, 0}, 0, nullptr);
    EXPECT_TRUE(group->Selected() && inGroup->Selected());
    Page->SelectVisualObjects({20, 20, 0, 0}, ssCtrl, nullptr);
    EXPECT_TRUE(lower->Selected() && upper->Selected() && group->Selected());
    EXPECT_EQ(Page->GetSelectionsElementsCount(), 3);

    // A right click at an empty point keeps the selection.
    Page->SelectVisualObjects({100, 100, 0, 0}, ssRight, nullptr);
    EXPECT_EQ(Page->GetSelectionsElementsCount(), 3);

    // Another selection layer: the click deselects and selects nothing of the page's layer.
    auto* other = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    Page->SelectVisualObjects({15, 15, 0, 0}, 0, other);
    EXPECT_EQ(Page->GetSelectionsElementsCount(), 0);
    EXPECT_EQ(Page->GetFirstSelectionObject(), nullptr);
    EXPECT_EQ(Page->GetFirstSelectionObjectContainer(), nullptr);
    EXPECT_EQ(Page->GetFirstSelectionObjectLayer(), nullptr);

    // On a layer that cannot be selected, even a rect around everything selects nothing.
    Page->Layer()->SetSelectable(false);
    Page->SelectVisualObjects({-1, -1, 40, 40}, 0, nullptr);
    EXPECT_EQ(Page->GetSelectionsElementsCount(), 0);
}

TEST_F(PageView, MovingAndResizingByTheCursorsHandle)
{
    auto* element = NewElement({10, 20, 30, 40});
    const struct {
        TGraphicCursor cursor;
        // Each case moves by (2, 3) under one cursor, and each handle moves the edges it lies on:
        // {1, true}, the left-top handle in hit testing, gives x 12, y 23 and 28 x 37, while {1,
        // false}, right-bottom, grows the rect to 32 x 43; the body cursor moves the rect without
        // resizing it in either direction.
        TRectF expected;
    } cases[] = {
        {{1, true}, {12, 23, 28, 37}},  {{1, false}, {10, 20, 32, 43}}, {{2, true}, {10, 23, 32, 37}},
        {{2, false}, {12, 20, 28, 43}}, {{3, true}, {12, 20, 28, 40}},  {{3, false}, {10, 20, 32, 40}},
        {{4, true}, {10, 23, 30, 37}},  {{4, false}, {10, 20, 30, 43}}, {{5, true}, {12, 23, 30, 40}},
        {{5, false}, {12, 23, 30, 40}}, {{6, true}, {10, 20, 30, 40}},  {{0, true}, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        element->Rect()->Assign({10, 20, 30, 40});
        SetCurrentGraphicCursor(c.cursor);
        Quorima.SetChanged(false);
        Page->Do_MoveOrEditObjects({2, 3}, nullptr);
        EXPECT_EQ(element->Rect()->RectF(), c.expected) << c.cursor.Cursor << c.cursor.IsNormalDirection;
        // Only a real change of the rect marks the project changed.
        EXPECT_EQ(Quorima.Changed(), (c.expected != TRectF{10, 20, 30, 40}));
    }

    // A resize past the opposite edge is refused; down to nothing is allowed.
    element->Rect()->Assign({0, 0, 10, 10});
    SetCurrentGraphicCursor({crSizeDiagonalDown, false});
    // Dragging the right-bottom handle 20 mm left would give a width of −10, so the rect stays;
    // moving it back 10 by 10 leaves exactly 0 x 0.
    Page->Do_MoveOrEditObjects({-20, 0}, nullptr);
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{0, 0, 10, 10}));
    Page->Do_MoveOrEditObjects({-10, -10}, nullptr);
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{0, 0, 0, 0}));
}

TEST_F(PageView, MovesSnapToTheGridAndSkipWhatMayNotMove)
{
    Quorima.SetSnapToGrid(true);
    Quorima.SetGridSteps({5, 5});
    auto* element = NewElement({12, 7, 3, 4});
    SetCurrentGraphicCursor({crMoveSelection, true});
    // The move lands at (13, 8) and snaps to the 5 mm grid at (15, 10).
    Page->Do_MoveOrEditObjects({1, 1}, nullptr);
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{15, 10, 3, 4}));
    SetCurrentGraphicCursor({crSizeHorizontal, false}); // right edge 18 + 4 = 22 snaps to 20
    Page->Do_MoveOrEditObjects({4, 0}, nullptr);
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{15, 10, 5, 4}));

    Quorima.SetSnapToGrid(false);
    auto* group = Page->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements);
    auto* a = group->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    auto* locked = group->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    // Selecting the group moves its items with it, except the locked one; the unselected element
    // stays put.
    group->SetSelected(true);
    locked->SetLocked(true);
    auto* unselected = NewElement({0, 0, 10, 10}, false);
    auto* other = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    SetCurrentGraphicCursor({crMoveSelection, true});
    // Passing the page's layer moves what is selected on it; the element goes from (15, 10) to
    // (16, 12), now without snapping.
    Page->Do_MoveOrEditObjects({1, 2}, Page->Layer());
    EXPECT_EQ(a->Rect()->RectF(), (TRectF{1, 2, 10, 10}));
    EXPECT_EQ(locked->Rect()->RectF(), (TRectF{0, 0, 10, 10}));
    EXPECT_EQ(unselected->Rect()->RectF(), (TRectF{0, 0, 10, 10}));
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{16, 12, 5, 4}));
    // Under another layer nothing moves.
    Page->Do_MoveOrEditObjects({1, 2}, other);
    EXPECT_EQ(element->Rect()->RectF(), (TRectF{16, 12, 5, 4}));
}

TEST_F(PageView, MovePreviewIsDrawnAndUndrawnNotXor)
{
    UseOnePixelPerMillimetre();
    // The selected 20 x 10 element is previewed; the unselected one is not drawn.
    NewElement({0, 0, 20, 10});
    NewElement({-50, -50, 10, 10}, false);
    SetCurrentGraphicCursor({crMoveSelection, true});
    const QImage blank = WhiteImage(200, 300);
    QImage image = blank;
    {
        QPainter canvas(&image);
        // Offset (5, −10): left 100 + 5 = 105, top 150 − 10 = 140, right 105 + 20 − 1 = 124,
        // bottom 140 + 10 − 1 = 149.
        Page->Draw_MoveOrEditObjects(canvas, nullptr, {5, -10});
    }
    // The moved outline runs dotted from (105, 140) to (124, 149); nothing else changes.
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (image.pixel(x, y) == kWhitePixel)
                continue;
            const bool onOutline = (x == 105 || x == 124 || y == 140 || y == 149) && x >= 105 && x <= 124
                && y >= 140 && y <= 149;
            ASSERT_TRUE(onOutline) << x << "," << y;
            left += x == 105;
            right += x == 124;
            top += y == 140;
            bottom += y == 149;
        }
    }
    EXPECT_TRUE(left && right && top && bottom);
    {
        QPainter canvas(&image);
        Page->Draw_MoveOrEditObjects(canvas, nullptr, {5, -10});
    }
    // Drawing the same preview again returns every pixel to white, so a second call erases the
    // first.
    EXPECT_EQ(ChangedPixels(image, blank), 0);
}

TEST_F(PageView, SelectionFramePaintsHandlesAndTheCentreMark)
{
    UseOnePixelPerMillimetre();
    const QImage blank = WhiteImage(200, 300);
    QImage image = blank;
    TQuickPixel q(image);
    // Display left 80, top 130, right 120, bottom 170: handles at 73/100/127 and 123/150/177.
    const TRectF rect{-20, -20, 40, 40};
    // With the last flag true, the frame is eight 7 x 7 handles and a 33-pixel centre mark, and a
    // second identical call restores the image.
    TVisualElement::DrawSelectionRect(*Page, q, rect, 0xFF000000u, true);
    EXPECT_EQ(ChangedPixels(image, blank), 8 * 49 + 33);
    EXPECT_EQ(q.GetPixel(73, 123), 0x00000000u); // black on white
    // The handle square runs from 70 to 76, 73 ± 3, so 69 lies outside it.
    EXPECT_EQ(q.GetPixel(70, 120), 0x00000000u);
    EXPECT_EQ(q.GetPixel(69, 123), kWhitePixel);
    EXPECT_EQ(q.GetPixel(103, 153), 0x00000000u); // an arm of the centre mark
    EXPECT_EQ(q.GetPixel(103, 150), kWhitePixel);
    TVisualElement::DrawSelectionRect(*Page, q, rect, 0xFF000000u, true);
    EXPECT_EQ(ChangedPixels(image, blank), 0);

    // With the flag false, each handle gets a ring in the given colour and a white inside, both
    // written with alpha 0.
    TVisualElement::DrawSelectionRect(*Page, q, rect, 0xFFBFBFBFu, false);
    EXPECT_EQ(q.GetPixel(70, 120), 0x00BFBFBFu); // ring: grey
    EXPECT_EQ(q.GetPixel(73, 123), 0x00FFFFFFu); // inside: white, alpha byte cleared
    EXPECT_EQ(q.GetPixel(100, 150), 0x00BFBFBFu);

    // At the border: handles within 7 pixels and marks within 3 pixels of it are left out.
    QImage edge = blank;
    TQuickPixel e(edge);
    // The rect covers display x 0 to 193 and y 0 to 50.
    TVisualElement::DrawSelectionRect(*Page, e, {-100, -150, 193, 50}, 0xFF000000u, true);
    // Left handles at x = -7, right ones at x = 200 (>= 193), top ones at y = -7: only the
    // bottom middle handle at (96, 57) and the centre mark at (96, 25) remain.
    EXPECT_EQ(ChangedPixels(edge, blank), 49 + 33);
    EXPECT_EQ(e.GetPixel(96, 57), 0x00000000u);
}

TEST_F(PageView, SelectedItemsGetFramesInTheirLockColour)
{
    UseOnePixelPerMillimetre();
    // Display left top of the locked element: (−50 + 100, −50 + 150) = (50, 100), so its left-top
    // handle is centred at (43, 93).
    auto* locked = NewElement({-50, -50, 20, 20});
    locked->SetLocked(true);
    NewElement({20, 20, 20, 20});
    NewElement({20, -80, 20, 20}, false);
    QImage image = WhiteImage(200, 300);
    TQuickPixel q(image);
    Page->Draw_Select(q, nullptr);
    // A locked item's frame is grey and an unlocked one's black; the unselected element near (120,
    // 70) gets none.
    EXPECT_EQ(q.GetPixel(50 - 7, 100 - 7), 0x00BFBFBFu);
    EXPECT_EQ(q.GetPixel(120 - 7, 170 - 7), 0x00000000u);
    EXPECT_EQ(q.GetPixel(120 - 7, 70 - 7), kWhitePixel);
    // Each frame changes its full 8 × 49 + 33 pixels, even where it writes white, because that
    // white has alpha 0 and so differs from the opaque background.
    EXPECT_EQ(ChangedPixels(image, WhiteImage(200, 300)), 2 * (8 * 49 + 33));

    QImage other = WhiteImage(200, 300);
    TQuickPixel o(other);
    // Selecting by another layer draws no frame.
    Page->Draw_Select(o, Project->LayersContainer()->NewChild<TLayer>(nullptr));
    EXPECT_EQ(ChangedPixels(other, WhiteImage(200, 300)), 0);
}
