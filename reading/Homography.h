#pragma once

#include <array>
#include <optional>

#include "reading/ReadingTypes.h"

// The plane projective transform from page millimetres to image pixels: a point (x, y) is the
// column vector (x, y, 1), sent to (X, Y, W), and the image point is (X / W, Y / W).
using TQuorimaMatris3D = std::array<std::array<double, 3>, 3>;

// The transform that maps P[i] onto Q[i] for i = 0 to 3; nothing when either set of points is
// degenerate (three of them collinear, two coincident).
std::optional<TQuorimaMatris3D> ComputeHomography(const std::array<TNV_FloatPoint2D, 4>& P,
                                                  const std::array<TNV_FloatPoint2D, 4>& Q);

inline TNV_FloatPoint2D MapPoint(const TQuorimaMatris3D& M, const TNV_FloatPoint2D& P)
{
    const double X = M[0][0] * P.X + M[0][1] * P.Y + M[0][2];
    const double Y = M[1][0] * P.X + M[1][1] * P.Y + M[1][2];
    const double W = M[2][0] * P.X + M[2][1] * P.Y + M[2][2];
    // Both quotients in one division, each rounded as it would be alone.
    using TPair = double __attribute__((vector_size(16)));
    const TPair q = TPair{X, Y} / TPair{W, W};
    return {q[0], q[1]};
}
