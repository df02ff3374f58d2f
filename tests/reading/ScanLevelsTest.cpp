#include "reading/Calibration.h"
#include "reading/CornerMarkFinder.h"
#include "reading/ScanLevels.h"
#include "support/MarkedSheet.h"
#include "tools/sample/ScanDistortions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The levels measured on a sheet of marks at 150 dpi, as scanned through Tone.
TScanLevels LevelsOf(const std::function<QImage(const QImage&)>& Tone)
{
    constexpr double kDpi = 150;
    TMarkedSheet sheet = DrawMarkedSheet(kDpi);
    QImage scan = Tone(sheet.Image);
    TQuickPixel q(scan);
    const TEyeSearch search = FindEyes(q, {.RingRatio = kA4RingRatio, .GapRatio = kA4GapRatio});
    EXPECT_TRUE(search.AllFound());
    return search.AllFound() ? MeasureScanLevels(q, search.Found(), kDpi / 25.4, {4, 0.8}) : TScanLevels{};
}

} // namespace

TEST(ScanLevels, MeasuredAtTheCornerMarks)
{
    const struct {
        const char* Name;
        std::function<QImage(const QImage&)> Tone;
        std::array<double, 3> Ink, Paper;
    } cases[] = {
        {"standard", [](const QImage& i) { return i; }, {0, 0, 0}, {255, 255, 255}},
        {"0.6 brightness", [](const QImage& i) { return Darkened(i, 0.6); }, {0, 0, 0}, {153, 153, 153}},
        {"low contrast", [](const QImage& i) { return WithContrast(i, 240, 100); }, {100, 100, 100}, {240, 240, 240}},
        {"yellowish paper", [](const QImage& i) { return OnTintedPaper(i, QColor(250, 236, 170)); }, {0, 0, 0}, {250, 236, 170}},
        // Too little contrast to stretch: read as it is.
        {"no contrast", [](const QImage& i) { return WithContrast(i, 130, 90); }, {0, 0, 0}, {255, 255, 255}},
    };
    // A clean scan is the standard one exactly: every reading stays as it was.
    EXPECT_EQ(LevelsOf([](const QImage& i) { return i; }), TScanLevels{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TScanLevels levels = LevelsOf(c.Tone);
        for (size_t channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(levels.Ink[channel], c.Ink[channel], 2) << channel;
            EXPECT_NEAR(levels.Paper[channel], c.Paper[channel], 2) << channel;
        }
    }
}

TEST(ScanLevels, ReadersSeeEveryScanAsAStandardOne)
{
    // The standard levels change no brightness at all, not even by rounding.
    const TBrightness standard(kNeutralCalibration);
    for (const uint32_t pixel : {0x00000000u, 0xFFFFFFFFu, 0xFF7F8081u, 0xFF3C01FEu, 0x12345678u})
        EXPECT_EQ(standard(pixel), WeightedRGB(pixel, kNeutralCalibration)) << std::hex << pixel;

    // A pale scan is stretched between its ink and its paper, and nothing goes beyond them.
    const TScanLevels pale{{100, 100, 100}, {240, 240, 240}};
    const TBrightness brightness(kNeutralCalibration, pale);
    EXPECT_NEAR(brightness(0xFF646464u), 0, 1e-9);   // ink 100
    EXPECT_NEAR(brightness(0xFFF0F0F0u), 255, 1e-9); // paper 240
    EXPECT_NEAR(brightness(0xFFAAAAAAu), 127.5, 1e-9);
    EXPECT_NEAR(brightness(0xFF000000u), 0, 1e-9);
    EXPECT_NEAR(brightness(0xFFFFFFFFu), 255, 1e-9);
}
