/*
 * These tests pin down the binary records that layers, styles, groups and projects write, and how
 * reading them back rebuilds each component. Each record is compared byte for byte with a literal,
 * or read into a fresh object and written again to show nothing is lost, including set bits that
 * name no member. Damaged records, groups nested past TContainer::kMaxNestingDepth, and projects
 * stored inside other projects or among a page's elements must raise read errors with fixed
 * messages, or be read and dropped. The open project and any saved file must stay unchanged when
 * that happens.
 */
#include "model/Container.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/VisualPanel.h"
#include "model/Style.h"
#include "support/Hex.h"
#include "support/LanguageScope.h"
#include "support/ModelFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fixture that adds ReadInto. Quorima and Project come from TModelFixture, and every test below
// works on them.
class Records : public TModelFixture {
protected:
    template <typename C>
    void ReadInto(C& Component, const QByteArray& Bytes, bool ReadHeader = true)
    {
        // The reader walks Bytes from the start. The record is read in the v2_0 format, and the
        // stored header is read too unless ReadHeader is false.
        TValueReader reader(Bytes);
        Component.ReadDataFromStream(ReadHeader, reader, TFileVersion::v2_0);
        // The reader must have used up every byte. A record that reads without error but leaves
        // bytes behind, or reads past its own end, fails here.
        EXPECT_TRUE(reader.AtEnd());
    }
};

} // namespace

// Fresh layer, font and string styles, plus the project's default colour and image styles, must
// write exactly these bytes.
TEST_F(Records, LayerAndStylesMatchTheirStoredForm)
{
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    EXPECT_EQ(ToHex(RecordOf(*layer)),
              ToHex(HexBytes("01 07 00 00 00 01 06 06 \"Layer1\" 09 00 01 09 09 09 09 09 08 00")));

    // Skipping the first 13 bytes leaves out the record's header, so only the colour body is
    // compared.
    const QByteArray colourBody = RecordOf(*Project->DefaultLineColorStyle()).mid(13);
    EXPECT_EQ(ToHex(colourBody), "01 00 00 00 FF 00");
    // The default image style ends in the same three bytes as an image style that was emptied, as
    // the next test shows.
    EXPECT_EQ(ToHex(RecordOf(*Project->DefaultImageStyle()).right(3)), "01 09 00");

    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    EXPECT_EQ(ToHex(RecordOf(*font)),
              ToHex(HexBytes("01 06 02 00 00 01 06 0A \"FontStyle1\" 09 00 01 06 06 \"Tahoma\" 0F 00 00 20 41 00 00 00 00 FF 00")));

    auto* strings = Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr);
    // Two flags and a far alignment, so the record differs from a default string style.
    strings->SetFlags(StringFlagBit(sfNoClip) | StringFlagBit(sfDirectionVertical));
    strings->SetHorizontalAlignment(StringAlignmentFar);
    EXPECT_EQ(ToHex(RecordOf(*strings)),
              ToHex(HexBytes("01 06 03 00 00 01 06 0C \"StringStyle1\" 09 00 01 02 01 00 00 00 00 02 00 00 00 "
                             "00 00 00 00 0F 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00")));
}

TEST_F(Records, StylesReadBackTheirMembers)
{
    auto* image = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    // The bytes are not a valid PNG, yet the style keeps them as they are. After reading, the copy
    // is not empty and holds the very same stream.
    image->LoadFromBytes(QByteArray("\x89PNG damaged", 12));
    TImageStyle imageCopy(&Quorima, nullptr, nullptr);
    ReadInto(imageCopy, RecordOf(*image));
    EXPECT_FALSE(imageCopy.Empty());
    EXPECT_EQ(imageCopy.ImageStream(), image->ImageStream());
    // Once emptied, the record's tail matches the default image style's tail from the previous
    // test.
    image->SetEmpty(true);
    EXPECT_EQ(ToHex(RecordOf(*image).right(3)), "01 09 00");

    TStringStyle strings(&Quorima, nullptr, nullptr);
    strings.SetAngle(-30);
    strings.SetIndentType(itPercent);
    // Index 1 of the indent is its Y, as the check below reads. Index 0 is X, as
    // StringStyleCopiesOwnTheirIndent shows.
    strings.Indent()->SetSizeValue(1, 12.5f);
    TStringStyle stringsCopy(&Quorima, nullptr, nullptr);
    ReadInto(stringsCopy, RecordOf(strings));
    EXPECT_EQ(stringsCopy.Angle(), -30);
    EXPECT_EQ(stringsCopy.IndentType(), itPercent);
    EXPECT_EQ(stringsCopy.Indent()->Y(), 12.5f);
    // Writing the read copy gives the original bytes, so the read drops none of the members set
    // above.
    EXPECT_EQ(ToHex(RecordOf(stringsCopy)), ToHex(RecordOf(strings)));
}

