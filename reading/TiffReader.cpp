#include "reading/TiffReader.h"

#include "reading/ReadingBudget.h"

#include <QIODevice>
#include <QRgba64>
#include <QString>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <vector>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit words are written as blue, green, red, alpha bytes");

namespace {

// A tile larger than this is left to Qt's decoding, which holds the whole picture anyway: this
// reader holds one tile besides the picture.
constexpr int64_t kMostTileBytes = int64_t(64) << 20;

QIODevice& DeviceOf(thandle_t Handle)
{
    return *static_cast<QIODevice*>(Handle);
}

// libtiff reads the device it is given; a reading cancelled meanwhile reads nothing more
// (reading/ScanDecoder.cpp), which libtiff takes as the file's end.
extern "C" tmsize_t TiffRead(thandle_t Handle, void* Data, tmsize_t Size)
{
    return tmsize_t(DeviceOf(Handle).read(static_cast<char*>(Data), qint64(Size)));
}

extern "C" tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

extern "C" toff_t TiffSeek(thandle_t Handle, toff_t Offset, int Whence)
{
    QIODevice& device = DeviceOf(Handle);
    const qint64 base = Whence == SEEK_CUR ? device.pos() : Whence == SEEK_END ? device.size() : 0;
    const qint64 to = base + qint64(Offset);
    return to >= 0 && device.seek(to) ? toff_t(to) : toff_t(-1);
}

extern "C" int TiffClose(thandle_t)
{
    return 0;
}

extern "C" toff_t TiffSize(thandle_t Handle)
{
    return toff_t(DeviceOf(Handle).size());
}

extern "C" int TiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

extern "C" void TiffUnmap(thandle_t, void*, toff_t) {}

// libtiff's errors and warnings, handled here: none reaches the standard error.
extern "C" int TiffQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

template <typename T>
T Field(TIFF* Tiff, ttag_t Tag, T Default)
{
    T value = Default;
    return TIFFGetField(Tiff, Tag, &value) ? value : Default;
}

// How a picture's samples lie, as its directory tells it.
struct TSampleLayout {
    uint16_t Photometric;
    uint16_t Bits;
    uint16_t Samples;
    uint16_t Format;
    bool Separate;

    QString Text() const
    {
        return QStringLiteral("TIFF: BitsPerSample %1, SamplesPerPixel %2, PlanarConfiguration %3, Photometric %4, SampleFormat %5")
            .arg(Bits)
            .arg(Samples)
            .arg(Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG)
            .arg(Photometric)
            .arg(Format);
    }
};

bool IsGrey(uint16_t Photometric)
{
    return Photometric == PHOTOMETRIC_MINISBLACK || Photometric == PHOTOMETRIC_MINISWHITE;
}

// Grey and colour of 8 and 16 bits in separate planes, which this reader reads.
bool ReadInPlanes(const TSampleLayout& Layout)
{
    return (Layout.Bits == 8 || Layout.Bits == 16) && (IsGrey(Layout.Photometric) || Layout.Photometric == PHOTOMETRIC_RGB);
}

// Whether a decoder of the program reads the samples right. Qt's decoding takes samples of more
// than 8 bits (16-bit colour, floating point) as rows of pixels of the samples its picture needs,
// side by side, however they lie, and reads every other form with libtiff's decoding into 32-bit
// words, which reads grey among other samples in separate planes wrong; either reads samples with
// a sign as if they had none. So floating point is left to Qt only as colour side by side, separate
// planes only where this reader reads them (grey and colour) or libtiff's conversions do (CMYK,
// YCbCr); colour of fewer than three samples nobody reads.
bool ReadRight(const TSampleLayout& Layout)
{
    if (Layout.Photometric == PHOTOMETRIC_RGB && Layout.Samples < 3)
        return false;
    if (Layout.Format == SAMPLEFORMAT_IEEEFP)
        return Layout.Photometric == PHOTOMETRIC_RGB && (Layout.Bits == 16 || Layout.Bits == 32) && (Layout.Samples == 3 || Layout.Samples == 4)
               && !Layout.Separate;
    if (Layout.Format != SAMPLEFORMAT_UINT && Layout.Format != SAMPLEFORMAT_VOID)
        return false;
    if (!Layout.Separate || Layout.Samples == 1 || ReadInPlanes(Layout))
        return true;
    return Layout.Bits == 8
           && ((Layout.Photometric == PHOTOMETRIC_SEPARATED && Layout.Samples == 4) || (Layout.Photometric == PHOTOMETRIC_YCBCR && Layout.Samples == 3));
}

// The kind of the first of the samples past the colours: alpha, premultiplied or not, or a sample
// of no kind (also when the directory tells none).
uint16_t AlphaKind(TIFF* Tiff)
{
    uint16_t count = 0;
    uint16_t* extra = nullptr;
    return TIFFGetField(Tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) && count > 0 && extra ? extra[0] : uint16_t(EXTRASAMPLE_UNSPECIFIED);
}

// Puts the first Used samples of Count pixels side by side into Out: sample c of pixel x lies at
// First[c][x * Stride]. Out may be where the samples lie when they lie side by side (First[c] is
// then Out + c and Stride at least Used): each pixel goes to a place at or before its own.
template <typename TSample>
void PutSamplesSideBySide(const std::array<const uchar*, 4>& First, int Used, size_t Stride, uint32_t Count, uchar* Out)
{
    auto* out = reinterpret_cast<TSample*>(Out);
    for (uint32_t x = 0; x < Count; ++x)
        for (int c = 0; c < Used; ++c)
            out[size_t(x) * size_t(Used) + size_t(c)] = reinterpret_cast<const TSample*>(First[size_t(c)])[x * Stride];
}

void PutSideBySide(const std::array<const uchar*, 4>& First, int BytesPerSample, int Used, size_t Stride, uint32_t Count, uchar* Out)
{
    if (BytesPerSample == 2)
        PutSamplesSideBySide<uint16_t>(First, Used, Stride, Count, Out);
    else
        PutSamplesSideBySide<uchar>(First, Used, Stride, Count, Out);
}

// Where the first four samples of the pixels from Pixels on lie, side by side.
std::array<const uchar*, 4> SamplesFrom(const uchar* Pixels, int BytesPerSample)
{
    return {Pixels, Pixels + BytesPerSample, Pixels + 2 * BytesPerSample, Pixels + 3 * BytesPerSample};
}

} // namespace

