#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

class QImage;

// Qt's decoding of a scan as the readers got it before they decoded some forms themselves: as Qt
// gave it when in 32 bits, converted to 32 bits otherwise (with alpha when it has any).
QImage AsTheReadersGotIt(const QImage& Decoded);

// Qt's decoding of a file's bytes, told by their content as the scan decoder tells it, as the
// readers got it; null when Qt reads none. What Qt's decoding says of the faults it meets is kept
// off the standard error.
QImage AsQtDecodes(const QByteArray& File);

// How many pixels of Picture, as the readers see it (model/QuickPixel.h), differ from the 32-bit
// words of Expected; -1 when the sizes differ.
int DifferingPixels(const QImage& Picture, const QImage& Expected);

// Bytes cut short at At, or with the byte at At changed: a file damaged anywhere.
QByteArray Damaged(const QByteArray& Bytes, qsizetype At, bool Cut);

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray PngChunk(const char* Type, const QByteArray& Data);

// The picture encoded as a PNG file's bytes; raises std::runtime_error when it cannot be.
QByteArray PngOf(const QImage& Picture);

// The bytes of a PNG file of Width x Height pixels, all of Color.
QByteArray PngBytes(int Width, int Height, QRgb Color);

// The bytes of a PNG file of Width x Height black pixels of one bit each: many pixels in few
// bytes, for pictures too large to make otherwise.
QByteArray OneBitPngBytes(uint32_t Width, uint32_t Height);

// The same of Size, white, with the four default corner marks of an A4 page of its height: pictures
// at the program's size limit whose marks are found as on any scan.
QByteArray MarkedOneBitPngBytes(QSize Size);

// The byte order and offset width of a TIFF file: classic (4-byte offsets) or BigTIFF (8-byte).
struct TTiffLayout {
    bool BigEndian = false;
    bool Big = false;
};
// The bytes of a TIFF file holding Pages, one picture each in 8-bit grey and in their order, as a
// scanner writes a batch of sheets into one file.
QByteArray MultiPageTiffBytes(const std::vector<QImage>& Pages, TTiffLayout Layout = {});
