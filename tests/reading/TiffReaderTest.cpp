// TIFF scans of 16-bit samples and 8-bit indexes read with libtiff straight into the readers' form:
// the very words Qt's decoding and conversion gave, in strips or tiles, in either byte order,
// compressed or not; samples in separate planes as the same samples side by side; samples no
// decoder reads right refused, saying how they lie; a damaged or cut file refused where Qt refused
// it; nothing on the standard error.

#include "model/Project.h"
#include "model/QuickPixel.h"
#include "model/Quorima.h"
#include "model/TextTables.h"
#include "reading/ReadingBudget.h"
#include "reading/ScanDecoder.h"
#include "reading/ScanningDriver.h"
#include "support/Pictures.h"
#include "support/ScanFolder.h"
#include "support/StandardError.h"
#include "tools/sample/SheetBuilding.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <tiffio.h>

#include <cmath>
#include <cstring>

namespace {

// Random samples of Form, each of its pixel and place alone (the same in any layout of the
// samples); the rows near the top run through the whole scale, so that every rounding shows.
// Premultiplied colour is never more than its alpha.
TTiffSamples RandomSamples(const TTiffForm& Form, quint32 Seed)
{
    const uint64_t most = (uint64_t(1) << Form.Bits) - 1;
    // A hash of the pixel, the place and the seed (of MurmurHash3's finish).
    const auto random = [Seed, most](uint32_t X, uint32_t Y, uint16_t C) {
        uint64_t h = (uint64_t(Seed) << 40) ^ (uint64_t(X) << 24) ^ (uint64_t(Y) << 4) ^ C;
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
        h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
        return uint32_t((h ^ (h >> 33)) & most);
    };
    return [Form, most, random](uint32_t X, uint32_t Y, uint16_t C) {
        if (Y < 3)
            return uint32_t(((X * Form.Samples + C) * 257u + Y) & most);
        const uint32_t sample = random(X, Y, C);
        const int colours = ColourSamples(Form);
        return Form.Extra == EXTRASAMPLE_ASSOCALPHA && C < colours ? std::min(sample, random(X, Y, uint16_t(colours))) : sample;
    };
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

    // The decoder's reading of File into a picture of Form whose memory held Garbage before, as
    // memory never written would; null when refused. Nothing reaches the standard error.
    QImage Decoded(const QByteArray& File, QImage::Format Form, uchar Garbage)
    {
        const QString path = Write("səhifə.tif", File);
        const TCapturedStandardError captured;
        TScanDecoder decoder(path, TCancellation::Never());
        QImage picture(decoder.Size().isValid() ? decoder.Size() : QSize(1, 1), Form), scratch;
        std::memset(picture.bits(), Garbage, size_t(picture.sizeInBytes()));
        const bool read = decoder.Read(picture, scratch);
        EXPECT_EQ(captured.Text(), QByteArray());
        return read ? picture : QImage();
    }
};

// Whether the program's own reader reads Form in separate planes (grey and RGB), or Qt's decoding.
bool OwnReaderReads(const TTiffForm& Form)
{
    return Form.Photometric == PHOTOMETRIC_RGB || Form.Photometric == PHOTOMETRIC_MINISBLACK || Form.Photometric == PHOTOMETRIC_MINISWHITE;
}

// The largest difference of a colour channel (and of alpha, where Picture has any) between
// Picture, as the readers see it (model/QuickPixel.h), and the words of Expected; -1 when the
// sizes differ.
int LargestDifference(const QImage& Picture, const QImage& Expected)
{
    const TQuickPixel q(Picture, 0, nullptr);
    if (QSize(q.Width(), q.Height()) != Expected.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < Expected.height(); ++y) {
        for (int x = 0; x < Expected.width(); ++x) {
            const uint32_t got = q.GetPixel(x, y), wanted = reinterpret_cast<const uint32_t*>(Expected.constScanLine(y))[x];
            for (const int shift : {0, 8, 16, 24})
                if (shift < 24 || Picture.hasAlphaChannel())
                    largest = std::max(largest, std::abs(int((got >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)));
        }
    }
    return largest;
}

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
            const QByteArray file = TiffFile(form, width, 23, RandomSamples(form, width + form.Samples));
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
        const QByteArray bytes = TiffFile(form, 32, 20, RandomSamples(form, 3));
        for (qsizetype at = 0; at < bytes.size(); at += at < 400 ? 1 : 97) {
            for (const bool cut : {true, false}) {
                SCOPED_TRACE(testing::Message() << form.What << (cut ? ", cut at " : ", damaged at ") << at);
                QImage picture;
                ExpectAsQt(Damaged(bytes, at, cut), picture);
            }
        }
    }
}

