#include "reading/PngReader.h"

#include "model/PngHandlers.h"
#include "reading/ReadingBudget.h"

#include <QIODevice>

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit words are decoded as blue, green, red, alpha bytes");

namespace {

constexpr png_alloc_size_t kMostChunkBytes = png_alloc_size_t(1) << 16;

// What libpng's reading function reads from: the device, and whether the chunks after the
// picture's data are being read.
struct TPngSource {
    QIODevice* Device = nullptr;
    bool ReadingEnd = false;
};

extern "C" void PngRead(png_structp Png, png_bytep Data, size_t Length)
{
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(Png));
    QIODevice& device = *source->Device;
    // Files whose last chunk lacks its check are common enough that Qt's decoder takes them: the
    // check of an empty IEND is given in its place, as there.
    if (source->ReadingEnd && Length == 4 && device.size() - device.pos() < 4) {
        static const png_byte kEndCheck[4] = {0xAE, 0x42, 0x60, 0x82};
        std::memcpy(Data, kEndCheck, 4);
        device.seek(device.size());
        return;
    }
    while (Length > 0) {
        const qint64 read = device.read(reinterpret_cast<char*>(Data), qint64(Length));
        if (read <= 0)
            png_error(Png, "Read Error");
        Data += read;
        Length -= size_t(read);
    }
}

// How the rows of the picture are read into the readers' form.
struct TPngRows {
    uchar* Bits;
    qsizetype Line;
    uint32_t Width;
    uint32_t Height;
    int Passes;
    // Samples looked up in a table: the picture's row holds them from this byte on (the last
    // quarter of a row of 32-bit words, or the row itself for 8-bit grey) until they are
    // replaced by their words or greys.
    const uint32_t* Words;
    bool Grey;
    qsizetype SampleOffset;
};

// Replaces the samples of one row by what the table gives them. Going forwards, a word never
// overwrites a sample still to be looked up: the samples fill the last quarter of the row.
void LookUpRow(const TPngRows& Rows, uchar* Row)
{
    const uchar* samples = Row + Rows.SampleOffset;
    if (Rows.Grey) {
        for (uint32_t x = 0; x < Rows.Width; ++x)
            Row[x] = uchar(Rows.Words[samples[x]]);
        return;
    }
    auto* words = reinterpret_cast<uint32_t*>(Row);
    for (uint32_t x = 0; x < Rows.Width; ++x)
        words[x] = Rows.Words[samples[x]];
}

// Between each setjmp and libpng's calls only plain C data lives: nothing to unwind on a jump.
bool ReadPngInfo(png_structp Png, png_infop Info)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    png_read_info(Png, Info);
    return true;
}

// The transformations of libpng that give the readers' form; samples to be looked up are only
// unpacked to a byte each. The rows then hold exactly Bytes a pixel.
bool StartPngRows(png_structp Png, png_infop Info, bool LookedUp, int& Passes, int Bytes)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    const int colourType = png_get_color_type(Png, Info);
    if (LookedUp) {
        png_set_packing(Png);
    } else {
        // 16-bit samples rounded to 8 bits, as Qt's conversion of its 16-bit pictures rounds them.
        png_set_scale_16(Png);
        png_set_expand(Png);
        if (Bytes == 4) {
            if (!(colourType & PNG_COLOR_MASK_COLOR))
                png_set_gray_to_rgb(Png);
            if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(Png, Info, PNG_INFO_tRNS))
                png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
            png_set_bgr(Png);
        }
    }
    Passes = png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    return png_get_rowbytes(Png, Info) == png_size_t(png_get_image_width(Png, Info)) * png_size_t(Bytes);
}

