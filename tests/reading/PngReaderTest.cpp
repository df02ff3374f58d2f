// PNG scans read with libpng straight into the readers' form: every colour type, depth, palette,
// transparency and interlacing gives the very words Qt's decoding gave; every chunk fault is read,
// forgiven or refused as Qt's decoding does, and no chunk takes memory for what it announces; and a
// reading cancelled at any point ends at once without a word on the standard error.

#include "model/Page.h"
#include "model/Project.h"
#include "reading/ReadingBudget.h"
#include "reading/ReadingPipeline.h"
#include "reading/ScanDecoder.h"
#include "support/ModelFixture.h"
#include "support/PeakMemory.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"
#include "support/ScanFolder.h"
#include "support/StandardError.h"
#include "tools/sample/SheetBuilding.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <chrono>
#include <functional>
#include <thread>
#include <zlib.h>

namespace {

enum : int { kGrey = 0, kColour = 2, kPalette = 3, kGreyAlpha = 4, kColourAlpha = 6 };

int Channels(int ColourType)
{
    return ColourType == kColour ? 3 : ColourType == kGreyAlpha ? 2 : ColourType == kColourAlpha ? 4 : 1;
}

struct TPngForm {
    const char* What;
    int ColourType;
    int Depth;
    bool Transparency = false;
    bool GreyPalette = false;
};

// A picture of random samples of a form, as the chunks of its PNG file (each with its CRC).
struct TPngPicture {
    TPngForm Form;
    uint32_t Width;
    uint32_t Height;
    bool Interlaced;
    std::vector<uint16_t> Samples; // Channels(ColourType) a pixel, row by row
    int Colours = 0;               // palette entries

    QByteArray Header() const
    {
        QByteArray header(13, '\0');
        qToBigEndian<uint32_t>(Width, header.data());
        qToBigEndian<uint32_t>(Height, header.data() + 4);
        header[8] = char(Form.Depth);
        header[9] = char(Form.ColourType);
        header[12] = char(Interlaced ? 1 : 0);
        return header;
    }

    // The samples of a row of Count pixels from (X, Y) on, every Step-th, packed as the file holds
    // them, after the byte of filter 0.
    QByteArray Row(uint32_t X, uint32_t Y, uint32_t Step, uint32_t Count) const
    {
        const int channels = Channels(Form.ColourType);
        QByteArray row(1, '\0');
        int bits = 0, pending = 0;
        for (uint32_t i = 0; i < Count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const uint16_t sample = Samples[(size_t(Y) * Width + X + i * Step) * size_t(channels) + size_t(c)];
                if (Form.Depth == 16) {
                    row += char(sample >> 8);
                    row += char(sample & 0xFF);
                } else if (Form.Depth == 8) {
                    row += char(sample);
                } else {
                    pending = pending << Form.Depth | sample;
                    bits += Form.Depth;
                    if (bits == 8) {
                        row += char(pending);
                        bits = pending = 0;
                    }
                }
            }
        }
        if (bits > 0)
            row += char(pending << (8 - bits));
        return row;
    }

