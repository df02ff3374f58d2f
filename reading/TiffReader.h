#pragma once

#include "reading/ScanReader.h"

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;

// Reads the TIFF scans that Qt decodes into a form of its own before the readers' (16-bit samples,
// 8-bit indexes) with libtiff, strip by strip or tile by tile, straight into the readers' form
// (model/QuickPixel.h): grey and grey indexes as 8-bit grey, colour and colour indexes as opaque
// 32-bit words, colour with alpha as 32-bit words with alpha, the very words Qt's decoding and
// their conversion gave, without ever holding Qt's picture (8 bytes a pixel of 16-bit colour, and
// the conversion 4 more). The other forms are Qt's: it decodes them straight into the readers'
// form. Nothing reaches the standard error.
class TTiffReader : public TScanReader {
public:
    explicit TTiffReader(QIODevice& Device);
    ~TTiffReader() override;

    // Whether the bytes at the device's position start a TIFF file.
    static bool IsTiff(QIODevice& Device);

    // Reads the first picture's directory: true for a picture of a form this reader takes, laid out
    // as Qt's decoding reads it.
    bool ReadHeader() override;
    // A row or a tile of samples, and libtiff's buffers.
    int64_t DecoderBytes() const override;

protected:
    bool Decode(QImage& Picture, const TCancellation& Cancel) override;

private:
    struct TLibrary;
    bool TakeForm(uint16_t Photometric, uint16_t Bits, uint16_t Samples);
    // The words (or greys) of the indexes, as Qt's picture of indexes has them.
    bool TakeColourTable(uint16_t Photometric);
    bool ReadStrips(QImage& Picture, const TCancellation& Cancel);
    bool ReadTiles(QImage& Picture, const TCancellation& Cancel);
    // Puts Count pixels of samples into Out, a part of a row of the picture; false when there is no
    // memory for it.
    bool PutPixels(const uchar* Bytes, uint32_t Count, uchar* Out) const;

    std::unique_ptr<TLibrary> fLibrary;
    int fSamples = 0;
    int fBytesPerSample = 0;
    // The bytes of a pixel of Qt's picture.
    int fQtPixelBytes = 0;
    bool fLookedUp = false;
    std::array<uint32_t, 256> fWords{};
    bool fPremultiplied = false;
    uint32_t fTileWidth = 0;
    uint32_t fTileLength = 0;
};
