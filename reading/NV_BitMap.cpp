#include "reading/NV_BitMap.h"

#include <algorithm>
#include <cstring>

TNV_BitMap::TNV_BitMap(TQuickPixel& Q, const QRect& Rect, const TOptions& Options)
    : Q(Q), fWidth(std::max(0, Rect.width())), fHeight(std::max(0, Rect.height())),
      fOwnMap(Options.Storage ? nullptr : new TNV_PixelType[size_t(fWidth) * size_t(fHeight)]),
      Map(Options.Storage ? Options.Storage : fOwnMap.get()), fOffset(Rect.topLeft()), fThreshold(Options.Threshold)
{
    fClassified.assign(size_t(fHeight), 0);
    if (Options.Eager)
        for (int y = 0; y < fHeight; ++y)
            ClassifyRow(y);
}

namespace {

// Grey above Grey is white, else black; sixteen pixels at a time, which the compiler does not do
// of itself for a loop of unknown length.
void ClassifyGreys(const uchar* Pixels, TNV_PixelType* Out, int Count, int Grey)
{
    using TSixteen = uint8_t __attribute__((vector_size(16)));
    static_assert(ptWhite == 0, "white is the zero a failed comparison gives");
    const uint8_t limit = uint8_t(std::min(Grey, 255));
    int x = 0;
    for (; x + 16 <= Count; x += 16) {
        TSixteen greys;
        std::memcpy(&greys, Pixels + x, sizeof greys);
        const TSixteen classes = TSixteen(greys <= limit) & uint8_t(ptBlack);
        std::memcpy(Out + x, &classes, sizeof classes);
    }
    for (; x < Count; ++x)
        Out[x] = Pixels[x] > Grey ? ptWhite : ptBlack;
}

} // namespace

void TNV_BitMap::ClassifyRow(int Y)
{
    const uchar* pixel = Q.Address(fOffset.x(), fOffset.y() + Y);
    const std::ptrdiff_t step = Q.StepX();
    TNV_PixelType* out = Map + Index(0, Y);
    if (Q.IsGrey()) {
        // The luma of grey g is 1000 g in thousandths: above the threshold exactly when g is above
        // its whole part.
        const int grey = fThreshold / 1000;
        if (step == 1)
            ClassifyGreys(pixel, out, fWidth, grey);
        else
            for (int x = 0; x < fWidth; ++x, pixel += step)
                out[x] = *pixel > grey ? ptWhite : ptBlack;
    } else if (step == 4) {
        const auto* words = reinterpret_cast<const uint32_t*>(pixel);
        for (int x = 0; x < fWidth; ++x)
            out[x] = GetPixelType(words[x], fThreshold);
    } else {
        for (int x = 0; x < fWidth; ++x, pixel += step)
            out[x] = GetPixelType(*reinterpret_cast<const uint32_t*>(pixel), fThreshold);
    }
    fClassified[size_t(Y)] = 1;
}

void TNV_BitMap::Paint(int X, int Y, TNV_PixelType Type)
{
    const uint32_t painted = Type == ptWhite ? 0x00FFFFFFu : Type == ptNone ? 0x000000FFu : 0x00000000u;
    Q.SetPixel(X + fOffset.x(), Y + fOffset.y(), painted);
}