    // The compressed rows: the whole picture, or its seven interlaced passes.
    QByteArray Data() const
    {
        QByteArray raw;
        if (!Interlaced) {
            for (uint32_t y = 0; y < Height; ++y)
                raw += Row(0, y, 1, Width);
        } else {
            const uint32_t firstRow[] = {0, 0, 4, 0, 2, 0, 1}, firstColumn[] = {0, 4, 0, 2, 0, 1, 0};
            const uint32_t rowStep[] = {8, 8, 8, 4, 4, 2, 2}, columnStep[] = {8, 8, 4, 4, 2, 2, 1};
            for (int pass = 0; pass < 7; ++pass) {
                if (firstColumn[pass] >= Width)
                    continue;
                const uint32_t count = (Width - firstColumn[pass] + columnStep[pass] - 1) / columnStep[pass];
                for (uint32_t y = firstRow[pass]; y < Height; y += rowStep[pass])
                    raw += Row(firstColumn[pass], y, columnStep[pass], count);
            }
        }
        uLongf size = compressBound(uLong(raw.size()));
        QByteArray zipped(qsizetype(size), '\0');
        compress2(reinterpret_cast<Bytef*>(zipped.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 6);
        zipped.truncate(qsizetype(size));
        return zipped;
    }

    QByteArray Palette(quint32 Seed, int Count) const
    {
        QRandomGenerator random(Seed);
        QByteArray palette;
        for (int i = 0; i < Count; ++i) {
            const char v = char(random.bounded(256));
            palette += Form.GreyPalette ? QByteArray(3, v) : QByteArray(1, v) + char(random.bounded(256)) + char(i * 5);
        }
        return palette;
    }

    // The value made transparent is that of the first pixel, so that the picture shows it.
    QByteArray Transparency() const
    {
        if (Form.ColourType == kPalette)
            return QByteArray("\x00\x80\xFF\x10", std::min(4, Colours));
        QByteArray values;
        for (int c = 0; c < Channels(Form.ColourType); ++c)
            values += char(Samples[size_t(c)] >> 8) + QByteArray(1, char(Samples[size_t(c)] & 0xFF));
        return values;
    }

    // The file's chunks in their usual order; the data in three chunks, one of them empty.
    QList<QByteArray> Chunks() const
    {
        QList<QByteArray> chunks{PngChunk("IHDR", Header()), PngChunk("tEXt", QByteArray("Comment\0Şagird İlyas", 22))};
        if (Colours > 0)
            chunks += PngChunk("PLTE", Palette(Width, Colours));
        if (Form.Transparency)
            chunks += PngChunk("tRNS", Transparency());
        const QByteArray data = Data();
        chunks += PngChunk("IDAT", data.left(data.size() / 3));
        chunks += PngChunk("IDAT", {});
        chunks += PngChunk("IDAT", data.mid(data.size() / 3));
        chunks += PngChunk("IEND", {});
        return chunks;
    }
};

// Random samples of Form; palette indexes within its entries, but for a few past their end.
TPngPicture RandomPicture(const TPngForm& Form, uint32_t Width, uint32_t Height, bool Interlaced, quint32 Seed)
{
    TPngPicture picture{Form, Width, Height, Interlaced, {}};
    QRandomGenerator random(Seed);
    const uint32_t most = Form.Depth == 16 ? 0xFFFFu : (1u << Form.Depth) - 1;
    picture.Colours = Form.ColourType == kPalette ? int(std::min<uint32_t>(most + 1, 40)) : 0;
    const size_t channels = size_t(Channels(Form.ColourType));
    picture.Samples.resize(size_t(Width) * Height * channels);
    for (size_t i = 0; i < picture.Samples.size(); ++i) {
        uint32_t sample = random.bounded(most + 1);
        if (picture.Colours > 0)
            sample = i % 50 == 7 ? most : sample % uint32_t(picture.Colours);
        // One pixel in five is the first one again: transparent where the first is.
        picture.Samples[i] = uint16_t(i / channels % 5 == 0 ? (i < channels ? sample : picture.Samples[i % channels]) : sample);
    }
    return picture;
}

QByteArray PngFile(const QList<QByteArray>& Chunks)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunks.join();
}

class PngReader : public TScanFolder {
protected:
    // The scan decoder's reading of the file, which says nothing on the standard error.
    QImage Decoded(const QByteArray& File)
    {
        const QString path = Write("səhifə.png", File);
        const TCapturedStandardError captured;
        TScanDecoder decoder(path, TCancellation::Never());
        QImage picture, scratch;
        const bool read = decoder.Read(picture, scratch);
        EXPECT_EQ(captured.Text(), QByteArray());
        if (read) {
            EXPECT_GE(decoder.Bytes(), picture.sizeInBytes());
        }
        return read ? picture : QImage();
    }

    // Read where Qt read it, with the same words; refused where Qt refused it (or read a picture
    // too small for a scan).
    void ExpectAsQt(const QByteArray& File, QImage::Format* Form = nullptr)
    {
        const QImage expected = AsQtDecodes(File);
        const QImage decoded = Decoded(File);
        if (expected.isNull() || expected.width() < 2 || expected.height() < 2) {
            EXPECT_TRUE(decoded.isNull()) << "read where Qt read nothing";
            return;
        }
        ASSERT_FALSE(decoded.isNull()) << "refused where Qt read it";
        EXPECT_EQ(DifferingPixels(decoded, expected), 0);
        EXPECT_EQ(decoded.format() == QImage::Format_ARGB32, expected.format() == QImage::Format_ARGB32);
        if (Form)
            *Form = decoded.format();
    }
};

} // namespace

