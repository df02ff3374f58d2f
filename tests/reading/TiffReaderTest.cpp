// TIFF scans of 16-bit samples and 8-bit indexes read with libtiff straight into the readers' form:
// the very words Qt's decoding and conversion gave, in strips or tiles, in either byte order,
// compressed or not;
// a damaged or cut file refused where Qt refused it; nothing on the standard error.

#include "reading/ReadingBudget.h"
#include "reading/ScanDecoder.h"
#include "support/Pictures.h"
#include "support/ScanFolder.h"
#include "support/StandardError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>

#include <tiffio.h>

namespace {

struct TTiffForm {
    const char* What;
    uint16_t Photometric;
    uint16_t Samples;
    uint16_t Extra = 0; // the alpha's kind, with four samples: 0 for none told
    uint16_t Compression = COMPRESSION_NONE;
    uint32_t Tile = 0;  // sides of the tiles, 0 for strips
    bool BigEndian = false;
    uint16_t Bits = 16;
    bool GreyMap = false;
};

// A TIFF file of random samples of Form, written by libtiff itself; the rows near the top run
// through the whole scale, so that every rounding shows.
QByteArray TiffFile(const TTiffForm& Form, uint32_t Width, uint32_t Height, quint32 Seed)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("yazı.tif"));
    TIFF* tiff = TIFFOpen(path.constData(), Form.BigEndian ? "wb" : "wl");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, Form.Bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, Form.Samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, Form.Photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, Form.Compression);
    if (Form.Compression != COMPRESSION_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (Form.Extra != 0) {
        const uint16_t extra[] = {Form.Extra};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    QRandomGenerator random(Seed);
    if (Form.Photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(3 * 256);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = Form.GreyMap ? uint16_t(i % 256 * 251) : uint16_t(random.bounded(65536));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + (Form.GreyMap ? 0 : 256), map.data() + (Form.GreyMap ? 0 : 512));
    }
    const size_t rowSamples = size_t(Width) * Form.Samples;
    std::vector<uint16_t> picture(rowSamples * Height);
    const uint32_t most = (1u << Form.Bits) - 1;
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i < 3 * rowSamples ? uint16_t((i * 257 + i / rowSamples) & most) : uint16_t(random.bounded(most + 1));
    // Premultiplied colour is never more than its alpha.
    if (Form.Extra == EXTRASAMPLE_ASSOCALPHA)
        for (size_t i = 0; i < picture.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                picture[i + c] = std::min(picture[i + c], picture[i + 3]);
    // Samples of 8 bits a byte each.
    if (Form.Bits == 8) {
        auto* bytes = reinterpret_cast<uchar*>(picture.data());
        for (size_t i = 0; i < picture.size(); ++i)
            bytes[i] = uchar(picture[i]);
    }
    const size_t rowBytes = rowSamples * Form.Bits / 8;
    const auto* bytes = reinterpret_cast<const uchar*>(picture.data());
    if (Form.Tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, Form.Tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, Form.Tile);
        const size_t pixelBytes = size_t(Form.Samples) * Form.Bits / 8, tileLine = Form.Tile * pixelBytes;
        std::vector<uchar> tile(tileLine * Form.Tile);
        for (uint32_t y = 0; y < Height; y += Form.Tile) {
            for (uint32_t x = 0; x < Width; x += Form.Tile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t i = 0; i < Form.Tile && y + i < Height; ++i)
                    std::copy_n(bytes + (y + i) * rowBytes + x * pixelBytes, std::min(Form.Tile, Width - x) * pixelBytes,
                                tile.data() + i * tileLine);
                TIFFWriteTile(tiff, tile.data(), x, y, 0, 0);
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5u);
        for (uint32_t y = 0; y < Height; ++y)
            TIFFWriteScanline(tiff, const_cast<uchar*>(bytes + y * rowBytes), y, 0);
    }
    TIFFClose(tiff);
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TiffReader : public TScanFolder {
protected:
    // Read where Qt read it, with the same words; refused where Qt refused it. The decoder's
    // reading, without its standard error.
    bool ExpectAsQt(const QByteArray& File, QImage& Picture, int64_t* Bytes = nullptr)
    {
        const QImage expected = AsQtDecodes(File);
        const QString path = Write("səhifə.tif", File);
        QByteArray said;
        bool read = false;
        {
            const TCapturedStandardError captured;
            TScanDecoder decoder(path, TCancellation::Never());
            QImage scratch;
            read = decoder.Read(Picture, scratch);
            said = captured.Text();
            if (Bytes)
                *Bytes = decoder.Bytes();
        }
        if (expected.isNull()) {
            EXPECT_FALSE(read) << "read where Qt read nothing";
            return false;
        }
        EXPECT_TRUE(read) << "refused where Qt read it";
        EXPECT_EQ(DifferingPixels(Picture, expected), 0);
        return said.isEmpty();
    }
};

const TTiffForm kForms[] = {
    {"grey", PHOTOMETRIC_MINISBLACK, 1},
    {"colour", PHOTOMETRIC_RGB, 3},
    {"colour and alpha", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA},
    {"colour and premultiplied alpha", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA},
    {"colour and a fourth sample of no kind", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNSPECIFIED},
    {"colour and a fourth sample untold", PHOTOMETRIC_RGB, 4},
    {"grey, compressed", PHOTOMETRIC_MINISBLACK, 1, 0, COMPRESSION_ADOBE_DEFLATE},
    {"colour, compressed, big-endian", PHOTOMETRIC_RGB, 3, 0, COMPRESSION_LZW, 0, true},
    {"grey in tiles", PHOTOMETRIC_MINISBLACK, 1, 0, COMPRESSION_NONE, 16},
    {"colour in tiles, compressed", PHOTOMETRIC_RGB, 3, 0, COMPRESSION_ADOBE_DEFLATE, 32},
    {"colour and alpha in tiles, big-endian", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, 16, true},
    {"indexes of colours", PHOTOMETRIC_PALETTE, 1, 0, COMPRESSION_NONE, 0, false, 8},
    {"indexes of greys, compressed", PHOTOMETRIC_PALETTE, 1, 0, COMPRESSION_LZW, 0, false, 8, true},
    {"indexes of colours in tiles", PHOTOMETRIC_PALETTE, 1, 0, COMPRESSION_NONE, 16, true, 8},
    {"grey of white zero", PHOTOMETRIC_MINISWHITE, 1, 0, COMPRESSION_NONE, 0, false, 8},
};

QImage::Format ReadersForm(const TTiffForm& Form)
{
    if (Form.Photometric == PHOTOMETRIC_PALETTE && !Form.GreyMap)
        return QImage::Format_RGB32;
    return Form.Samples == 1 ? QImage::Format_Grayscale8 : Form.Samples == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32;
}

} // namespace

