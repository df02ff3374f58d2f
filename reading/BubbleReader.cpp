#include "reading/BubbleReader.h"

#include "model/Project.h"
#include "model/ScanDataTable.h"
#include "model/VisualSet.h"
#include "reading/LocalPaper.h"
#include "reading/Sampling.h"

namespace {

// The sampling disc of a set's cells: radius r and step h in page millimetres (single precision).
struct TDisc {
    float r;
    float h;
};

// Nothing when the design gives a negative (or not finite) radius; a radius whose step is lost
// to rounding samples the centre alone.
std::optional<TDisc> SamplingDisc(const TVisualSet& Set)
{
    const TProject* project = Set.Project();
    const float percent = project ? project->ScanRadiusPercent() : 80.0f;
    const float pitch = SetCellPitch(Set.CellLayout());
    float r = (pitch - Set.Intermediate()) * percent * 0.005f;
    if (!(r >= 0) || std::isinf(r))
        return std::nullopt;
    float h = r * 0.125f;
    if (!(h > 0))
        r = h = 0;
    return TDisc{r, h};
}

// Calls Sample(x, y) for the points of the disc around (cx, cy): rows stepped by h up and down
// from the centre, points stepped by h left and right, mirrored into the four quadrants. Both
// loops test after their body, so the centre is sampled four times even for a radius of 0.
template <typename F>
void ForEachDiscPoint(float cx, float cy, const TDisc& Disc, F Sample)
{
    float dy = 0, yDown = cy, yUp = cy;
    do {
        float dx = 0, xRight = cx, xLeft = cx;
        const float half = std::sqrt(Disc.r * Disc.r - dy * dy);
        do {
            Sample(xRight, yDown);
            Sample(xLeft, yDown);
            Sample(xRight, yUp);
            Sample(xLeft, yUp);
            xRight += Disc.h;
            xLeft -= Disc.h;
            dx += Disc.h;
        } while (dx < half);
        yDown += Disc.h;
        yUp -= Disc.h;
        dy += Disc.h;
    } while (dy < Disc.r);
}

// Where a cell's paper is measured: around its circle, out to a millimetre beyond its slot, clear
// of the circle's outline. A student's ink stays mostly inside the circle, and the paper right
// around it lies under the same light.
TPaperRegion PaperRegion(const TVisualSet& Set, const TSetCell& Cell)
{
    constexpr float kBeyondSlot = 1, kClearOfOutline = 0.3f;
    const float half = SetCellPitch(Set.CellLayout()) / 2 + kBeyondSlot;
    const TPointF& c = Cell.Centre;
    const float radius = std::min(Cell.Figure.Width, Cell.Figure.Height) / 2 + Set.InLineWidth() / 2 + kClearOfOutline;
    return {{c.X - half, c.Y - half, 2 * half, 2 * half}, c, radius, 0.6};
}

} // namespace

TJudgement ReadVisualSet(const TVisualSet& Set, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                         TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness)
{
    if (Set.SetType() != vstCircle)
        return TJudgement::Read;
    const TProject* project = Set.Project();
    const float feeling = project ? project->FeelingOfScan() : 80.0f;
    QString result(Set.Count(), u'0');
    TJudgement judgement = TJudgement::Read;
    if (const std::optional<TDisc> disc = SamplingDisc(Set)) {
        const std::vector<TSetCell> cells = Set.Cells();
        for (size_t i = 0; i < cells.size(); ++i) {
            const double paper = PaperAround(Homogen, QuickPixel, Brightness, PaperRegion(Set, cells[i])).value_or(255);
            if (!(paper >= kLeastPaper)) {
                judgement = TJudgement::PaperTooDark;
                continue;
            }
            const TPaperScale scale(paper);
            double sum = 0;
            int count = 0;
            ForEachDiscPoint(cells[i].Centre.X, cells[i].Centre.Y, *disc, [&](float x, float y) {
                const std::optional<QPoint> pixel = PixelOf(Homogen, QuickPixel, x, y);
                if (!pixel)
                    return;
                const double value = scale.Value(Brightness.At(QuickPixel, pixel->x(), pixel->y()));
                sum += value;
                ++count;
                if (debug)
                    PaintSample(QuickPixel, *pixel, value);
            });
            if (IsCellFilled(count, feeling, sum))
                result[qsizetype(i)] = u'1';
        }
    }
    ScanDataTable.WriteValue(Set.Link(), result);
    return judgement;
}

TCalibrationVector GetSetCalibrationValue(const TVisualSet& Set, const TQuorimaMatris3D& Homogen,
                                          TQuickPixel& QuickPixel, bool debug, const TScanLevels& Levels)
{
    if (Set.SetType() != vstCircle)
        return kMissingCalibration;
    TCalibrationVector result;
    int n = 0;
    if (const std::optional<TDisc> disc = SamplingDisc(Set))
        for (const TSetCell& cell : Set.Cells())
            ForEachDiscPoint(cell.Centre.X, cell.Centre.Y, *disc, [&](float x, float y) {
                const std::optional<QPoint> pixel = PixelOf(Homogen, QuickPixel, x, y);
                if (!pixel)
                    return;
                const uint32_t sample = QuickPixel.GetPixel(pixel->x(), pixel->y());
                result.AddVector(ChromaDeviation(Levels.Stretched(0, PixelRed(sample)), Levels.Stretched(1, PixelGreen(sample)),
                                                 Levels.Stretched(2, PixelBlue(sample))));
                ++n;
                if (debug)
                    QuickPixel.SetPixel(pixel->x(), pixel->y(), 0x1F1F1Fu);
            });
    if (n >= 2)
        result.DivideCount(n);
    return result;
}
