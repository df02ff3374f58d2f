#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// Direct access to the 32-bit pixels of an image through row pointers fetched once. A pixel is
// the raw word in memory: blue in bits 0-7, green 8-15, red 16-23, the top byte uninterpreted.
// The image must keep its size and format while the accessor lives; no access is bounds-checked.
class TQuickPixel {
public:
    // Converts the image to a 32-bit format first when it is not one.
    explicit TQuickPixel(QImage& ABitmap);

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    uint32_t GetPixel(int X, int Y) const { return FScanLines[size_t(Y)][X]; }
    void SetPixel(int X, int Y, uint32_t Value) { FScanLines[size_t(Y)][X] = Value; }
    const uint32_t* ScanLine(int Y) const { return FScanLines[size_t(Y)]; }

private:
    std::vector<uint32_t*> FScanLines;
    int fWidth;
    int fHeight;
};

// The red, green and blue bytes of a raw pixel word.
constexpr int PixelRed(uint32_t Pixel) { return int((Pixel >> 16) & 0xFF); }
constexpr int PixelGreen(uint32_t Pixel) { return int((Pixel >> 8) & 0xFF); }
constexpr int PixelBlue(uint32_t Pixel) { return int(Pixel & 0xFF); }