struct TTiffReader::TLibrary {
    explicit TLibrary(QIODevice& Device)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
        Tiff = TIFFClientOpenExt("scan", "r", &Device, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap,
                                 options);
        TIFFOpenOptionsFree(options);
    }
    ~TLibrary()
    {
        if (Tiff)
            TIFFClose(Tiff);
    }
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    TIFF* Tiff = nullptr;
};

TTiffReader::TTiffReader(QIODevice& Device) : fLibrary(std::make_unique<TLibrary>(Device)) {}

TTiffReader::~TTiffReader() = default;

bool TTiffReader::IsTiff(QIODevice& Device)
{
    char start[4];
    if (Device.peek(start, 4) != 4)
        return false;
    // Little- and big-endian, classic and BigTIFF.
    return (start[0] == 'I' && start[1] == 'I' && (start[2] == 0x2A || start[2] == 0x2B) && start[3] == 0)
           || (start[0] == 'M' && start[1] == 'M' && start[2] == 0 && (start[3] == 0x2A || start[3] == 0x2B));
}

bool TTiffReader::ReadHeader()
{
    TIFF* tiff = fLibrary->Tiff;
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0;
    if (!tiff || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return false;
    const TSampleLayout layout{photometric, Field<uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1), Field<uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1),
                               Field<uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_VOID),
                               Field<uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE};
    if (!ReadRight(layout)) {
        fUnreadableLayout = layout.Text();
        return false;
    }
    fSamples = layout.Samples;
    fBytesPerSample = layout.Bits / 8;
    fSeparate = layout.Separate && layout.Samples > 1;
    if (layout.Format == SAMPLEFORMAT_IEEEFP || !TakeForm(photometric, layout.Bits))
        return false;
    fSize = QSize(int(width), int(height));
    return TIFFIsTiled(tiff) ? TakeTiles() : TakeStrips();
}