// Bits of a stored set that the program has no member for ($0200 of a string style's flags, $10
// of a font's style) are kept from reading to writing; the properties report the known members.
TEST_F(Records, UnknownBitsOfStoredSetsAreKept)
{
    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    font->SetStyle(fsItalic);
    QByteArray fontRecord = RecordOf(*font);
    // The size bytes come directly before the style byte, so stepping 5 bytes past their start
    // lands on the style byte.
    const qsizetype styleAt = fontRecord.indexOf(HexBytes("0F 00 00 20 41")) + 5; // after the size
    // Italic alone is stored as 0x02, which agrees with FontStylesToInt below, where italic plus
    // strike-out gives 10.
    ASSERT_EQ(fontRecord[styleAt], char(0x02));
    // Adds 0x10 beside italic. No font style has the value 0x10 (see IntToFontStyles(21) below).
    fontRecord[styleAt] = char(0x12);
    TFontStyle fontBack(&Quorima, nullptr, nullptr);
    ReadInto(fontBack, fontRecord);
    EXPECT_EQ(fontBack.Style(), fsItalic);
    // Re-written unchanged, so the 0x10 bit survived the read even though Style() reports only
    // italic.
    EXPECT_EQ(ToHex(RecordOf(fontBack)), ToHex(fontRecord));
    fontBack.SetStyle(fsBold);
    EXPECT_EQ(fontBack.Style(), fsBold);
    // Setting bold replaces the known bits with 0x01, while the kept 0x10 stays: 0x01 | 0x10 =
    // 0x11.
    EXPECT_EQ(uint8_t(RecordOf(fontBack)[styleAt]), 0x11);

    auto* strings = Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr);
    strings->SetFlags(StringFlagBit(sfNoClip) | StringFlagBit(sfDirectionVertical));
    QByteArray stringRecord = RecordOf(*strings);
    // indexOf returns -1 when the pattern is missing, which would make flagsAt 2. The assertion
    // that follows rejects that case.
    const qsizetype flagsAt = stringRecord.indexOf(HexBytes("09 00 01 02 01")) + 3;
    ASSERT_GT(flagsAt, 2);
    stringRecord[flagsAt + 1] = char(0x03); // $0200 besides NoClip's $0100
    TStringStyle stringsBack(&Quorima, nullptr, nullptr);
    ReadInto(stringsBack, stringRecord);
    // Flags() reports only the known members. The extra bit stays out of the set but is kept for
    // writing.
    EXPECT_EQ(stringsBack.Flags(), StringFlagBit(sfNoClip) | StringFlagBit(sfDirectionVertical));
    EXPECT_EQ(ToHex(RecordOf(stringsBack)), ToHex(stringRecord));
    stringsBack.SetFlags(StringFlagBit(sfNoWrap));
    EXPECT_EQ(stringsBack.Flags(), StringFlagBit(sfNoWrap));
    // Setting a new flag replaces the known bits, yet the unknown $0200 is still written beside
    // NoWrap.
    EXPECT_EQ(ToHex(RecordOf(stringsBack).mid(flagsAt, 2)), "40 02");
}

