/*
 * Checks the colour helpers of TNV_LLP_ColorConverter: reading single bytes from a 32-bit ARGB
 * value, reordering the bytes, and the dotted decimal text form, covering its round trip and its
 * rejection of bad text with EConvertError.
 */
#include <gtest/gtest.h>

#include "model/ColorConverter.h"
#include "model/Errors.h"

using C = TNV_LLP_ColorConverter;

TEST(ColorConverter, SplitsAndReordersTheBytes)
{
    EXPECT_EQ(C::GetAlpha(0x80FF2010u), 0x80);
    EXPECT_EQ(C::GetRed(0x80FF2010u), 0xFF);
    EXPECT_EQ(C::GetGreen(0x80FF2010u), 0x20);
    EXPECT_EQ(C::GetBlue(0x80FF2010u), 0x10);
    // A=FF, R=10, G=20, B=30 gives 0x00302010: the three colour bytes come out reversed and the
    // top byte is zero.
    EXPECT_EQ(C::ARGBtoBGRA(0xFF102030u), 0x00302010u);
    EXPECT_EQ(C::ARGBtoBGRA(0x00BFBFBFu), 0x00BFBFBFu);
    EXPECT_EQ(C::BGRAtoARGB(0x80FF2010u), 0x80FF2010u);
}

TEST(ColorConverter, TextRoundTrips)
{
    for (uint32_t argb : {0x80FF0000u, 0u, 0xFFFFFFFFu, 0x01020304u}) {
        const QString text = C::ARGBtoString(argb);
        EXPECT_EQ(C::StringToARGB(text), argb) << text.toStdString();
    }
    EXPECT_EQ(C::ARGBtoString(0x80FF0000u), "128.255.0.0");
    EXPECT_EQ(C::StringToARGB("255.0.128.64"), 0xFF008040u);
    // Fewer components and empty ones count from the low end, as the walk always did.
    EXPECT_EQ(C::StringToARGB("1.2"), 0x0102u);
    EXPECT_EQ(C::StringToARGB(""), 0u);
    EXPECT_EQ(C::StringToARGB("1..2"), 0x010002u);
    // Leading zeros are accepted, so 0255 reads as 255 and 007 as 7.
    EXPECT_EQ(C::StringToARGB("0255.0.0.007"), 0xFF000007u);
}

TEST(ColorConverter, BadTextRaisesTheConversionError)
{
    for (const char* bad : {"255.0.x.0", "1 2", "-1", "256.0.0.0", "0.0.0.1000", "1.2.3.4.5", "....", "0.0.0.99999999999"})
        EXPECT_THROW(C::StringToARGB(bad), EConvertError) << bad;
}
