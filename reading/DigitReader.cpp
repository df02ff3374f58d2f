#include "reading/DigitReader.h"

#include "model/Project.h"
#include "model/ScanDataTable.h"
#include "model/VisualDigit.h"
#include "reading/LocalPaper.h"
#include "reading/Sampling.h"
#include "reading/Spiral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Where a segment is as wide as printed, in template units (24 across, 48 down): the middle line
// of its bar from (U0, V0) to (U1, V1), with the bar reaching kBarHalfWidth to either side. A dot
// is the middle line of its square.
struct TSegmentBand {
    float U0, V0, U1, V1;
    bool Dot = false;
    bool Horizontal() const { return V0 == V1; }
};
constexpr float kBarHalfWidth = 2;

constexpr std::array<TSegmentBand, kDigitSegmentCount> kSegmentBands{{
    {6, 4, 18, 4},    // 1 top bar
    {3, 7, 3, 21},    // 2 upper left bar
    {10, 14, 14, 14, true}, // 3 upper colon dot
    {21, 7, 21, 21},  // 4 upper right bar
    {6, 24, 18, 24},  // 5 middle bar
    {3, 27, 3, 41},   // 6 lower left bar
    {10, 34, 14, 34, true}, // 7 lower colon dot
    {21, 27, 21, 41}, // 8 lower right bar
    {6, 44, 18, 44},  // 9 bottom bar
    {10, 44, 14, 44, true}, // 10 decimal point
}};

// How far inside its printed outline a segment is read: half the outline's pen, and a pixel and
// a half for the blur of the scan and the box's whole-pixel registration, but never less than a
// tenth of a millimetre, which the print itself blurs at any resolution.
constexpr double kBlurPixels = 1.5;
constexpr double kLeastBlurMm = 0.1;
// A stroke along a bar is at least this wide: a dark run across the bar that is narrower is
// grain or a speck. (A pixel at least, where a pixel is wider.)
constexpr double kLeastStrokeWidthMm = 0.2;
// A dot is marked by ink covering at least this much of it, more than a speck of dust smaller
// than a quarter of an identifier code's cell covers, or this share of what is read of it where
// a coarse scan leaves little of it clear of its outline.
constexpr double kLeastDotInkMm2 = 0.18;
constexpr double kLeastDotShare = 0.35;
// The paper of a segment is measured around it, this far beyond its bar each way, over its bar,
// its neighbours and the paper between them: the brightest fifth of it is paper still.
constexpr float kSegmentPaperReachMm = 1.5f;
constexpr double kSegmentPaperRank = 0.8;
// The corner squares are searched within this reach of where the box is registered (5 pixels at
// 300 dpi, where the search began), and 5 pixels at least.
constexpr double kBoxReachMm = 5 * 25.4 / 300;
constexpr int kLeastBoxReach = 5;

// Samples of one box: page points are mapped once; the offset found by the corner search moves
// every sampled pixel. A point beyond the image reads black.
class TDigitSampler {
public:
    TDigitSampler(const TQuorimaMatris3D& M, TQuickPixel& Q, bool Debug, const TBrightness& Brightness)
        : fM(M), fQ(Q), fDebug(Debug), fBrightness(Brightness)
    {
    }

    void SetShift(QPoint Shift) { fShift = Shift; }

    // A page point mapped once, to be read at every shift the box search tries.
    std::optional<QPoint> Mapped(TPointF Point) const { return MappedPixel(fM, Point.X, Point.Y); }

    double Brightness(const std::optional<QPoint>& Mapped) const
    {
        const std::optional<QPoint> pixel = OnImage(fQ, Mapped, fShift);
        return pixel ? fBrightness.At(fQ, pixel->x(), pixel->y()) : 0;
    }

    // A sample against the paper around the cell: 255 paper, 0 ink (see TPaperScale).
    double Value(TPointF Point)
    {
        const std::optional<QPoint> pixel = PixelOf(fM, fQ, Point.X, Point.Y, fShift);
        if (!pixel)
            return 0;
        const double value = fPaper.Value(fBrightness.At(fQ, pixel->x(), pixel->y()));
        if (fDebug)
            PaintSample(fQ, *pixel, value);
        return value;
    }

    // Measures the paper over Region, against which the following samples count; false when it
    // reads too dark to judge them.
    bool MeasurePaper(const TRectF& Region)
    {
        const double paper = PaperAround(fM, fQ, fBrightness, {Region, {}, 0, kSegmentPaperRank}, fShift).value_or(255);
        if (!(paper >= kLeastPaper))
            return false;
        fPaper = TPaperScale(paper);
        return true;
    }