TEST_F(Records, FlagConversions)
{
    // Each flag maps to its own bit, and the two together give 0x1020.
    EXPECT_EQ(TStringStyle::StringFlagsToInt(StringFlagBit(sfDisplayFormatControl) | StringFlagBit(sfNoWrap)), 0x1020);
    // 0x1028 holds an extra 0x0008 bit that no flag stands for. The conversion drops it and
    // returns only the two flags.
    EXPECT_EQ(TStringStyle::IntToStringFlags(0x1028), StringFlagBit(sfDisplayFormatControl) | StringFlagBit(sfNoWrap));
    // 21 = 16 + 4 + 1. Bold is 1 and underline is 4, while 16 matches no font style and is
    // dropped.
    EXPECT_EQ(TFontStyle::IntToFontStyles(21), fsBold | fsUnderline);
    // Italic 2 plus strike-out 8 gives 10.
    EXPECT_EQ(TFontStyle::FontStylesToInt(fsItalic | fsStrikeOut), 10);
}

TEST_F(Records, SettersMarkChangesAsEachKindDoes)
{
    auto* colour = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    Quorima.SetChanged(false);
    // Setting a font's size to the value it already has leaves the changed mark clear.
    font->SetEmSize(font->EmSize());
    EXPECT_FALSE(Quorima.Changed());
    // A colour setter marks the change even when the value stays the same.
    colour->SetColor(colour->Color()); // a colour style marks every time
    EXPECT_TRUE(Quorima.Changed());
    // A new colour style starts at colour 0.
    EXPECT_EQ(colour->Color(), 0u);
}

TEST_F(Records, StringStyleCopiesOwnTheirIndent)
{
    TStringStyle source(&Quorima, nullptr, nullptr);
    // The copy gets an indent of its own, so changing the copy's X (index 0) leaves the source's X
    // at 0.
    auto copy = source.Clone(&Quorima);
    copy->Indent()->SetSizeValue(0, 5);
    EXPECT_EQ(source.Indent()->X(), 0);
}

