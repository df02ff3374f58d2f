/*
 * Measures how bright the paper reads around an element by sampling an 8 x 8 grid over a page
 * region, skipping points in the hole disc and points with no pixel, and returning the sample at
 * the region's rank; Worse keeps the graver of two judgements.
 */
#include "reading/LocalPaper.h"

#include "model/QuickPixel.h"
#include "reading/Sampling.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMostPointsAcross = 8;

} // namespace

TJudgement Worse(TJudgement A, TJudgement B)
{
    // The enum lists Read before PaperTooDark, so the larger value is the worse one.
    return std::max(A, B);
}

std::optional<double> PaperAround(const TQuorimaMatris3D& M, const TQuickPixel& Q, const TBrightness& Brightness,
                                  const TPaperRegion& Where, QPoint Shift)
{
    const TRectF& r = Where.Region;
    std::array<double, kMostPointsAcross * kMostPointsAcross> samples;
    size_t count = 0;
    for (int i = 0; i < kMostPointsAcross; ++i)
        for (int j = 0; j < kMostPointsAcross; ++j) {
            // The centre of grid cell j: for a region 8 wide, j = 0 lands 0.5 in from its left
            // edge.
            const float x = r.X + (float(j) + 0.5f) * r.Width / kMostPointsAcross;
            const float y = r.Y + (float(i) + 0.5f) * r.Height / kMostPointsAcross;
            const float dx = x - Where.HoleCentre.X, dy = y - Where.HoleCentre.Y;
            if (dx * dx + dy * dy < Where.HoleRadius * Where.HoleRadius)
                continue;
            if (const std::optional<QPoint> pixel = PixelOf(M, Q, x, y, Shift))
                samples[count++] = Brightness.At(Q, pixel->x(), pixel->y());
        }
    if (count == 0)
        return std::nullopt;
    // Rank is clamped to [0, 1] and scaled to the samples kept: 40 samples at rank 0.6 pick index
    // 23 (0.6 x 39 = 23.4, truncated).
    const auto at = samples.begin() + std::ptrdiff_t(std::clamp(Where.Rank, 0.0, 1.0) * double(count - 1));
    std::nth_element(samples.begin(), at, samples.begin() + std::ptrdiff_t(count));
    return *at;
}
