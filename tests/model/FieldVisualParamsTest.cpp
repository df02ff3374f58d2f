/*
 * Pins the 88-byte record of a new TFieldVisualParams and checks that fonts, the value list and
 * the summaries survive a write and read. It also checks that out-of-range enumeration bytes are
 * refused with EReadError and that Clone gives a copy independent of its source. The FieldMasks
 * tests cover how input is fitted to date/time and character masks. RecordOfParams writes to a
 * fresh TValueWriter on each call, so two records of the same object can be compared.
 */
#include "model/FieldVisualParams.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"

namespace {

QByteArray RecordOfParams(const TFieldVisualParams& Params)
{
    TValueWriter writer;
    Params.WriteDataToStream(writer);
    return writer.TakeData();
}

// One mask case: the mask, the text typed and the text the mask should turn it into.
struct TMaskCase {
    const char* Mask;
    const char* Input;
    const char* Expected;
};

} // namespace

TEST(FieldVisualParams, RecordOfANewField)
{
    const TFieldVisualParams params(nullptr);
    EXPECT_EQ(ToHex(RecordOfParams(params)),
              ToHex(HexBytes("01"
                             " 06 08 \"Consolas\" 01 00 00 00 00 02 F3"   // title font: bold, black, height -13
                             " 06 08 \"Consolas\" 00 00 00 00 00 02 F3"   // content font: regular
                             " 08 00 00"                                  // Searched, alignments
                             " 0F 00 00 FF FF FF FF 00"                   // button face, white
                             " 02 64 00"                                  // width 100, no mask
                             " 12 00 00 00 00 12 00 00 00 00 12 00 00 00 00 12 00 00 00 00"
                             " 00"
                             " 01 00 12 00 00 00 00 08 00"
                             " 01 00 12 00 00 00 00 08 00")));
    // The length is checked apart from the bytes so that a size change is reported plainly.
    EXPECT_EQ(RecordOfParams(params).size(), 88);
}

