#include "reading/NV_BitMap.h"

TNV_BitMap::TNV_BitMap(QImage& B, const QRect& Rect, bool _debug, bool Eager, TNV_PixelType* Storage, int Threshold)
    : fDebug(_debug), Q(B), fWidth(std::max(0, Rect.width())), fHeight(std::max(0, Rect.height())),
      fOwnMap(Storage ? nullptr : new TNV_PixelType[size_t(fWidth) * size_t(fHeight)]),
      Map(Storage ? Storage : fOwnMap.get()), fOffset(Rect.topLeft()), fThreshold(Threshold)
{
    fClassified.assign(size_t(fHeight), false);
    if (Eager)
        for (int y = 0; y < fHeight; ++y)
            ClassifyRow(y);
}

void TNV_BitMap::ClassifyRow(int Y)
{
    const uint32_t* row = Q.ScanLine(fOffset.y() + Y) + fOffset.x();
    TNV_PixelType* out = Map + Index(0, Y);
    for (int x = 0; x < fWidth; ++x)
        out[x] = GetPixelType(row[x], fThreshold);
    fClassified[size_t(Y)] = true;
}

void TNV_BitMap::Paint(int X, int Y, TNV_PixelType Type)
{
    const uint32_t painted = Type == ptWhite ? 0x00FFFFFFu : Type == ptNone ? 0x000000FFu : 0x00000000u;
    Q.SetPixel(X + fOffset.x(), Y + fOffset.y(), painted);
}
