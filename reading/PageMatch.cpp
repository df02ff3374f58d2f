#include "reading/PageMatch.h"

#include "model/Page.h"
#include "model/Visual2DCODE.h"
#include "reading/CodeModel.h"
#include "reading/CodeReader.h"
#include "reading/Spiral.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The spiral of positions around the found marks, and its half width.
const std::vector<QPoint>& MatchOffsets()
{
    static const std::vector<QPoint> kOffsets = SquareSpiral(15);
    return kOffsets;
}
constexpr int kSpiralReach = 8;

std::optional<TQuorimaMatris3D> TransformAt(const TCorners& Design, const TCorners& Found, TNV_FloatPoint2D Offset,
                                            size_t Order)
{
    TCorners page, image;
    for (size_t i = 0; i < 4; ++i) {
        page[i] = Design[(i + 4 - Order) % 4];
        image[i] = {Found[i].X + Offset.X, Found[i].Y + Offset.Y};
    }
    return ComputeHomography(page, image);
}

std::optional<TQuorimaMatris3D> TransformAt(const TCorners& Design, const TCorners& Found, QPoint Offset, size_t Order)
{
    return TransformAt(Design, Found, TNV_FloatPoint2D{double(Offset.x()), double(Offset.y())}, Order);
}

// The positions of the spiral, marked on its square.
class TSpiralSquare {
public:
    static constexpr int kSide = 2 * kSpiralReach + 1;

    static bool Holds(QPoint p) { return std::abs(p.x()) <= kSpiralReach && std::abs(p.y()) <= kSpiralReach; }
    static size_t Index(QPoint p) { return size_t((p.y() + kSpiralReach) * kSide + p.x() + kSpiralReach); }

    std::array<bool, kSide * kSide> Marks{};
};

// Every position of the spiral reached from the first of Match through neighbours (diagonal ones
// included) at which Read gives the page code, added to Match with what it read there.
template <typename F>
void AddConnectedMatches(TPageMatch& Match, F Read)
{
    static const TSpiralSquare kSpiral = [] {
        TSpiralSquare square;
        for (const QPoint& offset : MatchOffsets())
            square.Marks[TSpiralSquare::Index(offset)] = true;
        return square;
    }();
    TSpiralSquare seen;
    seen.Marks[TSpiralSquare::Index(Match.Offsets.front())] = true;
    for (size_t next = 0; next < Match.Offsets.size(); ++next)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = Match.Offsets[next] + QPoint(dx, dy);
                if (!TSpiralSquare::Holds(p) || !kSpiral.Marks[TSpiralSquare::Index(p)] || seen.Marks[TSpiralSquare::Index(p)])
                    continue;
                seen.Marks[TSpiralSquare::Index(p)] = true;
                if (std::optional<TCodeCells> cells = Read(p)) {
                    Match.Offsets.push_back(p);
                    Match.PageCells.push_back(*cells);
                }
            }
}

TNV_FloatPoint2D MiddleOf(const std::vector<QPoint>& Offsets)
{
    double x = 0, y = 0;
    for (const QPoint& p : Offsets) {
        x += p.x();
        y += p.y();
    }
    return {x / double(Offsets.size()), y / double(Offsets.size())};
}

// The share of the model's contrast by which a part of a cell of the sheet code may read
// otherwise than the model predicts: printed cells keep below a fifth on a clean scan.
constexpr double kTolerance = 0.3;
// Where the page code's own cells stray further from the model (a coarse scan whose pixels cut
// the cells unevenly), the sheet code's may stray as far and a quarter more.
constexpr double kWorstMargin = 1.25;

// How the sheet code is checked at the registration: its cells cut into quarters and, where a
// ninth of a cell spans two pixels or more, into ninths, with sixteen samples a part. Quarters
// hold steady on coarse scans; ninths see what a round dot leaves uncovered in a cell's corners,
// which on a finer scan tells a dot that fills most of a cell from a printed cell. Lone pixels of
// grain are passed over: a few of them in a ninth of a cell would weigh as much as a dot's corner.
constexpr TCellCut kCuts[] = {{8, 2, true}, {12, 3, true}};
constexpr double kLeastPartPixels = 2;

