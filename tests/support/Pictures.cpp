#include "support/Pictures.h"

#include <QBuffer>
#include <QImage>

QByteArray PngBytes(int Width, int Height, QRgb Color)
{
    QImage picture(Width, Height, QImage::Format_ARGB32);
    picture.fill(Color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}
