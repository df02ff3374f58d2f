#include "model/QuickPixel.h"
#include "reading/ReadingBudget.h"
#include "reading/ScanDecoder.h"
#include "reading/ScanPages.h"
#include "support/MemoryTurn.h"
#include "support/PeakMemory.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <functional>

extern "C" {
#include <jpeglib.h>
}

namespace {

// A picture with every kind of detail a decoder may round differently: gradients, noise, sharp
// edges, at a size that is no multiple of the JPEG blocks.
QImage Detailed(QImage::Format Format)
{
    QImage picture(333, 257, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 255) / 332, (y * 255) / 256, int(random.bounded(256)), 255 - (x + y) % 200));
    QPainter painter(&picture);
    painter.fillRect(40, 40, 100, 60, Qt::black);
    painter.fillRect(200, 120, 60, 90, QColor(250, 20, 20));
    painter.end();
    return picture.convertToFormat(Format);
}

// The picture as the readers got it before: Qt's decoding, as it came or converted to 32 bits.
QImage AsDecodedByQt(const QString& File)
{
    QImageReader reader(File);
    reader.setAutoTransform(false);
    return AsTheReadersGotIt(reader.read());
}

// A JPEG written by the library itself, in a form Qt does not write: sampling factors of the first
// component and the colour space of the file (grey from the red channel).
void WriteJpeg(const QImage& Picture, const QString& File, int Sampling, J_COLOR_SPACE Space)
{
    const QImage rgb = Picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* out = std::fopen(QFile::encodeName(File).constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = Space == JCS_CMYK ? 4 : Space == JCS_GRAYSCALE ? 1 : 3;
    info.in_color_space = Space == JCS_CMYK ? JCS_CMYK : Space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, Space);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = Sampling;
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uchar> row(size_t(rgb.width()) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        const uchar* in = rgb.constScanLine(int(info.next_scanline));
        for (int x = 0; x < rgb.width(); ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[size_t(x * info.input_components + c)] = c < 3 ? in[x * 3 + c] : uchar(x);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

void Save(const QImage& Picture, const QString& File, const char* Format, std::function<void(QImageWriter&)> Set = {})
{
    QImageWriter writer(File, Format);
    if (Set)
        Set(writer);
    ASSERT_TRUE(writer.write(Picture)) << writer.errorString().toStdString();
}

void Cut(const QString& File, double Kept)
{
    QFile file(File);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(qint64(double(file.size()) * Kept)));
}

void Damage(const QString& File)
{
    QFile file(File);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i)
        bytes[i] = char(0x5A);
    file.seek(0);
    file.write(bytes);
}

class ScanDecoder : public testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    QString File(const QString& Name) const { return Dir.filePath(Name); }
    QTemporaryDir Dir;
};

} // namespace