TEST_F(TiffReader, EveryFormGivesTheWordsQtGave)
{
    for (const TTiffForm& form : kForms) {
        for (const uint32_t width : {37u, 64u}) {
            SCOPED_TRACE(testing::Message() << form.What << ", " << width << " wide");
            const QByteArray file = TiffFile(form, width, 23, width + form.Samples);
            ASSERT_FALSE(file.isEmpty());
            QImage picture;
            int64_t bytes = 0;
            EXPECT_TRUE(ExpectAsQt(file, picture, &bytes)) << "a word on the standard error";
            EXPECT_EQ(picture.format(), ReadersForm(form));
            // The picture in 8 bits and a row or a tile of samples: never the 16-bit picture.
            EXPECT_GE(bytes, picture.sizeInBytes());
            EXPECT_LT(bytes, picture.sizeInBytes() + (int64_t(2) << 20));
        }
    }
}

// A file cut anywhere or with a damaged byte anywhere: refused where Qt refused it, the same
// picture where Qt read one.
TEST_F(TiffReader, ADamagedFileIsRefusedWhereQtRefusedIt)
{
    for (const TTiffForm& form : {kForms[1], kForms[9]}) {
        const QByteArray bytes = TiffFile(form, 32, 20, 3);
        for (qsizetype at = 0; at < bytes.size(); at += at < 400 ? 1 : 97) {
            for (const bool cut : {true, false}) {
                SCOPED_TRACE(testing::Message() << form.What << (cut ? ", cut at " : ", damaged at ") << at);
                QImage picture;
                ExpectAsQt(Damaged(bytes, at, cut), picture);
            }
        }
    }
}
