#include <QImage>
#include <QPainter>
#include <set>

#include "model/Container.h"
#include "model/Page.h"
#include "model/PageView.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/VisualSet.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;

// A 100 x 100 mm output page (no codes, no marks): in a 220 x 220 screen view at Scale 1 it has
// 2 display pixels per millimetre ((220 - 20) / 100), and its centre lies at pixel (110, 110).
class PageRendering : public TModelFixture {
protected:
    PageRendering()
    {
        EnsureQtApplication();
        Page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        Page->SetPageKind(pkOutput);
        Page->Size()->Assign({100, 100});
        SetCurrentGraphicCursor({});
    }
    ~PageRendering() override { SetCurrentGraphicCursor({}); }

    QImage Render(bool Print, int Width = 220, int Height = 220, QRgb Background = kWhite, int CanvasSize = 220)
    {
        QImage canvas(CanvasSize, CanvasSize, QImage::Format_ARGB32);
        canvas.fill(Background);
        QPainter painter(&canvas);
        Project->DrawPage(Page, painter, nullptr, Width, Height, Print, false, false);
        return canvas;
    }

    void ShowRedGrid(bool Top = true)
    {
        Quorima.SetGridVisible(true);
        Quorima.SetGridTop(Top);
        Quorima.SetGridColor(kRed);
    }

    // The columns of row Y holding a pixel of the colour.
    static std::vector<int> ColumnsOf(const QImage& Image, int Y, QRgb Color)
    {
        std::vector<int> columns;
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, Y) == Color)
                columns.push_back(x);
        return columns;
    }

    static int CountOf(const QImage& Image, const QRect& Area, QRgb Color)
    {
        int count = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                count += Image.pixel(x, y) == Color;
        return count;
    }

    TVisualSet* NewFilledSet(const TRectF& Rect)
    {
        auto* set = Page->NewChild<TVisualSet>(Page, Page->Layer());
        set->Rect()->Assign(Rect);
        set->SetSetType(vstCircle);
        set->CharSet().AddStringsAsChars(" ");
        set->CharSet().SetFilledCells("1");
        return set;
    }

    TPage* Page;
};

// The distances between neighbouring columns.
std::set<int> Gaps(const std::vector<int>& Columns)
{
    std::set<int> gaps;
    for (size_t i = 1; i < Columns.size(); ++i)
        gaps.insert(Columns[i] - Columns[i - 1]);
    return gaps;
}

} // namespace

TEST_F(PageRendering, GridLinesAreAtLeastEightPixelsApart)
{
    ShowRedGrid();
    // At 2 pixels per millimetre a 1 mm grid would be 2 pixels apart: it becomes 4 mm.
    const std::vector<int> coarse = ColumnsOf(Render(false), 3, kRed);
    ASSERT_GT(coarse.size(), 20u);
    EXPECT_EQ(Gaps(coarse), std::set<int>{8});
    // At 10 pixels per millimetre the 1 mm grid stands as it is.
    Page->SetScale(5);
    const std::vector<int> fine = ColumnsOf(Render(false), 3, kRed);
    ASSERT_GT(fine.size(), 15u);
    EXPECT_EQ(Gaps(fine), std::set<int>{10});
    EXPECT_NE(std::find(fine.begin(), fine.end(), 110), fine.end());
}

TEST_F(PageRendering, GridStaysOffPaperAndFollowsGridTop)
{
    ShowRedGrid();
    EXPECT_TRUE(ColumnsOf(Render(true), 3, kRed).empty());
    // A filled cell over the page centre hides the grid below it, not the grid on top.
    NewFilledSet({-10, -10, 20, 20});
    EXPECT_EQ(Render(false).pixel(110, 110), kRed);
    ShowRedGrid(false);
    EXPECT_NE(Render(false).pixel(110, 110), kRed);
}

TEST_F(PageRendering, DamagedGridsAndViewsDrawNothing)
{
    ShowRedGrid();
    for (const TPointF& steps : {TPointF{std::nanf(""), 1}, TPointF{INFINITY, 1}}) {
        Quorima.SetGridSteps(steps);
        EXPECT_TRUE(ColumnsOf(Render(false), 3, kRed).empty());
    }
    // A view a billion millimetres off the page would step through more lines than any view
    // holds (and, in single precision, never reach its edge).
    Quorima.SetGridSteps({1, 1});
    Page->SetOrigin({1e9f, 0});
    EXPECT_TRUE(ColumnsOf(Render(false), 3, kRed).empty());

    // A page or a view without size leaves the canvas as it was.
    constexpr QRgb kGreen = 0xFF00FF00u;
    Page->SetOrigin({0, 0});
    EXPECT_EQ(CountOf(Render(false, 220, 220, kGreen), QRect(0, 0, 220, 220), kGreen), 0);
    EXPECT_EQ(CountOf(Render(false, 0, 220, kGreen), QRect(0, 0, 220, 220), kGreen), 220 * 220);
    Page->Size()->Assign({0, 100});
    EXPECT_EQ(CountOf(Render(false, 220, 220, kGreen), QRect(0, 0, 220, 220), kGreen), 220 * 220);
}

TEST_F(PageRendering, OnlyTheAreaAtTheTopLeftChanges)
{
    const QImage canvas = Render(true, 200, 100, kRed, 300);
    EXPECT_EQ(CountOf(canvas, QRect(0, 0, 200, 100), kRed), 0);
    EXPECT_EQ(CountOf(canvas, QRect(200, 0, 100, 300), kRed), 100 * 300);
    EXPECT_EQ(CountOf(canvas, QRect(0, 100, 200, 200), kRed), 200 * 200);
}

