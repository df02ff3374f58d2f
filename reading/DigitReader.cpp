#include "reading/DigitReader.h"

#include "model/Project.h"
#include "model/ScanDataTable.h"
#include "model/VisualDigit.h"
#include "reading/Sampling.h"
#include "reading/Spiral.h"

#include <array>
#include <cstring>

namespace {

// A run of template points: from (U0, V0) on in steps of (dU, dV), Count points.
struct TPointRun {
    int U0, V0, dU, dV, Count;
};

// The sample points of the ten segments in template units (24 across, 48 down): three lines
// along each bar, a 3 x 3 grid on each dot.
struct TSegmentSamples {
    std::array<TPointRun, 3> Runs;
};

constexpr TPointRun Row(int V, int UFrom, int UTo) { return {UFrom, V, 1, 0, UTo - UFrom + 1}; }
constexpr TPointRun Column(int U, int VFrom, int VTo) { return {U, VFrom, 0, 1, VTo - VFrom + 1}; }
constexpr TSegmentSamples Dot(int V) { return {{Row(V, 11, 13), Row(V + 1, 11, 13), Row(V + 2, 11, 13)}}; }

constexpr std::array<TSegmentSamples, kDigitSegmentCount> kSegmentSamples{{
    {{Row(3, 4, 20), Row(4, 5, 19), Row(5, 6, 18)}},           // 1 top bar
    {{Column(2, 5, 21), Column(3, 6, 22), Column(4, 7, 21)}},  // 2 upper left bar
    Dot(13),                                                   // 3 upper colon dot
    {{Column(20, 7, 21), Column(21, 6, 22), Column(22, 5, 21)}}, // 4 upper right bar
    {{Row(23, 6, 18), Row(24, 5, 19), Row(25, 6, 18)}},        // 5 middle bar
    {{Column(2, 27, 43), Column(3, 26, 42), Column(4, 27, 41)}}, // 6 lower left bar
    Dot(33),                                                   // 7 lower colon dot
    {{Column(20, 27, 41), Column(21, 26, 42), Column(22, 27, 43)}}, // 8 lower right bar
    {{Row(43, 6, 18), Row(44, 5, 19), Row(45, 4, 20)}},        // 9 bottom bar
    Dot(43),                                                   // 10 decimal point
}};

// Samples of one box: page points are mapped once; the offset found by the corner search moves
// every sampled pixel. A point beyond the image reads black.
class TDigitSampler {
public:
    TDigitSampler(const TQuorimaMatris3D& M, TQuickPixel& Q, bool Debug, const TCalibrationVector& Vector)
        : fM(M), fQ(Q), fDebug(Debug), fVector(Vector)
    {
    }

    void SetShift(QPoint Shift) { fShift = Shift; }

    double Brightness(TPointF Point)
    {
        const std::optional<QPoint> pixel = PixelOf(fM, fQ, Point.X, Point.Y, fShift);
        if (!pixel)
            return 0;
        const double brightness = WeightedRGB(fQ.GetPixel(pixel->x(), pixel->y()), fVector);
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

private:
    const TQuorimaMatris3D& fM;
    TQuickPixel& fQ;
    bool fDebug;
    const TCalibrationVector& fVector;
    QPoint fShift;
};

// The offset within 5 pixels at which all four corner squares read dark (tested bottom right,
// top right, bottom left, top left); the last offset of the spiral when there is none.
QPoint FindBox(TDigitSampler& Sampler, const TRectF& Rect)
{
    static const std::vector<QPoint> kOffsets = SquareSpiral(9);
    const std::array<TRectF, 4> squares = DigitCornerSquares(Rect); // top left, top right, bottom left, bottom right
    for (const QPoint& offset : kOffsets) {
        Sampler.SetShift(offset);
        if (Sampler.IsCornerMarkDark(squares[3]) && Sampler.IsCornerMarkDark(squares[1])
            && Sampler.IsCornerMarkDark(squares[2]) && Sampler.IsCornerMarkDark(squares[0]))
            return offset;
    }
    return kOffsets.back();
}

QChar ReadCell(TDigitSampler& Sampler, const TRectF& Cell, float FeelingOfScan)
{
    char pattern[kDigitSegmentCount + 1] = {};
    for (int k = 0; k < kDigitSegmentCount; ++k) {
        double sum = 0;
        int count = 0;
        for (const TPointRun& run : kSegmentSamples[size_t(k)].Runs)
            for (int p = 0; p < run.Count; ++p, ++count)
                sum += Sampler.Brightness(DigitTemplatePoint(Cell, float(run.U0 + p * run.dU), float(run.V0 + p * run.dV)));
        pattern[k] = IsCellFilled(count, FeelingOfScan, sum) ? '1' : '0';
    }
    for (int row = 0; row < kDigitPatternRows; ++row)
        if (std::strcmp(pattern, kDigitPatterns[size_t(row)]) == 0)
            return QChar(kDigitPatternChars[row]);
    return u' ';
}

} // namespace

void ReadVisualDigit(const TVisualDigit& Digit, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                     TQuickPixel& QuickPixel, bool debug, const TCalibrationVector& CalibrationValue)
{
    const TProject* project = Digit.Project();
    const float feeling = project ? project->FeelingOfScan() : 80.0f;
    TDigitSampler sampler(Homogen, QuickPixel, debug, CalibrationValue);
    const TRectF& rect = Digit.Rect()->RectF();
    sampler.SetShift(FindBox(sampler, rect));
    QString result(Digit.Count(), u' ');
    const std::vector<TRectF> cells = Digit.Cells();
    for (size_t i = 0; i < cells.size(); ++i)
        result[qsizetype(i)] = ReadCell(sampler, cells[i], feeling);
    ScanDataTable.WriteValue(Digit.Link(), result);
}
