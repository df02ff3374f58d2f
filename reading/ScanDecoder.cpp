#include "reading/ScanDecoder.h"

#include "model/PictureLimit.h"
#include "model/RegularFile.h"
#include "reading/PngReader.h"
#include "reading/ReadingBudget.h"
#include "reading/ScanPages.h"
#include "reading/TiffReader.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <sys/mman.h>

extern "C" {
#include <jpeglib.h>
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit words are decoded as blue, green, red, alpha bytes");

namespace {

// The widest pixel a Qt decoder gives (64-bit colour): what a picture of unknown form may take.
constexpr int kWidestPixel = 64;

int BitsPerPixel(QImage::Format Format)
{
    if (Format <= QImage::Format_Invalid || Format >= QImage::NImageFormats)
        return kWidestPixel;
    const int bits = QImage::toPixelFormat(Format).bitsPerPixel();
    return bits > 0 ? bits : kWidestPixel;
}

bool IsReadersForm(QImage::Format Format)
{
    return Format == QImage::Format_Grayscale8 || Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32;
}

// Source as an opaque 32-bit image in Target, whose memory is used again when it fits.
void OpaqueCopy(const QImage& Source, QImage& Target)
{
    if (Target.size() != Source.size() || Target.format() != QImage::Format_RGB32)
        Target = QImage(Source.size(), QImage::Format_RGB32);
    QPainter painter(&Target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, Source);
}

bool IsGreyPalette(const QList<QRgb>& Palette)
{
    return !Palette.isEmpty()
           && std::all_of(Palette.begin(), Palette.end(), [](QRgb c) { return qAlpha(c) == 255 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

// The forms whose conversion to the readers' needs no second picture: indexes decoded into memory
// that grows into words (ReadIndexes), premultiplied words made plain in place.
bool ConvertsInPlace(QImage::Format Format)
{
    return Format == QImage::Format_Indexed8 || Format == QImage::Format_ARGB32_Premultiplied;
}

// The greys of the entries of an opaque grey palette; black past its end.
std::array<uchar, 256> GreysOf(const QList<QRgb>& Palette)
{
    std::array<uchar, 256> greys{};
    for (qsizetype i = 0; i < std::min<qsizetype>(Palette.size(), 256); ++i)
        greys[size_t(i)] = uchar(qRed(Palette[i]));
    return greys;
}

// A picture of an opaque grey palette as 8-bit grey, each pixel the grey of its entry: the same
// words a 32-bit copy would hold, in a quarter of the memory. One-bit pictures (scanners' bilevel
// pages) are spread straight from their bits.
bool GreyFromPalette(const QImage& Source, QImage& Target)
{
    const QList<QRgb> palette = Source.colorTable();
    const bool mono = Source.format() == QImage::Format_Mono;
    if ((!mono && Source.format() != QImage::Format_Indexed8) || !IsGreyPalette(palette))
        return false;
    if (Target.size() != Source.size() || Target.format() != QImage::Format_Grayscale8)
        Target = QImage(Source.size(), QImage::Format_Grayscale8);
    if (Target.isNull())
        return false;
    const std::array<uchar, 256> grey = GreysOf(palette);
    const int width = Source.width(), height = Source.height();
    for (int y = 0; y < height; ++y) {
        const uchar* in = Source.constScanLine(y);
        uchar* out = Target.scanLine(y);
        if (!mono) {
            for (int x = 0; x < width; ++x)
                out[x] = grey[in[x]];
            continue;
        }
        // Eight pixels a byte, the first in its highest bit.
        for (int x = 0; x < width; ++x)
            out[x] = grey[(in[x >> 3] >> (7 - (x & 7))) & 1];
    }
    return true;
}

// Decoded, a picture of any form, as Picture in the readers' form; Decoded's memory is Picture's
// where the form converts within it.
bool InReadersForm(QImage& Decoded, QImage& Picture)
{
    if (IsReadersForm(Decoded.format())) {
        Picture.swap(Decoded);
        return true;
    }
    if (Decoded.format() == QImage::Format_ARGB32_Premultiplied) {
        // Whatever Picture held goes first.
        Picture = QImage();
        Picture.swap(Decoded);
        Picture.convertTo(QImage::Format_ARGB32);
        return !Picture.isNull();
    }
    if (Decoded.hasAlphaChannel())
        Picture = Decoded.convertToFormat(QImage::Format_ARGB32);
    else if (!GreyFromPalette(Decoded, Picture))
        OpaqueCopy(Decoded, Picture);
    return true;
}

// ---- pictures of indexes: decoded by Qt into memory that becomes the readers' form -------------

// Memory of the system's own pages for a picture, which grows where it lies: the system moves its
// pages to a larger range instead of copying them, so that it never holds the memory twice.
class TPictureMemory {
public:
    explicit TPictureMemory(size_t Bytes) : fBytes(Bytes)
    {
        fData = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fData == MAP_FAILED)
            fData = nullptr;
    }
    ~TPictureMemory()
    {
        if (fData)
            munmap(fData, fBytes);
    }
    TPictureMemory(const TPictureMemory&) = delete;
    TPictureMemory& operator=(const TPictureMemory&) = delete;

    uchar* Data() const { return static_cast<uchar*>(fData); }
    bool Grow(size_t Bytes)
    {
        void* grown = mremap(fData, fBytes, Bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            return false;
        fData = grown;
        fBytes = Bytes;
        return true;
    }
    // A picture over the memory, which it gives back when it goes.
    QImage Picture(QSize Size, qsizetype Line, QImage::Format Format)
    {
        auto* memory = new TPictureMemory();
        std::swap(memory->fData, fData);
        std::swap(memory->fBytes, fBytes);
        QImage picture(memory->Data(), Size.width(), Size.height(), Line, Format, Release, memory);
        if (picture.isNull())
            delete memory;
        return picture;
    }

private:
    TPictureMemory() = default;
    static void Release(void* Memory) { delete static_cast<TPictureMemory*>(Memory); }

    void* fData = nullptr;
    size_t fBytes = 0;
};

// Grows the indexes in Memory (rows of IndexLine bytes) into the 32-bit words of Palette within
// the same memory, from its end: each word lies at or after its index, past every index still to
// be looked up.
bool GrowIntoWords(TPictureMemory& Memory, QSize Size, qsizetype IndexLine, const QList<QRgb>& Palette, bool Alpha)
{
    const qsizetype wordLine = 4 * qsizetype(Size.width());
    if (!Memory.Grow(size_t(wordLine) * size_t(Size.height())))
        return false;
    // An index past the palette is what Qt's conversion makes of it.
    uint32_t words[256];
    for (qsizetype i = 0; i < 256; ++i)
        words[i] = i < Palette.size() ? Palette[i] : Alpha ? 0u : 0xFF000000u;
    uchar* bits = Memory.Data();
    for (int y = Size.height() - 1; y >= 0; --y) {
        const uchar* indexes = bits + qsizetype(y) * IndexLine;
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * wordLine);
        for (int x = Size.width() - 1; x >= 0; --x)
            row[x] = words[indexes[x]];
    }
    return true;
}

// A picture of 8-bit indexes of Size, decoded by Qt into memory of the program's own, which then
// holds it in the readers' form: the greys of an opaque grey palette in place of their indexes,
// other indexes grown into 32-bit words. Never the picture of indexes and the converted one at
// once.
bool ReadIndexes(QImageReader& Reader, QSize Size, QImage& Picture)
{
    const qsizetype indexLine = (qsizetype(Size.width()) + 3) / 4 * 4;
    // Whatever Picture held goes first.
    Picture = QImage();
    TPictureMemory memory(size_t(indexLine) * size_t(Size.height()));
    if (!memory.Data())
        return false;
    QImage indexes(memory.Data(), Size.width(), Size.height(), indexLine, QImage::Format_Indexed8);
    if (!ReadPicture(Reader, indexes) || indexes.size() != Size)
        return false;
    // Decoded into Qt's own memory: the file changed since its header was read.
    if (indexes.constBits() != memory.Data())
        return InReadersForm(indexes, Picture);
    const QList<QRgb> palette = indexes.colorTable();
    const bool alpha = indexes.hasAlphaChannel();
    indexes = QImage();
    if (!IsGreyPalette(palette)) {
        if (!GrowIntoWords(memory, Size, indexLine, palette, alpha))
            return false;
        Picture = memory.Picture(Size, 4 * qsizetype(Size.width()), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return !Picture.isNull();
    }
    const std::array<uchar, 256> grey = GreysOf(palette);
    for (int y = 0; y < Size.height(); ++y) {
        uchar* row = memory.Data() + qsizetype(y) * indexLine;
        for (int x = 0; x < Size.width(); ++x)
            row[x] = grey[row[x]];
    }
    Picture = memory.Picture(Size, indexLine, QImage::Format_Grayscale8);
    return !Picture.isNull();
}

} // namespace

// The file as every decoder reads it: refusing to be read any further once the reading is
// cancelled, so that our own decoding in the middle of a large picture ends soon, and quietly; a
// page of a TIFF file of several shown as a file of that page alone (reading/ScanPages.h), so that
// it is found at once and not by a walk from the file's first page.
class TScanDecoder::TScanFile : public QIODevice {
public:
    explicit TScanFile(const TCancellation& Cancel) : fCancel(Cancel) {}

    // Opens the file when it is a regular one (model/RegularFile.h), as page Number (from 1) of a
    // TIFF file of several, or whole for 0.
    bool Open(const QString& FileName, int Number)
    {
        if (!OpenRegularFile(fFile, FileName))
            return false;
        if (Number > 0) {
            std::optional<std::vector<TBytePatch>> alone = TiffPageAlone(fFile, FileName, Number);
            if (!alone)
                return false;
            fPatches = std::move(*alone);
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return fFile.size(); }
    // For a decoder that cannot end quietly: the reading goes on when cancelled.
    void ReadOnWhenCancelled() { fStopsWhenCancelled = false; }

protected:
    // Unbuffered, the device reads at pos().
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        if ((fStopsWhenCancelled && fCancel.Cancelled()) || (fFile.pos() != pos() && !fFile.seek(pos())))
            return -1;
        const qint64 read = fFile.read(Data, MaxSize);
        for (const TBytePatch& patch : fPatches) {
            const qint64 from = std::max(patch.Offset, pos());
            const qint64 to = std::min(patch.Offset + patch.Bytes.size(), pos() + read);
            for (qint64 at = from; at < to; ++at)
                Data[at - pos()] = patch.Bytes[at - patch.Offset];
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const TCancellation& fCancel;
    bool fStopsWhenCancelled = true;
    QFile fFile;
    std::vector<TBytePatch> fPatches;
};

// ---- JPEG: straight into the readers' form -----------------------------------------------------

namespace {

struct TJpegError : jpeg_error_mgr {
    std::jmp_buf Jump;
};

extern "C" void JpegErrorExit(j_common_ptr Info)
{
    std::longjmp(static_cast<TJpegError*>(Info->err)->Jump, 1);
}

extern "C" void JpegQuiet(j_common_ptr) {}

// Reads the file in blocks; at its end the decoder is given an end-of-image marker, as Qt's does,
// so that a cut file decodes as far as it goes.
struct TJpegSource : jpeg_source_mgr {
    QIODevice* Device = nullptr;
    JOCTET Buffer[1 << 16];
};

extern "C" void JpegInitSource(j_decompress_ptr) {}

extern "C" boolean JpegFillInput(j_decompress_ptr Info)
{
    auto* source = static_cast<TJpegSource*>(Info->src);
    const qint64 read = source->Device->read(reinterpret_cast<char*>(source->Buffer), sizeof source->Buffer);
    source->next_input_byte = source->Buffer;
    if (read <= 0) {
        source->Buffer[0] = 0xFF;
        source->Buffer[1] = JPEG_EOI;
        source->bytes_in_buffer = 2;
    } else {
        source->bytes_in_buffer = size_t(read);
    }
    return TRUE;
}

extern "C" void JpegSkipInput(j_decompress_ptr Info, long Count)
{
    auto* source = static_cast<TJpegSource*>(Info->src);
    while (Count > long(source->bytes_in_buffer)) {
        Count -= long(source->bytes_in_buffer);
        JpegFillInput(Info);
    }
    if (Count > 0) {
        source->next_input_byte += Count;
        source->bytes_in_buffer -= size_t(Count);
    }
}

extern "C" void JpegTermSource(j_decompress_ptr) {}

// Only plain C data lives between setjmp and the decoder's calls: nothing to unwind on a jump.
bool ReadJpegHeader(jpeg_decompress_struct& Info, TJpegError& Error)
{
    if (setjmp(Error.Jump))
        return false;
    jpeg_read_header(&Info, TRUE);
    return true;
}

bool ReadJpegRows(jpeg_decompress_struct& Info, TJpegError& Error, uchar* Bits, qsizetype Line,
                  const TCancellation& Cancel)
{
    if (setjmp(Error.Jump))
        return false;
    jpeg_start_decompress(&Info);
    constexpr JDIMENSION kRows = 16;
    JSAMPROW rows[kRows];
    while (Info.output_scanline < Info.output_height) {
        if (Cancel.Cancelled())
            return false;
        const JDIMENSION first = Info.output_scanline;
        const JDIMENSION count = std::min(kRows, Info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = Bits + qsizetype(first + i) * Line;
        jpeg_read_scanlines(&Info, rows, count);
    }
    jpeg_finish_decompress(&Info);
    return true;
}

class TJpegReader : public TScanReader {
public:
    explicit TJpegReader(QIODevice& Device)
    {
        Info.err = jpeg_std_error(&Error);
        Error.error_exit = JpegErrorExit;
        Error.output_message = JpegQuiet;
        jpeg_create_decompress(&Info);
        Source.Device = &Device;
        Source.init_source = JpegInitSource;
        Source.fill_input_buffer = JpegFillInput;
        Source.skip_input_data = JpegSkipInput;
        Source.resync_to_restart = jpeg_resync_to_restart;
        Source.term_source = JpegTermSource;
        Source.bytes_in_buffer = 0;
        Source.next_input_byte = nullptr;
        Info.src = &Source;
    }
    ~TJpegReader() override { jpeg_destroy_decompress(&Info); }

    // Grey and three-channel colour pictures; anything else (CMYK) is left to Qt.
    bool ReadHeader() override
    {
        if (!ReadJpegHeader(Info, Error) || (Info.num_components != 1 && Info.num_components != 3))
            return false;
        Info.out_color_space = Info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGRA;
        fSize = QSize(int(std::min<JDIMENSION>(Info.image_width, INT_MAX)), int(std::min<JDIMENSION>(Info.image_height, INT_MAX)));
        fFormat = Info.num_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        return true;
    }
    // A progressive picture is held whole as coefficients while it is decoded.
    int64_t DecoderBytes() const override
    {
        if (!Info.progressive_mode)
            return 0;
        int64_t coefficients = 0;
        for (int c = 0; c < Info.num_components; ++c)
            coefficients += int64_t(Info.comp_info[c].width_in_blocks) * Info.comp_info[c].height_in_blocks * DCTSIZE2;
        return coefficients * int64_t(sizeof(JCOEF));
    }

protected:
    bool Decode(QImage& Picture, const TCancellation& Cancel) override
    {
        return ReadJpegRows(Info, Error, Picture.bits(), Picture.bytesPerLine(), Cancel);
    }

private:
    jpeg_decompress_struct Info{};
    TJpegError Error{};
    TJpegSource Source{};
};

} // namespace

// ---- the decoder -------------------------------------------------------------------------------

TScanDecoder::TScanDecoder(const QString& FileName, const TCancellation& Cancel) : TScanDecoder(TScanFilePage{FileName}, Cancel) {}

TScanDecoder::TScanDecoder(const TScanFilePage& Page, const TCancellation& Cancel)
    : fCancel(Cancel), fFile(std::make_unique<TScanFile>(Cancel))
{
    if (!fFile->Open(Page.File, Page.Number)) {
        fFile.reset();
        return;
    }
    char magic[3];
    const bool jpeg = fFile->peek(magic, 3) == 3 && uchar(magic[0]) == 0xFF && uchar(magic[1]) == 0xD8 && uchar(magic[2]) == 0xFF;
    if ((jpeg && TakeHeader(std::make_unique<TJpegReader>(*fFile)))
        || (TTiffReader::IsTiff(*fFile) && TakeHeader(std::make_unique<TTiffReader>(*fFile))))
        return;
    // Every PNG is libpng's: a file it refuses is refused, as Qt's decoding (the same library)
    // refused it, without a word on the standard error.
    if (TPngReader::IsPng(*fFile)) {
        TakeHeader(std::make_unique<TPngReader>(*fFile));
        return;
    }
    // Qt's decoders report a read that fails on the standard error: a decoding cancelled meanwhile
    // runs to its end, and is dropped then.
    fFile->ReadOnWhenCancelled();
    // Qt's decoder is chosen by the content (the file's device has no name): every form of scan
    // tells itself by its first bytes, whatever its file is named.
    QImageReader reader(fFile.get());
    fReadable = reader.canRead();
    fSize = reader.size();
    // Qt's JPEG plugin answers with a format it never set when the header is damaged: only a
    // value of the enumeration is taken.
    const unsigned format = unsigned(reader.imageFormat());
    fFormat = format < unsigned(QImage::NImageFormats) ? QImage::Format(format) : QImage::Format_Invalid;
    fFile->seek(0);
}

TScanDecoder::~TScanDecoder() = default;

bool TScanDecoder::TakeHeader(std::unique_ptr<TScanReader> Reader)
{
    if (Reader->ReadHeader()) {
        fReadable = true;
        fSize = Reader->Size();
        fFormat = Reader->Format();
        fDecoderBytes = Reader->DecoderBytes();
        fReader = std::move(Reader);
        return true;
    }
    // Never left to a decoder that would read it wrong.
    fUnreadableLayout = Reader->UnreadableLayout();
    if (!fUnreadableLayout.isEmpty())
        return true;
    fFile->seek(0);
    return false;
}

int64_t TScanDecoder::Bytes() const
{
    const QSize size = fSize.isValid() ? fSize : QSize(kMaxPicturePixels >> 14, 1 << 14);
    // Rows of whole 32-bit words, as QImage keeps them.
    const auto picture = [&size](int64_t Bits) { return (size.width() * Bits + 31) / 32 * 4 * size.height(); };
    int64_t bytes = picture(BitsPerPixel(fFormat));
    // Decoded by Qt in another form, then converted: within its own memory where Qt can,
    // otherwise both are held for a while.
    if (!fReader && !IsReadersForm(fFormat))
        bytes = ConvertsInPlace(fFormat) ? std::max(bytes, picture(32)) : bytes + picture(32);
    return bytes + fDecoderBytes;
}

bool TScanDecoder::Read(QImage& Picture, QImage& Scratch)
{
    if (!fReadable || fCancel.Cancelled())
        return false;
    // The program's own readers take the picture's memory from its header.
    if (fReader && !WithinPictureLimit(fSize.width(), fSize.height()))
        return false;
    const bool read = fReader ? fReader->Read(Picture, fCancel) : ReadWithQt(Picture, Scratch);
    return read && !fCancel.Cancelled() && Picture.width() >= 2 && Picture.height() >= 2;
}

bool TScanDecoder::ReadWithQt(QImage& Picture, QImage& Scratch)
{
    QImageReader reader(fFile.get());
    reader.setAutoTransform(false);
    if (fFormat == QImage::Format_Indexed8 && fSize.isValid())
        return ReadIndexes(reader, fSize, Picture);
    // Decoded straight into Picture when the header's form needs no conversion.
    QImage* decoded = IsReadersForm(fFormat) ? &Picture : &Scratch;
    if (!ReadPicture(reader, *decoded))
        return false;
    // A file rewritten since its header was read may hold a larger picture than the memory taken
    // for it.
    if (fSize.isValid() && decoded->size() != fSize)
        return false;
    // Converted from Scratch into Picture, never within one picture (the form decoded may differ
    // from the header's when the file changed meanwhile).
    if (decoded == &Picture)
        Scratch.swap(Picture);
    return InReadersForm(Scratch, Picture);
}
