#include "reading/LocalPaper.h"

#include "model/QuickPixel.h"
#include "reading/Sampling.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMostPointsAcross = 24;

} // namespace

TJudgement Worse(TJudgement A, TJudgement B)
{
    return std::max(A, B);
}

std::optional<double> PaperAround(const TQuorimaMatris3D& M, const TQuickPixel& Q, const TBrightness& Brightness,
                                  const TRectF& Region, QPoint Shift)
{
    std::vector<double> samples;
    samples.reserve(kMostPointsAcross * kMostPointsAcross);
    for (int i = 0; i < kMostPointsAcross; ++i)
        for (int j = 0; j < kMostPointsAcross; ++j) {
            const float x = Region.X + (float(j) + 0.5f) * Region.Width / kMostPointsAcross;
            const float y = Region.Y + (float(i) + 0.5f) * Region.Height / kMostPointsAcross;
            if (const std::optional<QPoint> pixel = PixelOf(M, Q, x, y, Shift))
                samples.push_back(Brightness(Q.GetPixel(pixel->x(), pixel->y())));
        }
    if (samples.empty())
        return std::nullopt;
    const auto tenth = samples.begin() + std::ptrdiff_t(samples.size() * 9 / 10);
    std::nth_element(samples.begin(), tenth, samples.end());
    return *tenth;
}