    // The scan's pixels per page millimetre around a page point.
    double PixelsPerMm(TPointF Point) const
    {
        const TNV_FloatPoint2D p = MapPoint(fM, {Point.X, Point.Y});
        const TNV_FloatPoint2D x = MapPoint(fM, {Point.X + 1.0, Point.Y});
        const TNV_FloatPoint2D y = MapPoint(fM, {Point.X, Point.Y + 1.0});
        return (std::hypot(x.X - p.X, x.Y - p.Y) + std::hypot(y.X - p.X, y.Y - p.Y)) / 2;
    }

private:
    const TQuorimaMatris3D& fM;
    TQuickPixel& fQ;
    bool fDebug;
    const TBrightness& fBrightness;
    QPoint fShift;
    TPaperScale fPaper{255};
};

// The points that test a corner square, mapped once for every offset the search tries: those at
// the given quarters of the square each way, row by row.
template <size_t N>
std::array<std::optional<QPoint>, N * N> SquarePoints(const TDigitSampler& Sampler, const TRectF& Square,
                                                      const std::array<float, N>& Quarters)
{
    std::array<std::optional<QPoint>, N * N> points;
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j)
            points[N * i + j] = Sampler.Mapped({Square.X + Quarters[j] * Square.Width / 4, Square.Y + Quarters[i] * Square.Height / 4});
    return points;
}
// The four points at a quarter and a half of the square each way, and a 4 x 4 grid centred in it.
constexpr std::array<float, 2> kTestQuarters{1, 2};
constexpr std::array<float, 4> kGridQuarters{0.5f, 1.5f, 2.5f, 3.5f};
using TSquarePoints = std::array<std::optional<QPoint>, 4>;
using TSquareGrid = std::array<std::optional<QPoint>, 16>;

// Whether the four points of a square read dark: below a mean of 127.5.
bool IsCornerMarkDark(const TDigitSampler& Sampler, const TSquarePoints& Points)
{
    double sum = 0;
    for (const std::optional<QPoint>& point : Points)
        sum += Sampler.Brightness(point);
    return sum < 510;
}

// How many of the points on a 4 x 4 grid centred in each of the four squares read dark (below
// mid-grey): 64 when the squares lie exactly where they are sampled.
int DarkCornerPoints(const TDigitSampler& Sampler, const std::array<TSquareGrid, 4>& Grids)
{
    int dark = 0;
    for (const TSquareGrid& grid : Grids)
        for (const std::optional<QPoint>& point : grid)
            dark += Sampler.Brightness(point) < 127.5;
    return dark;
}

// The offsets within Reach pixels each way, as a square centred on no move.
std::vector<QPoint> BoxOffsets(int Reach)
{
    std::vector<QPoint> offsets;
    for (int y = -Reach; y <= Reach; ++y)
        for (int x = -Reach; x <= Reach; ++x)
            offsets.emplace_back(x, y);
    return offsets;
}

// The offset at which the box's corner squares lie, searched within a reach that is the same in
// millimetres at every resolution. The box is found where all four squares read dark (tested
// bottom right, top right, bottom left, top left); when they never do, it is read at the far
// corner of the search, left and down. Found, it is centred: the four points that test a square
// all lie in it over a range of offsets as wide as half a square, so the first of them may sit a
// third of a millimetre off the box, and a stroke within a segment's printed width is read up to
// close to its outline. The middle of the offsets at which a grid centred in each square lies in
// it best is where the box lies; the offsets searched are centred on no move, so that when they
// all lie in it equally well the box stays where it was registered.
QPoint FindBox(TDigitSampler& Sampler, const TRectF& Rect, double PixelsPerMm)
{
    const int reach = std::max(kLeastBoxReach, int(std::nearbyint(kBoxReachMm * PixelsPerMm)));
    const std::vector<QPoint> offsets = BoxOffsets(reach);
    const std::array<TRectF, 4> squares = DigitCornerSquares(Rect); // top left, top right, bottom left, bottom right
    std::array<TSquarePoints, 4> tests;
    std::array<TSquareGrid, 4> grids;
    for (size_t i = 0; i < 4; ++i) {
        tests[i] = SquarePoints(Sampler, squares[i], kTestQuarters);
        grids[i] = SquarePoints(Sampler, squares[i], kGridQuarters);
    }
    const auto dark = [&](QPoint offset) {
        Sampler.SetShift(offset);
        return IsCornerMarkDark(Sampler, tests[3]) && IsCornerMarkDark(Sampler, tests[1])
            && IsCornerMarkDark(Sampler, tests[2]) && IsCornerMarkDark(Sampler, tests[0]);
    };
    if (std::none_of(offsets.begin(), offsets.end(), dark))
        return {-reach, reach};
    int best = -1;
    int64_t sumX = 0, sumY = 0, ties = 0;
    for (const QPoint& offset : offsets) {
        Sampler.SetShift(offset);
        const int points = DarkCornerPoints(Sampler, grids);
        if (points > best) {
            best = points;
            sumX = sumY = ties = 0;
        }
        if (points == best) {
            sumX += offset.x();
            sumY += offset.y();
            ++ties;
        }
    }
    return {int(std::nearbyint(double(sumX) / double(ties))), int(std::nearbyint(double(sumY) / double(ties)))};
}