bool TTiffReader::TakeForm(uint16_t Photometric, uint16_t Bits)
{
    // 8-bit indexes, which Qt decodes into a picture of indexes and converts: looked up here.
    if (Bits == 8 && fSamples == 1 && (Photometric == PHOTOMETRIC_PALETTE || Photometric == PHOTOMETRIC_MINISWHITE)) {
        fUsed = 1;
        fQtPixelBytes = 1;
        return TakeColourTable(Photometric);
    }
    if (Bits != 8 && Bits != 16)
        return false;
    // Grey among other samples (alpha, or samples of no kind) in separate planes: its own plane,
    // all that libtiff's decoding gives Qt of them side by side.
    if (fSeparate && IsGrey(Photometric)) {
        fUsed = 1;
        if (Bits == 8)
            return TakeColourTable(Photometric);
        fWhiteZero = Photometric == PHOTOMETRIC_MINISWHITE;
        fFormat = QImage::Format_Grayscale8;
        return true;
    }
    // 16-bit grey, which Qt decodes into 16 bits.
    if (Bits == 16 && Photometric == PHOTOMETRIC_MINISBLACK && fSamples == 1) {
        fUsed = 1;
        fQtPixelBytes = 2;
        fFormat = QImage::Format_Grayscale8;
        return true;
    }
    // 8-bit colour side by side is Qt's, through libtiff's decoding into 32-bit words.
    if (Photometric != PHOTOMETRIC_RGB || fSamples < 3 || (Bits == 8 && !fSeparate))
        return false;
    return TakeColour(Bits);
}

bool TTiffReader::TakeColour(uint16_t Bits)
{
    // Qt's decoding of 16-bit colour holds 16 bits a channel, alpha after a fourth sample.
    fQtPixelBytes = 8;
    fUsed = fSamples == 3 ? 3 : 4;
    fFormat = fUsed == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    // Qt takes 16-bit colour as it lies, associated alpha as premultiplied. 8-bit colour comes to it
    // from libtiff's decoding, which multiplies unassociated alpha into the colours (and leaves
    // them as they are for any other), and Qt takes either alpha as premultiplied.
    const uint16_t alpha = fUsed == 4 ? AlphaKind(fLibrary->Tiff) : uint16_t(EXTRASAMPLE_UNSPECIFIED);
    fPremultiplied = alpha == EXTRASAMPLE_ASSOCALPHA || (Bits == 8 && alpha == EXTRASAMPLE_UNASSALPHA);
    fMultiplied = Bits == 8 && alpha == EXTRASAMPLE_UNASSALPHA;
    return true;
}

bool TTiffReader::TakeColourTable(uint16_t Photometric)
{
    fLookedUp = true;
    if (IsGrey(Photometric)) {
        for (int i = 0; i < 256; ++i) {
            const int grey = Photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i;
            fWords[size_t(i)] = qRgb(grey, grey, grey);
        }
        fFormat = QImage::Format_Grayscale8;
        return true;
    }
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(fLibrary->Tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return false;
    // The colour map's 16-bit entries cut to their high bytes, as Qt cuts them.
    for (int i = 0; i < 256; ++i)
        fWords[size_t(i)] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
    fFormat = std::all_of(fWords.begin(), fWords.end(), [](uint32_t w) { return qRed(w) == qGreen(w) && qGreen(w) == qBlue(w); })
                  ? QImage::Format_Grayscale8
                  : QImage::Format_RGB32;
    return true;
}

bool TTiffReader::TakeStrips()
{
    TIFF* tiff = fLibrary->Tiff;
    const int64_t width = fSize.width();
    if (!fSeparate)
        return int64_t(TIFFScanlineSize64(tiff)) == fBytesPerSample * int64_t(fSamples) * width;
    fRowsPerStrip = std::min<uint32_t>(Field<uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, UINT32_MAX), uint32_t(fSize.height()));
    return fRowsPerStrip > 0 && int64_t(TIFFScanlineSize64(tiff)) == fBytesPerSample * width
           && int64_t(TIFFStripSize64(tiff)) == fBytesPerSample * width * fRowsPerStrip;
}

bool TTiffReader::TakeTiles()
{
    TIFF* tiff = fLibrary->Tiff;
    fTileWidth = Field<uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
    fTileLength = Field<uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
    const int64_t tileBytes = int64_t(TIFFTileSize64(tiff));
    const int64_t tileSamples = int64_t(fTileWidth) * fTileLength * (fSeparate ? 1 : fSamples);
    if (fTileWidth == 0 || fTileLength == 0 || fTileWidth % 16 != 0 || fTileLength % 16 != 0 || tileBytes != fBytesPerSample * tileSamples)
        return false;
    // Tiles no larger than Qt's picture are what Qt's decoding reads; a larger one is left to it,
    // which holds the whole picture anyway, where it reads the samples right.
    if (!fSeparate && fSamples == fUsed)
        return tileBytes <= (fQtPixelBytes * int64_t(fSize.width()) + 3) / 4 * 4 * fSize.height() && tileBytes <= kMostTileBytes;
    // No tile reaches past the picture by a tile's side.
    return fTileWidth < uint32_t(fSize.width()) + 16 && fTileLength < uint32_t(fSize.height()) + 16;
}

