#include "model/PictureLimit.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// Reads Bytes with ReadPicture; Consumed, when given, receives how many bytes were read.
bool Read(QByteArray Bytes, QImage& Image, qint64* Consumed = nullptr)
{
    QBuffer buffer(&Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const bool read = ReadPicture(reader, Image);
    if (Consumed)
        *Consumed = buffer.pos();
    return read;
}

} // namespace

TEST(PictureLimit, CountsPixelsWithoutOverflow)
{
    const struct {
        int64_t Width, Height;
        bool Within;
    } cases[] = {
        {16384, 16384, true},                 // exactly 2^28
        {16384, 16385, false},
        {4961, 7016, true},                   // A4 at 600 dpi
        {9921, 14031, true},                  // A2 at 600 dpi
        {0, 100, false},
        {100, -1, false},
        {int64_t(1) << 40, int64_t(1) << 40, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithinPictureLimit(c.Width, c.Height), c.Within) << c.Width << " x " << c.Height;
}

TEST(PictureLimit, APictureAnnouncingTooManyPixelsIsRefusedBeforeDecoding)
{
    EnsureQtApplication();
    const QByteArray huge = OneBitPngBytes(16400, 16400); // 2^28 + 0.2 %
    QImage image;
    qint64 consumed = 0;
    EXPECT_FALSE(Read(huge, image, &consumed));
    EXPECT_LT(consumed, huge.size() / 2) << "the pixel data was decoded";

    const QByteArray fits = OneBitPngBytes(640, 480);
    ASSERT_TRUE(Read(fits, image));
    EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST(PictureLimit, ScansOfA4At600DpiDecode)
{
    // 139 MB of 32-bit pixels: beyond what the decoders take unless the program's limit is set.
    EnsureQtApplication();
    QImage page(4961, 7016, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(page.save(&buffer, "PNG", 0)); // the fastest compression
    page = QImage();
    QImage read;
    ASSERT_TRUE(Read(png, read));
    EXPECT_EQ(read.size(), QSize(4961, 7016));
    // The memory of a picture that fits is used again.
    const uchar* bits = read.constBits();
    ASSERT_TRUE(Read(png, read));
    EXPECT_EQ(read.constBits(), bits);
}
