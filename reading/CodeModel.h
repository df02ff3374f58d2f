#pragma once

#include <array>
#include <optional>

#include "model/MiniHash.h"
#include "reading/CodeReader.h"

// How the quarters of a code's cells read on one scan at one registration: a linear model of a
// quarter's luma in the colours of the cells that the blur of print and scan mixes into it (its
// own, the one above or below the quarter, the one beside it and the one across its corner; the
// paper around a code is white). Fitted to the page code, whose colours are known, it tells what
// any code printed beside it must read, since the same print, paper, blur and registration made
// both: a cell whose neighbours darken it is known to be white all the same, and a quarter that
// reads otherwise than printed cells can holds something that was never printed (a round dot
// leaves a square cell's corners light).
class TCodeModel {
public:
    // Nothing when the known code leaves a part of the model undetermined.
    static std::optional<TCodeModel> Fit(const TCodeCells& Cells, const THashArray& Known);

    // The luma quarter Quarter of cell Cell reads when the code is Code.
    double Predict(const THashArray& Code, int Cell, int Quarter) const;
    // The code that the cells show best: from the code of their means, cells are turned while
    // that brings the model's predictions closer to what they read.
    THashArray Decode(const TCodeCells& Cells) const;
    // The largest difference between a quarter and its prediction for Code.
    double WorstResidual(const TCodeCells& Cells, const THashArray& Code) const;

    // How much darker a quarter reads when its own cell is black (the least over the quarters).
    double Contrast() const;
    // The root mean square of what the model leaves unexplained on the code it was fitted to.
    double Spread() const { return fSpread; }

private:
    static constexpr int kTerms = 5; // base, own cell, cell above or below, beside, across the corner

    static std::array<double, kTerms> Terms(const THashArray& Code, int Cell, int Quarter);
    // The squared residuals of the quarters of the cells around Cell (itself included).
    double LocalSquares(const TCodeCells& Cells, const THashArray& Code, int Cell) const;

    std::array<std::array<double, kTerms>, 4> fWeights{};
    double fSpread = 0;
};
