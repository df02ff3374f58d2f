/*
 * Tests the text conversion helpers: trimming, integer, float and boolean parsing that throws
 * `EConvertError` on bad input, joining and splitting lines, and formatting floats. Each test
 * calls the functions directly, without a fixture or a project.
 */
#include "model/Errors.h"
#include "model/StringColumn.h"
#include "model/TextConvert.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextConvert, TrimRemovesBlanksAndControlCharactersOnly)
{
    // Spaces, tabs, line breaks and control characters such as \x01 are removed from both ends.
    EXPECT_EQ(TrimText(QStringLiteral(" \t\r\n 15 \x01")), "15");
    EXPECT_EQ(TrimText(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0")); // no-break space stays
    // Inner blanks are kept; only the ends are trimmed.
    EXPECT_EQ(TrimText(QStringLiteral("a b")), "a b");
    EXPECT_EQ(TrimText(QStringLiteral("   ")), "");
}

TEST(TextConvert, IntegersAreSignedDecimalsInRange)
{
    EXPECT_EQ(TextToInt("+42"), 42);
    EXPECT_EQ(TextToInt("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TextToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TextToInt64("4294967296"), 4294967296LL);
    // Parsing accepts an optional sign followed by decimal digits only: one past the 32-bit
    // maximum, hex, "$", exponents, fractions, surrounding spaces and non-ASCII digits all fail.
    // The message quotes the input.
    for (const char* bad : {"", "-", "+", "2147483648", "0x10", "$10", "1e3", "1.0", " 1", "1 ", "١٢"}) {
        try {
            TextToInt(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(bad)));
        }
    }
    // The 64-bit form accepts values up to its maximum and fails one above it.
    EXPECT_THROW(TextToInt64("9223372036854775808"), EConvertError);
}

TEST(TextConvert, FloatsAreCLocaleDecimalsWithoutNamedValues)
{
    EXPECT_EQ(TextToFloat("1.5"), 1.5);
    EXPECT_EQ(TextToFloat("-.25"), -0.25);
    EXPECT_EQ(TextToFloat("+3."), 3.0);
    EXPECT_EQ(TextToFloat("2E-3"), 0.002);
    // An overflow such as "1e400" throws (see the list below), but an underflow gives zero.
    EXPECT_EQ(TextToFloat("1e-400"), 0.0); // an underflow is zero, not an error
    // Only C-locale decimals are accepted, so a decimal comma, hex floats and named values such as
    // nan and inf are rejected, as are incomplete exponents and trailing spaces.
    for (const char* bad : {"", ".", "nan", "NaN", "inf", "-Infinity", "0x1p3", "1,5", "1e", "1e+", "e5", "1.5 ", "1e400"})
        EXPECT_THROW(TextToFloat(bad), EConvertError) << bad;
}

TEST(TextConvert, LinesJoinWithCrLfAndSplitAtAnyBreak)
{
    // Every line, including the last, ends with CRLF, so an empty list gives an empty string.
    EXPECT_EQ(JoinLines({"a", "b", "c"}), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(TextToLines("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
    // A break at the very end adds no empty last line, so two CRLFs give "a" and one empty line.
    EXPECT_EQ(TextToLines("a\r\n\r\n"), QStringList({"a", ""}));
    EXPECT_TRUE(TextToLines("").isEmpty());
}

TEST(TextConvert, FloatTextHasFifteenDigitsAndGoesScientificOutsideItsRange)
{
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {0.0000123, "0.0000123"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {9.9999999999999999e-6, "0.00001"}, // rounded to fifteen digits first
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    // The value is rounded to fifteen significant digits and shown plainly from 1E-5 up to below
    // 1E15, and in E notation outside that range. For example, the 16-digit 1234567890123456
    // becomes 1.23456789012346E15, and 0.000001 becomes 1E-6. NaN and infinities print as NAN and
    // INF.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.Value), QString::fromLatin1(c.Text)) << c.Text;
}

TEST(TextConvert, BooleansAreNumbersOrTrueAndFalse)
{
    // Any number counts as a boolean, non-zero meaning true (so 0.5 and -1 are true); "true" and
    // "false" are matched in any case.
    for (const char* yes : {"-1", "1", "0.5", "true", "TRUE", "True"})
        EXPECT_TRUE(TextToBool(yes)) << yes;
    for (const char* no : {"0", "0.0", "-0", "false", "False"})
        EXPECT_FALSE(TextToBool(no)) << no;
    // Anything else, including a leading space or a single letter, throws with a message that
    // quotes the input.
    for (const char* bad : {"", "yes", " 1", "T"}) {
        try {
            TextToBool(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid boolean value").arg(bad));
        }
    }
}
