#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "model/QuickPixel.h"
#include "reading/ScanLevels.h"

// Three channel weights with which the readers turn a pixel into a brightness. A sheet's weights
// come from sampling its calibration set, so that a sheet printed in colour reads as well as a
// black one. (-1, -1, -1) stands for a missing calibration.
struct TCalibrationVector {
    double _rc = 0;
    double _gc = 0;
    double _bc = 0;

    void SetVector(double _r, double _g, double _b) { _rc = _r; _gc = _g; _bc = _b; }
    void AddVector(const TCalibrationVector& _vector) { _rc += _vector._rc; _gc += _vector._gc; _bc += _vector._bc; }
    void MultiplyNumber(double _number) { _rc *= _number; _gc *= _number; _bc *= _number; }
    void DivideCount(int _count) { _rc /= _count; _gc /= _count; _bc /= _count; }
    double GetValue() const { return (_rc + _gc + _bc) / 3; }
};

inline constexpr TCalibrationVector kMissingCalibration{-1, -1, -1};
// What a page without a usable calibration set reads with: the plain mean of the channels.
inline constexpr TCalibrationVector kNeutralCalibration{1.0 / 3, 1.0 / 3, 1.0 / 3};
// The weights of a pixel's luma, with which identifier codes are read.
inline constexpr TCalibrationVector kLumaWeights{0.299, 0.587, 0.114};

inline double WeightedRGB(uint32_t pixel, double wR, double wG, double wB)
{
    return PixelRed(pixel) * wR + PixelGreen(pixel) * wG + PixelBlue(pixel) * wB;
}

inline double WeightedRGB(uint32_t pixel, const TCalibrationVector& Vector)
{
    return WeightedRGB(pixel, Vector._rc, Vector._gc, Vector._bc);
}

// How far each channel lies below its share of the pixel's sum: the weights that make the ink
// of this colour dark. The components add up to 1; a black pixel gives the luma weights.
TCalibrationVector ChromaDeviation(double r, double g, double b);
inline TCalibrationVector ChromaDeviation(uint32_t pixel)
{
    return ChromaDeviation(PixelRed(pixel), PixelGreen(pixel), PixelBlue(pixel));
}

// A pixel's brightness as the readers see it: its channels stretched between the sheet's levels,
// then weighed with a calibration vector. Looked up per channel, so a sample costs no more than
// the plain weighted sum; with the standard levels it is exactly that sum.
class TBrightness {
public:
    // Implicit: a calibration vector alone reads a standard scan.
    TBrightness(const TCalibrationVector& Vector, const TScanLevels& Levels = {});
    // The same, but never lighter than the pixel's luma. A sheet printed in black calibrates to
    // equal weights, with which blue ink reads as light as the mean of its channels, much lighter
    // than it looks; the luma weighs the channels as the eye does. Where the sheet's own print is
    // coloured, its calibration reads that colour darker than its luma, and stays.
    static TBrightness NoLighterThanLuma(const TCalibrationVector& Vector, const TScanLevels& Levels = {});

    double operator()(uint32_t pixel) const
    {
        const double weighted = Sum(fTable, pixel);
        return fLuma ? std::min(weighted, Sum(*fLuma, pixel)) : weighted;
    }
    // The brightness of the pixel at (X, Y) of Q; of a grey picture's pixel, looked up whole.
    double At(const TQuickPixel& Q, int X, int Y) const { return Of(Q, Q.Address(X, Y)); }
    // The brightness of Q's pixel at Pixel.
    double Of(const TQuickPixel& Q, const uchar* Pixel) const { return Q.IsGrey() ? fGrey[*Pixel] : (*this)(Q.Word(Pixel)); }

private:
    using TTable = std::array<std::array<double, 256>, 3>;
    static TTable Table(const TCalibrationVector& Vector, const TScanLevels& Levels);
    static double Sum(const TTable& Table, uint32_t pixel)
    {
        return Table[0][size_t(PixelRed(pixel))] + Table[1][size_t(PixelGreen(pixel))] + Table[2][size_t(PixelBlue(pixel))];
    }

    void TabulateGrey();

    TTable fTable;
    std::optional<TTable> fLuma;
    // The brightness of each grey, as operator() gives it for that grey's word.
    std::array<double, 256> fGrey;
};
