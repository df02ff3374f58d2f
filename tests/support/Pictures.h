#pragma once

#include <QByteArray>
#include <QRgb>

// The bytes of a PNG file of Width x Height pixels, all of Color.
QByteArray PngBytes(int Width, int Height, QRgb Color);