bool ReadPngRows(png_structp Png, png_infop End, TPngSource& Source, const TPngRows& Rows, const TCancellation& Cancel)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    // An interlaced picture comes in passes over the whole picture: its samples are looked up
    // once the last pass is in.
    const bool lookUpEachRow = Rows.Words && Rows.Passes == 1;
    for (int pass = 0; pass < Rows.Passes; ++pass) {
        for (uint32_t y = 0; y < Rows.Height; ++y) {
            if (Cancel.Cancelled())
                return false;
            uchar* row = Rows.Bits + qsizetype(y) * Rows.Line;
            png_read_row(Png, row + Rows.SampleOffset, nullptr);
            if (lookUpEachRow)
                LookUpRow(Rows, row);
        }
    }
    if (Rows.Words && !lookUpEachRow)
        for (uint32_t y = 0; y < Rows.Height; ++y)
            LookUpRow(Rows, Rows.Bits + qsizetype(y) * Rows.Line);
    // The chunks after the picture are read as Qt reads them: a fault libpng does not forgive
    // there refuses the file.
    Source.ReadingEnd = true;
    png_read_end(Png, End);
    return true;
}

// Whether the file's first chunk is one of those skipped unread, not its header: libpng refuses a
// file whose header comes after a chunk it reads, and this one is judged alike.
bool SkippedChunkFirst(png_structp Png, QIODevice& Device)
{
    png_byte start[16];
    return Device.peek(reinterpret_cast<char*>(start), 16) == 16 && std::memcmp(start + 12, "IHDR", 4) != 0
           && png_handle_as_unknown(Png, start + 12) == PNG_HANDLE_CHUNK_NEVER;
}

bool IsOpaqueGrey(QRgb Colour)
{
    return qAlpha(Colour) == 255 && qRed(Colour) == qGreen(Colour) && qGreen(Colour) == qBlue(Colour);
}

} // namespace

