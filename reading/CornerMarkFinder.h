#pragma once

#include <QImage>

#include "reading/NV_BitMap.h"
#include "reading/ReadingTypes.h"

// Finds the four corner marks (eyes) of a scanned page: outer ring, gap, inner ring, gap and
// centre disc, so that any line through the centre reads black, white, black, white, black,
// white, black, white, black. One mark is searched per image quadrant, from its outer corner.

// The run lengths a search accepts, derived from the page's shorter or longer side D (in map
// pixels) and the mark's ring and gap ratios.
struct TEyeRunLimits {
    int MaxBlack;
    int MaxWhite;
    int TolBlack;
    int TolWhite;
};
TEyeRunLimits EyeRunLimits(int D, double RingRatio, double GapRatio);

// Searches one quadrant map from its Corner; on success Point is the centre in image pixels.
bool FindEye(TNV_BitMap& Map, TNV_FloatPoint2D& Point, bool Trace, TNV_LocationPointOrientation Corner,
             double RingRatio, double GapRatio, bool Portrait);

// Searches all four quadrants of Bitmap. True when every eye has a position, found or placed by
// the user in the corner dialog (allowed by EyeMode). An eye neither found nor placed keeps the
// value the caller passed. Debug marks the found eyes on Bitmap; DebugTrace paints every pixel
// the verification visits.
bool FindEyes(QImage& Bitmap, TNV_FloatPoint2D& LT, TNV_FloatPoint2D& RT, TNV_FloatPoint2D& RB,
              TNV_FloatPoint2D& LB, bool Debug, bool DebugTrace, bool Portrait, double RingRatio,
              double GapRatio, bool EyeMode);

// A red circle of diameter 6 pixels around a found eye.
void DrawEyeMark(QImage& Bitmap, const TNV_FloatPoint2D& Point);
