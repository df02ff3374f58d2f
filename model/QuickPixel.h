#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// Fast access to the 32-bit pixels of an image through row pointers fetched once. A pixel is
// the raw word of the image's memory (Format_ARGB32: 0xAARRGGBB, blue in bits 0-7), with no
// conversion and no bounds check: callers keep 0 <= X < Width and 0 <= Y < Height.
class TQuickPixel {
public:
    // Converts the image to Format_ARGB32 when it is in another format. The image must keep its
    // size and format while the accessor lives, or the cached rows point into freed memory.
    explicit TQuickPixel(QImage& ABitmap);

    uint32_t GetPixel(int X, int Y) const { return FScanLines[size_t(Y)][X]; }
    void SetPixel(int X, int Y, uint32_t Value) { FScanLines[size_t(Y)][X] = Value; }
    int Width() const { return FBitmap->width(); }
    int Height() const { return FBitmap->height(); }

private:
    QImage* FBitmap;
    std::vector<uint32_t*> FScanLines;
};
