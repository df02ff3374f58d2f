#include "reading/CodeReader.h"

#include "model/QuickPixel.h"
#include "model/Visual2DCODE.h"
#include "reading/Calibration.h"
#include "reading/Sampling.h"

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;

// The pixel at a mapped page point; white beyond the image.
uint32_t SampleAt(TQuickPixel& Q, const TQuorimaMatris3D& M, float X, float Y, bool Debug)
{
    const std::optional<QPoint> at = PixelOf(M, Q, X, Y);
    if (!at)
        return kWhite;
    const uint32_t pixel = Q.GetPixel(at->x(), at->y());
    if (Debug)
        Q.SetPixel(at->x(), at->y(), WeightedRGB(pixel, 0.299, 0.587, 0.114) < 127.5 ? 0u : kWhite);
    return pixel;
}

} // namespace

THashArray ScanCode(const TVisual2DCODE& Code, TQuickPixel& QuickPixel, const TQuorimaMatris3D& Homogen, bool Debug)
{
    const TRectF& r = Code.Rect()->RectF();
    const float w = r.Width / 8, h = r.Height / 8;
    // Sixteen samples a cell on a grid centred in it (at 1/8, 3/8, 5/8 and 7/8 of the cell each
    // way). A grid from the cell's corner (0 to 3/4) misread a cell once the page sat a quarter of
    // a cell up or left of its transform: at 150 dpi that is 1.5 pixels, within the accuracy of
    // the corner marks, and a misread sheet code files a student's sheet under another's key.
    const float ws = w / 4, hs = h / 4;
    THashArray code{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                for (int m = 0; m < 4; ++m) {
                    const uint32_t pixel = SampleAt(QuickPixel, Homogen, r.X + j * w + (m + 0.5f) * ws,
                                                    r.Y + i * h + (k + 0.5f) * hs, Debug);
                    sum += WeightedRGB(pixel, 0.299, 0.587, 0.114);
                }
            if (sum / 16 < 127.5)
                code[size_t(i)] |= uint8_t(1u << j);
        }
    return code;
}

bool IsIDEqualence(const TVisual2DCODE& Code, const THashArray& _IdValue, bool OwnIdentifier)
{
    if (OwnIdentifier)
        return std::any_of(_IdValue.begin(), _IdValue.end(), [](uint8_t b) { return b != 0; });
    return _IdValue == Code.IdValue();
}