// A speck of dust smaller than a quarter of a cell darkens a white cell by less than a quarter of
// the contrast; a cell so darkened still reads white beyond doubt.
constexpr double kSpeck = 0.3;
// A cell of the quiet margin may read darker than the paper by at most this share of the
// contrast: a speck darkens it by a quarter at most, a stroke that could turn a cell of the code
// black by a half and more.
constexpr double kMarginDarkening = 1.0 / 3;

// Whether the cells show Code clearly: every part within the tolerance of what the model
// predicts (a white cell but for a speck), and the model itself telling black from white far
// beyond what it leaves unexplained. How far the page code's own parts stray (but for specks on
// it) tells how unevenly the scan's pixels and grain cut the cells.
bool IsClear(const TCodeCells& Cells, const THashArray& Code, const TCodeModel& Model, const TCodeCells& PageCells,
             const THashArray& PageCode)
{
    const double tolerance
        = std::max(kTolerance * Model.Contrast(), kWorstMargin * Model.WorstResidual(PageCells, PageCode, kSpeck));
    return tolerance > 3 * Model.Spread() && Model.WorstResidual(Cells, Code, kSpeck) <= tolerance;
}

// Whether the margin reads as paper all round: no cell of it below Least. A stroke laid exactly
// along a column or a row of the code turns its white cells black as cleanly as print, and it
// crosses the margin where it enters and leaves the code.
bool IsQuiet(const TQuietMargin& Margin, double Least)
{
    return std::all_of(Margin.begin(), Margin.end(), [&](double cell) { return cell >= Least; });
}

// Doubtful cells. Where a band of the drum gave no toner, or too little, a column or a row of the
// code fades: its cells read as paper, or as a grey lighter than print, and where the band's edge
// crosses a cell it leaves a sliver of the cell's print beside paper. Read as plain cells, the
// sheet would be filed under a key never printed. They are judged on the cells cut into sixths,
// where a sixth spans about a pixel or more (from 145 dpi on), by how far they stray from what
// the page code beside them says print and paper read there (TCodeModel::StrayOf):
// - a side along a cell of its own colour whose every sixth strays by more than kSideStray of the
//   contrast holds print that stops inside the cell (a sliver of a tenth of a cell strays by a
//   sixth and more, a clean scan's cells by a twelfth);
// - a side along a cell of the other colour, where the edge between them may lie a little off
//   (print, scan and pixels place each edge to half a pixel), is doubtful from kEdgeStray on (a
//   clean scan's strays by a fifth at most; a sliver that goes beyond stands out);
// - a cell whose inside strays by more than kGreyStray is of another grey than print and paper
//   (ink left with a ninth of its darkness strays by 0.09 and more, a clean scan's cells by a
//   hundredth).
// A band that leaves less than that grey and whose edges meet the cells' edges, or cross white
// cells only, leaves no trace to tell it by.
constexpr double kLeastFinePartPixels = 0.95;
constexpr double kSideStray = 0.16;
constexpr double kEdgeStray = 0.3;
constexpr double kGreyStray = 0.05;

// The paper around a code: the middling cell of its quiet margin.
double PaperOf(TQuietMargin Margin)
{
    std::nth_element(Margin.begin(), Margin.begin() + Margin.size() / 2, Margin.end());
    return Margin[Margin.size() / 2];
}

// Whether some cell of the sheet code, read as Sheet, is doubtful (see kSideStray), as the model
// of the page code beside it tells.
bool HasDoubtfulCell(const TPage& Page, const THashArray& Sheet, const TQuorimaMatris3D& Registration,
                     double CellPixels, TQuickPixel& Q, const TBrightness& Luma)
{
    const TVisual2DCODE& code = *Page.ExampleIdentifier();
    const TVisual2DCODE& pageCode = *Page.ProjectPageIdentifier();
    const std::optional<TCodeModel> model = TCodeModel::Fit(ReadFineCodeCells(pageCode, Q, Registration, Luma, CellPixels),
                                                            pageCode.IdValue(), kFineCellSplit);
    if (!model)
        return true;
    const double paperScale = PaperOf(ReadQuietMargin(code, Q, Registration, Luma))
        / PaperOf(ReadQuietMargin(pageCode, Q, Registration, Luma));
    const TCodeModel::TStray stray
        = model->StrayOf(ReadFineCodeCells(code, Q, Registration, Luma, CellPixels), Sheet, paperScale);
    return stray.Side > kSideStray || stray.Edge > kEdgeStray || stray.Grey > kGreyStray;
}

