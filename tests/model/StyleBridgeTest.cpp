#include "model/Container.h"
#include "model/Errors.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"

namespace {

class StyleBridges : public TModelFixture {
protected:
    // Four colour styles in the project's colour root, so that index links 0 to 3 exist.
    StyleBridges()
    {
        for (int i = 0; i < 4; ++i)
            Colors[i] = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0xFF000000u + uint32_t(i));
    }

    // Reads Bytes into Bridge, checking that the whole record was used.
    template <typename B>
    void Read(B& Bridge, const QByteArray& Bytes)
    {
        TValueReader reader(Bytes);
        Bridge.ReadDataFromStream(reader, TFileVersion::v2_0);
        EXPECT_TRUE(reader.AtEnd());
    }

    // The record of a colour reference of the given kind with the given link.
    static QByteArray ColorRecord(TColorBridgeType Kind, const QString& Link)
    {
        TValueWriter writer;
        writer.WriteListBegin();
        writer.WriteEnum(Kind);
        writer.WriteString(Link);
        writer.WriteListEnd();
        return writer.Data();
    }

    TColorStyle* Colors[4] = {};
};

} // namespace

TEST_F(StyleBridges, RecordsHoldTheIndexLinkOfTheTarget)
{
    TColorStyleBridge line(&Quorima, nullptr, cbtLine);
    EXPECT_EQ(line.ColorStyle(), Project->DefaultLineColorStyle());
    EXPECT_EQ(ToHex(RecordOf(line)), "01 00 12 00 00 00 00 00"); // the default is in no root

    TColorStyleBridge brush(&Quorima, nullptr, cbtBrush);
    EXPECT_EQ(brush.ColorStyle(), Project->DefaultBrushColorStyle());
    brush.SetColorStyle(Colors[3]);
    EXPECT_EQ(ToHex(RecordOf(brush)), ToHex(HexBytes("01 01 06 01 \"3\" 00")));
    EXPECT_EQ(ToHex(RecordOf(brush, TFileVersion::v1_0)), ToHex(RecordOf(brush)));

    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    TFontStyleBridge fontBridge(&Quorima, nullptr, true);
    EXPECT_EQ(fontBridge.FontStyle(), Project->DefaultFontStyle());
    fontBridge.SetFontStyle(font);
    EXPECT_EQ(ToHex(RecordOf(fontBridge)), ToHex(HexBytes("01 06 01 \"0\" 00")));

    TStringStyleBridge stringBridge(&Quorima, nullptr);
    EXPECT_EQ(stringBridge.StringStyle(), Project->DefaultStringStyle());
    EXPECT_EQ(ToHex(RecordOf(stringBridge)), "01 12 00 00 00 00 00");

    TImageStyleBridge image(&Quorima, nullptr, true);
    EXPECT_EQ(image.ImageStyle(), Project->DefaultImageStyle());
    EXPECT_EQ(ToHex(RecordOf(image)), "01 09 12 00 00 00 00 00");
    TImageStyleBridge buttonImage(&Quorima, nullptr, false);
    EXPECT_EQ(ToHex(RecordOf(buttonImage)), "01 08 12 00 00 00 00 00");

    // A style of another project is not in this project's root: no link.
    TQuorima other;
    other.SetProject(std::make_unique<TProject>(&other));
    TColorStyleBridge foreign(&other, nullptr, cbtBrush);
    foreign.SetColorStyle(Colors[1]);
    EXPECT_EQ(ToHex(RecordOf(foreign)), "01 01 12 00 00 00 00 00");
}