// Evenly spaced positions from From to To, at most Step apart but never more than kMostPositions
// (the middle alone when To < From, or when either is not a number).
constexpr int kMostPositions = 65;

std::vector<float> Positions(float From, float To, float Step)
{
    if (!(To > From))
        return {(From + To) / 2};
    const double steps = double(To - From) / Step;
    const int gaps = steps < kMostPositions - 1 ? std::max(1, int(std::ceil(steps))) : kMostPositions - 1;
    std::vector<float> positions;
    for (int i = 0; i <= gaps; ++i)
        positions.push_back(From + (To - From) * float(i) / float(gaps));
    return positions;
}

// Where the segments of a box's cells are read, in template units: along each bar in steps of
// at most a unit, across it and over the dots in steps of at most a pixel, all kept clear of the
// printed outline.
struct TSegmentGrid {
    float AlongInsetU, AlongInsetV; // kept off the outline at the ends of a bar
    float ReachU, ReachV;           // reach to either side of the middle line
    float PixelU, PixelV;           // one scan pixel in units
    double UnitU, UnitV;            // one unit in millimetres

    static TSegmentGrid Of(const TRectF& Cell, double PixelsPerMm, float InLineWidth)
    {
        const double uMm = Cell.Width / kDigitTemplateWidth, vMm = Cell.Height / kDigitTemplateHeight;
        const double inset = InLineWidth / 2.0 + std::max(kBlurPixels / PixelsPerMm, kLeastBlurMm);
        TSegmentGrid grid{};
        grid.AlongInsetU = float(inset / uMm);
        grid.AlongInsetV = float(inset / vMm);
        grid.ReachU = std::max(0.0f, kBarHalfWidth - grid.AlongInsetU);
        grid.ReachV = std::max(0.0f, kBarHalfWidth - grid.AlongInsetV);
        grid.PixelU = float(1 / (PixelsPerMm * uMm));
        grid.PixelV = float(1 / (PixelsPerMm * vMm));
        grid.UnitU = uMm;
        grid.UnitV = vMm;
        return grid;
    }
};

