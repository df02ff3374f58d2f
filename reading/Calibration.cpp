#include "reading/Calibration.h"

TCalibrationVector ChromaDeviation(uint32_t pixel)
{
    const int r = PixelRed(pixel), g = PixelGreen(pixel), b = PixelBlue(pixel);
    const int s = r + g + b;
    if (s == 0)
        return {0.299, 0.587, 0.114};
    constexpr double kTwoThirds = 2.0 / 3.0;
    return {kTwoThirds - double(r) / s, kTwoThirds - double(g) / s, kTwoThirds - double(b) / s};
}