TEST_F(StyleBridges, ReadingResolvesTheLinkOrKeepsTheTargetItHad)
{
    // A font style placed (by no reader, but by code) among the colour styles is not a colour.
    Project->ColorStylesContainer()->NewChild<TFontStyle>(nullptr);
    const struct {
        uint8_t kind;
        const char* link;
        TColorStyle* expected; // nullptr: the target the reference had
    } cases[] = {
        {cbtLine, "", nullptr},
        {cbtBrush, "", nullptr},
        {cbtLine, "2", Colors[2]},
        {cbtBrush, "0", Colors[0]},
        {cbtLine, "5", nullptr},  // out of range
        {cbtBrush, "-1", nullptr},
        {cbtBrush, "4", nullptr}, // another kind of style
        {2, "1", Colors[1]},      // kinds beyond line and brush are read as they are
        {255, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " of kind " + std::to_string(c.kind));
        // A new line reference, and one made with another target: the record's kind byte is
        // taken, while a link that finds no colour leaves the target each had.
        TColorStyleBridge fresh(&Quorima, nullptr, cbtLine);
        TColorStyleBridge pointing(&Quorima, nullptr, cbtBrush);
        pointing.SetColorStyle(Colors[3]);
        const QByteArray record = ColorRecord(TColorBridgeType(c.kind), c.link);
        Read(fresh, record);
        Read(pointing, record);
        EXPECT_EQ(fresh.ColorBridgeType(), c.kind);
        EXPECT_EQ(fresh.ColorStyle(), c.expected ? c.expected : Project->DefaultLineColorStyle());
        EXPECT_EQ(pointing.ColorStyle(), c.expected ? c.expected : Colors[3]);
        EXPECT_EQ(ToHex(RecordOf(pointing)).left(5), ToHex(record).left(5)); // the kind goes back as it came
    }

    // A kind without a default keeps its target when set to the default; when its style is
    // deleted it names none rather than the style that is gone.
    TColorStyleBridge odd(&Quorima, nullptr, cbtLine);
    Read(odd, ColorRecord(TColorBridgeType(7), "2"));
    odd.SetDefault();
    EXPECT_EQ(odd.ColorStyle(), Colors[2]);
    odd.ResetToDefault();
    EXPECT_EQ(odd.ColorStyle(), nullptr);
    TColorStyleBridge line(&Quorima, nullptr, cbtLine);
    line.SetColorStyle(Colors[2]);
    line.ResetToDefault();
    EXPECT_EQ(line.ColorStyle(), Project->DefaultLineColorStyle());

    TFontStyleBridge noDefault(&Quorima, nullptr, false);
    EXPECT_EQ(noDefault.FontStyle(), nullptr);
    Read(noDefault, HexBytes("01 12 00 00 00 00 00"));
    EXPECT_EQ(noDefault.FontStyle(), nullptr);
    TFontStyleBridge withDefault(&Quorima, nullptr, true);
    Read(withDefault, HexBytes("01 06 01 \"7\" 00"));
    EXPECT_EQ(withDefault.FontStyle(), Project->DefaultFontStyle());

    auto* picture = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    TImageStyleBridge image(&Quorima, nullptr, false);
    Read(image, HexBytes("01 09 06 01 \"0\" 00"));
    EXPECT_TRUE(image.IsPageBridge());
    EXPECT_EQ(image.ImageStyle(), picture);
}

TEST_F(StyleBridges, DamagedRecordsRaiseReadErrors)
{
    TColorStyleBridge bridge(&Quorima, nullptr, cbtLine);
    for (const char* bad : {"00 00 12 00 00 00 00 00", "01 00 12 00 00 00 00 01", "01 00 12 00", "01 00"}) {
        const QByteArray bytes = HexBytes(bad);
        TValueReader reader(bytes);
        EXPECT_THROW(bridge.ReadDataFromStream(reader, TFileVersion::v1_0), EReadError) << bad;
    }
}

TEST_F(StyleBridges, WrittenAndReadBackKeepsTheTargetOrTheDefault)
{
    TStringStyleBridge bridge(&Quorima, nullptr);
    auto* style = Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr);
    bridge.SetStringStyle(style);
    const QByteArray record = RecordOf(bridge);

    TStringStyleBridge copy(&Quorima, nullptr);
    Read(copy, record);
    EXPECT_EQ(copy.StringStyle(), style);

    // The style is gone from the project when the record is read back into a new reference.
    auto taken = style->RemoveSelfFromContainer();
    TStringStyleBridge fresh(&Quorima, nullptr);
    Read(fresh, record);
    EXPECT_EQ(fresh.StringStyle(), Project->DefaultStringStyle());
}

TEST_F(StyleBridges, ClonesKeepKindAndTargetAndSettersMarkChanges)
{
    TColorStyleBridge brush(&Quorima, nullptr, cbtBrush);
    brush.SetColorStyle(Colors[2]);
    auto clone = brush.Clone(&Quorima, nullptr);
    EXPECT_EQ(clone->ColorBridgeType(), cbtBrush);
    EXPECT_EQ(clone->ColorStyle(), Colors[2]);
    clone->SetDefault();
    EXPECT_EQ(clone->ColorStyle(), Project->DefaultBrushColorStyle());
    EXPECT_EQ(brush.ColorStyle(), Colors[2]);

    TFontStyleBridge panelFont(&Quorima, nullptr, false);
    EXPECT_FALSE(panelFont.Clone(&Quorima, nullptr)->HasDefault());
    TImageStyleBridge image(&Quorima, nullptr, true);
    EXPECT_TRUE(image.Clone(&Quorima, nullptr)->IsPageBridge());

    Quorima.SetChanged(false);
    brush.SetColorStyle(Colors[2]);
    EXPECT_FALSE(Quorima.Changed());
    brush.SetColorStyle(Colors[0]);
    EXPECT_TRUE(Quorima.Changed());
}