// Samples in separate planes, in strips and in tiles, compressed or not, in either byte order: the
// words Qt's decoding gave the same samples side by side (colour of more samples than alpha, Qt's
// decoding reads wrong side by side: as its first four; grey of 16 bits among other samples, which
// libtiff's decoding cuts to its high byte there: within 1), whatever the picture's memory held.
TEST_F(TiffReader, SamplesInSeparatePlanesGiveTheWordsOfTheSameSamplesSideBySide)
{
    const struct {
        TTiffForm Form;
        int Tolerance;
    } cases[] = {
        {{.What = "colour of 16 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 3}, 0},
        {{.What = "colour and alpha of 16 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 4, .Extra = EXTRASAMPLE_UNASSALPHA}, 0},
        {{.What = "colour and premultiplied alpha of 16 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 4, .Extra = EXTRASAMPLE_ASSOCALPHA}, 0},
        {{.What = "colour and two samples more of 16 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 5, .Extra = EXTRASAMPLE_UNASSALPHA}, 0},
        {{.What = "colour of 8 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 3, .Bits = 8}, 0},
        {{.What = "colour and alpha of 8 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 4, .Extra = EXTRASAMPLE_UNASSALPHA, .Bits = 8}, 0},
        {{.What = "colour and premultiplied alpha of 8 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 4, .Extra = EXTRASAMPLE_ASSOCALPHA, .Bits = 8},
         0},
        {{.What = "colour and a fourth sample untold of 8 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 4, .Bits = 8}, 0},
        {{.What = "colour and two samples more of 8 bits", .Photometric = PHOTOMETRIC_RGB, .Samples = 5, .Extra = EXTRASAMPLE_ASSOCALPHA, .Bits = 8}, 0},
        {{.What = "grey and alpha of 8 bits", .Photometric = PHOTOMETRIC_MINISBLACK, .Samples = 2, .Extra = EXTRASAMPLE_UNASSALPHA, .Bits = 8}, 0},
        {{.What = "grey of white zero and two samples more of 8 bits", .Photometric = PHOTOMETRIC_MINISWHITE, .Samples = 3,
          .Extra = EXTRASAMPLE_ASSOCALPHA, .Bits = 8},
         0},
        {{.What = "grey and alpha of 16 bits", .Photometric = PHOTOMETRIC_MINISBLACK, .Samples = 2, .Extra = EXTRASAMPLE_UNASSALPHA}, 1},
        {{.What = "grey of white zero and alpha of 16 bits", .Photometric = PHOTOMETRIC_MINISWHITE, .Samples = 2, .Extra = EXTRASAMPLE_ASSOCALPHA}, 1},
        {{.What = "CMYK", .Photometric = PHOTOMETRIC_SEPARATED, .Samples = 4, .Bits = 8}, 0},
        {{.What = "YCbCr", .Photometric = PHOTOMETRIC_YCBCR, .Samples = 3, .Bits = 8}, 0},
    };
    for (const auto& c : cases) {
        const TTiffSamples samples = RandomSamples(c.Form, c.Form.Samples * 11u + c.Form.Bits);
        TTiffForm sideBySide = c.Form;
        sideBySide.Samples = uint16_t(std::min(int(c.Form.Samples), ColourSamples(c.Form) + 1));
        const QImage expected = AsQtDecodes(TiffFile(sideBySide, 37, 23, samples));
        ASSERT_FALSE(expected.isNull()) << c.Form.What;
        const struct {
            const char* What;
            uint32_t Tile;
            uint16_t Compression;
            bool BigEndian;
        } layouts[] = {
            {"in strips", 0, COMPRESSION_NONE, false},
            {"in tiles", 16, COMPRESSION_NONE, true},
            {"in compressed tiles", 16, COMPRESSION_ADOBE_DEFLATE, false},
        };
        for (const auto& layout : layouts) {
            // Qt's decoding, through libtiff's, refuses tiles as they lie whose bytes are no whole
            // KiB in a file it cannot map, which a scan's is.
            if (!OwnReaderReads(c.Form) && layout.Tile > 0 && layout.Compression == COMPRESSION_NONE)
                continue;
            TTiffForm separate = c.Form;
            separate.Separate = true;
            separate.Tile = layout.Tile;
            separate.Compression = layout.Compression;
            separate.BigEndian = layout.BigEndian;
            const QByteArray file = TiffFile(separate, 37, 23, samples);
            for (const uchar garbage : {0x00, 0xA5}) {
                SCOPED_TRACE(testing::Message() << c.Form.What << " " << layout.What << ", memory of " << int(garbage));
                const QImage picture = Decoded(file, expected.format(), garbage);
                EXPECT_EQ(picture.size(), expected.size()) << "refused";
                EXPECT_LE(LargestDifference(picture, expected), c.Tolerance);
            }
        }
    }
}

// A colour ramp of 48 x 64 pixels, R = 1300 x, G = 1000 y, B = 20000 in 16 bits (their values in
// 8 bits, in 8 bits), in separate planes of strips and of tiles: each sample within 1 of its value
// in 8 bits, pixel (10, 5) (51, 19, 78), whatever the picture's memory held before.
TEST_F(TiffReader, AColourRampInSeparatePlanesReadsRight)
{
    const auto ramp = [](uint32_t X, uint32_t Y, uint16_t C) { return C == 0 ? 1300.0 * X : C == 1 ? 1000.0 * Y : 20000.0; };
    const auto inEightBits = [&ramp](uint32_t X, uint32_t Y, uint16_t C) { return int(std::nearbyint(ramp(X, Y, C) / 257)); };
    for (const uint16_t bits : {16, 8}) {
        for (const uint32_t tile : {0u, 16u}) {
            const TTiffForm form{.What = "ramp", .Photometric = PHOTOMETRIC_RGB, .Samples = 3, .Tile = tile, .Bits = bits, .Separate = true};
            const QByteArray file = TiffFile(form, 48, 64, [&](uint32_t X, uint32_t Y, uint16_t C) {
                return bits == 16 ? uint32_t(ramp(X, Y, C)) : uint32_t(inEightBits(X, Y, C));
            });
            for (const uchar garbage : {0x00, 0xFF}) {
                SCOPED_TRACE(testing::Message() << bits << " bits" << (tile > 0 ? " in tiles" : " in strips") << ", memory of " << int(garbage));
                const QImage picture = Decoded(file, QImage::Format_RGB32, garbage);
                ASSERT_EQ(picture.size(), QSize(48, 64));
                int largest = 0;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const QRgb pixel = picture.pixel(x, y);
                        for (const auto& [channel, value] : {std::pair{0, qRed(pixel)}, std::pair{1, qGreen(pixel)}, std::pair{2, qBlue(pixel)}})
                            largest = std::max(largest, std::abs(value - inEightBits(uint32_t(x), uint32_t(y), uint16_t(channel))));
                    }
                EXPECT_LE(largest, 1);
                EXPECT_EQ(picture.pixel(10, 5), qRgb(51, 19, 78));
            }
        }
    }
}

// Samples no decoder of the program reads right (Qt's decoding would read them as if they lay
// otherwise, or had no sign): refused, never read, the reading's note telling how they lie.
TEST_F(TiffReader, SamplesNoDecoderReadsRightAreRefusedSayingHowTheyLie)
{
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    NewA4Page(*quorima.Project());
    const struct {
        TTiffForm Form;
        const char* Layout;
    } cases[] = {
        {{.What = "colour of 16 bits in one sample", .Photometric = PHOTOMETRIC_RGB, .Samples = 1},
         "BitsPerSample 16, SamplesPerPixel 1, PlanarConfiguration 1, Photometric 2, SampleFormat 1"},
        {{.What = "colour of 16 bits in two samples", .Photometric = PHOTOMETRIC_RGB, .Samples = 2},
         "BitsPerSample 16, SamplesPerPixel 2, PlanarConfiguration 1, Photometric 2, SampleFormat 1"},
        {{.What = "colour of floating point in separate planes", .Photometric = PHOTOMETRIC_RGB, .Samples = 3, .Bits = 32,
          .Separate = true, .Format = SAMPLEFORMAT_IEEEFP},
         "BitsPerSample 32, SamplesPerPixel 3, PlanarConfiguration 2, Photometric 2, SampleFormat 3"},
        {{.What = "colour of floating point and two samples more", .Photometric = PHOTOMETRIC_RGB, .Samples = 5,
          .Extra = EXTRASAMPLE_UNASSALPHA, .Bits = 32, .Format = SAMPLEFORMAT_IEEEFP},
         "BitsPerSample 32, SamplesPerPixel 5, PlanarConfiguration 1, Photometric 2, SampleFormat 3"},
        {{.What = "grey of floating point", .Photometric = PHOTOMETRIC_MINISBLACK, .Samples = 1, .Bits = 32, .Format = SAMPLEFORMAT_IEEEFP},
         "BitsPerSample 32, SamplesPerPixel 1, PlanarConfiguration 1, Photometric 1, SampleFormat 3"},
        {{.What = "grey with a sign", .Photometric = PHOTOMETRIC_MINISBLACK, .Samples = 1, .Format = SAMPLEFORMAT_INT},
         "BitsPerSample 16, SamplesPerPixel 1, PlanarConfiguration 1, Photometric 1, SampleFormat 2"},
        {{.What = "colour with a sign", .Photometric = PHOTOMETRIC_RGB, .Samples = 3, .Bits = 8, .Format = SAMPLEFORMAT_INT},
         "BitsPerSample 8, SamplesPerPixel 3, PlanarConfiguration 1, Photometric 2, SampleFormat 2"},
        {{.What = "indexes and alpha in separate planes", .Photometric = PHOTOMETRIC_PALETTE, .Samples = 2, .Extra = EXTRASAMPLE_UNASSALPHA,
          .Bits = 8, .Separate = true},
         "BitsPerSample 8, SamplesPerPixel 2, PlanarConfiguration 2, Photometric 3, SampleFormat 1"},
        {{.What = "CIELab in separate planes", .Photometric = PHOTOMETRIC_CIELAB, .Samples = 3, .Bits = 8, .Separate = true},
         "BitsPerSample 8, SamplesPerPixel 3, PlanarConfiguration 2, Photometric 8, SampleFormat 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form.What);
        const QString path = Write("səhifə.tif", TiffFile(c.Form, 37, 23, RandomSamples(c.Form, 5)));
        {
            const TCapturedStandardError captured;
            TScanDecoder decoder(path, TCancellation::Never());
            EXPECT_FALSE(decoder.CanRead());
            QImage picture, scratch;
            EXPECT_FALSE(decoder.Read(picture, scratch));
            EXPECT_EQ(captured.Text(), QByteArray());
        }
        const TSheetReading reading = ReadScanFile(*quorima.Project(), path, {});
        EXPECT_EQ(reading.state, dsUnSuccess);
        EXPECT_EQ(reading.note, FormatText(MessageText(242), {QStringLiteral("TIFF: ") + QString::fromLatin1(c.Layout)}));
    }
}
