#pragma once

#include <cmath>
#include <optional>

#include "model/QuickPixel.h"
#include "reading/Homography.h"

// A page point mapped through the page transform and truncated towards zero to the pixel it
// falls on, wherever that lies; nothing for a point sent beyond any picture (to infinity).
inline std::optional<QPoint> MappedPixel(const TQuorimaMatris3D& M, float X, float Y)
{
    const TNV_FloatPoint2D p = MapPoint(M, {X, Y});
    // Values beyond the int range (a point sent to infinity) lie off the image anyway.
    if (!(std::fabs(p.X) < 1e9 && std::fabs(p.Y) < 1e9))
        return std::nullopt;
    return QPoint(int(p.X), int(p.Y));
}

// A mapped pixel moved by Shift, when it lies on the image.
inline std::optional<QPoint> OnImage(const TQuickPixel& Q, const std::optional<QPoint>& Mapped, QPoint Shift = {})
{
    if (!Mapped)
        return std::nullopt;
    const int x = Mapped->x() + Shift.x(), y = Mapped->y() + Shift.y();
    if (x < 0 || y < 0 || x >= Q.Width() || y >= Q.Height())
        return std::nullopt;
    return QPoint(x, y);
}

// A page point mapped through the page transform and truncated towards zero to the pixel it
// falls on; nothing when that pixel lies outside the image.
inline std::optional<QPoint> PixelOf(const TQuorimaMatris3D& M, const TQuickPixel& Q, float X, float Y, QPoint Shift = {})
{
    return OnImage(Q, MappedPixel(M, X, Y), Shift);
}

// How the readers mark a sampled pixel in the debug image: dark below mid-grey, light above.
inline void PaintSample(TQuickPixel& Q, QPoint Pixel, double Brightness)
{
    Q.SetPixel(Pixel.x(), Pixel.y(), Brightness < 127.5 ? 0x1F1F1Fu : 0xDFDFDFu);
}

// Whether a cell (or segment) whose Count samples sum to Sum is dark enough to be filled:
// FeelingOfScan 100 puts the threshold at a mean brightness of 127.5, the default 80 at 102.
inline bool IsCellFilled(int Count, float FeelingOfScan, double Sum)
{
    return Sum < Count * double(FeelingOfScan) * 1.275;
}