// A printer's painter receives the page's shapes themselves: the same sheet as the page drawing
// for paper, inside the same area, and the painter as it was before.
TEST_F(PageRendering, APrinterSheetIsThePrintedPageDrawnInItsArea)
{
    NewFilledSet({-10, -10, 20, 20});
    NewFilledSet({100, -10, 20, 20}); // off the page and past the right edge of the area
    Page->SetPageKind(pkInput);
    Quorima.SetGSmoothingMode(5);
    const auto sheet = [&](bool Printer) {
        QImage canvas(300, 300, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        QPainter painter(&canvas);
        painter.translate(3, 4);
        const QTransform before = painter.transform();
        if (Printer)
            Project->DrawPageOnPrinter(Page, painter, 200, 100);
        else
            Project->DrawPage(Page, painter, nullptr, 200, 100, true, true, false);
        EXPECT_EQ(painter.transform(), before);
        EXPECT_FALSE(painter.hasClipping());
        return canvas;
    };
    const QImage printed = sheet(true);
    EXPECT_TRUE(printed == sheet(false)) << "the printer sheet differs from the page drawn for paper";
    EXPECT_EQ(CountOf(printed, QRect(203, 0, 97, 300), kWhite), 97 * 300);
    EXPECT_LT(CountOf(printed, QRect(3, 4, 200, 100), kWhite), 200 * 100);
}

TEST_F(PageRendering, SelectionFramesShowOnScreenOnly)
{
    NewFilledSet({-10, -10, 20, 20})->SetSelected(true);
    // The top-left handle lies 7 pixels outside the corner at (90, 90).
    EXPECT_NE(Render(false).pixel(83, 83), kWhite);
    EXPECT_EQ(Render(true).pixel(83, 83), kWhite);
}

TEST_F(PageRendering, RubberBandAndMovePreview)
{
    Project->SetStartActiveCursorSelectionRect(true);
    Project->SetActiveCursorSelectionRect({-20, -20, 40, 30});
    const QImage band = Render(false);
    // Its outline runs from pixel 70 to 149 across and 70 to 129 down, dotted.
    EXPECT_GT(CountOf(band, QRect(70, 70, 80, 1), kWhite), 10);
    EXPECT_GT(CountOf(band, QRect(70, 70, 80, 1), 0xFF000000u), 10);
    EXPECT_GT(CountOf(band, QRect(70, 129, 80, 1), 0xFF000000u), 10);
    EXPECT_EQ(CountOf(band, QRect(72, 72, 76, 56), kWhite), 76 * 56);

    Project->SetStartActiveCursorSelectionRect(false);
    Project->SetStartActiveMoveOrEditVector(true);
    Project->SetActiveMoveOrEditVector({40, 0});
    auto* set = NewFilledSet({-30, -30, 10, 10});
    set->SetSelected(true);
    SetCurrentGraphicCursor({crMoveSelection, true});
    // The set moved 40 pixels to the right would stand at pixels 90 to 110.
    const QImage moved = Render(false);
    EXPECT_GT(CountOf(moved, QRect(90, 50, 20, 1), 0xFF000000u), 5);
}

TEST_F(PageRendering, SmoothingFollowsTheApplicationSettings)
{
    NewFilledSet({-10, -10, 20, 20})->SetOutLine(false);
    const auto greys = [](const QImage& Image) {
        int count = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                count += Image.pixel(x, y) != kWhite && Image.pixel(x, y) != 0xFF000000u;
        return count;
    };
    // Printed at 10 pixels per millimetre, so that the cell's outline is a whole pixel wide.
    Quorima.SetGSmoothingMode(3);
    EXPECT_EQ(greys(Render(true, 1000, 1000, kWhite, 1000)), 0);
    Quorima.SetGSmoothingMode(4);
    EXPECT_GT(greys(Render(true, 1000, 1000, kWhite, 1000)), 100);
}

TEST_F(PageRendering, FitPageFillsNinetyPercentWithTheElements)
{
    NewFilledSet({10, 20, 40, 40})->SetOutLine(false);
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(kRed);
    {
        QPainter painter(&canvas);
        Project->DrawFitPage(Page, painter, 200, 200);
    }
    // The cell's circle, 90 % of the view across and centred, is black at its centre only.
    EXPECT_EQ(canvas.pixel(100, 100), 0xFF000000u);
    EXPECT_EQ(canvas.pixel(100, 5), kWhite);
    EXPECT_EQ(CountOf(canvas, QRect(0, 0, 200, 200), kRed), 0);
    const std::vector<int> black = ColumnsOf(canvas, 100, 0xFF000000u);
    ASSERT_FALSE(black.empty());
    EXPECT_NEAR(black.front(), 10, 2);
    EXPECT_NEAR(black.back(), 189, 2);
}

TEST_F(PageRendering, SvgDocumentFramesThePage)
{
    Page->SetPageKind(pkInput);
    const QString svg = Project->DrawPage_SVG(Page, 200, 200, true);
    EXPECT_TRUE(svg.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                               "<svg version=\"1.1\" baseProfile=\"full\"\r\n"
                               "xmlns=\"http://www.w3.org/2000/svg\"\r\n"
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\"\r\n"
                               "xmlns:ev=\"http://www.w3.org/2001/xml-events\"\r\n"
                               "width = \"100%\" height = \"100%\" style=\"shape-rendering:auto;\">\r\n"
                               "<g transform=\"scale(2.00,2.00) translate(50.00,50.00)\">\r\n"));
    EXPECT_TRUE(svg.endsWith("</g>\r\n</svg>"));
    EXPECT_TRUE(svg.contains("<rect x = \"-50.00\" y=\"-50.00\" width=\"100.00\" height=\"100.00\""));
    EXPECT_EQ(Project->DrawPage_SVG(nullptr, 200, 200, true), "");
}
