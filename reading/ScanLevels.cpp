#include "reading/ScanLevels.h"

#include "model/QuickPixel.h"
#include "model/VisualMatchPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Below this difference in a channel between paper and ink, stretching would only amplify noise.
constexpr double kLeastContrast = 48;
// The white ring must be this many pixels wide for its middle to show clean paper.
constexpr double kLeastRingWidth = 2;
// On a large mark the samples spread out: at most this many across the middle of the disc.
constexpr int kMostSamplesAcross = 16;

// The channels of the pixels a mark shows at the given points, gathered per channel.
class TChannelSamples {
public:
    void Add(const TQuickPixel& Q, long X, long Y)
    {
        if (X < 0 || Y < 0 || X >= Q.Width() || Y >= Q.Height())
            return;
        const uint32_t pixel = Q.GetPixel(int(X), int(Y));
        fChannels[0].push_back(PixelRed(pixel));
        fChannels[1].push_back(PixelGreen(pixel));
        fChannels[2].push_back(PixelBlue(pixel));
    }

    bool Empty() const { return fChannels[0].empty(); }

    // The median of each channel (the upper one of an even count).
    std::array<double, 3> Medians()
    {
        std::array<double, 3> medians{};
        for (size_t c = 0; c < 3; ++c) {
            std::vector<int>& v = fChannels[c];
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            medians[c] = v[v.size() / 2];
        }
        return medians;
    }

private:
    std::array<std::vector<int>, 3> fChannels;
};

} // namespace

double TScanLevels::Stretched(int c, int Value) const
{
    const double ink = Ink[size_t(c)], paper = Paper[size_t(c)];
    if (ink == 0 && paper == 255)
        return Value; // the standard scan: not even rounding may move a reading
    return std::clamp((Value - ink) * 255 / (paper - ink), 0.0, 255.0);
}

TScanLevels MeasureScanLevels(const TQuickPixel& Q, const TCorners& Centres, double PixelsPerMm,
                              const TMarkShape& Mark)
{
    const double disc = kMatchPointDisc * Mark.Radius * PixelsPerMm;
    const double ringInside = (kMatchPointInnerRing * Mark.Radius - Mark.LineWidth / 2) * PixelsPerMm;
    // A mark larger than the scan (a designer's radius far beyond any page) was never found there.
    if (!(ringInside - disc >= kLeastRingWidth) || !(ringInside < std::hypot(Q.Width(), Q.Height())))
        return {};
    const double inkRadius = std::max(0.5, disc / 2), paperRadius = (disc + ringInside) / 2;
    // Every pixel of the middle of the disc and of the ring, or an even spread of at most a few
    // hundred of each on a large mark.
    const int reach = int(std::ceil(inkRadius));
    const int step = std::max(1, reach / kMostSamplesAcross);
    const int ringPoints = std::clamp(int(std::ceil(2 * std::numbers::pi * paperRadius)), 16, 16 * kMostSamplesAcross);
    TChannelSamples ink, paper;
    for (const TNV_FloatPoint2D& c : Centres) {
        for (int dy = -reach; dy <= reach; dy += step)
            for (int dx = -reach; dx <= reach; dx += step)
                if (dx * dx + dy * dy <= inkRadius * inkRadius)
                    ink.Add(Q, std::lround(c.X) + dx, std::lround(c.Y) + dy);
        for (int i = 0; i < ringPoints; ++i) {
            const double angle = 2 * std::numbers::pi * i / ringPoints;
            paper.Add(Q, std::lround(c.X + paperRadius * std::cos(angle)), std::lround(c.Y + paperRadius * std::sin(angle)));
        }
    }
    if (ink.Empty() || paper.Empty())
        return {};
    TScanLevels levels{ink.Medians(), paper.Medians()};
    for (size_t c = 0; c < 3; ++c)
        if (!(levels.Paper[c] - levels.Ink[c] >= kLeastContrast))
            return {};
    return levels;
}
