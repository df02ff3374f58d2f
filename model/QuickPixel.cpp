#include "model/QuickPixel.h"

TQuickPixel::TQuickPixel(QImage& ABitmap) : FBitmap(&ABitmap)
{
    if (ABitmap.format() != QImage::Format_ARGB32)
        ABitmap = ABitmap.convertToFormat(QImage::Format_ARGB32);
    FScanLines.reserve(size_t(ABitmap.height()));
    for (int y = 0; y < ABitmap.height(); ++y)
        FScanLines.push_back(reinterpret_cast<uint32_t*>(ABitmap.scanLine(y)));
}