// Every form the scans come in gives the readers the very words Qt's decoding gave them before:
// the readings stay exactly as they were.
TEST_F(ScanDecoder, GivesTheWordsOfQtsDecodingInTheReadersForm)
{
    const QImage colour = Detailed(QImage::Format_RGB32);
    const QImage grey = Detailed(QImage::Format_Grayscale8);
    QImage greyPalette = grey.convertToFormat(QImage::Format_Indexed8);
    QImage colourPalette = colour.convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* Name;
        std::function<void(const QString&)> Write;
        QImage::Format Form; // as the readers get it
    } cases[] = {
        {"colour.jpg", [&](const QString& f) { Save(colour, f, "JPEG"); }, QImage::Format_RGB32},
        {"grey.jpg", [&](const QString& f) { Save(grey, f, "JPEG"); }, QImage::Format_Grayscale8},
        {"progressive.jpg", [&](const QString& f) { Save(colour, f, "JPEG", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }); },
         QImage::Format_RGB32},
        {"444.jpg", [&](const QString& f) { WriteJpeg(colour, f, 1, JCS_YCbCr); }, QImage::Format_RGB32},
        {"rgb.jpg", [&](const QString& f) { WriteJpeg(colour, f, 1, JCS_RGB); }, QImage::Format_RGB32},
        {"cmyk.jpg", [&](const QString& f) { WriteJpeg(colour, f, 1, JCS_CMYK); }, QImage::Format_RGB32},
        {"cut.jpg", [&](const QString& f) { Save(colour, f, "JPEG"); Cut(f, 0.6); }, QImage::Format_RGB32},
        {"cut-grey.jpg", [&](const QString& f) { Save(grey, f, "JPEG"); Cut(f, 0.5); }, QImage::Format_Grayscale8},
        // Grey in the forms a file may hold it: rows no multiple of the blocks, blocks of two
        // rows, a progressive file.
        {"narrow-grey.jpg", [&](const QString& f) { Save(grey.copy(0, 0, 329, 250), f, "JPEG"); }, QImage::Format_Grayscale8},
        {"tiny-grey.jpg", [&](const QString& f) { Save(grey.copy(0, 0, 3, 2), f, "JPEG"); }, QImage::Format_Grayscale8},
        {"grey-22.jpg", [&](const QString& f) { WriteJpeg(grey, f, 2, JCS_GRAYSCALE); }, QImage::Format_Grayscale8},
        {"progressive-grey.jpg", [&](const QString& f) { Save(grey, f, "JPEG", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }); },
         QImage::Format_Grayscale8},
        {"damaged.jpg", [&](const QString& f) { Save(colour, f, "JPEG"); Damage(f); }, QImage::Format_RGB32},
        {"jpeg-named.png", [&](const QString& f) { Save(colour, f, "JPEG"); }, QImage::Format_RGB32},
        {"png-named.jpg", [&](const QString& f) { Save(colour, f, "PNG"); }, QImage::Format_RGB32},
        {"colour.png", [&](const QString& f) { Save(colour, f, "PNG"); }, QImage::Format_RGB32},
        {"alpha.png", [&](const QString& f) { Save(Detailed(QImage::Format_ARGB32), f, "PNG"); }, QImage::Format_ARGB32},
        {"grey.png", [&](const QString& f) { Save(grey, f, "PNG"); }, QImage::Format_Grayscale8},
        {"grey16.png", [&](const QString& f) { Save(Detailed(QImage::Format_Grayscale16), f, "PNG"); }, QImage::Format_Grayscale8},
        {"colour16.png", [&](const QString& f) { Save(Detailed(QImage::Format_RGBX64), f, "PNG"); }, QImage::Format_RGB32},
        {"alpha16.png", [&](const QString& f) { Save(Detailed(QImage::Format_RGBA64), f, "PNG"); }, QImage::Format_ARGB32},
        {"palette.png", [&](const QString& f) { Save(colourPalette, f, "PNG"); }, QImage::Format_RGB32},
        {"grey-palette.png", [&](const QString& f) { Save(greyPalette, f, "PNG"); }, QImage::Format_Grayscale8},
        {"bilevel.tif", [&](const QString& f) { Save(grey.convertToFormat(QImage::Format_Mono), f, "TIFF"); },
         QImage::Format_Grayscale8},
        {"premultiplied.tif", [&](const QString& f) { Save(Detailed(QImage::Format_ARGB32_Premultiplied), f, "TIFF"); },
         QImage::Format_ARGB32},
        {"colour.bmp", [&](const QString& f) { Save(colour, f, "BMP"); }, QImage::Format_RGB32},
        // Decoded by Qt as indexes and converted within their own memory.
        {"palette.bmp", [&](const QString& f) { Save(colourPalette, f, "BMP"); }, QImage::Format_RGB32},
        {"grey-palette.bmp", [&](const QString& f) { Save(greyPalette, f, "BMP"); }, QImage::Format_Grayscale8},
        {"bilevel.bmp", [&](const QString& f) { Save(grey.convertToFormat(QImage::Format_Mono), f, "BMP"); }, QImage::Format_Grayscale8},
        {"palette.tif", [&](const QString& f) { Save(colourPalette, f, "TIFF"); }, QImage::Format_RGB32},
        // 16-bit samples, decoded straight into 8 bits.
        {"grey16.tif", [&](const QString& f) { Save(Detailed(QImage::Format_Grayscale16), f, "TIFF"); }, QImage::Format_Grayscale8},
        {"colour16.tif", [&](const QString& f) { Save(Detailed(QImage::Format_RGBX64), f, "TIFF"); }, QImage::Format_RGB32},
        {"alpha16.tif", [&](const QString& f) { Save(Detailed(QImage::Format_RGBA64), f, "TIFF"); }, QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = File(c.Name);
        c.Write(file);
        const QImage before = AsDecodedByQt(file);
        ASSERT_FALSE(before.isNull());
        TScanDecoder decoder(file, TCancellation::Never());
        EXPECT_EQ(decoder.Size(), before.size());
        QImage picture, scratch;
        ASSERT_TRUE(decoder.Read(picture, scratch));
        EXPECT_EQ(picture.format(), c.Form);
        EXPECT_GE(decoder.Bytes(), picture.sizeInBytes());
        EXPECT_EQ(DifferingPixels(picture, before), 0);
    }
}