int64_t TTiffReader::DecoderBytes() const
{
    // libtiff's own buffers of the compressed data and its codec's state besides.
    const int64_t buffers = int64_t(1) << 20;
    const int64_t width = fSize.width();
    if (fSeparate) {
        // A strip or a tile of each plane read, and libtiff's of the compressed one, and a row of
        // its pixels side by side.
        const int64_t block = fTileWidth > 0 ? int64_t(fTileWidth) * fTileLength : width * fRowsPerStrip;
        return fBytesPerSample * (int64_t(fUsed + 1) * block + fUsed * width) + buffers;
    }
    const int64_t pixelBytes = fBytesPerSample * int64_t(fSamples);
    if (fTileWidth > 0)
        return pixelBytes * fTileWidth * fTileLength + buffers;
    return pixelBytes * width + buffers;
}

bool TTiffReader::PutPixels(const uchar* Bytes, uint32_t Count, uchar* Out) const
{
    if (fLookedUp) {
        if (fFormat == QImage::Format_Grayscale8) {
            for (uint32_t x = 0; x < Count; ++x)
                Out[x] = uchar(fWords[Bytes[x]]);
        } else {
            auto* words = reinterpret_cast<uint32_t*>(Out);
            for (uint32_t x = 0; x < Count; ++x)
                words[x] = fWords[Bytes[x]];
        }
        return true;
    }
    if (fFormat != QImage::Format_Grayscale8)
        return PutColour(Bytes, Count, Out);
    // The rounding of Qt's conversions of 16-bit pictures to 8 bits.
    const auto* samples = reinterpret_cast<const uint16_t*>(Bytes);
    for (uint32_t x = 0; x < Count; ++x) {
        const uint16_t grey = fWhiteZero ? uint16_t(0xFFFF - samples[x]) : samples[x];
        Out[x] = uchar(qBlue(QRgba64::fromRgba64(grey, grey, grey, 0xFFFF).toArgb32()));
    }
    return true;
}

bool TTiffReader::PutColour(const uchar* Bytes, uint32_t Count, uchar* Out) const
{
    auto* words = reinterpret_cast<uint32_t*>(Out);
    if (fBytesPerSample == 1 && !fPremultiplied) {
        for (uint32_t x = 0; x < Count; ++x, Bytes += fUsed)
            words[x] = qRgba(Bytes[0], Bytes[1], Bytes[2], fUsed == 4 ? Bytes[3] : 255);
        return true;
    }
    const auto* samples = reinterpret_cast<const uint16_t*>(Bytes);
    if (fUsed == 3) {
        for (uint32_t x = 0; x < Count; ++x, samples += 3)
            words[x] = QRgba64::fromRgba64(samples[0], samples[1], samples[2], 0xFFFF).toArgb32();
        return true;
    }
    // Colour with alpha in Qt's own layout (64-bit colour, or the premultiplied words libtiff's
    // decoding gave): its own conversion gives the words.
    QImage pixels;
    if (fBytesPerSample == 2) {
        pixels = QImage(Bytes, int(Count), 1, qsizetype(Count) * 8, fPremultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
    } else {
        pixels = QImage(int(Count), 1, QImage::Format_ARGB32_Premultiplied);
        if (pixels.isNull())
            return false;
        // libtiff's multiplication, rounded to the nearest.
        const auto multiplied = [this](int Colour, int Alpha) { return fMultiplied ? (Colour * Alpha + 127) / 255 : Colour; };
        auto* premultiplied = reinterpret_cast<uint32_t*>(pixels.bits());
        for (uint32_t x = 0; x < Count; ++x, Bytes += 4)
            premultiplied[x] = qRgba(multiplied(Bytes[0], Bytes[3]), multiplied(Bytes[1], Bytes[3]), multiplied(Bytes[2], Bytes[3]), Bytes[3]);
    }
    const QImage converted = pixels.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull())
        return false;
    std::copy_n(reinterpret_cast<const uint32_t*>(converted.constBits()), Count, words);
    return true;
}