struct TPngReader::TLibrary {
    explicit TLibrary(QIODevice& Device)
    {
        Source.Device = &Device;
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
        if (!Png)
            return;
        // Qt's decoder takes the files whose compressed data reach back further than their header
        // tells, and so does this one.
        png_set_option(Png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
        // Only the chunks the picture is made of are read (its header, palette, transparency and
        // data): texts, suggested palettes, calibrations, profiles and every unknown chunk are
        // skipped unread, their checks still judged. libpng would take and zero the whole length a
        // text announces, up to 2 GiB of a file of a few bytes, before or after the picture's
        // data, outside the picture's share of the reading budget.
        png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        // Should libpng still hold a chunk whole, no more than this: the chunks read are a few
        // hundred bytes, and the data is inflated as it comes.
        png_set_chunk_malloc_max(Png, kMostChunkBytes);
        Info = png_create_info_struct(Png);
        End = png_create_info_struct(Png);
        png_set_read_fn(Png, &Source, PngRead);
    }
    ~TLibrary() { png_destroy_read_struct(&Png, &Info, &End); }
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_infop End = nullptr;
    TPngSource Source;
    int Passes = 1;
};

TPngReader::TPngReader(QIODevice& Device) : fLibrary(std::make_unique<TLibrary>(Device)) {}

TPngReader::~TPngReader() = default;

bool TPngReader::IsPng(QIODevice& Device)
{
    png_byte start[8];
    return Device.peek(reinterpret_cast<char*>(start), 8) == 8 && png_sig_cmp(start, 0, 8) == 0;
}

bool TPngReader::ReadHeader()
{
    TLibrary& png = *fLibrary;
    if (!png.Png || !png.Info || !png.End || SkippedChunkFirst(png.Png, *png.Source.Device) || !ReadPngInfo(png.Png, png.Info))
        return false;
    const uint32_t width = png_get_image_width(png.Png, png.Info), height = png_get_image_height(png.Png, png.Info);
    const int colourType = png_get_color_type(png.Png, png.Info);
    const bool transparent = png_get_valid(png.Png, png.Info, PNG_INFO_tRNS) != 0;
    fLookedUp = TakeColourTable();
    if (fLookedUp) {
        const bool alpha = std::any_of(fWords.begin(), fWords.end(), [](uint32_t w) { return qAlpha(w) != 255; });
        fFormat = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        // The table's colours are all opaque greys: the picture is grey, as Qt's is read.
        if (std::all_of(fWords.begin(), fWords.end(), IsOpaqueGrey))
            fFormat = QImage::Format_Grayscale8;
    } else if (colourType == PNG_COLOR_TYPE_GRAY && !transparent) {
        fFormat = QImage::Format_Grayscale8;
    } else {
        fFormat = (colourType & PNG_COLOR_MASK_ALPHA) || transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    const int bytes = fFormat == QImage::Format_Grayscale8 || fLookedUp ? 1 : 4;
    if (!StartPngRows(png.Png, png.Info, fLookedUp, png.Passes, bytes)) {
        fFormat = QImage::Format_Invalid;
        return false;
    }
    fSize = QSize(int(std::min<uint32_t>(width, INT_MAX)), int(std::min<uint32_t>(height, INT_MAX)));
    return true;
}

bool TPngReader::TakeColourTable()
{
    TLibrary& png = *fLibrary;
    const int depth = png_get_bit_depth(png.Png, png.Info);
    const int colourType = png_get_color_type(png.Png, png.Info);
    png_bytep alphas = nullptr;
    int transparent = 0;
    png_color_16p transparentGrey = nullptr;
    const bool hasTransparency = png_get_tRNS(png.Png, png.Info, &alphas, &transparent, &transparentGrey) != 0;
    fWords.fill(0);
    if (colourType == PNG_COLOR_TYPE_GRAY) {
        if (depth == 16 || (depth == 8 && !hasTransparency))
            return false;
        const int count = 1 << depth;
        for (int i = 0; i < count; ++i)
            fWords[size_t(i)] = qRgb(i * 255 / (count - 1), i * 255 / (count - 1), i * 255 / (count - 1));
        // The transparent grey: a white one of one bit stays white, any other becomes transparent
        // black, as in Qt's table; a value beyond the depth is none.
        if (hasTransparency && transparentGrey && transparentGrey->gray < count)
            fWords[transparentGrey->gray] = depth == 1 && transparentGrey->gray == 1 ? qRgba(255, 255, 255, 0) : 0u;
        // Unused entries of a table of fewer than 256 (never looked up) must not change its form.
        std::fill(fWords.begin() + count, fWords.end(), fWords[0]);
        return true;
    }
    png_colorp palette = nullptr;
    int colours = 0;
    if (colourType != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png.Png, png.Info, &palette, &colours) || colours > 256)
        return false;
    for (int i = 0; i < colours; ++i)
        fWords[size_t(i)] = qRgba(palette[i].red, palette[i].green, palette[i].blue,
                                  hasTransparency && alphas && i < transparent ? alphas[i] : 255);
    // A one-bit picture has two entries whatever its palette holds: Qt's second, unset when the
    // palette has only one, is drawn black. An index beyond the palette of any other depth is its
    // first entry, as there.
    if (depth == 1 && colours == 1)
        fWords[1] = qRgb(0, 0, 0);
    const int count = depth == 1 ? 2 : colours;
    std::fill(fWords.begin() + count, fWords.end(), fWords[0]);
    return true;
}

int64_t TPngReader::DecoderBytes() const
{
    // libpng's row and the row before it, each of up to 8 bytes a pixel, and the inflating's
    // window and buffers.
    return 2 * (8 * int64_t(fSize.width()) + 64) + (int64_t(1) << 17);
}

bool TPngReader::Decode(QImage& Picture, const TCancellation& Cancel)
{
    const bool grey = fFormat == QImage::Format_Grayscale8;
    const TPngRows rows{Picture.bits(),
                        Picture.bytesPerLine(),
                        uint32_t(fSize.width()),
                        uint32_t(fSize.height()),
                        fLibrary->Passes,
                        fLookedUp ? fWords.data() : nullptr,
                        grey,
                        fLookedUp && !grey ? 3 * qsizetype(fSize.width()) : 0};
    return ReadPngRows(fLibrary->Png, fLibrary->End, fLibrary->Source, rows, Cancel);
}