// Every colour type at every depth it comes in, with and without transparency and interlacing,
// grey and colour palettes: the words Qt's decoding and conversion gave; grey of any depth and
// grey palettes in 8-bit grey, everything else in 32 bits, never more.
TEST_F(PngReader, EveryFormGivesTheWordsQtGave)
{
    const TPngForm forms[] = {
        {"grey of 1 bit", kGrey, 1},
        {"grey of 2 bits", kGrey, 2},
        {"grey of 4 bits", kGrey, 4},
        {"grey of 8 bits", kGrey, 8},
        {"grey of 16 bits", kGrey, 16},
        {"grey of 1 bit, a transparent grey", kGrey, 1, true},
        {"grey of 2 bits, a transparent grey", kGrey, 2, true},
        {"grey of 4 bits, a transparent grey", kGrey, 4, true},
        {"grey of 8 bits, a transparent grey", kGrey, 8, true},
        {"grey of 16 bits, a transparent grey", kGrey, 16, true},
        {"colour of 8 bits", kColour, 8},
        {"colour of 16 bits", kColour, 16},
        {"colour of 8 bits, a transparent colour", kColour, 8, true},
        {"grey and alpha of 8 bits", kGreyAlpha, 8},
        {"grey and alpha of 16 bits", kGreyAlpha, 16},
        {"colour and alpha of 8 bits", kColourAlpha, 8},
        {"colour and alpha of 16 bits", kColourAlpha, 16},
        {"palette of 1 bit", kPalette, 1},
        {"palette of 2 bits", kPalette, 2},
        {"palette of 4 bits", kPalette, 4},
        {"palette of 8 bits, indexes past its end", kPalette, 8},
        {"grey palette of 1 bit", kPalette, 1, false, true},
        {"grey palette of 4 bits", kPalette, 4, false, true},
        {"grey palette of 8 bits, indexes past its end", kPalette, 8, false, true},
        {"palette of 2 bits, translucent entries", kPalette, 2, true},
        {"palette of 8 bits, translucent entries", kPalette, 8, true},
        {"grey palette of 8 bits, translucent entries", kPalette, 8, true, true},
    };
    for (const TPngForm& form : forms) {
        for (const bool interlaced : {false, true}) {
            for (const uint32_t width : {9u, 37u}) {
                SCOPED_TRACE(testing::Message() << form.What << (interlaced ? ", interlaced, " : ", ") << width << " wide");
                const TPngPicture picture = RandomPicture(form, width, 11, interlaced, width * 31 + uint32_t(form.Depth));
                QImage::Format decodedForm = QImage::Format_Invalid;
                ExpectAsQt(PngFile(picture.Chunks()), &decodedForm);
                const bool grey = (form.ColourType == kGrey || form.GreyPalette) && !form.Transparency;
                EXPECT_EQ(decodedForm == QImage::Format_Grayscale8, grey);
            }
        }
    }
}

// 16-bit colour with a transparent colour: Qt's decoding reads the file's rows of 6 bytes a pixel
// as rows of 8 and gives a picture of scrambled pixels. Here the colours are those Qt gives the same
// file without its transparency, the transparent colour's pixels transparent, the others opaque.
TEST_F(PngReader, SixteenBitColourWithATransparentColourKeepsItsColours)
{
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        const TPngPicture picture = RandomPicture({"colour", kColour, 16, true}, 37, 11, interlaced, 17);
        QList<QByteArray> opaque = picture.Chunks();
        opaque.removeIf([](const QByteArray& c) { return c.mid(4, 4) == "tRNS"; });
        QImage expected = AsQtDecodes(PngFile(opaque)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());
        int transparent = 0;
        for (uint32_t y = 0; y < picture.Height; ++y) {
            for (uint32_t x = 0; x < picture.Width; ++x) {
                const uint16_t* sample = &picture.Samples[(size_t(y) * picture.Width + x) * 3];
                if (std::equal(sample, sample + 3, picture.Samples.data())) {
                    reinterpret_cast<uint32_t*>(expected.scanLine(int(y)))[x] &= 0x00FFFFFFu;
                    ++transparent;
                }
            }
        }
        EXPECT_GT(transparent, 20);
        const QImage decoded = Decoded(PngFile(picture.Chunks()));
        ASSERT_EQ(decoded.format(), QImage::Format_ARGB32);
        EXPECT_EQ(DifferingPixels(decoded, expected), 0);
    }
}

