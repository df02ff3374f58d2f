/*
 * Checks the binary value stream byte for byte: TValueWriter output is compared against expected
 * hex, and TValueReader reads hex back into values. The tests cover the writer's choice of the
 * narrowest integer tag and of a string encoding, the reader's widening of narrower numeric forms,
 * and the two read-error messages: one for a wrong tag and one for data that ends too soon. The
 * 80-bit extended helpers are tested separately. They must round-trip every double exactly and
 * round wider values half to even.
 */
#include "model/Extended.h"
#include "model/ValueStream.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

// Runs the given writes on a fresh writer and returns everything it produced, so each case starts
// from an empty buffer.
template <typename F>
QByteArray Written(F write)
{
    TValueWriter writer;
    write(writer);
    return writer.Data();
}

void ExpectBytes(const QByteArray& actual, const char* expected)
{
    // Both sides go through ToHex so that a failure prints readable hex instead of raw bytes.
    EXPECT_EQ(ToHex(actual), ToHex(HexBytes(expected)));
}

} // namespace

TEST(ValueWriter, IntegersTakeTheSmallestTag)
{
    // The values sit on each side of the signed 8-, 16- and 32-bit limits. For example, 127 and
    // -128 still fit the one-byte form, while 128 and -129 need the next wider tag, and 2147483648
    // is the first value that needs eight bytes.
    const struct { int64_t value; const char* bytes; } cases[] = {
        {0, "02 00"}, {127, "02 7F"}, {-128, "02 80"}, {128, "03 80 00"}, {-129, "03 7F FF"},
        {32767, "03 FF 7F"}, {32768, "04 00 80 00 00"}, {-32769, "04 FF 7F FF FF"},
        {2147483647, "04 FF FF FF 7F"}, {2147483648LL, "13 00 00 00 80 00 00 00 00"},
        {-2147483649LL, "13 FF FF FF 7F FF FF FF FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ExpectBytes(Written([&](TValueWriter& w) { w.WriteInt64(c.value); }), c.bytes);
        const QByteArray bytes = HexBytes(c.bytes);
        // Reading back the expected bytes, not the written ones, also checks that the reader
        // accepts each tag the writer chose and consumes exactly its bytes.
        TValueReader again(bytes);
        EXPECT_EQ(again.ReadInt64(), c.value);
        EXPECT_TRUE(again.AtEnd());
    }
}

TEST(ValueWriter, StringTagFollowsTheUtf8Rule)
{
    // A null string still gets a tag and a length of zero.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString(QString()); }), "12 00 00 00 00");
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString("Ab"); }), "06 02 41 62");

    // At 255 ASCII characters the string still uses the short tag with a one-byte length: 1 + 1 +
    // 255 bytes. At 256 it moves to the tag with a four-byte length: 1 + 4 + 256 bytes.
    const QByteArray ascii255 = Written([](TValueWriter& w) { w.WriteString(QString(255, 'x')); });
    EXPECT_EQ(uint8_t(ascii255[0]), vaString);
    EXPECT_EQ(ascii255.size(), 2 + 255);
    const QByteArray ascii256 = Written([](TValueWriter& w) { w.WriteString(QString(256, 'x')); });
    ExpectBytes(ascii256.left(6), "0C 00 01 00 00 78");
    EXPECT_EQ(ascii256.size(), 5 + 256);
    // A Latin-1 letter takes two UTF-8 bytes: as many as UTF-16; with an ASCII one, fewer.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString(QString::fromUtf8("é")); }), "12 01 00 00 00 E9 00");
    // The tie in the line above goes to UTF-16. Here "é" plus an ASCII character is 3 UTF-8 bytes
    // against 4 UTF-16 bytes, so the UTF-8 tag is chosen.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString(QString::fromUtf8("é\x7f")); }), "14 03 00 00 00 C3 A9 7F");

    // Cyrillic takes two UTF-8 bytes per code unit: not shorter than UTF-16.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString(QString::fromUtf8("Да")); }),
                "12 02 00 00 00 14 04 30 04");
    // One Azerbaijani letter among Latin ones: UTF-8 is shorter.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteString(QString::fromUtf8("Bəli")); }),
                "14 05 00 00 00 42 C9 99 6C 69");
}