// The sheet code the cells at the registration show, when they show it clearly in every cut
// that the scan's resolution (CellPixels across a cell) can tell, and no cell of it is doubtful.
std::optional<THashArray> ReadClearly(const TPage& Page, const TQuorimaMatris3D& Registration, double CellPixels,
                                      TQuickPixel& Q, const TBrightness& Luma)
{
    const TVisual2DCODE& code = *Page.ExampleIdentifier();
    const TVisual2DCODE& pageCode = *Page.ProjectPageIdentifier();
    std::optional<THashArray> sheet;
    for (const TCellCut& cut : kCuts) {
        if (sheet && CellPixels / cut.Split < kLeastPartPixels)
            break;
        const TCodeCells cells = ReadCodeCells(code, Q, Registration, Luma, cut);
        const TCodeCells pageCells = ReadCodeCells(pageCode, Q, Registration, Luma, cut);
        const std::optional<TCodeModel> model = TCodeModel::Fit(pageCells, pageCode.IdValue(), cut.Split);
        if (!model)
            return std::nullopt;
        if (!sheet) {
            sheet = model->Decode(cells);
            if (!IsQuiet(ReadQuietMargin(code, Q, Registration, Luma), model->Paper() - kMarginDarkening * model->Contrast()))
                return std::nullopt;
        }
        if (!IsClear(cells, *sheet, *model, pageCells, pageCode.IdValue()))
            return std::nullopt;
    }
    if (CellPixels / kFineCellSplit >= kLeastFinePartPixels && HasDoubtfulCell(Page, *sheet, Registration, CellPixels, Q, Luma))
        return std::nullopt;
    return sheet;
}

// Without a code of known colours beside it (a sheet taken whatever its page code says), every
// cell must read a sixth of the full scale from mid-grey. (Its quarters tell nothing: without the
// page code to place it, the sheet is read at the found marks as they are, which may put every
// cell a quarter off.)
constexpr double kMargin = 255.0 / 6;

bool IsClearAlone(const TCodeCells& Cells)
{
    return std::all_of(Cells.begin(), Cells.end(), [](const TCodeCell& c) { return std::abs(c.Mean - 127.5) >= kMargin; });
}

} // namespace

