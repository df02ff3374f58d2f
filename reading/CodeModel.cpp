#include "reading/CodeModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTermCount = 5;
using TNormalEquations = std::array<std::array<double, kTermCount + 1>, kTermCount>; // X'X | X'y

// Whether cell (Row, Column) of a code is black; the paper around the code is white.
bool IsBlack(const THashArray& Code, int Row, int Column)
{
    return Row >= 0 && Row < 8 && Column >= 0 && Column < 8 && (Code[size_t(Row)] & (1u << Column));
}

void Flip(THashArray& Code, int Cell)
{
    Code[size_t(Cell / 8)] ^= uint8_t(1u << (Cell % 8));
}

// Gauss-Jordan elimination with partial pivoting; nothing for a singular system.
std::optional<std::array<double, kTermCount>> Solve(TNormalEquations a)
{
    for (size_t c = 0; c < kTermCount; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < kTermCount; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                pivot = r;
        if (std::abs(a[pivot][c]) < 1e-9)
            return std::nullopt;
        std::swap(a[c], a[pivot]);
        for (size_t r = 0; r < kTermCount; ++r) {
            if (r == c)
                continue;
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k <= kTermCount; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    std::array<double, kTermCount> x{};
    for (size_t r = 0; r < kTermCount; ++r)
        x[r] = a[r][kTermCount] / a[r][r];
    return x;
}

} // namespace

std::array<double, TCodeModel::kTerms> TCodeModel::Terms(const THashArray& Code, int Cell, int Quarter)
{
    const int row = Cell / 8, column = Cell % 8;
    const int dr = Quarter / 2 ? 1 : -1, dc = Quarter % 2 ? 1 : -1;
    return {1.0, double(IsBlack(Code, row, column)), double(IsBlack(Code, row + dr, column)),
            double(IsBlack(Code, row, column + dc)), double(IsBlack(Code, row + dr, column + dc))};
}

std::optional<TCodeModel> TCodeModel::Fit(const TCodeCells& Cells, const THashArray& Known)
{
    static_assert(kTerms == kTermCount);
    TCodeModel model;
    for (int q = 0; q < 4; ++q) {
        TNormalEquations normal{};
        for (int cell = 0; cell < 64; ++cell) {
            const std::array<double, kTerms> x = Terms(Known, cell, q);
            for (size_t r = 0; r < kTerms; ++r) {
                for (size_t c = 0; c < kTerms; ++c)
                    normal[r][c] += x[r] * x[c];
                normal[r][kTerms] += x[r] * Cells[size_t(cell)].Quarters[size_t(q)];
            }
        }
        const std::optional<std::array<double, kTerms>> weights = Solve(normal);
        if (!weights)
            return std::nullopt;
        model.fWeights[size_t(q)] = *weights;
    }
    double squares = 0;
    for (int cell = 0; cell < 64; ++cell)
        for (int q = 0; q < 4; ++q) {
            const double r = Cells[size_t(cell)].Quarters[size_t(q)] - model.Predict(Known, cell, q);
            squares += r * r;
        }
    model.fSpread = std::sqrt(squares / (4 * 64 - 4 * kTerms));
    return model;
}

double TCodeModel::Predict(const THashArray& Code, int Cell, int Quarter) const
{
    const std::array<double, kTerms> x = Terms(Code, Cell, Quarter);
    const std::array<double, kTerms>& w = fWeights[size_t(Quarter)];
    double y = 0;
    for (size_t t = 0; t < kTerms; ++t)
        y += w[t] * x[t];
    return y;
}

double TCodeModel::LocalSquares(const TCodeCells& Cells, const THashArray& Code, int Cell) const
{
    double squares = 0;
    const int row = Cell / 8, column = Cell % 8;
    for (int r = std::max(0, row - 1); r <= std::min(7, row + 1); ++r)
        for (int c = std::max(0, column - 1); c <= std::min(7, column + 1); ++c)
            for (int q = 0; q < 4; ++q) {
                const double d = Cells[size_t(8 * r + c)].Quarters[size_t(q)] - Predict(Code, 8 * r + c, q);
                squares += d * d;
            }
    return squares;
}

THashArray TCodeModel::Decode(const TCodeCells& Cells) const
{
    THashArray code = CodeOfCells(Cells);
    // Each turn can only lower the sum of squares, so the passes end; a few always suffice.
    for (int pass = 0; pass < 8; ++pass) {
        bool turned = false;
        for (int cell = 0; cell < 64; ++cell) {
            const double before = LocalSquares(Cells, code, cell);
            Flip(code, cell);
            if (LocalSquares(Cells, code, cell) < before)
                turned = true;
            else
                Flip(code, cell);
        }
        if (!turned)
            break;
    }
    return code;
}

double TCodeModel::WorstResidual(const TCodeCells& Cells, const THashArray& Code) const
{
    double worst = 0;
    for (int cell = 0; cell < 64; ++cell)
        for (int q = 0; q < 4; ++q)
            worst = std::max(worst, std::abs(Cells[size_t(cell)].Quarters[size_t(q)] - Predict(Code, cell, q)));
    return worst;
}

double TCodeModel::Contrast() const
{
    double least = 255;
    for (const auto& w : fWeights)
        least = std::min(least, -w[1]);
    return least;
}
