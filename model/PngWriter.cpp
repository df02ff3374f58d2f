/*
 * Encodes a 32-bit QImage as PNG through libpng and sends the bytes to a QIODevice. WritePng
 * creates the libpng structures, points the write callback at the device and passes WriteRows a
 * plain record of the picture. WriteRows holds the setjmp, so any libpng error or short write
 * returns false there.
 */
#include "model/PngWriter.h"

#include "model/PngHandlers.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit words are written as blue, green, red, alpha bytes");

namespace {

// What the rows are written from: only plain data lives across libpng's jumps.
struct TPngPicture {
    const uchar* Bits;
    qsizetype Line;
    png_uint_32 Width;
    png_uint_32 Height;
    bool Alpha;
    png_uint_32 DotsX;
    png_uint_32 DotsY;
};

extern "C" void PngWrite(png_structp Png, png_bytep Data, size_t Length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(Png));
    // A short write raises a libpng error, which PngFail turns into the jump back to WriteRows.
    if (device->write(reinterpret_cast<const char*>(Data), qint64(Length)) != qint64(Length))
        png_error(Png, "Write Error");
}

extern "C" void PngFlush(png_structp) {}

bool WriteRows(png_structp Png, png_infop Info, const TPngPicture& Picture)
{
    // Set before any libpng call of the encoding, so every error from here on returns false.
    if (setjmp(png_jmpbuf(Png)))
        return false;
    png_set_IHDR(Png, Info, Picture.Width, Picture.Height, 8, Picture.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (Picture.DotsX > 0 || Picture.DotsY > 0)
        png_set_pHYs(Png, Info, Picture.DotsX, Picture.DotsY, PNG_RESOLUTION_METER);
    png_write_info(Png, Info);
    // RGB32 rows still hold four bytes a pixel; the filler drops the fourth byte, which follows
    // the colour bytes in memory.
    if (!Picture.Alpha)
        png_set_filler(Png, 0, PNG_FILLER_AFTER);
    png_set_bgr(Png);
    for (png_uint_32 y = 0; y < Picture.Height; ++y)
        png_write_row(Png, Picture.Bits + qsizetype(y) * Picture.Line);
    png_write_end(Png, Info);
    return true;
}

png_uint_32 Dots(int DotsPerMeter)
{
    // A zero or negative resolution becomes 0, so such a picture gets no pHYs chunk.
    return DotsPerMeter > 0 ? png_uint_32(DotsPerMeter) : 0;
}

} // namespace

bool IsPngWritable(const QImage& Picture)
{
    return !Picture.isNull() && (Picture.format() == QImage::Format_RGB32 || Picture.format() == QImage::Format_ARGB32);
}

bool WritePng(QIODevice& Device, const QImage& Picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info) {
        png_set_write_fn(png, &Device, PngWrite, PngFlush);
        written = WriteRows(png, info,
                            {Picture.constBits(), Picture.bytesPerLine(), png_uint_32(Picture.width()),
                             png_uint_32(Picture.height()), Picture.format() == QImage::Format_ARGB32,
                             Dots(Picture.dotsPerMeterX()), Dots(Picture.dotsPerMeterY())});
    }
    // Frees both structures whether or not the encoding succeeded.
    png_destroy_write_struct(&png, &info);
    return written;
}
