#pragma once

#include <array>

#include "reading/ReadingTypes.h"

class TQuickPixel;

// The ink black and paper white of one scanned sheet, per channel (red, green, blue), measured
// where the sheet's colour is known. The readers see every channel stretched so that the
// sheet's ink reads 0 and its paper 255: a dark, pale or tinted scan then reads like a standard
// one. The default is the standard scan itself (black 0, white 255), which nothing changes.
struct TScanLevels {
    std::array<double, 3> Ink{0, 0, 0};
    std::array<double, 3> Paper{255, 255, 255};

    // Value of channel c (0 red, 1 green, 2 blue) between ink and paper, in 0 .. 255.
    double Stretched(int c, int Value) const;
    friend bool operator==(const TScanLevels&, const TScanLevels&) = default;
};

// The shape of a page's corner marks: outer radius and ring width in millimetres.
struct TMarkShape {
    double Radius;
    double LineWidth;
};

// Measures a sheet's levels at its four corner marks, found at Centres (image pixels) on a scan
// of PixelsPerMm: the ink in the middle of each mark's centre disc, the paper in the white ring
// between the disc and the inner ring, the median of each. The standard levels when the marks
// leave no room for such a ring at this resolution, or when the ink is not clearly darker than
// the paper in every channel (nothing could be read right then anyway).
TScanLevels MeasureScanLevels(const TQuickPixel& Q, const TCorners& Centres, double PixelsPerMm,
                              const TMarkShape& Mark);
