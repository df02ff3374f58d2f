#include "reading/DigitReader.h"

#include "model/Project.h"
#include "model/ScanDataTable.h"
#include "model/VisualDigit.h"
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
    bool Horizontal() const { return V0 == V1; }
};
constexpr float kBarHalfWidth = 2;

constexpr std::array<TSegmentBand, kDigitSegmentCount> kSegmentBands{{
    {6, 4, 18, 4},    // 1 top bar
    {3, 7, 3, 21},    // 2 upper left bar
    {10, 14, 14, 14}, // 3 upper colon dot
    {21, 7, 21, 21},  // 4 upper right bar
    {6, 24, 18, 24},  // 5 middle bar
    {3, 27, 3, 41},   // 6 lower left bar
    {10, 34, 14, 34}, // 7 lower colon dot
    {21, 27, 21, 41}, // 8 lower right bar
    {6, 44, 18, 44},  // 9 bottom bar
    {10, 44, 14, 44}, // 10 decimal point
}};

// How far inside its printed outline a segment is read: half the outline's pen and a pixel and a
// half for the blur of the scan and the box's whole-pixel registration.
constexpr double kBlurPixels = 1.5;

// Samples of one box: page points are mapped once; the offset found by the corner search moves
// every sampled pixel. A point beyond the image reads black.
class TDigitSampler {
public:
    TDigitSampler(const TQuorimaMatris3D& M, TQuickPixel& Q, bool Debug, const TBrightness& Brightness)
        : fM(M), fQ(Q), fDebug(Debug), fBrightness(Brightness)
    {
    }

    void SetShift(QPoint Shift) { fShift = Shift; }

    double Brightness(TPointF Point)
    {
        const std::optional<QPoint> pixel = PixelOf(fM, fQ, Point.X, Point.Y, fShift);
        if (!pixel)
            return 0;
        const double brightness = fBrightness(fQ.GetPixel(pixel->x(), pixel->y()));
        if (fDebug)
            PaintSample(fQ, *pixel, brightness);
        return brightness;
    }

    // The four points at a quarter and a half of the square each way: dark below a mean of 127.5.
    bool IsCornerMarkDark(const TRectF& Square)
    {
        double sum = 0;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j)
                sum += Brightness({Square.X + j * Square.Width / 4, Square.Y + i * Square.Height / 4});
        return sum < 510;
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
};

// How many of the points on a 4 x 4 grid centred in each of the four squares read dark (below
// mid-grey): 64 when the squares lie exactly where they are sampled.
int DarkCornerPoints(TDigitSampler& Sampler, const std::array<TRectF, 4>& Squares)
{
    int dark = 0;
    for (const TRectF& square : Squares)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                dark += Sampler.Brightness({square.X + (j + 0.5f) * square.Width / 4, square.Y + (i + 0.5f) * square.Height / 4})
                    < 127.5;
    return dark;
}