// A file may change between its header and its decoding (a scanner still writing it, a copy made
// over it). Decoded by Qt: whatever form its header announced and whatever form then decodes, the
// readers get the picture decoded, in their form; one of another size than the header told (and
// than the memory taken for it) is refused. Decoded by the program's own readers, which read on
// from the header's end: refused, or one whole picture, the one read so far or the new one.
TEST_F(ScanDecoder, ReadsWhatDecodesWhateverTheHeaderAnnounced)
{
    // Small, for the many decodings.
    const auto detailed = [](QImage::Format Format) { return Detailed(Format).copy(0, 0, 121, 90); };
    const QImage colour = detailed(QImage::Format_RGB32);
    const QImage grey = detailed(QImage::Format_Grayscale8);
    const struct {
        const char* Name;
        QImage Picture;
        const char* Format;
        bool Ours;
    } forms[] = {
        {"grey.png", grey, "PNG", true},
        {"colour.png", colour, "PNG", true},
        {"alpha.png", detailed(QImage::Format_ARGB32), "PNG", true},
        {"grey-palette.png", grey.convertToFormat(QImage::Format_Indexed8), "PNG", true},
        {"palette.png", colour.convertToFormat(QImage::Format_Indexed8), "PNG", true},
        {"grey16.png", detailed(QImage::Format_Grayscale16), "PNG", true},
        {"bilevel.tif", grey.convertToFormat(QImage::Format_Mono), "TIFF", false},
        {"premultiplied.tif", detailed(QImage::Format_ARGB32_Premultiplied), "TIFF", false},
        {"colour.bmp", colour, "BMP", false},
        {"colour.jpg", colour, "JPEG", true},
        {"grey.jpg", grey, "JPEG", true},
    };
    std::vector<QByteArray> bytes;
    std::vector<QImage> expected;
    for (const auto& form : forms) {
        const QString alone = File(QString::fromLatin1("alone-") + form.Name);
        Save(form.Picture, alone, form.Format);
        QFile file(alone);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes.push_back(file.readAll());
        expected.push_back(AsDecodedByQt(alone));
        ASSERT_FALSE(expected.back().isNull()) << form.Name;
    }
    // Rewritten in place: the decoder reads the file it opened.
    const auto rewrite = [](const QString& File, const QByteArray& Bytes) {
        QFile file(File);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(Bytes), Bytes.size());
    };
    for (size_t h = 0; h < std::size(forms); ++h) {
        const QString file = File(QString::fromLatin1("changing-") + forms[h].Name);
        for (size_t d = 0; d < std::size(forms); ++d) {
            // The JPEG library's decoding of other bytes is as good as any damaged JPEG's.
            if (QByteArray(forms[h].Format) == "JPEG" && h != d)
                continue;
            SCOPED_TRACE(std::string(forms[h].Name) + " rewritten as " + forms[d].Name);
            rewrite(file, bytes[h]);
            TScanDecoder decoder(file, TCancellation::Never());
            ASSERT_TRUE(decoder.CanRead());
            rewrite(file, bytes[d]);
            QImage picture, scratch;
            const bool read = decoder.Read(picture, scratch);
            EXPECT_TRUE(read || (forms[h].Ours && h != d));
            if (!read)
                continue;
            EXPECT_TRUE(picture.format() == QImage::Format_Grayscale8 || picture.format() == QImage::Format_RGB32
                        || picture.format() == QImage::Format_ARGB32);
            if (forms[h].Ours && DifferingPixels(picture, expected[h]) == 0)
                continue; // the picture as it was when its header was read
            EXPECT_EQ(DifferingPixels(picture, expected[d]), 0);
        }
    }
    // Larger or smaller than its header told.
    for (const QSize size : {QSize(122, 90), QSize(121, 60)}) {
        const QString file = File("resized.bmp");
        Save(colour, file, "BMP");
        TScanDecoder decoder(file, TCancellation::Never());
        Save(colour.scaled(size), file, "BMP");
        QImage picture, scratch;
        EXPECT_FALSE(decoder.Read(picture, scratch)) << size.width() << " x " << size.height();
    }
}

