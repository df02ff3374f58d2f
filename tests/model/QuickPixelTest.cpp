/*
 * Checks that wrapping an image converts it in place to 32-bit ARGB, that pixels are read and
 * written as raw 0xAARRGGBB words, and that an empty image gives zero size.
 */
#include <gtest/gtest.h>

#include "model/QuickPixel.h"

TEST(QuickPixel, ReadsAndWritesTheRawWordsOfA32BitImage)
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(QColor(0x10, 0x20, 0x30));
    image.setPixelColor(2, 1, QColor(0xFF, 0x00, 0x80));
    TQuickPixel q(image);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(q.Width(), 3);
    EXPECT_EQ(q.Height(), 2);
    EXPECT_EQ(q.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(q.GetPixel(2, 1), 0xFFFF0080u);

    q.SetPixel(1, 1, 0x12345678u);
    EXPECT_EQ(image.pixel(1, 1), 0x12345678u); // written into the image itself, top byte included
    EXPECT_EQ(image.pixelColor(1, 1).blue(), 0x78);

    QImage empty;
    TQuickPixel none(empty);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
}