TCorners DesignCentres(const TPage& Page)
{
    const double w = Page.Size()->X(), h = Page.Size()->Y();
    const double inset = double(Page.MatchPointsMargin()) + Page.MatchPointsRadius();
    const double x = w / 2 - inset, y = h / 2 - inset;
    return {{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
}

double PixelsPerMmOf(const TCorners& Found, const TCorners& Design)
{
    double design = 0, found = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        design += std::hypot(Design[j].X - Design[i].X, Design[j].Y - Design[i].Y);
        found += std::hypot(Found[j].X - Found[i].X, Found[j].Y - Found[i].Y);
    }
    return design > 0 ? found / design : 0;
}

std::optional<TPageMatch> MatchPage(const TPage& Page, const TCorners& Found, TQuickPixel& Q,
                                    const TPageMatchOptions& Options, const TBrightness& Luma)
{
    const TCorners design = DesignCentres(Page);
    const TVisual2DCODE& code = *Page.ProjectPageIdentifier();
    // The page code's cells at a position where it reads as this page's.
    const auto read = [&](QPoint Offset, size_t Order) -> std::optional<TCodeCells> {
        const std::optional<TQuorimaMatris3D> m = TransformAt(design, Found, Offset, Order);
        if (!m)
            return std::nullopt;
        if (!Options.OwnIdentifier)
            return ReadCodeCellsAs(code, Q, *m, Luma, code.IdValue());
        TCodeCells cells = ReadCodeCells(code, Q, *m, Luma);
        if (!IsIDEqualence(code, CodeOfCells(cells), Options.OwnIdentifier))
            return std::nullopt;
        return cells;
    };
    for (const QPoint& offset : MatchOffsets())
        for (size_t order = 0; order < 4; ++order) {
            if (std::optional<TCodeCells> cells = read(offset, order)) {
                TPageMatch match{order, {offset}, true, {*cells}};
                // Room for every position of the spiral: grown as they match, the cells were
                // copied again and again.
                match.Offsets.reserve(MatchOffsets().size());
                match.PageCells.reserve(MatchOffsets().size());
                // Any code reads as a personal one: a neighbour matching tells nothing more.
                if (!Options.OwnIdentifier) {
                    const TCodeAtOffsets moved(code, Q, TransformAt(design, Found, QPoint(), order), Luma, kSpiralReach);
                    AddConnectedMatches(match, [&](QPoint p) -> std::optional<TCodeCells> {
                        const std::optional<TQuorimaMatris3D> m = TransformAt(design, Found, p, order);
                        return m ? moved.Read(p, *m, &code.IdValue()) : std::nullopt;
                    });
                }
                return match;
            }
            if (order == 0 && Options.Accept_Inapt && TransformAt(design, Found, offset, 0))
                return TPageMatch{0, {offset}, false, {}};
        }
    return std::nullopt;
}

std::optional<TQuorimaMatris3D> Registration(const TPage& Page, const TCorners& Found, const TPageMatch& Match)
{
    return TransformAt(DesignCentres(Page), Found, MiddleOf(Match.Offsets), Match.Order);
}

namespace {

// The sheet's code read with confidence as ReadSheetCode says, whatever code it is.
std::optional<THashArray> ReadSheetCodeConfidently(const TPage& Page, const TCorners& Found,
                                                   const TPageMatch& Match, const TQuorimaMatris3D& Registration,
                                                   TQuickPixel& Q, const TBrightness& Luma)
{
    const TVisual2DCODE& code = *Page.ExampleIdentifier();
    if (!Match.ByCode) {
        const TCodeCells cells = ReadCodeCells(code, Q, Registration, Luma);
        if (!IsClearAlone(cells) || !IsQuiet(ReadQuietMargin(code, Q, Registration, Luma), 127.5 + kMargin))
            return std::nullopt;
        return CodeOfCells(cells);
    }
    const TCorners design = DesignCentres(Page);
    const double cellPixels = code.Rect()->RectF().Width / 8 * PixelsPerMmOf(Found, design);
    const std::optional<THashArray> sheet = ReadClearly(Page, Registration, cellPixels, Q, Luma);
    if (!sheet)
        return std::nullopt;
    // And the same code at every position where the page code matched: as its cells' means
    // show it, or else as the model of the page code there reads them.
    const TCodeAtOffsets moved(code, Q, TransformAt(design, Found, QPoint(), Match.Order), Luma, kSpiralReach);
    for (size_t i = 0; i < Match.Offsets.size(); ++i) {
        const std::optional<TQuorimaMatris3D> m = TransformAt(design, Found, Match.Offsets[i], Match.Order);
        if (!m)
            return std::nullopt;
        const TCodeCells there = *moved.Read(Match.Offsets[i], *m);
        if (CodeOfCells(there) == *sheet)
            continue;
        const std::optional<TCodeModel> modelThere
            = TCodeModel::Fit(Match.PageCells[i], Page.ProjectPageIdentifier()->IdValue(), 2);
        if (!modelThere || modelThere->Decode(there) != *sheet)
            return std::nullopt;
    }
    return sheet;
}

} // namespace

std::optional<THashArray> ReadSheetCode(const TPage& Page, const TCorners& Found, const TPageMatch& Match,
                                        const TQuorimaMatris3D& Registration, TQuickPixel& Q, const TBrightness& Luma)
{
    // A code wiped by a void in the toner, thresholded away or covered by a label reads blank as
    // cleanly as print (one inked over reads full): every such sheet would be filed under the one
    // key of that code, and all but the first lose their answers.
    std::optional<THashArray> sheet = ReadSheetCodeConfidently(Page, Found, Match, Registration, Q, Luma);
    if (sheet && !TMiniHash::MayBeExampleCode(*sheet))
        return std::nullopt;
    return sheet;
}
