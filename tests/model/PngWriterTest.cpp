#include "model/EncodedBytes.h"
#include "model/PngWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace {

// A picture of Format whose words are noise (every filter and compression path of the encoder),
// or white with a few strokes as a page is, at Dots dots a metre.
QImage Picture(int Width, int Height, QImage::Format Format, int Dots, bool Noise)
{
    QImage picture(Width, Height, Format);
    std::mt19937 random(uint32_t(Width * 7919 + Height));
    for (int y = 0; y < Height; ++y) {
        auto* words = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const uint32_t page = (x % 97 < 2 || y % 53 == 0) ? 0xFF202020u : 0xFFFFFFFFu;
            words[x] = Noise ? random() : page;
            if (Format == QImage::Format_RGB32)
                words[x] |= 0xFF000000u;
        }
    }
    picture.setDotsPerMeterX(Dots);
    picture.setDotsPerMeterY(Dots);
    return picture;
}

QByteArray QtsPng(const QImage& Picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(Picture));
    return buffer.data();
}

} // namespace

// The pictures of page exports come out as the very bytes Qt's own PNG writer makes of them, and
// read back as the picture that was written.
TEST(PngWriter, WritesTheBytesOfQtsWriter)
{
    const struct {
        int Width, Height;
        QImage::Format Format;
        int Dots;
        bool Noise;
    } cases[] = {
        {1, 1, QImage::Format_RGB32, 3780, false},   {5, 3, QImage::Format_RGB32, 0, true},
        {333, 17, QImage::Format_RGB32, 3780, true},  {2100, 297, QImage::Format_RGB32, 11811, false},
        {2, 700, QImage::Format_RGB32, 47244, true},  {64, 64, QImage::Format_ARGB32, 3780, true},
        {250, 40, QImage::Format_ARGB32, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " format " << c.Format << " dots " << c.Dots);
        const QImage picture = Picture(c.Width, c.Height, c.Format, c.Dots, c.Noise);
        ASSERT_TRUE(IsPngWritable(picture));
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WritePng(ours, picture));
        EXPECT_EQ(ours.data(), QtsPng(picture));
        ours.close();
        ours.open(QIODevice::ReadOnly);
        EXPECT_EQ(QImageReader(&ours, "png").read().convertToFormat(c.Format), picture);
    }
    EXPECT_FALSE(IsPngWritable(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
    EXPECT_FALSE(IsPngWritable(QImage()));
}

// An encoding whose writes are refused (past the memory an export may take, or abandoned when the
// user stops it) ends at once with a failure, whatever it had written, and keeps nothing: the
// sanitizer builds see every byte of it given back.
TEST(PngWriter, AWriteThatIsRefusedEndsTheEncoding)
{
    const QImage picture = Picture(3000, 200, QImage::Format_RGB32, 3780, true);
    for (const size_t budget : {size_t(0), size_t(8), size_t(5000), size_t(100000), size_t(1) << 20}) {
        SCOPED_TRACE(budget);
        const std::atomic<bool> abandon{false};
        TEncodedBytes bytes(budget, abandon);
        EXPECT_FALSE(WritePng(bytes, picture));
        EXPECT_GT(bytes.Wanted(), 0u);
    }
    const std::atomic<bool> abandon{true};
    TEncodedBytes bytes(size_t(64) << 20, abandon);
    EXPECT_FALSE(WritePng(bytes, picture));
    EXPECT_TRUE(bytes.Bytes().isEmpty());
}