bool TTiffReader::ReadStrips(QImage& Picture, const TCancellation& Cancel)
{
    // Samples of 16 bits lie at even addresses.
    std::vector<uint16_t> row((size_t(fSize.width()) * size_t(fSamples) * size_t(fBytesPerSample) + 1) / 2);
    auto* bytes = reinterpret_cast<uchar*>(row.data());
    for (int y = 0; y < fSize.height(); ++y) {
        if (Cancel.Cancelled() || TIFFReadScanline(fLibrary->Tiff, row.data(), uint32_t(y), 0) < 0)
            return false;
        // Samples past the colours and the alpha are none of the picture's.
        if (fSamples > fUsed)
            PutSideBySide(SamplesFrom(bytes, fBytesPerSample), fBytesPerSample, fUsed, size_t(fSamples), uint32_t(fSize.width()), bytes);
        if (!PutPixels(bytes, uint32_t(fSize.width()), Picture.scanLine(y)))
            return false;
    }
    return true;
}

bool TTiffReader::ReadBlock(uint32_t X, uint32_t Y, uint16_t Plane, std::vector<uint16_t>& Block) const
{
    TIFF* tiff = fLibrary->Tiff;
    // Told the room there is, libtiff reads samples that lie as they are straight into it.
    const tmsize_t bytes = tmsize_t(Block.size() * sizeof(uint16_t));
    if (fTileWidth > 0)
        return TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, X, Y, 0, Plane), Block.data(), bytes) >= 0;
    return TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, Y, Plane), Block.data(), bytes) >= 0;
}

bool TTiffReader::ReadBlocks(QImage& Picture, const TCancellation& Cancel)
{
    const uint32_t width = uint32_t(fSize.width()), height = uint32_t(fSize.height());
    const uint32_t blockWidth = fTileWidth > 0 ? fTileWidth : width, blockLength = fTileWidth > 0 ? fTileLength : fRowsPerStrip;
    // A block of each plane read, or of all the samples side by side.
    const size_t blockLine = size_t(blockWidth) * size_t(fSeparate ? 1 : fSamples) * size_t(fBytesPerSample);
    std::vector<std::vector<uint16_t>> blocks(size_t(fSeparate ? fUsed : 1), std::vector<uint16_t>((blockLine * blockLength + 1) / 2));
    std::vector<uint16_t> separateRow(fSeparate ? (size_t(blockWidth) * size_t(fUsed) * size_t(fBytesPerSample) + 1) / 2 : 0);
    const int pixelBytes = Picture.depth() / 8;
    for (uint32_t y = 0; y < height; y += blockLength) {
        for (uint32_t x = 0; x < width; x += blockWidth) {
            for (size_t plane = 0; plane < blocks.size(); ++plane)
                if (Cancel.Cancelled() || !ReadBlock(x, y, uint16_t(plane), blocks[plane]))
                    return false;
            const uint32_t rows = std::min(blockLength, height - y), columns = std::min(blockWidth, width - x);
            for (uint32_t i = 0; i < rows; ++i) {
                auto* line = reinterpret_cast<uchar*>(blocks[0].data()) + i * blockLine;
                uchar* pixels = fSeparate ? reinterpret_cast<uchar*>(separateRow.data()) : line;
                std::array<const uchar*, 4> first = SamplesFrom(line, fBytesPerSample);
                for (size_t plane = 1; plane < blocks.size(); ++plane)
                    first[plane] = reinterpret_cast<const uchar*>(blocks[plane].data()) + i * blockLine;
                // The planes' samples side by side; of samples side by side, none past the colours
                // and the alpha.
                if (fSeparate || fSamples > fUsed)
                    PutSideBySide(first, fBytesPerSample, fUsed, fSeparate ? 1 : size_t(fSamples), columns, pixels);
                if (!PutPixels(pixels, columns, Picture.scanLine(int(y + i)) + qsizetype(x) * pixelBytes))
                    return false;
            }
        }
    }
    return true;
}

bool TTiffReader::Decode(QImage& Picture, const TCancellation& Cancel)
{
    return fTileWidth > 0 || fSeparate ? ReadBlocks(Picture, Cancel) : ReadStrips(Picture, Cancel);
}