TEST(ValueWriter, FloatsDatesBooleansAndRawValues)
{
    // WriteFloat stores a tag followed by the 10-byte extended form from Extended.h.
    ExpectBytes(Written([](TValueWriter& w) { w.WriteFloat(1.0); }), "05 00 00 00 00 00 00 00 80 FF 3F");
    // A date is a day count from 30 December 1899, and the fraction is the time of day, so + 0.5
    // means noon.
    const double date = QDate(1899, 12, 30).daysTo(QDate(2024, 5, 1)) + 0.5;
    ExpectBytes(Written([&](TValueWriter& w) { w.WriteDate(date); }), "11 00 00 00 00 B0 2C E6 40");
    ExpectBytes(Written([](TValueWriter& w) { w.WriteSingle(1.5f); }), "0F 00 00 C0 3F");
    // These six writes take nine bytes. The booleans and list markers are one byte each. WriteByte
    // and WriteCardinal add no tag, and the cardinal comes out least significant byte first.
    ExpectBytes(Written([](TValueWriter& w) {
                    w.WriteBoolean(true);
                    w.WriteBoolean(false);
                    w.WriteListBegin();
                    w.WriteListEnd();
                    w.WriteByte(7);
                    w.WriteCardinal(0xFF102030u);
                }),
                "09 08 01 00 07 30 20 10 FF");
}