TEST(FieldVisualParams, StoredFontsAndListComeBackUnchanged)
{
    TFieldVisualParams params(nullptr);
    // A font of another screen: its height and colour code must not be recomputed here.
    params.SetTitleFont({QStringLiteral("Arial"), TFontStyles(fsItalic | fsUnderline), 0xFF000008u, -17});
    params.SetContextFont({QStringLiteral("Courier New"), 0xF0, 0x00123456u, 12});
    params.SetContextAlign(fvaRight);
    params.SetMaskType(fmtList);
    // The list is written as one text with each item followed by CR LF, as the contains check
    // below expects.
    params.Setlist({"a", "b", "c"});
    params.GroupSummary()->Setkind(fskAverage);
    params.FooterSummary()->Setformat("0.00");
    params.FooterSummary()->SetSorted(true);
    const QByteArray record = RecordOfParams(params);
    EXPECT_TRUE(record.contains(HexBytes("06 09 \"a\r\nb\r\nc\r\n\"")));

    TFieldVisualParams back(nullptr);
    TValueReader reader(record);
    back.ReadDataFromStream(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.list(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(back.TitleFont(), params.TitleFont());
    EXPECT_EQ(back.ContextFont(), params.ContextFont());
    // Rewriting what was read must give the same bytes, so no field is dropped or recomputed on
    // the way back.
    EXPECT_EQ(RecordOfParams(back), record);
}

TEST(FieldVisualParams, EnumerationBytesOutOfRangeAreRejected)
{
    // The offsets below are positions in this default record, so they must move if the record
    // layout changes.
    const QByteArray good = RecordOfParams(TFieldVisualParams(nullptr));
    // Offsets of the title alignment, the mask type and the group summary's kind.
    for (const qsizetype offset : {qsizetype(36), qsizetype(48), qsizetype(72)}) {
        QByteArray bad = good;
        // 9 lies outside each of the three enumerations, so reading must raise rather than accept
        // it. ADD_FAILURE reports a read that does not.
        bad[offset] = char(9);
        TValueReader reader(bad);
        TFieldVisualParams params(nullptr);
        try {
            params.ReadDataFromStream(reader);
            ADD_FAILURE() << "offset " << offset;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid property value");
        }
    }
}

TEST(FieldVisualParams, CopiesAreIndependent)
{
    TFieldVisualParams source(nullptr);
    source.Setlist({"x"});
    source.SetWidth(250);
    source.SetTitle("Mark");
    source.GroupSummary()->Setkind(fskSum);
    // Changing the copy's list and group summary must leave the source's unchanged, so the
    // summaries are not shared. Width and title must still be carried over.
    const auto copy = source.Clone(nullptr);
    copy->Setlist({"y", "z"});
    copy->GroupSummary()->Setkind(fskCount);
    EXPECT_EQ(source.list(), QStringList({"x"}));
    EXPECT_EQ(source.GroupSummary()->kind(), fskSum);
    EXPECT_EQ(copy->Width(), 250);
    EXPECT_EQ(copy->Title(), "Mark");
}

TEST(FieldMasks, DateTimeMaskFitsTheText)
{
    // Each field is clamped to its range and the day to its month's length. 2023-02-30 becomes the
    // 28th, 2024-02-30 the 29th in the leap year, and month 13 becomes 12. A short input like "1"
    // fills the rest with the lowest values. A non-digit becomes 0, so "20x3" gives 2003 and "1a"
    // gives 10.
    const TMaskCase cases[] = {
        {"yyyy-mm-dd HH:MM:SS", "2023-02-30 25:61:07", "2023-02-28 23:59:07"},
        {"yyyy-mm-dd HH:MM:SS", "2024-02-30 10:00:00", "2024-02-29 10:00:00"},
        {"yyyy-mm-dd HH:MM:SS", "2024-13-45 00:00:00", "2024-12-31 00:00:00"},
        {"yyyy-mm-dd HH:MM:SS", "1", "0001-01-01 00:00:00"},
        {"yyyy-mm-dd HH:MM:SS", "20x3/04/31 1a:99:99", "2003-04-30 10:59:59"},
        {"dd.mm.yy", "31.04.23", "30.04.23"},
        {"dd.mm.yy", "29.02.23", "28.02.23"},
        {"dd.mm.yy", "29.02.24", "29.02.24"},
        {"dd.mm.yy", "00.00.00", "01.01.01"},
        {"dd.mm", "31.09", "30.09"},
        {"dd", "32", "31"}, // without a month, a 31-day month
        {"HH:MM", "24:60", "23:59"},
    };
    TFieldVisualParams params(nullptr);
    for (const TMaskCase& c : cases) {
        params.SetMask(c.Mask);
        EXPECT_EQ(params.AdaptToDateTimeMask(c.Input), c.Expected) << c.Mask << " " << c.Input;
    }
    // A digit under a date letter is kept and a non-digit becomes '0'. Under the unknown letter
    // 'Y' the mask character itself comes back.
    EXPECT_EQ(TFieldVisualParams::GetPossibleDateTimeChar(u'7', u'y'), u'7');
    EXPECT_EQ(TFieldVisualParams::GetPossibleDateTimeChar(u'x', u'M'), u'0');
    EXPECT_EQ(TFieldVisualParams::GetPossibleDateTimeChar(u'7', u'Y'), u'Y'); // letters are case-sensitive
    EXPECT_TRUE(TFieldVisualParams::IsFixedDateTimeChar(u'-'));
    EXPECT_FALSE(TFieldVisualParams::IsFixedDateTimeChar(u'0'));
}

TEST(FieldMasks, CharacterMaskKeepsOnlyAlternatives)
{
    TFieldVisualParams params(nullptr);
    params.SetMask("AA-99");
    // Each mask character is followed by its allowed characters in braces. '-' has an empty set,
    // which makes it a fixed character.
    params.SetDefine("A{ABC}9{0123456789}-{}");
    // The 7 is not among A, B and C, so it becomes A. "12" fits the digit positions unchanged.
    EXPECT_EQ(params.AdaptToMask("B7-12"), "BA-12");
    // At the fixed position, '+' is replaced by the mask's '-'.
    EXPECT_EQ(params.AdaptToMask("CB+45"), "CB-45");
    // Input shorter than the mask yields the mask text itself.
    EXPECT_EQ(params.AdaptToMask("B7-1"), "AA-99");
    // Brace characters are never alternatives: they give back the mask character.
    EXPECT_EQ(params.GetPossibleChar(u'{', u'A'), u'A');
    EXPECT_EQ(params.GetPossibleChar(u'}', u'A'), u'A');
    EXPECT_EQ(params.GetPossibleChar(u'x', u'Z'), u'Z'); // no definition
    EXPECT_TRUE(params.IsFixedChar(u'-'));
    EXPECT_FALSE(params.IsFixedChar(u'A'));

    // The X entry has no closing brace, so its alternatives run to the end of the text: y is
    // allowed, z is not.
    params.SetDefine("9{0123456789}X{xy"); // the last entry runs to the end
    EXPECT_EQ(params.GetPossibleChar(u'y', u'X'), u'y');
    EXPECT_EQ(params.GetPossibleChar(u'z', u'X'), u'X');
}