// Files whose chunks break the format's rules in every way libpng tells apart, each chunk's CRC
// mended so that the rule itself is what is judged: read, read despite the fault, or refused,
// exactly as Qt's decoding does, with the same pixels.
TEST_F(PngReader, EveryChunkFaultIsJudgedAsQtJudgesIt)
{
    using TChunks = QList<QByteArray>;
    const TPngPicture palette = RandomPicture({"palette", kPalette, 4}, 13, 7, false, 5);
    const TPngPicture colour = RandomPicture({"colour", kColour, 8, true}, 13, 7, false, 6);
    const TPngPicture grey = RandomPicture({"grey", kGrey, 2, true}, 13, 7, true, 7);
    // Chunk inserted before the first chunk of Type.
    const auto inserted = [](TChunks Chunks, const char* Type, const QByteArray& Chunk) {
        for (qsizetype i = 0; i < Chunks.size(); ++i)
            if (Chunks[i].mid(4, 4) == Type) {
                Chunks.insert(i, Chunk);
                break;
            }
        return Chunks;
    };
    const auto before = [&inserted](const TChunks& Chunks, const char* Type, const QByteArray& Chunk) {
        return PngFile(inserted(Chunks, Type, Chunk));
    };
    const auto without = [](TChunks Chunks, const char* Type) {
        Chunks.removeIf([Type](const QByteArray& c) { return c.mid(4, 4) == Type; });
        return Chunks;
    };
    const auto replaced = [](TChunks Chunks, qsizetype At, const QByteArray& Chunk) {
        Chunks[At] = Chunk;
        return Chunks;
    };
    const auto ending = [](const TChunks& Chunks, const QByteArray& Last) { return PngFile(Chunks.mid(0, Chunks.size() - 1)) + Last; };
    const QByteArray stream = colour.Data();
    const QByteArray colourHeader = colour.Chunks()[0];
    const struct {
        const char* What;
        QByteArray File;
    } cases[] = {
        {"as written", PngFile(palette.Chunks())},
        {"an IEND with data", ending(palette.Chunks(), PngChunk("IEND", "Sagird"))},
        {"no IEND", ending(palette.Chunks(), {})},
        {"an IEND without its CRC", PngFile(palette.Chunks()).chopped(4)},
        {"an IEND with half its CRC", PngFile(palette.Chunks()).chopped(2)},
        {"bytes after the IEND", PngFile(palette.Chunks()) + "şəkil"},
        {"a second PLTE", before(palette.Chunks(), "IDAT", PngChunk("PLTE", palette.Palette(99, 16)))},
        {"a PLTE after the data", before(palette.Chunks(), "IEND", PngChunk("PLTE", palette.Palette(99, 16)))},
        {"a PLTE after the data of colour", before(colour.Chunks(), "IEND", PngChunk("PLTE", palette.Palette(99, 16)))},
        {"a PLTE only after the data", before(without(palette.Chunks(), "PLTE"), "IEND", PngChunk("PLTE", palette.Palette(9, 16)))},
        {"no PLTE", PngFile(without(palette.Chunks(), "PLTE"))},
        {"a palette longer than the depth's", PngFile(replaced(palette.Chunks(), 2, PngChunk("PLTE", palette.Palette(4, 200))))},
        {"a grey palette with colours past the depth's",
         PngFile(replaced(palette.Chunks(), 2, PngChunk("PLTE", QByteArray(48, '\x40') + palette.Palette(1, 60))))},
        {"a palette of more than 256 colours", PngFile(replaced(palette.Chunks(), 2, PngChunk("PLTE", QByteArray(771, '\x20'))))},
        {"a palette of no whole colour", PngFile(replaced(palette.Chunks(), 2, PngChunk("PLTE", QByteArray(47, '\x20'))))},
        {"more transparency than colours", before(palette.Chunks(), "IDAT", PngChunk("tRNS", QByteArray(41, '\x30')))},
        {"transparency after the data", before(palette.Chunks(), "IEND", PngChunk("tRNS", QByteArray(3, '\x30')))},
        {"a transparent grey past the depth", PngFile(replaced(grey.Chunks(), 2, PngChunk("tRNS", QByteArray("\x00\x07", 2))))},
        {"a transparency of the wrong size", PngFile(replaced(colour.Chunks(), 2, PngChunk("tRNS", QByteArray(4, '\x01'))))},
        {"an unknown critical chunk before the data", before(colour.Chunks(), "IDAT", PngChunk("CRIT", "x"))},
        {"an unknown critical chunk after the data", before(colour.Chunks(), "IEND", PngChunk("CRIT", "x"))},
        {"an unknown ancillary chunk after the data", before(colour.Chunks(), "IEND", PngChunk("ruLe", "x"))},
        {"a second IHDR before the data", before(colour.Chunks(), "IDAT", colourHeader)},
        {"an IHDR after the data", before(colour.Chunks(), "IEND", colourHeader)},
        {"no IHDR first", PngFile(replaced(replaced(colour.Chunks(), 0, colour.Chunks()[1]), 1, colourHeader))},
        {"an unknown chunk before the IHDR", PngFile(inserted(colour.Chunks(), "IHDR", PngChunk("ruLe", "x")))},
        {"data after other chunks after the data",
         before(inserted(colour.Chunks(), "IEND", PngChunk("tEXt", QByteArray("A\0b", 3))), "IEND", PngChunk("IDAT", stream.right(2)))},
        {"the data cut short", PngFile(TChunks{colourHeader, PngChunk("IDAT", stream.left(stream.size() - 30)), PngChunk("IEND", {})})},
        {"the data without its end", PngFile(TChunks{colourHeader, PngChunk("IDAT", stream.chopped(4)), PngChunk("IEND", {})})},
        {"data past the picture's end", PngFile(TChunks{colourHeader, PngChunk("IDAT", stream + "more"), PngChunk("IEND", {})})},
        {"a damaged text", before(colour.Chunks(), "IDAT", QByteArray(PngChunk("tEXt", QByteArray("Ad\0soyad", 8))).replace(12, 1, "X"))},
        {"damaged data", PngFile(TChunks{colourHeader, QByteArray(PngChunk("IDAT", stream)).replace(20, 1, "X"), PngChunk("IEND", {})})},
        {"a zero gamma", before(colour.Chunks(), "IDAT", PngChunk("gAMA", QByteArray(4, '\0')))},
        {"a damaged colour profile", before(colour.Chunks(), "IDAT", PngChunk("iCCP", QByteArray("Profil\0\0garbage", 15)))},
        {"two gammas", before(inserted(colour.Chunks(), "IDAT", PngChunk("gAMA", QByteArray("\0\0\xB1\x8F", 4))), "IDAT",
                              PngChunk("gAMA", QByteArray("\0\0\xB1\x8F", 4)))},
        {"a huge text", before(colour.Chunks(), "IDAT", PngChunk("tEXt", QByteArray("Big\0", 4) + QByteArray(9000000, 'a')))},
        {"a zero width", PngFile(replaced(colour.Chunks(), 0, PngChunk("IHDR", QByteArray(colour.Header()).replace(0, 4, QByteArray(4, '\0')))))},
        {"a depth of 3", PngFile(replaced(colour.Chunks(), 0, PngChunk("IHDR", QByteArray(colour.Header()).replace(8, 1, "\x03"))))},
        {"a filter method of 1", PngFile(replaced(colour.Chunks(), 0, PngChunk("IHDR", QByteArray(colour.Header()).replace(11, 1, "\x01"))))},
        {"an interlacing method of 2", PngFile(replaced(colour.Chunks(), 0, PngChunk("IHDR", QByteArray(colour.Header()).replace(12, 1, "\x02"))))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectAsQt(c.File);
    }
}

// A file cut anywhere or with a damaged byte anywhere (its CRCs not mended): refused where Qt
// refused it, the same picture where Qt read one.
TEST_F(PngReader, ADamagedFileIsRefusedWhereQtRefusedIt)
{
    for (const TPngForm& form : {TPngForm{"colour", kColour, 8}, TPngForm{"grey of 1 bit", kGrey, 1}}) {
        const QByteArray bytes = PngFile(RandomPicture(form, 9, 5, false, 5).Chunks());
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            for (const bool cut : {true, false}) {
                SCOPED_TRACE(testing::Message() << form.What << (cut ? ", cut at " : ", damaged at ") << at);
                ExpectAsQt(Damaged(bytes, at, cut));
            }
        }
    }
}

