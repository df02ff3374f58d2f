#pragma once

#include "reading/ScanReader.h"

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;

// Reads PNG scans with libpng straight into the readers' form (model/QuickPixel.h), row by row, as
// the scan decoder's JPEG reading does: the very words Qt's decoding and the conversion to that
// form gave, without ever holding a picture of more than 8 bits a sample. Grey, and palettes of
// opaque greys, become 8-bit grey; colour and colour palettes opaque 32-bit words; alpha and
// transparency 32-bit words with alpha. Which files are read, refused or read despite a fault is
// libpng's decision, taken with the options Qt's decoder sets; only the chunks the picture is made
// of are read, every other one is skipped unread, so that no file takes memory for what a chunk
// announces. A damaged file, or a reading cancelled or cut off mid-picture, ends the decoding
// quietly: nothing reaches the standard error.
class TPngReader : public TScanReader {
public:
    explicit TPngReader(QIODevice& Device);
    ~TPngReader() override;

    // Whether the bytes at the device's position start a PNG file.
    static bool IsPng(QIODevice& Device);

    // Reads the chunks up to the picture's data: false for a file libpng refuses there.
    bool ReadHeader() override;
    // libpng's rows and the inflating state.
    int64_t DecoderBytes() const override;

protected:
    bool Decode(QImage& Picture, const TCancellation& Cancel) override;

private:
    struct TLibrary;
    // The words (or greys) of the samples of a file whose samples are looked up in a table of
    // colours, as Qt looks them up: palettes, grey of fewer than 8 bits, grey with a transparent
    // value. Nothing for the files whose samples libpng's own transformations turn into pixels.
    bool TakeColourTable();

    std::unique_ptr<TLibrary> fLibrary;
    bool fLookedUp = false;
    std::array<uint32_t, 256> fWords{};
};
