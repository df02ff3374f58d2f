#pragma once

#include <QImage>

#include <array>
#include <optional>

#include "reading/NV_BitMap.h"
#include "reading/ReadingBudget.h"
#include "reading/ReadingTypes.h"

// Finds the four corner marks (eyes) of a scanned page: outer ring, gap, inner ring, gap and
// centre disc, so that any line through the centre reads black, white, black, white, black,
// white, black, white, black. One mark is searched per image quadrant, from its outer corner.
// The finder only reads the picture: it opens no dialog and paints no mark into it.

// The run lengths a search accepts, derived from the page's shorter or longer side D (in map
// pixels) and the mark's ring and gap ratios.
struct TEyeRunLimits {
    int MaxBlack;
    int MaxWhite;
    int TolBlack;
    int TolWhite;
};
TEyeRunLimits EyeRunLimits(int D, double RingRatio, double GapRatio);

// How the marks of one page are searched.
struct TEyeOptions {
    // Whether the run lengths follow the height of a quadrant (a portrait page) or its width.
    bool Portrait = true;
    double RingRatio = 0;
    double GapRatio = 0;
    // Paints every pixel the verification visits in its binarised colour into the picture's
    // canvas (model/QuickPixel.h), which the search never reads.
    bool Trace = false;
    // Abandons the search, finding nothing, once cancelled: a quadrant without a mark is read
    // whole, which takes long on a large picture. Nothing: searched to the end.
    const TCancellation* Cancel = nullptr;
};

// What a search found.
struct TEyeSearch {
    // The centres in image pixels of the marks found: left top, right top, right bottom, left
    // bottom.
    std::array<std::optional<TNV_FloatPoint2D>, 4> Centres;
    // The luma in thousandths above which the search took a pixel for paper.
    int Threshold = TNV_BitMap::kStandardThreshold;

    bool AllFound() const { return Centres[0] && Centres[1] && Centres[2] && Centres[3]; }
    // The four centres once all were found.
    TCorners Found() const { return {*Centres[0], *Centres[1], *Centres[2], *Centres[3]}; }
};

// Searches one quadrant map from its Corner: the centre in image pixels, or nothing.
std::optional<TNV_FloatPoint2D> FindEye(TNV_BitMap& Map, TNV_LocationPointOrientation Corner, const TEyeOptions& Options);

// Searches all four quadrants of Picture.
TEyeSearch FindEyes(TQuickPixel& Picture, const TEyeOptions& Options);

// A red circle of diameter 6 pixels around a found eye, for debug images.
void DrawEyeMark(QImage& Bitmap, const TNV_FloatPoint2D& Point);
