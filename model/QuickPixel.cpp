#include "model/QuickPixel.h"

TQuickPixel::TQuickPixel(QImage& ABitmap)
{
    const QImage::Format format = ABitmap.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        ABitmap.convertTo(QImage::Format_ARGB32);
    fWidth = ABitmap.width();
    fHeight = ABitmap.height();
    FScanLines.resize(size_t(fHeight));
    for (int y = 0; y < fHeight; ++y)
        FScanLines[size_t(y)] = reinterpret_cast<uint32_t*>(ABitmap.scanLine(y));
}