TEST_F(ScanDecoder, FilesThatAreNoPictureOrTooSmallGiveNothing)
{
    QFile text(File("text.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("\xFF\xD8\xFF not a picture at all");
    text.close();
    QImage one(1, 40, QImage::Format_RGB32);
    one.fill(Qt::white);
    Save(one, File("narrow.jpg"), "JPEG");
    Save(one, File("narrow.png"), "PNG");
    for (const char* name : {"text.jpg", "narrow.jpg", "narrow.png", "missing.png"}) {
        SCOPED_TRACE(name);
        TScanDecoder decoder(File(name), TCancellation::Never());
        QImage picture, scratch;
        EXPECT_FALSE(decoder.Read(picture, scratch));
    }
}

TEST_F(ScanDecoder, TheMemoryAPictureTakesIsKnownFromItsHeader)
{
    const QImage colour = Detailed(QImage::Format_RGB32);
    Save(colour, File("colour.jpg"), "JPEG");
    Save(Detailed(QImage::Format_Grayscale8), File("grey.jpg"), "JPEG");
    Save(colour, File("progressive.jpg"), "JPEG", [](QImageWriter& w) { w.setProgressiveScanWrite(true); });
    Save(colour.convertToFormat(QImage::Format_Indexed8), File("palette.png"), "PNG");
    Save(Detailed(QImage::Format_Grayscale16), File("grey16.png"), "PNG");
    const int64_t pixels = 333 * 257;
    EXPECT_EQ(TScanDecoder(File("colour.jpg"), TCancellation::Never()).Bytes(), 4 * pixels);
    EXPECT_EQ(TScanDecoder(File("grey.jpg"), TCancellation::Never()).Bytes(), 336 * 257); // rows of whole words
    // A progressive picture is held as coefficients too, 2 bytes for each of its samples.
    EXPECT_GE(TScanDecoder(File("progressive.jpg"), TCancellation::Never()).Bytes(), 4 * pixels + 2 * pixels);
    // Decoded straight into 8-bit grey and 32 bits, with libpng's rows and the inflating's buffers
    // besides: never the 16-bit picture.
    const int64_t grey16 = TScanDecoder(File("grey16.png"), TCancellation::Never()).Bytes();
    EXPECT_GE(grey16, 336 * 257 + 2 * 668);
    EXPECT_LT(grey16, 336 * 257 + (int64_t(1) << 18));
    const int64_t palette = TScanDecoder(File("palette.png"), TCancellation::Never()).Bytes();
    EXPECT_GE(palette, 4 * pixels + 2 * 334);
    EXPECT_LT(palette, 4 * pixels + (int64_t(1) << 18));
}

// No picture holds more than its 8-bit form in the readers' form (and a few rows) while it is
// decoded, whatever the form of its file: Qt's decodings of 16-bit samples held 8 bytes a pixel
// and the conversion 4 more, its decodings of indexes a byte a pixel beside the converted words.
TEST_F(ScanDecoder, NoPictureHoldsMoreThanItsEightBitFormWhileDecoded)
{
    const TMemoryTurn turn(mwHeavy);
    const QSize size(4000, 3000);
    const auto picture = [&size](QImage::Format Format) {
        QImage made(size, QImage::Format_RGB32);
        made.fill(QColor(250, 248, 240));
        QPainter painter(&made);
        for (int i = 0; i < 40; ++i)
            painter.fillRect(100 * i, 70 * i, 600, 35, QColor(i * 6, 90, 255 - i * 6));
        painter.end();
        return made.convertToFormat(Format);
    };
    const struct {
        const char* Name;
        QImage::Format Form; // decoded
        const char* Format;
    } cases[] = {
        {"colour16.png", QImage::Format_RGBX64, "PNG"},
        {"alpha16.png", QImage::Format_RGBA64, "PNG"},
        {"grey16.png", QImage::Format_Grayscale16, "PNG"},
        {"palette.png", QImage::Format_Indexed8, "PNG"},
        {"colour16.tif", QImage::Format_RGBX64, "TIFF"},
        {"alpha16.tif", QImage::Format_RGBA64, "TIFF"},
        {"grey16.tif", QImage::Format_Grayscale16, "TIFF"},
        {"palette.tif", QImage::Format_Indexed8, "TIFF"},
        {"grey.tif", QImage::Format_Grayscale8, "TIFF"},
        {"premultiplied.tif", QImage::Format_ARGB32_Premultiplied, "TIFF"},
        {"palette.bmp", QImage::Format_Indexed8, "BMP"},
        {"grey-palette.bmp", QImage::Format_Grayscale8, "BMP"},
        {"bilevel.bmp", QImage::Format_Mono, "BMP"},
        {"colour.bmp", QImage::Format_RGB32, "BMP"},
        {"colour.jpg", QImage::Format_RGB32, "JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage source = picture(c.Form);
        if (QByteArray(c.Name) == "grey-palette.bmp")
            source = source.convertToFormat(QImage::Format_Indexed8);
        Save(source, File(c.Name), c.Format, [](QImageWriter& w) { w.setCompression(1); });
        source = QImage();
        const auto [decoded, taken] = LeastTaken(kMeasuredRuns, [&] {
            TScanDecoder decoder(File(c.Name), TCancellation::Never());
            auto read = std::make_unique<QImage>();
            QImage scratch;
            EXPECT_TRUE(decoder.Read(*read, scratch));
            EXPECT_GE(decoder.Bytes(), read->sizeInBytes());
            return read;
        });
        ASSERT_EQ(decoded->size(), size);
        const double formMB = double(decoded->sizeInBytes()) / (1 << 20);
        if (!UnderSanitizer) {
            EXPECT_LT(taken.PeakMB(), 1.2 * formMB + 1) << formMB << " MB in the readers' form";
        }
    }
}

TEST_F(ScanDecoder, ACancelledDecodingGivesNothing)
{
    Save(Detailed(QImage::Format_RGB32), File("colour.jpg"), "JPEG");
    Save(Detailed(QImage::Format_RGB32), File("colour.png"), "PNG");
    QFile batch(File("batch.tif"));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    batch.write(MultiPageTiffBytes({Detailed(QImage::Format_Grayscale8), Detailed(QImage::Format_Grayscale8)}));
    batch.close();
    for (const char* name : {"colour.jpg", "colour.png", "batch.tif/2"}) {
        SCOPED_TRACE(name);
        TCancellation cancel;
        TScanDecoder decoder(ScanPageOf(File(name)), cancel);
        cancel.Cancel();
        QImage picture, scratch;
        EXPECT_FALSE(decoder.Read(picture, scratch));
    }
}

// Each page of a batch scanned into one file is a picture of its own, its size told by its own
// header before any of it is decoded; a page the file does not hold is no picture.
TEST_F(ScanDecoder, EachPageOfAFileOfSeveralIsAPictureOfItsOwn)
{
    const QImage grey = Detailed(QImage::Format_Grayscale8);
    const std::vector<QImage> pages = {grey, grey.scaled(500, 310), grey.mirrored(true, true)};
    QFile batch(File("batch.tif"));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    batch.write(MultiPageTiffBytes(pages));
    batch.close();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TScanDecoder decoder(TScanFilePage{batch.fileName(), n}, TCancellation::Never());
        EXPECT_EQ(decoder.Size(), pages[size_t(n - 1)].size());
        QImage picture, scratch;
        ASSERT_TRUE(decoder.Read(picture, scratch));
        EXPECT_EQ(picture.format(), QImage::Format_Grayscale8);
        EXPECT_TRUE(picture == pages[size_t(n - 1)]);
    }
    for (const int n : {4, 1000}) {
        TScanDecoder decoder(TScanFilePage{batch.fileName(), n}, TCancellation::Never());
        QImage picture, scratch;
        EXPECT_FALSE(decoder.Read(picture, scratch)) << n;
    }
}

// The readers see a turned picture as a turned copy would show it.
TEST(QuickPixel, TurnsAPictureWithoutACopyAndPaintsOnlyItsCanvas)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        const QImage picture = Detailed(format);
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << turns << " quarter turns");
            const QImage turned = picture.transformed(QTransform().rotate(90 * turns)).convertToFormat(QImage::Format_RGB32);
            QImage canvas = turned.copy();
            TQuickPixel q(picture, turns, &canvas);
            ASSERT_EQ(QSize(q.Width(), q.Height()), turned.size());
            int differ = 0;
            for (int y = 0; y < turned.height(); ++y)
                for (int x = 0; x < turned.width(); ++x)
                    differ += q.GetPixel(x, y) != turned.pixel(x, y);
            EXPECT_EQ(differ, 0);
            const QImage before = picture.copy();
            q.SetPixel(q.Width() - 1, 0, 0x00123456u);
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(canvas.constScanLine(0))[q.Width() - 1], 0x00123456u);
            EXPECT_EQ(picture, before);
        }
    }
    // Without a canvas nothing is painted anywhere.
    const QImage picture = Detailed(QImage::Format_RGB32);
    TQuickPixel q(picture, 0, nullptr);
    q.SetPixel(0, 0, 0);
    EXPECT_EQ(picture, Detailed(QImage::Format_RGB32));
}
