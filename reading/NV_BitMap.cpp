#include "reading/NV_BitMap.h"

TNV_BitMap::TNV_BitMap(QImage& B, const QRect& Rect, bool _debug)
    : fDebug(_debug), Q(B), fWidth(std::max(0, Rect.width())), fHeight(std::max(0, Rect.height())),
      fOffset(Rect.topLeft())
{
    Map.resize(size_t(fWidth) * size_t(fHeight));
    auto out = Map.begin();
    for (int y = 0; y < fHeight; ++y) {
        const uint32_t* row = Q.ScanLine(fOffset.y() + y) + fOffset.x();
        for (int x = 0; x < fWidth; ++x)
            *out++ = GetPixelType(row[x]);
    }
}

TNV_PixelType TNV_BitMap::GetPixelT(int X, int Y)
{
    const TNV_PixelType type = Map[Index(X, Y)];
    if (fDebug) {
        const uint32_t painted = type == ptWhite ? 0x00FFFFFFu : type == ptNone ? 0x000000FFu : 0x00000000u;
        Q.SetPixel(X + fOffset.x(), Y + fOffset.y(), painted);
    }
    return type;
}
