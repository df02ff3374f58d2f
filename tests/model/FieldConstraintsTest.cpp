/*
 * Checks that the getters of TFieldConstraints turn the Min, Max, Start and Step texts into
 * numbers, trimming the text they read and storing it back trimmed. Where a case shows it, an
 * empty text or one the integer getters cannot take falls back to a default. Texts that are no
 * number at all raise EConvertError. The last test pins the record of a default object byte for
 * byte, then writes, reads and rewrites a fully set object to show the round trip loses nothing.
 */
#include "model/Errors.h"
#include "model/FieldConstraints.h"
#include "model/ValueStream.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using TGetter = std::function<double(TFieldConstraints&)>;

// Pairs the text field a case sets with the getter that reads it. The long getters are wrapped in
// lambdas returning double so that every case shares one TGetter type.
struct TGetterCase {
    const char* Name;
    // A pointer to member, so one loop can set Min, Max, Start or Step.
    QString TFieldConstraints::*Member;
    TGetter Get;
    const char* Text;
    double Expected;
};

constexpr double kMaxDouble = std::numeric_limits<double>::max();

} // namespace

TEST(FieldConstraints, GettersTrimTheirTextAndFallBackToDefaults)
{
    // A decimal like "1.5" or "0.5" does not raise for the integer getters but yields their
    // default: 2147483647 for GetMaxInt, 1 for GetStepInt. GetMaxNumber reads 1.5 and
    // GetStartNumber accepts the exponent in "2e2" as 200.
    const TGetterCase cases[] = {
        {"GetMaxInt", &TFieldConstraints::Max, &TFieldConstraints::GetMaxInt, " 15 ", 15},
        {"GetMaxInt", &TFieldConstraints::Max, &TFieldConstraints::GetMaxInt, "1.5", 2147483647},
        {"GetMaxInt", &TFieldConstraints::Max, &TFieldConstraints::GetMaxInt, "", 2147483647},
        {"GetMaxNumber", &TFieldConstraints::Max, &TFieldConstraints::GetMaxNumber, "1.5", 1.5},
        {"GetMaxNumber", &TFieldConstraints::Max, &TFieldConstraints::GetMaxNumber, "", kMaxDouble},
        {"GetMaxLong", &TFieldConstraints::Max, [](auto& c) { return double(c.GetMaxLong()); }, "5000000000", 5e9},
        {"GetMaxLong", &TFieldConstraints::Max, [](auto& c) { return double(c.GetMaxLong()); }, "", 9223372036854775807.0},
        {"GetMinInt", &TFieldConstraints::Min, &TFieldConstraints::GetMinInt, "", -2147483648.0},
        {"GetMinInt", &TFieldConstraints::Min, &TFieldConstraints::GetMinInt, "\t-7\r\n", -7},
        {"GetMinLong", &TFieldConstraints::Min, [](auto& c) { return double(c.GetMinLong()); }, "0.5", -9223372036854775808.0},
        {"GetMinNumber", &TFieldConstraints::Min, &TFieldConstraints::GetMinNumber, "", -kMaxDouble},
        {"GetStartInt", &TFieldConstraints::Start, &TFieldConstraints::GetStartInt, "", 0},
        {"GetStartLong", &TFieldConstraints::Start, [](auto& c) { return double(c.GetStartLong()); }, " 100 ", 100},
        {"GetStartNumber", &TFieldConstraints::Start, &TFieldConstraints::GetStartNumber, "2e2", 200},
        {"GetStepInt", &TFieldConstraints::Step, &TFieldConstraints::GetStepInt, "", 1},
        {"GetStepInt", &TFieldConstraints::Step, &TFieldConstraints::GetStepInt, "0.5", 1},
        {"GetStepLong", &TFieldConstraints::Step, [](auto& c) { return double(c.GetStepLong()); }, "", 1},
        {"GetSteptNumber", &TFieldConstraints::Step, &TFieldConstraints::GetSteptNumber, "0.5", 0.5},
        {"GetSteptNumber", &TFieldConstraints::Step, &TFieldConstraints::GetSteptNumber, "", 1},
    };
    for (const TGetterCase& c : cases) {
        TFieldConstraints constraints;
        constraints.*c.Member = QString::fromLatin1(c.Text);
        EXPECT_EQ(c.Get(constraints), c.Expected) << c.Name << " \"" << c.Text << '"';
        // The getter itself writes the trimmed text back, so after GetMaxInt on " 15 " the field
        // holds "15".
        EXPECT_EQ(constraints.*c.Member, QString::fromLatin1(c.Text).trimmed()) << c.Name << ": the text is stored trimmed";
    }
}

TEST(FieldConstraints, TextThatIsNoNumberRaisesTheConversionError)
{
    TFieldConstraints constraints;
    // Unlike "1.5", these raise for both the integer and the floating getter: named values,
    // hexadecimal and a comma decimal are all refused.
    for (const char* text : {"abc", "nan", "inf", "0x10", "1,5"}) {
        constraints.Max = QString::fromLatin1(text);
        EXPECT_THROW(constraints.GetMaxInt(), EConvertError) << text;
        EXPECT_THROW(constraints.GetMaxNumber(), EConvertError) << text;
    }
    // 3000000000 exceeds 2147483647, so GetStepInt raises, while GetStepLong, with 64 bits,
    // returns the value.
    constraints.Step = "3000000000"; // beyond 32 bits
    EXPECT_THROW(constraints.GetStepInt(), EConvertError);
    EXPECT_EQ(constraints.GetStepLong(), 3000000000LL);
}

TEST(FieldConstraints, RecordOfANewFieldAndItsRoundTrip)
{
    TValueWriter writer;
    // The record of a default object is pinned as 46 bytes, so a change to the layout or to any
    // default shows here.
    TFieldConstraints().WriteDataToStream(writer);
    EXPECT_EQ(ToHex(writer.Data()),
              ToHex(HexBytes("01 08 08 08 08 08 08 12 00 00 00 00 12 00 00 00 00 12 00 00 00 00 12 00 00 00 00"
                             " 02 00 02 00 05 00 00 00 00 00 00 00 00 00 00 08 08 08 00")));
    EXPECT_EQ(writer.Data().size(), 46);

    // Every field is set away from its default, so the round trip covers each of them. 1 << 40
    // needs more than 32 bits to survive.
    TFieldConstraints full;
    full.Primary = full.Auto = full.Checkable = true;
    full.Min = "1";
    full.Max = "99";
    full.Start = "10";
    full.Step = "2";
    full.IntGenerator = 12;
    full.LongGenerator = 1LL << 40;
    full.NumberGenerator = 2.5;
    full.LongGeneratorStart = true;
    TValueWriter fullWriter;
    full.WriteDataToStream(fullWriter);
    TValueReader reader(fullWriter.Data());
    TFieldConstraints back;
    back.ReadDataFromStream(reader);
    // AtEnd shows the reader consumed exactly the record the writer produced, no more and no less.
    EXPECT_TRUE(reader.AtEnd());
    TValueWriter again;
    back.WriteDataToStream(again);
    EXPECT_EQ(again.Data(), fullWriter.Data());
    EXPECT_EQ(back.LongGenerator, 1LL << 40);
    EXPECT_EQ(back.NumberGenerator, 2.5);
}
