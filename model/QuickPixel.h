#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

// Direct access to the pixels of an image. A pixel is the raw 32-bit word in memory: blue in bits
// 0-7, green 8-15, red 16-23, the top byte uninterpreted; a pixel of an 8-bit grey picture reads
// as the word of that grey (0xFFgggggg). The image must keep its size and format while the
// accessor lives; no access is bounds-checked.
class TQuickPixel {
public:
    // Over an image drawn on: converted to a 32-bit format first when it is not one; SetPixel
    // writes into the image itself.
    explicit TQuickPixel(QImage& ABitmap);
    // Over a scanned picture as the readers see it, without a copy: Picture (32-bit or 8-bit grey)
    // turned clockwise by QuarterTurns quarter turns. The picture itself is never written:
    // SetPixel paints into Canvas, a 32-bit image of the turned size, or nowhere without one.
    TQuickPixel(const QImage& Picture, int QuarterTurns, QImage* Canvas);

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    bool IsGrey() const { return fGrey; }
    uint32_t GetPixel(int X, int Y) const { return Word(Address(X, Y)); }
    void SetPixel(int X, int Y, uint32_t Value)
    {
        if (fCanvas)
            *reinterpret_cast<uint32_t*>(fCanvas + std::ptrdiff_t(X) * 4 + std::ptrdiff_t(Y) * fCanvasLine) = Value;
    }
    // The pixels of a row from (X, Y) on are at Address(X, Y) + i * StepX(); Word reads one.
    const uchar* Address(int X, int Y) const { return fOrigin + std::ptrdiff_t(X) * fStepX + std::ptrdiff_t(Y) * fStepY; }
    std::ptrdiff_t StepX() const { return fStepX; }
    // The step from a pixel to the one below it.
    std::ptrdiff_t StepY() const { return fStepY; }
    uint32_t Word(const uchar* Pixel) const
    {
        return fGrey ? 0xFF000000u | uint32_t(*Pixel) * 0x010101u : *reinterpret_cast<const uint32_t*>(Pixel);
    }

private:
    const uchar* fOrigin = nullptr;
    std::ptrdiff_t fStepX = 0;
    std::ptrdiff_t fStepY = 0;
    bool fGrey = false;
    uchar* fCanvas = nullptr;
    std::ptrdiff_t fCanvasLine = 0;
    int fWidth = 0;
    int fHeight = 0;
};

// The red, green and blue bytes of a raw pixel word.
constexpr int PixelRed(uint32_t Pixel) { return int((Pixel >> 16) & 0xFF); }
constexpr int PixelGreen(uint32_t Pixel) { return int((Pixel >> 8) & 0xFF); }
constexpr int PixelBlue(uint32_t Pixel) { return int(Pixel & 0xFF); }
