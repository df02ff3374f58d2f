// The largest scans the program takes (16384 x 16383 pixels, just under its picture limit), white,
// of 16-bit colour in PNG and in TIFF: the peak memory and the time of decoding each into the
// readers' form, beside the 8-bit picture itself. For comparison, the same files decoded by Qt and
// converted to the readers' form, as they were read before.

#include "reading/ReadingBudget.h"
#include "reading/ScanDecoder.h"
#include "support/PeakMemory.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <tiffio.h>
#include <zlib.h>

#include <vector>

namespace {

constexpr uint32_t kWidth = 16384;
constexpr uint32_t kHeight = 16383;

// A white picture of 16-bit colour, compressed row by row: a few MB of file.
QByteArray WhitePng()
{
    QByteArray header(13, '\0');
    qToBigEndian<uint32_t>(kWidth, header.data());
    qToBigEndian<uint32_t>(kHeight, header.data() + 4);
    header[8] = 16;
    header[9] = 2;
    QByteArray row(1 + 6 * qsizetype(kWidth), '\xFF');
    row[0] = 0;
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray data;
    std::vector<Bytef> out(1 << 16);
    for (uint32_t y = 0; y < kHeight; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == kHeight ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            data.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) + PngChunk("IEND", {});
}

void WriteWhiteTiff(const QString& File)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(File).constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16u);
    std::vector<uint16_t> row(size_t(kWidth) * 3, 0xFFFF);
    for (uint32_t y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tiff, row.data(), y, 0);
    TIFFClose(tiff);
}

struct TFiles {
    QTemporaryDir Dir;
    QString Png = Dir.filePath("ağ-16.png");
    QString Tiff = Dir.filePath("ağ-16.tif");

    TFiles()
    {
        EnsureQtApplication();
        QFile png(Png);
        png.open(QIODevice::WriteOnly);
        png.write(WhitePng());
        png.close();
        WriteWhiteTiff(Tiff);
    }
};

TFiles& Files()
{
    static TFiles files;
    return files;
}

const QString& FileOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? Files().Png : Files().Tiff;
}

void Report(benchmark::State& state, const TMemoryTaken& Taken, const QImage& Picture)
{
    const double eightBitMB = double(int64_t(kWidth) * kHeight * 4) / (1 << 20);
    state.counters["peak MB"] = Taken.PeakMB();
    state.counters["8-bit MB"] = eightBitMB;
    state.counters["peak / 8-bit"] = Taken.PeakMB() / eightBitMB;
    state.counters["ms"] = double(Taken.Milliseconds());
    state.counters["read"] = Picture.isNull() ? 0 : 1;
}

// The scan decoder, as the scan window reads the file.
void ScanDecoder(benchmark::State& state)
{
    const QString& file = FileOf(state);
    for (auto _ : state) {
        QImage picture, scratch;
        TMemoryTaken taken;
        TScanDecoder decoder(file, TCancellation::Never());
        if (!decoder.Read(picture, scratch))
            picture = QImage();
        taken.Stop();
        Report(state, taken, picture);
    }
}

// Qt's decoding (8 bytes a pixel of 16-bit colour) converted to 32-bit words, as the scan decoder
// read these files before.
void QtDecoding(benchmark::State& state)
{
    const QString& file = FileOf(state);
    QImageReader::setAllocationLimit(0);
    for (auto _ : state) {
        QImage opaque;
        TMemoryTaken taken;
        QImageReader reader(file);
        const QImage decoded = reader.read();
        if (!decoded.isNull()) {
            opaque = QImage(decoded.size(), QImage::Format_RGB32);
            QPainter painter(&opaque);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, decoded);
        }
        taken.Stop();
        Report(state, taken, opaque);
    }
}

BENCHMARK(ScanDecoder)->ArgName("png0_tiff1")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(QtDecoding)->ArgName("png0_tiff1")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
