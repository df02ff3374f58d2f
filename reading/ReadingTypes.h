#pragma once

#include <array>
#include <cstdint>

// A point in image pixels (or page millimetres where a transform takes one).
struct TNV_FloatPoint2D {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TNV_FloatPoint2D&, const TNV_FloatPoint2D&) = default;
};

inline TNV_FloatPoint2D FloatPoint2D(double X, double Y) { return {X, Y}; }

// The centres of a page's four corner marks, left top, right top, right bottom, left bottom: in
// page millimetres as designed, or in image pixels as found on a scan.
using TCorners = std::array<TNV_FloatPoint2D, 4>;

// The class of a binarised pixel; ptNone is never produced by classification, and the walks of
// the corner-mark finder treat it like the edge of the map.
enum TNV_PixelType : uint8_t { ptWhite, ptNone, ptBlack };

// The corner being searched or edited; the four corners are always handled in this order.
enum TNV_LocationPointOrientation : uint8_t { lpo_LEFT_TOP, lpo_RIGHT_TOP, lpo_RIGHT_BOTTOM, lpo_LEFT_BOTTOM };

// A clockwise turn applied to a scanned image before it is read.
enum TPageRotation : uint8_t { prCW0, prCW90, prCW180, prCW270 };