TEST(ValueReader, StringsOfEveryTagReadBack)
{
    // In the wide case with "а😀", the length 3 counts UTF-16 code units: one for the Cyrillic
    // letter and two for the emoji's surrogate pair.
    const struct { const char* bytes; QString text; } cases[] = {
        {"06 03 41 80 9F", QString::fromUtf8("A€Ÿ")}, // the ANSI tags are Windows-1252
        {"06 04 E7 FC 8A 41", QString::fromUtf8("çüŠA")},
        {"06 00", ""},
        {"0C 02 00 00 00 61 62", "ab"},
        {"12 01 00 00 00 3F 04", QString::fromUtf8("п")},
        {"12 03 00 00 00 30 04 3D D8 00 DE", QString::fromUtf8("а😀")},
        {"12 00 00 00 00", ""},
        {"14 02 00 00 00 C9 99", QString::fromUtf8("ə")},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = HexBytes(c.bytes);
        TValueReader reader(bytes);
        EXPECT_EQ(reader.ReadString(), c.text) << c.bytes;
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(ValueReader, TextsStoredManyTimesReadBackExactly)
{
    // Thousands of short texts, many repeated and many distinct, of every tag, then one long text:
    // whatever the reader keeps of texts read before, each text reads back as written.
    const QString words[] = {QString::fromUtf8("Əliyev"), QString::fromUtf8("Иванова"), QString::fromUtf8("Şahin"),
                             "A", "", QString(300, u'x'), QString::fromUtf8("ğı")};
    QStringList texts;
    // The loop writes 6000 × 3 texts plus one more for each i divisible by 11 (546 of them), so
    // 18546 texts in all. The 300-character word forces the long-length form in the middle of
    // short ones.
    for (int i = 0; i < 6000; ++i) {
        texts << QString::number(i % 97) << QString::number(i) << words[i % 7] + QString::number(i % 13);
        if (i % 11 == 0)
            texts << QString::fromUtf8("Qrup №%1").arg(i);
    }
    const QByteArray bytes = Written([&](TValueWriter& w) {
        for (const QString& text : texts)
            w.WriteString(text);
    });
    TValueReader reader(bytes);
    for (const QString& text : texts)
        ASSERT_EQ(reader.ReadString(), text);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ValueReader, NumbersAcceptTheirWiderForms)
{
    // Each read takes the next value in order. A single comes from an 8-bit integer, floats come
    // from a 16-bit integer and a double, a date comes from the 8-bit value -2, and an Int64 comes
    // from an 8-bit integer.
    const QByteArray bytes = HexBytes("02 05 03 00 01 15 00 00 00 00 00 00 F8 3F 02 FE 02 03");
    TValueReader reader(bytes);
    EXPECT_EQ(reader.ReadSingle(), 5.0f);
    EXPECT_EQ(reader.ReadFloat(), 256.0);
    EXPECT_EQ(reader.ReadFloat(), 1.5); // vaDouble
    EXPECT_EQ(reader.ReadDate(), -2.0);
    EXPECT_EQ(reader.ReadInt64(), 3);
}

TEST(ValueReader, WrongTagsAndShortDataRaiseReadErrors)
{
    // A wrong tag gives "Invalid property value", and too few bytes gives "Stream read error". A
    // declared length far beyond the remaining data must also fail as a short read. The eight-byte
    // integer tag is rejected by ReadInteger even when its value is zero.
    const struct { const char* bytes; void (*read)(TValueReader&); const char* message; } cases[] = {
        {"06 01 41", [](TValueReader& r) { r.ReadInteger(); }, "Invalid property value"},
        {"0F 00 00 80 3F", [](TValueReader& r) { r.ReadInteger(); }, "Invalid property value"},
        {"13 00 00 00 00 00 00 00 00", [](TValueReader& r) { r.ReadInteger(); }, "Invalid property value"},
        {"02 01", [](TValueReader& r) { r.ReadString(); }, "Invalid property value"},
        {"07", [](TValueReader& r) { r.ReadBoolean(); }, "Invalid property value"},
        {"00", [](TValueReader& r) { r.ReadListBegin(); }, "Invalid property value"},
        {"05 00 00", [](TValueReader& r) { r.ReadFloat(); }, "Stream read error"},
        {"", [](TValueReader& r) { r.ReadBoolean(); }, "Stream read error"},
        {"06 05 41", [](TValueReader& r) { r.ReadString(); }, "Stream read error"},
        {"0C FF FF FF 7F", [](TValueReader& r) { r.ReadString(); }, "Stream read error"},
        {"0C FF FF FF FF", [](TValueReader& r) { r.ReadString(); }, "Stream read error"},
        {"12 FF FF FF 3F 41 00", [](TValueReader& r) { r.ReadString(); }, "Stream read error"},
        {"04 01 00", [](TValueReader& r) { r.ReadInteger(); }, "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray bytes = HexBytes(c.bytes);
        TValueReader reader(bytes);
        try {
            c.read(reader);
            // Reached only if the read returned normally. Any exception other than EReadError
            // escapes the loop and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(ValueReader, EnumerationBytesAboveTheLastValueAreRejected)
{
    // ReadEnum reads one untagged byte and takes the last allowed value as its bound. The first
    // byte, 02, equals sC and is accepted; the second, 03, is one past it and must throw.
    enum TSmall : uint8_t { sA, sB, sC };
    const QByteArray bytes = HexBytes("02 03");
    TValueReader reader(bytes);
    EXPECT_EQ(reader.ReadEnum(sC), sC);
    EXPECT_THROW(reader.ReadEnum(sC), EReadError);
}

TEST(Extended, RoundTripsDoublesExactly)
{
    // The list covers signed zero, the smallest denormal, the smallest normal, the largest finite
    // double and infinity, because the 80-bit form has room for all of them exactly.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 1e300, -1e-300, 4.9406564584124654e-324,
                             2.2250738585072014e-308, 0.1, 123456789.123456789,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        const double back = ExtendedToDouble(DoubleToExtended(v));
        // The sign is checked separately because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
        EXPECT_EQ(back, v);
    }
    // NaN never compares equal, so only its kind is checked.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
}

TEST(Extended, RoundsWiderValuesHalfToEven)
{
    // Builds the x87 layout. Eight mantissa bytes come first, least significant first, with the
    // integer bit written explicitly (0x8000000000000000 is 1.0). Two bytes of sign and exponent
    // follow, with bias 16383, so 0x3FFF means 2^0.
    auto make = [](uint64_t mantissa, uint16_t top) {
        TExtended80 b{};
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(mantissa >> (8 * i));
        b[8] = uint8_t(top);
        b[9] = uint8_t(top >> 8);
        return b;
    };
    // 1 + 2^-53 exactly halfway: stays at 1 (even); 1 + 3*2^-53 rounds up to 1 + 2^-51.
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000400ULL, 0x3FFF)), 1.0);
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000C00ULL, 0x3FFF)), 1.0 + std::ldexp(1.0, -51));
    // 1/3 as the x87 stores it.
    EXPECT_EQ(ExtendedToDouble(make(0xAAAAAAAAAAAAAAABULL, 0x3FFD)), 1.0 / 3.0);
    // Beyond the double range.
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000000ULL, 0x7FFE)), std::numeric_limits<double>::infinity());
    // An exponent of 0x0001 means 2^-16382, far below the smallest denormal, so the value
    // underflows to zero.
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000000ULL, 0x0001)), 0.0);
    // The smallest denormal, and half of it (a tie, rounded to even zero).
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000000ULL, 16383 - 1074)), 4.9406564584124654e-324);
    EXPECT_EQ(ExtendedToDouble(make(0x8000000000000000ULL, 16383 - 1075)), 0.0);
    // 1.5 × 2^-1075 lies above the halfway point, so it rounds up to 2^-1074 instead of to zero.
    EXPECT_EQ(ExtendedToDouble(make(0xC000000000000000ULL, 16383 - 1075)), 4.9406564584124654e-324);
}
