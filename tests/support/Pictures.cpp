#include "support/Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

namespace {

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray PngChunk(const char* Type, const QByteArray& Data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<uint32_t>(uint32_t(Data.size()), chunk.data());
    const QByteArray typed = QByteArray(Type) + Data;
    QByteArray crc(4, '\0');
    qToBigEndian<uint32_t>(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc.data());
    return chunk + typed + crc;
}

} // namespace

QByteArray PngOf(const QImage& Picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode the picture");
    return bytes;
}

QByteArray PngBytes(int Width, int Height, QRgb Color)
{
    QImage picture(Width, Height, QImage::Format_ARGB32);
    picture.fill(Color);
    return PngOf(picture);
}

QByteArray OneBitPngBytes(uint32_t Width, uint32_t Height)
{
    QByteArray header(13, '\0');
    qToBigEndian<uint32_t>(Width, header.data());
    qToBigEndian<uint32_t>(Height, header.data() + 4);
    header[8] = 1; // one bit per pixel, grey (colour type 0)
    const QByteArray rows(qsizetype((Width + 7) / 8 + 1) * Height, '\0');
    // The rows of zeros as a zlib stream: qCompress without its length prefix.
    const QByteArray pixels = qCompress(rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", pixels)
        + PngChunk("IEND", {});
}