// Pressing Stop during a walk over PNG scans: the readings in hand are dropped, the decodings
// under way end at once, and nothing is written on the standard error. Scans of the other forms
// end as quietly, those of the program's own readers (JPEG, 16-bit TIFF) at once too.
TEST_F(PngReader, AWalkStoppedMidFileSaysNothing)
{
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    NewA4Page(*quorima.Project());
    QImage noise(2400, 2400, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            reinterpret_cast<uint32_t*>(noise.scanLine(y))[x] = random.generate() | 0xFF000000u;
    QStringList files;
    for (const char* format : {"PNG", "TIFF", "BMP", "JPEG"}) {
        const QString file = Dir.filePath(QString::fromLatin1("səhifə.") + QString::fromLatin1(format).toLower());
        ASSERT_TRUE(QImageWriter(file, format).write(format == QByteArray("JPEG") ? noise : noise.convertToFormat(QImage::Format_Grayscale8)));
        for (int i = 0; i < (format == QByteArray("PNG") ? 6 : 2); ++i)
            files << file;
    }
    const QString interlaced = Write("İlyas-interlaced.png", PngFile(RandomPicture({"colour", kColour, 16}, 1500, 1500, true, 3).Chunks()));
    const QString deep = Dir.filePath("İlyas-16.tif");
    ASSERT_TRUE(QImageWriter(deep, "TIFF").write(noise.convertToFormat(QImage::Format_RGBX64)));
    files << interlaced << interlaced << deep << deep;
    for (const int delay : {2, 20, 80}) {
        SCOPED_TRACE(testing::Message() << "stopped after " << delay << " ms");
        const TCapturedStandardError captured;
        {
            TReadingPipeline walk(*quorima.Project(), files, {}, {.Threads = 4});
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        EXPECT_EQ(captured.Text(), QByteArray());
    }
    // Each kind of decoding, cancelled in the middle of its picture, says nothing; the program's
    // own give nothing at once (Qt's run to their ends, and are dropped by the reading).
    for (const QString& name : {QStringLiteral("səhifə.png"), QStringLiteral("İlyas-interlaced.png"), QStringLiteral("İlyas-16.tif"),
                                QStringLiteral("səhifə.tiff"), QStringLiteral("səhifə.bmp"), QStringLiteral("səhifə.jpeg")}) {
        SCOPED_TRACE(name.toStdString());
        TCancellation cancel;
        TScanDecoder decoder(Dir.filePath(name), cancel);
        QImage picture, scratch;
        const TCapturedStandardError captured;
        bool read = true;
        std::thread reading([&] { read = decoder.Read(picture, scratch); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cancel.Cancel();
        reading.join();
        if (name.endsWith(u"png") || name.endsWith(u"jpeg") || name.endsWith(u"16.tif")) {
            EXPECT_FALSE(read);
        }
        EXPECT_EQ(captured.Text(), QByteArray());
    }
}

// A chunk the picture is not made of that announces 2 GiB in a file of a few bytes, before the
// picture's data (read with the header, before the reading budget gives the picture its share) or
// after it: the file is read or refused without taking memory for what the chunk announces.
TEST_F(PngReader, WhatAChunkAnnouncesTakesNoMemory)
{
    const TPngPicture picture = RandomPicture({"colour", kColour, 8}, 64, 48, false, 8);
    QList<QByteArray> chunks = picture.Chunks();
    chunks.removeIf([](const QByteArray& c) { return c.mid(4, 4) == "tEXt" || c.mid(4, 4) == "IEND"; });
    QByteArray announcing(4, '\0');
    qToBigEndian<uint32_t>(0x7FFFFFFFu, announcing.data());
    for (const char* kind : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "ruLe"}) {
        for (const bool beforeData : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind << (beforeData ? " before the data" : " after the data"));
            const QByteArray chunk = announcing + kind + QByteArray("Şərh\0", 7) + "İlyas";
            const QByteArray file = beforeData ? PngFile({chunks.first()}) + chunk : PngFile(chunks) + chunk;
            const QString path = Write("səhifə.png", file);
            TMemoryTaken taken;
            {
                const TCapturedStandardError captured;
                TScanDecoder decoder(path, TCancellation::Never());
                QImage read, scratch;
                decoder.Read(read, scratch);
                EXPECT_EQ(captured.Text(), QByteArray());
            }
            taken.Stop();
            EXPECT_LT(taken.PeakMB(), 64);
        }
    }
}
