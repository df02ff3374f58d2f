#include "reading/TiffReader.h"

#include "reading/ReadingBudget.h"

#include <QIODevice>
#include <QRgba64>

#include <tiffio.h>

#include <algorithm>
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
    const uint16_t bits = Field<uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    const uint16_t samples = Field<uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t sampleFormat = Field<uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_VOID);
    const uint16_t planes = Field<uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP || planes != PLANARCONFIG_CONTIG || !TakeForm(photometric, bits, samples))
        return false;
    fSize = QSize(int(width), int(height));
    const int64_t pixelBytes = fBytesPerSample * int64_t(samples);
    // Rows no longer than the rows of Qt's picture, tiles no larger than its picture and of sides
    // of whole 16 pixels are what Qt's decoding reads.
    const int64_t qtLine = (fQtPixelBytes * int64_t(width) + 3) / 4 * 4;
    if (!TIFFIsTiled(tiff))
        return int64_t(TIFFScanlineSize64(tiff)) == pixelBytes * width && pixelBytes * width <= qtLine;
    fTileWidth = Field<uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
    fTileLength = Field<uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
    const int64_t tileBytes = int64_t(TIFFTileSize64(tiff));
    return fTileWidth > 0 && fTileLength > 0 && fTileWidth % 16 == 0 && fTileLength % 16 == 0
           && tileBytes == pixelBytes * fTileWidth * fTileLength && tileBytes <= qtLine * height && tileBytes <= kMostTileBytes;
}

bool TTiffReader::TakeForm(uint16_t Photometric, uint16_t Bits, uint16_t Samples)
{
    fSamples = Samples;
    fBytesPerSample = Bits / 8;
    // 8-bit indexes, which Qt decodes into a picture of indexes and converts: looked up here.
    if (Bits == 8 && Samples == 1 && (Photometric == PHOTOMETRIC_PALETTE || Photometric == PHOTOMETRIC_MINISWHITE)) {
        fQtPixelBytes = 1;
        return TakeColourTable(Photometric);
    }
    if (Bits != 16)
        return false;
    // 16-bit samples, which Qt decodes into 16 bits a channel.
    if (Photometric == PHOTOMETRIC_MINISBLACK && Samples == 1) {
        fQtPixelBytes = 2;
        fFormat = QImage::Format_Grayscale8;
        return true;
    }
    if (Photometric != PHOTOMETRIC_RGB || (Samples != 3 && Samples != 4))
        return false;
    fQtPixelBytes = 8;
    fFormat = Samples == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    // Alpha that libtiff calls associated (or any but unspecified and unassociated) is taken as
    // premultiplied, as Qt takes it.
    uint16_t count = 0;
    uint16_t* extra = nullptr;
    fPremultiplied = Samples == 4 && TIFFGetField(fLibrary->Tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) && count > 0 && extra
                     && extra[0] != EXTRASAMPLE_UNSPECIFIED && extra[0] != EXTRASAMPLE_UNASSALPHA;
    return true;
}

bool TTiffReader::TakeColourTable(uint16_t Photometric)
{
    fLookedUp = true;
    if (Photometric == PHOTOMETRIC_MINISWHITE) {
        for (int i = 0; i < 256; ++i)
            fWords[size_t(i)] = qRgb(255 - i, 255 - i, 255 - i);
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

int64_t TTiffReader::DecoderBytes() const
{
    const int64_t pixelBytes = fBytesPerSample * int64_t(fSamples);
    // libtiff's own buffers of the compressed data and its codec's state besides.
    const int64_t buffers = int64_t(1) << 20;
    if (fTileWidth > 0)
        return pixelBytes * fTileWidth * fTileLength + buffers;
    return pixelBytes * fSize.width() + buffers;
}

bool TTiffReader::PutPixels(const uchar* Bytes, uint32_t Count, uchar* Out) const
{
    auto* words = reinterpret_cast<uint32_t*>(Out);
    if (fLookedUp) {
        if (fFormat == QImage::Format_Grayscale8) {
            for (uint32_t x = 0; x < Count; ++x)
                Out[x] = uchar(fWords[Bytes[x]]);
        } else {
            for (uint32_t x = 0; x < Count; ++x)
                words[x] = fWords[Bytes[x]];
        }
        return true;
    }
    const auto* samples = reinterpret_cast<const uint16_t*>(Bytes);
    // The rounding of Qt's conversions of 16-bit pictures to 8 bits.
    if (fFormat == QImage::Format_Grayscale8) {
        for (uint32_t x = 0; x < Count; ++x)
            Out[x] = uchar(qBlue(QRgba64::fromRgba64(samples[x], samples[x], samples[x], 0xFFFF).toArgb32()));
        return true;
    }
    if (fSamples == 3) {
        for (uint32_t x = 0; x < Count; ++x, samples += 3)
            words[x] = QRgba64::fromRgba64(samples[0], samples[1], samples[2], 0xFFFF).toArgb32();
        return true;
    }
    // Colour with alpha is 64-bit colour in Qt's own layout: its own conversion gives the words.
    const QImage pixels(Bytes, int(Count), 1, qsizetype(Count) * 8,
                        fPremultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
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
    const auto* bytes = reinterpret_cast<const uchar*>(row.data());
    for (int y = 0; y < fSize.height(); ++y) {
        if (Cancel.Cancelled() || TIFFReadScanline(fLibrary->Tiff, row.data(), uint32_t(y), 0) < 0
            || !PutPixels(bytes, uint32_t(fSize.width()), Picture.scanLine(y)))
            return false;
    }
    return true;
}

bool TTiffReader::ReadTiles(QImage& Picture, const TCancellation& Cancel)
{
    const size_t tileLine = size_t(fTileWidth) * size_t(fSamples) * size_t(fBytesPerSample);
    std::vector<uint16_t> tile((tileLine * fTileLength + 1) / 2);
    const auto* bytes = reinterpret_cast<const uchar*>(tile.data());
    const uint32_t width = uint32_t(fSize.width()), height = uint32_t(fSize.height());
    const int pixelBytes = Picture.depth() / 8;
    for (uint32_t y = 0; y < height; y += fTileLength) {
        for (uint32_t x = 0; x < width; x += fTileWidth) {
            if (Cancel.Cancelled() || TIFFReadTile(fLibrary->Tiff, tile.data(), x, y, 0, 0) < 0)
                return false;
            const uint32_t rows = std::min(fTileLength, height - y), columns = std::min(fTileWidth, width - x);
            for (uint32_t i = 0; i < rows; ++i)
                if (!PutPixels(bytes + i * tileLine, columns,
                               Picture.scanLine(int(y + i)) + qsizetype(x) * pixelBytes))
                    return false;
        }
    }
    return true;
}

bool TTiffReader::Decode(QImage& Picture, const TCancellation& Cancel)
{
    return fTileWidth > 0 ? ReadTiles(Picture, Cancel) : ReadStrips(Picture, Cancel);
}