TEST_F(Records, NestedGroupsOnThreeLayersRoundTrip)
{
    TContainer* layers = Project->LayersContainer();
    TLayer* l1 = layers->NewChild<TLayer>(nullptr);
    TLayer* l2 = layers->NewChild<TLayer>(nullptr);
    TLayer* l3 = layers->NewChild<TLayer>(nullptr);
    // Root on l1. Inside it, g1 on l2 holds g2 on l3, which holds a locked group on l1. Beside g1,
    // g4 sits on l3, cannot be edited and is selected.
    TContainer tree(&Quorima, nullptr, nullptr, l1, ectContainer, ctElements);
    auto* g1 = tree.NewChild<TContainer>(nullptr, l2, ectContainer, ctElements);
    auto* g2 = g1->NewChild<TContainer>(nullptr, l3, ectContainer, ctElements);
    g2->NewChild<TContainer>(nullptr, l1, ectContainer, ctElements)->SetLocked(true);
    auto* g4 = tree.NewChild<TContainer>(nullptr, l3, ectContainer, ctElements);
    g4->SetCanEdit(false);
    g4->SetSelected(true);

    const QByteArray bytes = RecordOf(tree);
    // The target starts with no layer. The layer, children and flags all come from the record
    // alone.
    TContainer back(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    ReadInto(back, bytes);
    // Layer links in the record resolve back to the same layer objects of the open project.
    EXPECT_EQ(back.Layer(), l1);
    ASSERT_EQ(back.Count(), 2);
    auto* b1 = dynamic_cast<TContainer*>(back.GetItem(0));
    auto* b4 = dynamic_cast<TContainer*>(back.GetItem(1));
    ASSERT_TRUE(b1 && b4);
    EXPECT_EQ(b1->Layer(), l2);
    EXPECT_EQ(b4->Layer(), l3);
    EXPECT_FALSE(b4->CanEdit());
    EXPECT_FALSE(b4->Selected()); // not stored
    auto* b2 = dynamic_cast<TContainer*>(b1->GetItem(0));
    ASSERT_TRUE(b2);
    auto* b3 = dynamic_cast<TContainer*>(b2->GetItem(0));
    ASSERT_TRUE(b3);
    EXPECT_EQ(b3->Layer(), l1);
    EXPECT_TRUE(b3->Locked());
    // Writing the rebuilt tree again gives the original bytes.
    EXPECT_EQ(ToHex(RecordOf(back)), ToHex(bytes));
}

TEST_F(Records, GroupOnTheDefaultLayerComesBackOnItsParentsLayer)
{
    TLayer* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    TContainer tree(&Quorima, nullptr, nullptr, layer, ectContainer, ctElements);
    // The child sits on the project's default layer, while the root sits on layer.
    tree.NewChild<TContainer>(nullptr, Project->DefaultLayer(), ectContainer, ctElements);
    TContainer back(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    ReadInto(back, RecordOf(tree));
    // After reading, the child takes the layer of its parent rather than the default layer.
    EXPECT_EQ(dynamic_cast<TContainer*>(back.GetItem(0))->Layer(), layer);
}

TEST_F(Records, DamagedContainerRecordsRaiseReadErrors)
{
    TContainer group(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    group.NewChild<TContainer>(nullptr, nullptr, ectContainer, ctElements);
    const QByteArray good = RecordOf(group);
    // The body: list, type, locked, can-edit, empty layer link, count 1, null, then the child.
    const qsizetype body = good.indexOf(HexBytes("01 04 08 09 12 00 00 00 00 02 01 00"));
    // The pattern comes after the record's header, so a match must start past offset 0.
    ASSERT_GT(body, 0);
    // Offsets within the body: the count's two bytes start 9 bytes in, and the child record starts
    // 12 bytes in.
    const qsizetype count = body + 9;
    const qsizetype child = body + 12;
    // Every case breaks one part of the good record. Dropping the last 3 bytes leaves the stream
    // short, so that case reports a stream error. All the other cases carry readable but wrong
    // values.
    const struct { const char* what; QByteArray bytes; const char* message; } cases[] = {
        {"root type in a group", QByteArray(good).replace(body + 1, 1, "\x02"), "Invalid property value"},
        {"negative count", QByteArray(good).replace(count, 2, HexBytes("02 FF")), "Invalid property value"},
        {"huge count", QByteArray(good).replace(count, 2, HexBytes("04 FF FF FF 7F")), "Invalid property value"},
        {"child of unknown kind", QByteArray(good).replace(child, 5, HexBytes("01 09 00 00 00")), "Invalid property value"},
        {"layer in a group", QByteArray(good).replace(child, 5, HexBytes("01 07 00 00 00")), "Invalid property value"},
        {"cut short", good.left(good.size() - 3), "Stream read error"},
    };
    for (const auto& c : cases) {
        // A fresh target for each case, so one case's partial read cannot affect the next.
        TContainer target(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
        TValueReader reader(c.bytes);
        try {
            target.ReadDataFromStream(true, reader, TFileVersion::v2_0);
            // Reached only if the read succeeds, which counts as a failure for that case.
            ADD_FAILURE() << c.what;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
}

TEST_F(Records, DeepNestingIsRefused)
{
    // Half the limit written from the top, read back below a chain of the other half and more.
    const auto chain = [](TContainer& Top, int Depth) {
        // Adds Depth nested groups under Top and returns the innermost one.
        TContainer* inner = &Top;
        for (int i = 0; i < Depth; ++i)
            inner = inner->NewChild<TContainer>(nullptr, nullptr, ectContainer, ctElements);
        return inner;
    };
    TContainer tree(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    // Example with a limit of L: the tree is written with L/2+1 levels below its root, and read
    // below a chain also L/2+1 deep. Together that gives at least L+1 levels, even when L is odd.
    chain(tree, TContainer::kMaxNestingDepth / 2 + 1);
    const QByteArray bytes = RecordOf(tree);
    TContainer top(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    TContainer* back = chain(top, TContainer::kMaxNestingDepth / 2 + 1);
    TValueReader reader(bytes);
    // The message says why, in the user's language.
    TLanguageScope language(lgAzerbaijani);
    try {
        // The read starts at the innermost group of the chain, so the depth already above it
        // counts toward the limit.
        back->ReadDataFromStream(true, reader, TFileVersion::v2_0);
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        // Message 211 with the limit filled in, taken in the scoped language.
        EXPECT_EQ(e.Message(), FormatText(MessageText(211), {QString::number(TContainer::kMaxNestingDepth)}));
    }
}

// A project saves only what it can open again: the deepest group that may hold something is
// written and read back; one level more refuses the save before the file is touched.
TEST_F(Records, GroupsTooDeepToBeReadBackAreNotSaved)
{
    TLanguageScope language(lgTurkish);
    QTemporaryDir folder;
    // The file name holds non-ASCII characters, so the save has to handle such paths.
    const QString file = folder.filePath(QString::fromUtf8("Sınav.zentavio"));
    // A first, valid save whose bytes the failed save later in this test must leave untouched.
    Quorima.SaveToFile(2, 0, file);
    const QByteArray old = [&] {
        QFile saved(file);
        // The bytes are empty if the file cannot be opened.
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }();
    // Counts the containers above Container by following Container() up to the root.
    const auto depth = [](const TContainer* Container) {
        int levels = 0;
        for (const TContainer* c = Container->Container(); c; c = c->Container())
            ++levels;
        return levels;
    };
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    TContainer* inner = page;
    // The reader takes children down to the container with one level less above it than the limit.
    while (depth(inner) < TContainer::kMaxNestingDepth - 1)
        inner = inner->NewChild<TContainer>(page, nullptr, ectContainer, ctElements);
    // A panel in the deepest group, so that group holds something and must survive the round trip.
    inner->NewChild<TVisualPanel>(page, nullptr);
    TQuorima reread;
    // The round trip runs through an in-memory zip stream, so the file on disk is not used.
    reread.LoadFromStreamZip(Quorima.SaveToStreamZip(2, 0));
    const TContainer* deepest = dynamic_cast<const TPage*>(reread.Project()->PageContainer()->GetItem(0));
    // Walks down while each level holds exactly one group, and stops at the group holding the
    // panel.
    while (deepest && deepest->Count() == 1 && dynamic_cast<const TContainer*>(deepest->GetItem(0)))
        deepest = dynamic_cast<const TContainer*>(deepest->GetItem(0));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(depth(deepest), TContainer::kMaxNestingDepth - 1);
    EXPECT_EQ(deepest->Count(), 1);

    // One more group, holding its own panel, takes the tree one level past what the reader
    // accepts.
    inner->NewChild<TContainer>(page, nullptr, ectContainer, ctElements)->NewChild<TVisualPanel>(page, nullptr);
    try {
        Quorima.SaveToFile(2, 0, file);
        ADD_FAILURE() << "saved";
    } catch (const EQuorimaError& error) {
        // Message 207 in Turkish, the language set by the scope at the start of the test.
        EXPECT_EQ(error.Message(), MessageText(207, lgTurkish));
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The refused save left the file exactly as the first save wrote it.
    EXPECT_EQ(kept.readAll(), old);
}

namespace {

// The record of a root container of Type holding the given child records.
QByteArray RootRecord(TContainerType Type, const QList<QByteArray>& Children)
{
    TValueWriter writer;
    writer.WriteListBegin();
    writer.WriteEnum(ectContainer);
    writer.WriteEnum(stNone);
    writer.WriteEnum(veElement);
    writer.WriteListEnd();
    writer.WriteListBegin();
    writer.WriteString(QStringLiteral("Üslublar"));
    writer.WriteBoolean(true);
    writer.WriteListEnd();
    writer.WriteListBegin();
    writer.WriteEnum(Type);
    writer.WriteBoolean(false);
    writer.WriteBoolean(true);
    writer.WriteString(QString());
    // The count must equal the number of records appended below, or the reader would look for
    // missing children or leave bytes unread.
    writer.WriteInteger(int32_t(Children.size()));
    writer.WriteListEnd();
    QByteArray record = writer.TakeData();
    for (const QByteArray& child : Children)
        record += child;
    return record;
}

} // namespace

// A style of no known type is kept as a plain style, a name alone; a project among the children
// is read whole and let go, touching neither the container nor the open project.
TEST_F(Records, PlainStylesAreKeptAndStoredProjectsDiscarded)
{
    // A separate Quorima whose project has a name, a page, a table and a colour style, so any leak
    // into the open project would show.
    TQuorima other;
    other.SetProject(std::make_unique<TProject>(&other));
    TProject& stored = *other.Project();
    stored.SetName(QStringLiteral("Başqa"));
    stored.PageContainer()->NewChild<TPage>(nullptr); // Page1, as the open project's page below
    stored.TablesContainer()->NewChild<TTable>(nullptr);
    stored.ColorStylesContainer()->NewChild<TColorStyle>(nullptr)->SetColor(0xFF102030u);
    const QByteArray project = RecordOf(stored);

    TColorStyle ink(&Quorima, nullptr, nullptr, 0xFFABCDEFu);
    ink.AssignName(QStringLiteral("Mürəkkəb"));
    TStyle none(&Quorima, nullptr, nullptr, stNone);
    none.AssignName(QStringLiteral("Üslub"));
    // A style type value with no known kind, which the reader should keep as a plain style.
    TStyle unknown(&Quorima, nullptr, nullptr, TStyleType(9));
    unknown.AssignName(QStringLiteral("Стиль"));

    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    // The manager is registered now so that, after the reads, it can be checked to be the very
    // same object.
    Project->RegisterPageActionManager(page);
    const TPageActionManager* manager = Project->PageActionManager(page->Name());
    const struct {
        TContainerType Type;
        TContainer* Root;
    } roots[] = {{ctColorStyles, Project->ColorStylesContainer()}, {ctFontStyles, Project->FontStylesContainer()},
                 {ctStringStyles, Project->StringStylesContainer()}, {ctImageStyles, Project->ImageStylesContainer()}};
    for (const auto& root : roots) {
        SCOPED_TRACE(int(root.Type));
        // Order: the plain style, the stored project, the unknown-type style, and, for colours
        // only, a real colour style.
        QList<QByteArray> children{RecordOf(none), project, RecordOf(unknown)};
        if (root.Type == ctColorStyles)
            children.append(RecordOf(ink));
        ReadInto(*root.Root, RootRecord(root.Type, children));
        // The stored project is read but not kept, so there is one item fewer than the records
        // given.
        ASSERT_EQ(root.Root->Count(), children.size() - 1);
        for (int i : {0, 1}) {
            const TQuorimaComponent* plain = root.Root->GetItem(i);
            // Both the stNone style and the unknown-type style come back as exactly TStyle, not as
            // a subclass.
            EXPECT_EQ(typeid(*plain), typeid(TStyle));
            EXPECT_EQ(plain->ComponentType(), ectStyle);
            EXPECT_EQ(plain->StyleType(), stNone);
            EXPECT_EQ(plain->Name(), i == 0 ? none.Name() : unknown.Name());
            // Looking up the read style's link finds that same object, so the read registers it
            // with the project.
            EXPECT_EQ(Project->GetComponentFromLink_Global(plain->Link()), plain);
        }
        // Written back as the plain style it is: its header alone, of no style type.
        TStyle expected(&Quorima, nullptr, nullptr, stNone);
        expected.AssignName(unknown.Name());
        EXPECT_EQ(ToHex(RecordOf(*root.Root->GetItem(1))), ToHex(RecordOf(expected)));
    }
    // The colour style comes third, after the two plain styles, because the project was dropped.
    auto* read = dynamic_cast<TColorStyle*>(Project->ColorStylesContainer()->GetItem(2));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Color(), ink.Color());
    // Nothing of the stored project joined the open one.
    EXPECT_EQ(Quorima.Project(), Project);
    EXPECT_EQ(Project->PageContainer()->Count(), 1);
    EXPECT_EQ(Project->TablesContainer()->Count(), 0);
    EXPECT_EQ(Project->Name(), "");
    // The project holds still only one action manager, and the page's manager is the same object
    // as before.
    EXPECT_EQ(Project->ActionManager().Count(), 1);
    EXPECT_EQ(Project->PageActionManager(page->Name()), manager);

    // A plain style where no style belongs is damage, as any other kind there.
    const QByteArray misplaced = RootRecord(ctLayers, {RecordOf(none)});
    TValueReader reader(misplaced);
    // Layers accept no styles, so the plain style counts as damage and the read throws EReadError.
    EXPECT_THROW(Project->LayersContainer()->ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError);
}

// Projects stored inside projects count towards the nesting limit as groups do: the deepest chain
// within it opens, one level more fails with the limit's message and leaves the open project.
TEST_F(Records, ProjectsInsideProjectsStopAtTheNestingLimit)
{
    // Builds a chain of Projects projects, each held in the colour styles of the next. The
    // outermost becomes the holder's project and is written as a whole stream.
    const auto chain = [](int Projects) {
        TQuorima holder;
        auto inner = std::make_unique<TProject>(&holder);
        for (int i = 1; i < Projects; ++i) {
            auto outer = std::make_unique<TProject>(&holder);
            outer->ColorStylesContainer()->AppendChild(std::move(inner));
            inner = std::move(outer);
        }
        holder.SetProject(std::move(inner));
        TValueWriter writer;
        holder.WriteToStream(2, 0, writer);
        return writer.TakeData();
    };
    // kMaxNestingDepth+1 projects still open. The outermost replaces the open project, and the
    // ones inside are dropped.
    Quorima.ReadFromStream(chain(TContainer::kMaxNestingDepth + 1));
    TProject* open = Quorima.Project();
    ASSERT_NE(open, Project);
    // The nested projects are let go, so the colour styles hold nothing.
    EXPECT_EQ(open->ColorStylesContainer()->Count(), 0);

    TLanguageScope language(lgTurkish);
    try {
        // One project more goes past the limit.
        Quorima.ReadFromStream(chain(TContainer::kMaxNestingDepth + 2));
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), FormatText(MessageText(211), {QString::number(TContainer::kMaxNestingDepth)}));
    }
    // The failed read leaves in place the project opened before it.
    EXPECT_EQ(Quorima.Project(), open);
}

// A project stored among a page's elements is let go there too: the page and the snapshot its
// undo manager starts with hold the elements alone, in their order.
TEST_F(Records, StoredProjectsAmongElementsAreLetGo)
{
    TQuorima holder;
    holder.SetProject(std::make_unique<TProject>(&holder));
    auto* page = holder.Project()->PageContainer()->NewChild<TPage>(nullptr);
    page->SetName(QStringLiteral("Səhifə"));
    // Projects and panels alternate on the page: project, panel, project, panel.
    page->AppendChild(std::make_unique<TProject>(&holder));
    page->NewChild<TVisualPanel>(page, nullptr)->SetName(QStringLiteral("Çərçivə"));
    page->AppendChild(std::make_unique<TProject>(&holder));
    page->NewChild<TVisualPanel>(page, nullptr)->SetName(QStringLiteral("Рамка"));
    TValueWriter file;
    holder.WriteToStream(2, 0, file);

    Quorima.ReadFromStream(file.Data());
    auto* read = dynamic_cast<TPage*>(Quorima.Project()->PageContainer()->GetItem(0));
    ASSERT_NE(read, nullptr);
    const TPageActionManager* manager = Quorima.Project()->PageActionManager(read->Name());
    ASSERT_NE(manager, nullptr);
    // Loading gives the page's undo manager exactly one snapshot.
    ASSERT_EQ(manager->Count(), 1);
    // Both the page and that first snapshot must hold just the two panels, in the order they were
    // added.
    for (const TContainer* c : {static_cast<const TContainer*>(read), static_cast<const TContainer*>(manager->Snapshot(0))}) {
        ASSERT_EQ(c->Count(), 2);
        EXPECT_EQ(c->GetItem(0)->Name(), "Çərçivə");
        EXPECT_EQ(c->GetItem(1)->Name(), "Рамка");
    }
}