// The longest run of consecutive values below Threshold.
int LongestRunBelow(const std::vector<double>& Values, double Threshold)
{
    int longest = 0, run = 0;
    for (const double v : Values) {
        run = v < Threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A bar is marked when a stroke runs along it: across at least half of its length, some run of
// points within its printed width at least a stroke wide is dark (below the FeelingOfScan
// threshold), wherever in the width the stroke lies. Points beyond the image count as dark.
bool IsBarMarked(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentBand& Band, const TSegmentGrid& Grid,
                 float FeelingOfScan)
{
    const bool horizontal = Band.Horizontal();
    const float alongInset = horizontal ? Grid.AlongInsetU : Grid.AlongInsetV;
    const std::vector<float> along = horizontal ? Positions(Band.U0 + alongInset, Band.U1 - alongInset, 1)
                                                : Positions(Band.V0 + alongInset, Band.V1 - alongInset, 1);
    const float reach = horizontal ? Grid.ReachV : Grid.ReachU;
    const std::vector<float> across = Positions(-reach, reach, horizontal ? Grid.PixelV : Grid.PixelU);
    const double acrossStepMm
        = across.size() > 1 ? double(across[1] - across[0]) * (horizontal ? Grid.UnitV : Grid.UnitU) : kLeastStrokeWidthMm;
    const int leastRun = std::clamp(int(std::ceil(kLeastStrokeWidthMm / acrossStepMm - 1e-9)), 1, int(across.size()));
    const double threshold = double(FeelingOfScan) * 1.275;
    std::vector<double> values(across.size());
    int dark = 0;
    for (const float a : along) {
        for (size_t i = 0; i < across.size(); ++i)
            values[i] = Sampler.Value(horizontal ? DigitTemplatePoint(Cell, a, Band.V0 + across[i])
                                                 : DigitTemplatePoint(Cell, Band.U0 + across[i], a));
        dark += LongestRunBelow(values, threshold) >= leastRun;
    }
    return 2 * dark >= int(along.size());
}

// A dot is marked when ink covers enough of it: the ink of each point (how far it reads below
// paper) over the dot's square, within its printed outline, weighed by the area the point
// stands for, so that a speck of dust counts as little as it covers.
bool IsDotMarked(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentBand& Band, const TSegmentGrid& Grid)
{
    const std::vector<float> us = Positions(Band.U0 + Grid.AlongInsetU, Band.U1 - Grid.AlongInsetU, Grid.PixelU);
    const std::vector<float> vs = Positions(Band.V0 - Grid.ReachV, Band.V0 + Grid.ReachV, Grid.PixelV);
    const double widthMm = double(Band.U1 - Band.U0 - 2 * Grid.AlongInsetU) * Grid.UnitU;
    const double heightMm = 2.0 * Grid.ReachV * Grid.UnitV;
    const double area = std::max(0.0, widthMm) * heightMm;
    double ink = 0;
    for (const float v : vs)
        for (const float u : us)
            ink += 1 - Sampler.Value(DigitTemplatePoint(Cell, u, v)) / 255;
    const double inkArea = ink / double(us.size() * vs.size()) * area;
    return inkArea > 0 && inkArea >= std::min(kLeastDotInkMm2, kLeastDotShare * area);
}

bool IsSegmentMarked(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentBand& Band, const TSegmentGrid& Grid,
                     float FeelingOfScan)
{
    return Band.Dot ? IsDotMarked(Sampler, Cell, Band, Grid) : IsBarMarked(Sampler, Cell, Band, Grid, FeelingOfScan);
}

// The rectangle of a segment's band, out to the paper around it.
TRectF SegmentSurroundings(const TRectF& Cell, const TSegmentBand& Band)
{
    const TPointF a = DigitTemplatePoint(Cell, Band.U0 - kBarHalfWidth, Band.V0 - kBarHalfWidth);
    const TPointF b = DigitTemplatePoint(Cell, Band.U1 + kBarHalfWidth, Band.V1 + kBarHalfWidth);
    return {a.X - kSegmentPaperReachMm, a.Y - kSegmentPaperReachMm, b.X - a.X + 2 * kSegmentPaperReachMm,
            b.Y - a.Y + 2 * kSegmentPaperReachMm};
}

// The cell's character; nothing when the paper around some segment reads too dark to judge it.
std::optional<QChar> ReadCell(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentGrid& Grid, float FeelingOfScan)
{
    char pattern[kDigitSegmentCount + 1] = {};
    for (int k = 0; k < kDigitSegmentCount; ++k) {
        const TSegmentBand& band = kSegmentBands[size_t(k)];
        if (!Sampler.MeasurePaper(SegmentSurroundings(Cell, band)))
            return std::nullopt;
        pattern[k] = IsSegmentMarked(Sampler, Cell, band, Grid, FeelingOfScan) ? '1' : '0';
    }
    for (int row = 0; row < kDigitPatternRows; ++row)
        if (std::strcmp(pattern, kDigitPatterns[size_t(row)]) == 0)
            return QChar(kDigitPatternChars[row]);
    return QChar(u' ');
}

} // namespace

TJudgement ReadVisualDigit(const TVisualDigit& Digit, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                           TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness)
{
    const TProject* project = Digit.Project();
    const float feeling = project ? project->FeelingOfScan() : 80.0f;
    TDigitSampler sampler(Homogen, QuickPixel, debug, Brightness);
    const TRectF& rect = Digit.Rect()->RectF();
    const double pixelsPerMm = sampler.PixelsPerMm({rect.X + rect.Width / 2, rect.Y + rect.Height / 2});
    sampler.SetShift(FindBox(sampler, rect, pixelsPerMm));
    QString result(Digit.Count(), u' ');
    TJudgement judgement = TJudgement::Read;
    const std::vector<TRectF> cells = Digit.Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::optional<QChar> character
            = ReadCell(sampler, cells[i], TSegmentGrid::Of(cells[i], pixelsPerMm, Digit.InLineWidth()), feeling);
        if (character)
            result[qsizetype(i)] = *character;
        else
            judgement = TJudgement::PaperTooDark;
    }
    ScanDataTable.WriteValue(Digit.Link(), result);
    return judgement;
}
