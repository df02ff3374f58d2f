#pragma once

#include <QByteArray>
#include <QRgb>
#include <cstdint>

// The bytes of a PNG file of Width x Height pixels, all of Color.
QByteArray PngBytes(int Width, int Height, QRgb Color);

// The bytes of a PNG file of Width x Height black pixels of one bit each: many pixels in few
// bytes, for pictures too large to make otherwise.
QByteArray OneBitPngBytes(uint32_t Width, uint32_t Height);
