#include "reading/Homography.h"

#include <cmath>

namespace {

using TMatrix = TQuorimaMatris3D;

double Determinant(const TMatrix& a)
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
        + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The matrix that sends the unit points (1,0,0), (0,1,0), (0,0,1) and (1,1,1) to the four points:
// the first three as columns, each scaled so that their sum is the fourth (Cramer's rule).
std::optional<TMatrix> Basis(const std::array<TNV_FloatPoint2D, 4>& P)
{
    TMatrix a{{{P[0].X, P[1].X, P[2].X}, {P[0].Y, P[1].Y, P[2].Y}, {1, 1, 1}}};
    const double det = Determinant(a);
    if (det == 0)
        return std::nullopt;
    const double rhs[3] = {P[3].X, P[3].Y, 1};
    double lambda[3];
    for (int c = 0; c < 3; ++c) {
        TMatrix replaced = a;
        for (int r = 0; r < 3; ++r)
            replaced[size_t(r)][size_t(c)] = rhs[r];
        lambda[c] = Determinant(replaced) / det;
    }
    // A zero weight means the fourth point lies on a line through two others: no transform.
    if (lambda[0] == 0 || lambda[1] == 0 || lambda[2] == 0)
        return std::nullopt;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[size_t(r)][size_t(c)] *= lambda[c];
    return a;
}

// The inverse through the adjugate; nothing for a singular matrix.
std::optional<TMatrix> Inverse(const TMatrix& a)
{
    const double det = Determinant(a);
    if (det == 0)
        return std::nullopt;
    TMatrix inverse{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // cofactor[c][r]: the minor of a without row c and column r, signed.
            const int r0 = c == 0 ? 1 : 0, r1 = c == 2 ? 1 : 2;
            const int c0 = r == 0 ? 1 : 0, c1 = r == 2 ? 1 : 2;
            const double minor = a[size_t(r0)][size_t(c0)] * a[size_t(r1)][size_t(c1)]
                - a[size_t(r0)][size_t(c1)] * a[size_t(r1)][size_t(c0)];
            inverse[size_t(r)][size_t(c)] = ((r + c) % 2 == 0 ? minor : -minor) / det;
        }
    return inverse;
}

} // namespace

std::optional<TQuorimaMatris3D> ComputeHomography(const std::array<TNV_FloatPoint2D, 4>& P,
                                                  const std::array<TNV_FloatPoint2D, 4>& Q)
{
    const std::optional<TMatrix> a = Basis(P);
    const std::optional<TMatrix> b = a ? Basis(Q) : std::nullopt;
    const std::optional<TMatrix> inverse = b ? Inverse(*a) : std::nullopt;
    if (!inverse)
        return std::nullopt;
    TMatrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[size_t(r)][size_t(c)] += (*b)[size_t(r)][size_t(k)] * (*inverse)[size_t(k)][size_t(c)];
    for (const auto& row : m)
        for (const double v : row)
            if (!std::isfinite(v))
                return std::nullopt;
    return m;
}
