#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

#include <tiffio.h>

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

// The form of a TIFF file's picture: what its samples tell and how they lie.
struct TTiffForm {
    const char* What;
    uint16_t Photometric;
    uint16_t Samples;
    uint16_t Extra = 0; // the kind of the first sample past the colours: 0 for none told
    uint16_t Compression = COMPRESSION_NONE;
    uint32_t Tile = 0;  // sides of the tiles, 0 for strips
    bool BigEndian = false;
    uint16_t Bits = 16;
    bool GreyMap = false;  // a colour map of greys, for indexes
    bool Separate = false; // each sample in a plane of its own
    uint16_t Format = SAMPLEFORMAT_UINT;
};
// Sample C of pixel (X, Y), of the form's bits.
using TTiffSamples = std::function<uint32_t(uint32_t X, uint32_t Y, uint16_t C)>;
// The samples of a pixel its colours take: three of RGB, YCbCr and Lab, four of CMYK, one of grey
// and indexes.
int ColourSamples(const TTiffForm& Form);
// A TIFF file of Width x Height pixels of Form's samples, written by libtiff itself.
QByteArray TiffFile(const TTiffForm& Form, uint32_t Width, uint32_t Height, const TTiffSamples& Sample);
