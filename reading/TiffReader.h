#pragma once

#include "reading/ScanReader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// Reads with libtiff, strip by strip or tile by tile, straight into the readers' form
// (model/QuickPixel.h), the TIFF scans that Qt decodes into a form of its own before the readers'
// (16-bit samples, 8-bit indexes) and those whose samples Qt's decoding reads wrong (colour and grey
// in separate planes, colour of more samples than alpha): grey and grey indexes as 8-bit grey,
// colour and colour indexes as opaque 32-bit words, colour with alpha as 32-bit words with alpha,
// the very words Qt's decoding and their conversion gave (of samples in separate planes, the words
// Qt gave the same samples side by side; of grey in 16 bits among other samples, within 1 of them),
// without ever holding Qt's picture (8 bytes a pixel of 16-bit colour, and the conversion 4 more).
// The other forms are Qt's, which decodes them straight into the readers' form, but for the sample
// layouts that no decoder of the program reads right: those are refused. Nothing reaches the
// standard error.
class TTiffReader : public TScanReader {
public:
    explicit TTiffReader(QIODevice& Device);
    ~TTiffReader() override;

    // Whether the bytes at the device's position start a TIFF file.
    static bool IsTiff(QIODevice& Device);

    // Reads the first picture's directory: true for a picture of a form this reader takes, laid out
    // as Qt's decoding reads it, or in separate planes.
    bool ReadHeader() override;
    // A row or a tile of samples (of each plane read), and libtiff's buffers.
    int64_t DecoderBytes() const override;

protected:
    bool Decode(QImage& Picture, const TCancellation& Cancel) override;

private:
    struct TLibrary;
    bool TakeForm(uint16_t Photometric, uint16_t Bits);
    bool TakeColour(uint16_t Bits);
    // The words (or greys) of the indexes (or 8-bit greys), as Qt's picture of indexes has them.
    bool TakeColourTable(uint16_t Photometric);
    bool TakeStrips();
    bool TakeTiles();
    // Samples side by side in strips, row by row.
    bool ReadStrips(QImage& Picture, const TCancellation& Cancel);
    // Tiles, and strips of samples in separate planes: a block of each plane read, then its pixels.
    bool ReadBlocks(QImage& Picture, const TCancellation& Cancel);
    bool ReadBlock(uint32_t X, uint32_t Y, uint16_t Plane, std::vector<uint16_t>& Block) const;
    // Puts Count pixels of the samples read (fUsed a pixel, side by side) into Out, a part of a row
    // of the picture; false when there is no memory for it.
    bool PutPixels(const uchar* Bytes, uint32_t Count, uchar* Out) const;
    bool PutColour(const uchar* Bytes, uint32_t Count, uchar* Out) const;

    std::unique_ptr<TLibrary> fLibrary;
    // The samples of a pixel in the file, and the first of them read: the grey or index, or the
    // colours and the alpha; the others are not the picture's.
    int fSamples = 0;
    int fUsed = 0;
    int fBytesPerSample = 0;
    bool fSeparate = false;
    // The bytes of a pixel of Qt's picture.
    int fQtPixelBytes = 0;
    bool fLookedUp = false;
    std::array<uint32_t, 256> fWords{};
    // Grey of 16 bits whose zero is white.
    bool fWhiteZero = false;
    // The colours with alpha are taken as premultiplied, as Qt takes them; of 8 bits, libtiff's
    // decoding multiplied unassociated alpha into them first.
    bool fPremultiplied = false;
    bool fMultiplied = false;
    uint32_t fTileWidth = 0;
    uint32_t fTileLength = 0;
    uint32_t fRowsPerStrip = 0;
};