// The offset within 5 pixels at which the box's corner squares lie. The box is found where all
// four squares first read dark (tested bottom right, top right, bottom left, top left); the last
// offset of the spiral when they never do. Found, it is centred: the four points that test a
// square all lie in it over a range of offsets as wide as half a square, so the first of them
// may sit a third of a millimetre off the box, and a stroke within a segment's printed width is
// read up to close to its outline. The middle of the offsets at which a grid centred in each
// square lies in it best is where the box lies.
QPoint FindBox(TDigitSampler& Sampler, const TRectF& Rect)
{
    static const std::vector<QPoint> kOffsets = SquareSpiral(9);
    const std::array<TRectF, 4> squares = DigitCornerSquares(Rect); // top left, top right, bottom left, bottom right
    const auto dark = [&](QPoint offset) {
        Sampler.SetShift(offset);
        return Sampler.IsCornerMarkDark(squares[3]) && Sampler.IsCornerMarkDark(squares[1])
            && Sampler.IsCornerMarkDark(squares[2]) && Sampler.IsCornerMarkDark(squares[0]);
    };
    if (std::none_of(kOffsets.begin(), kOffsets.end(), dark))
        return kOffsets.back();
    int best = -1, sumX = 0, sumY = 0, ties = 0;
    for (const QPoint& offset : kOffsets) {
        Sampler.SetShift(offset);
        const int points = DarkCornerPoints(Sampler, squares);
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
    return {int(std::nearbyint(double(sumX) / ties)), int(std::nearbyint(double(sumY) / ties))};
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
// at most a unit, across it in steps of at most a pixel, both kept clear of the printed outline.
struct TSegmentGrid {
    float AlongInsetU, AlongInsetV; // kept off the outline at the ends of a bar
    float ReachU, ReachV;           // reach to either side of the middle line
    float PixelU, PixelV;           // one scan pixel in units

    static TSegmentGrid Of(const TRectF& Cell, double PixelsPerMm, float InLineWidth)
    {
        const double uMm = Cell.Width / kDigitTemplateWidth, vMm = Cell.Height / kDigitTemplateHeight;
        const double inset = InLineWidth / 2.0 + kBlurPixels / PixelsPerMm;
        TSegmentGrid grid{};
        grid.AlongInsetU = float(inset / uMm);
        grid.AlongInsetV = float(inset / vMm);
        grid.ReachU = std::max(0.0f, kBarHalfWidth - grid.AlongInsetU);
        grid.ReachV = std::max(0.0f, kBarHalfWidth - grid.AlongInsetV);
        grid.PixelU = float(1 / (PixelsPerMm * uMm));
        grid.PixelV = float(1 / (PixelsPerMm * vMm));
        return grid;
    }
};

// A segment is marked when a stroke runs along it: across at least half of its length some point
// within its printed width is dark (below the FeelingOfScan threshold), wherever in the width
// the stroke lies. Points beyond the image count as dark.
bool IsSegmentMarked(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentBand& Band, const TSegmentGrid& Grid,
                     float FeelingOfScan)
{
    const bool horizontal = Band.Horizontal();
    const float alongInset = horizontal ? Grid.AlongInsetU : Grid.AlongInsetV;
    const std::vector<float> along = horizontal ? Positions(Band.U0 + alongInset, Band.U1 - alongInset, 1)
                                                : Positions(Band.V0 + alongInset, Band.V1 - alongInset, 1);
    const float reach = horizontal ? Grid.ReachV : Grid.ReachU;
    const std::vector<float> across = Positions(-reach, reach, horizontal ? Grid.PixelV : Grid.PixelU);
    int dark = 0;
    for (const float a : along) {
        double darkest = 255;
        for (const float c : across) {
            const TPointF point = horizontal ? DigitTemplatePoint(Cell, a, Band.V0 + c) : DigitTemplatePoint(Cell, Band.U0 + c, a);
            darkest = std::min(darkest, Sampler.Brightness(point));
        }
        dark += IsCellFilled(1, FeelingOfScan, darkest);
    }
    return 2 * dark >= int(along.size());
}

QChar ReadCell(TDigitSampler& Sampler, const TRectF& Cell, const TSegmentGrid& Grid, float FeelingOfScan)
{
    char pattern[kDigitSegmentCount + 1] = {};
    for (int k = 0; k < kDigitSegmentCount; ++k)
        pattern[k] = IsSegmentMarked(Sampler, Cell, kSegmentBands[size_t(k)], Grid, FeelingOfScan) ? '1' : '0';
    for (int row = 0; row < kDigitPatternRows; ++row)
        if (std::strcmp(pattern, kDigitPatterns[size_t(row)]) == 0)
            return QChar(kDigitPatternChars[row]);
    return u' ';
}

} // namespace

void ReadVisualDigit(const TVisualDigit& Digit, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                     TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness)
{
    const TProject* project = Digit.Project();
    const float feeling = project ? project->FeelingOfScan() : 80.0f;
    TDigitSampler sampler(Homogen, QuickPixel, debug, Brightness);
    const TRectF& rect = Digit.Rect()->RectF();
    sampler.SetShift(FindBox(sampler, rect));
    QString result(Digit.Count(), u' ');
    const std::vector<TRectF> cells = Digit.Cells();
    const double pixelsPerMm = sampler.PixelsPerMm({rect.X + rect.Width / 2, rect.Y + rect.Height / 2});
    for (size_t i = 0; i < cells.size(); ++i)
        result[qsizetype(i)] = ReadCell(sampler, cells[i], TSegmentGrid::Of(cells[i], pixelsPerMm, Digit.InLineWidth()), feeling);
    ScanDataTable.WriteValue(Digit.Link(), result);
}
