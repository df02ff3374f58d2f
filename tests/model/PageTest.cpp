/*
 * Tests of the page model: the paper-size table, the defaults of a new page, how paper type,
 * orientation and size keep each other in step, and where the corner marks and the two page codes
 * are placed, written to SVG and painted to pixels. A second fixture builds a page with every
 * member changed. It checks that the page's stream record reads back byte for byte on both file
 * versions and survives a whole project file. It also checks that the record fails on truncation,
 * on duplicate page names and on the wrong root kind, and that clones come out whole and bound to
 * themselves.
 */
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/TextTables.h"
#include "model/Visual2DCODE.h"
#include "model/VisualMatchPoint.h"
#include "model/ZlibFrame.h"
#include "support/Hex.h"
#include "support/LanguageScope.h"
#include "support/ModelFixture.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

// Fixture that makes pages as children of the project's page container.
class Pages : public TModelFixture {
protected:
    TPage* NewPage() { return Project->PageContainer()->NewChild<TPage>(nullptr); }

    // A page with its paper set; the change mark cleared.
    TPage* PageOf(TPageType Type, TPageOrientation Orientation = poPortrait)
    {
        TPage* page = NewPage();
        page->SetPageOrientation(Orientation);
        // The detour through ptUSER is needed because setting the type a page already has (A4 on a
        // new page) leaves its size untouched; orientation goes first so the type that follows
        // sizes the paper in it.
        page->SetPageType(ptUSER);
        page->SetPageType(Type);
        // Clearing the change mark lets callers assert only on the changes they make afterwards.
        Quorima.SetChanged(false);
        return page;
    }
};

// The order matches the corner order asserted in NewPageHasTheDefaults: clockwise from the left
// top.
std::vector<TVisualMatchPoint*> MatchPointsOf(const TPage* page)
{
    return {page->MatchPointLeftTop(), page->MatchPointRightTop(), page->MatchPointRightBottom(),
            page->MatchPointLeftBottom()};
}

} // namespace

TEST(PaperTable, SizesAndTypesBothWays)
{
    // Each row gives a width, a height and an orientation with the type expected back; the pair
    // must match a table entry in that orientation, so 257 x 182 is B5 JIS only in landscape, and
    // 215.9 x 355.6 matches nothing while 304.8 x 355.6 is legal.
    const struct { float x, y; TPageOrientation orientation; TPageType type; } cases[] = {
        {182, 257, poPortrait, ptB5_JIS},
        {257, 182, poLandscape, ptB5_JIS},
        {182, 182, poPortrait, ptUSER},
        {304.8f, 355.6f, poPortrait, ptLEGAL},
        {215.9f, 355.6f, poPortrait, ptUSER},
        {297, 210, poPortrait, ptUSER}, // the orientation is not derived from the size
        {279.4f, 431.8f, poPortrait, ptTABLOID},
        {420, 594, poPortrait, ptA2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPage::SetPageTypeForSize(c.x, c.y, c.orientation), c.type) << c.x << " x " << c.y;

    // x and y start at 1 and 2 so the checks show that both outputs are written.
    float x = 1, y = 2;
    TPage::SetSizeForPageType(ptA4, poLandscape, x, y);
    EXPECT_EQ(x, 297);
    EXPECT_EQ(y, 210);
    // LETTER_8 in portrait yields 279.4 x 304.8, the pair the next loop relies on.
    TPage::SetSizeForPageType(ptLETTER_8, poPortrait, x, y);
    EXPECT_EQ(x, 279.4f);
    EXPECT_EQ(y, 304.8f);
    // ptUSER and values beyond the enumeration leave x and y as the LETTER_8 call set them:
    // nothing is written for them.
    for (const TPageType beyond : {ptUSER, TPageType(13), TPageType(200)}) {
        TPage::SetSizeForPageType(beyond, poPortrait, x, y);
        EXPECT_EQ(x, 279.4f);
        EXPECT_EQ(y, 304.8f);
    }
}

// A new page is A4 portrait input, yet its size is 0 x 0: the default type is never applied to the
// size.
TEST_F(Pages, NewPageHasTheDefaults)
{
    TPage* page = NewPage();
    EXPECT_EQ(page->Name(), "Page1");
    EXPECT_EQ(page->Layer(), Project->DefaultLayer());
    EXPECT_EQ(page->Page(), nullptr);
    EXPECT_EQ(page->PageType(), ptA4);
    EXPECT_EQ(page->PageKind(), pkInput);
    EXPECT_EQ(page->PageOrientation(), poPortrait);
    EXPECT_EQ(page->Size()->PointF(), (TPointF{0, 0}));
    EXPECT_EQ(page->MatchPointsLineWidth(), 0.8f);
    EXPECT_EQ(page->ProjectPageIdentifier()->identifier(), ""); // a new page registers nothing
    const TVisualMatchPoint_Align corners[] = {mpaLeftTop, mpaRightTop, mpaRightBottom, mpaLeftBottom};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MatchPointsOf(page)[size_t(i)]->Align(), corners[i]);
}

TEST_F(Pages, PaperTypeAndOrientationSetTheSize)
{
    TPage* page = NewPage();
    Quorima.SetChanged(false);
    page->SetPageType(ptA4); // the same value: the size stays 0 x 0
    EXPECT_FALSE(Quorima.Changed());
    EXPECT_EQ(page->Size()->PointF(), (TPointF{0, 0}));
    // A3 and then back to A4 are two real changes; the second one fills in 210 x 297.
    page->SetPageType(ptA3);
    page->SetPageType(ptA4);
    EXPECT_TRUE(Quorima.Changed());
    EXPECT_EQ(page->Size()->PointF(), (TPointF{210, 297}));

    // Landscape swaps the sides to 297 x 210; a new type then takes the current orientation, so A5
    // comes out 210 x 148.
    page->SetPageOrientation(poLandscape);
    EXPECT_EQ(page->Size()->PointF(), (TPointF{297, 210}));
    page->SetPageType(ptA5);
    EXPECT_EQ(page->Size()->PointF(), (TPointF{210, 148}));
    page->SetPageOrientation(poPortrait);
    EXPECT_EQ(page->Size()->PointF(), (TPointF{148, 210}));
    // Setting the orientation the page already has is no change and leaves the mark clear.
    Quorima.SetChanged(false);
    page->SetPageOrientation(poPortrait);
    EXPECT_FALSE(Quorima.Changed());

    // Bytes beyond the enumerations change nothing but themselves.
    page->SetPageType(TPageType(200));
    page->SetPageOrientation(TPageOrientation(9));
    EXPECT_EQ(page->Size()->PointF(), (TPointF{148, 210}));
    EXPECT_EQ(page->PageType(), TPageType(200));
}

// Sizing from the other side: each size value re-derives the type from the table, and a full match
// also re-places the corner marks.
TEST_F(Pages, SizeChangesRederiveTheTypeAndReplaceTheMarks)
{
    TPage* page = NewPage();
    page->SetPageType(ptUSER);
    Quorima.SetChanged(false);
    // With only the width set, 210 x 0 matches no table entry, so the type stays ptUSER, but the
    // project is still marked changed.
    page->Size()->SetSizeValue(0, 210);
    EXPECT_EQ(page->PageType(), ptUSER);
    EXPECT_TRUE(Quorima.Changed());
    page->Size()->SetSizeValue(1, 297);
    EXPECT_EQ(page->PageType(), ptA4);
    // The mark centre is half the paper less an inset of 6 mm: 105 − 6 = 99 and 148.5 − 6 = 142.5.
    EXPECT_EQ(page->MatchPointRightBottom()->Center(), (TPointF{99, 142.5f}));

    Quorima.SetChanged(false);
    // Writing the height the page already has neither changes nor marks anything.
    page->Size()->SetSizeValue(1, 297);
    EXPECT_FALSE(Quorima.Changed());
}

TEST_F(Pages, MarksAndCodesArePlacedFromTheCorners)
{
    TPage* page = PageOf(ptA4);
    // Each mark sits 6 mm in from its corner of the 210 x 297 paper, centred at (±99, ±142.5).
    EXPECT_EQ(page->MatchPointLeftTop()->Center(), (TPointF{-99, -142.5f}));
    EXPECT_EQ(page->MatchPointRightTop()->Center(), (TPointF{99, -142.5f}));
    EXPECT_EQ(page->MatchPointRightBottom()->Center(), (TPointF{99, 142.5f}));
    EXPECT_EQ(page->MatchPointLeftBottom()->Center(), (TPointF{-99, 142.5f}));
    // Both codes are 8 mm squares whose top lies 4 above the bottom marks' centre row (142.5 − 4 =
    // 138.5); the example code starts at x 79, and the project code starts 16 mm further left, at
    // 63.
    EXPECT_EQ(page->ProjectPageIdentifier()->Rect()->RectF(), (TRectF{63, 138.5f, 8, 8}));
    EXPECT_EQ(page->ExampleIdentifier()->Rect()->RectF(), (TRectF{79, 138.5f, 8, 8}));

    page->SetMatchPointsMargin(5);
    page->SetMatchPointsRadius(2);
    // With margin 5 and radius 2 the inset is 7: −105 + 7 = −98 and −148.5 + 7 = −141.5; the
    // example code shrinks to 4 x 4, its top at 141.5 − 2 = 139.5.
    EXPECT_EQ(page->MatchPointLeftTop()->Center(), (TPointF{-98, -141.5f}));
    EXPECT_EQ(page->ExampleIdentifier()->Rect()->RectF(), (TRectF{88, 139.5f, 4, 4}));

    // A mark of no known corner keeps its centre.
    page->MatchPointLeftTop()->SetAlign(TVisualMatchPoint_Align(7));
    page->MatchPointLeftTop()->SetCenter({1, 2});
    page->SetMatchPointsMargin(3);
    EXPECT_EQ(page->MatchPointLeftTop()->Center(), (TPointF{1, 2}));
}

// The page code's text is the project name and the page name joined by a bar, and its value is the
// TMiniHash array of that text.
TEST_F(Pages, RenamingWritesThePageCode)
{
    Project->SetName("Exam");
    TPage* page = NewPage();
    // A second page, Page2, gives the rename below a name to clash with.
    NewPage();
    page->SetName("Math");
    EXPECT_EQ(page->ProjectPageIdentifier()->identifier(), "Exam|Math");
    EXPECT_EQ(page->ProjectPageIdentifier()->IdValue(), TMiniHash::GetHashArray("Exam|Math"));

    // Renaming onto a sibling's name throws and leaves the code as it was.
    EXPECT_THROW(page->SetName("Page2"), EQuorimaError);
    EXPECT_EQ(page->ProjectPageIdentifier()->identifier(), "Exam|Math");

    // AdaptPagesIDS rewrites the code of every page with the new project name, including Page2,
    // which was never renamed.
    Project->SetName("Final");
    Project->AdaptPagesIDS();
    EXPECT_EQ(page->ProjectPageIdentifier()->identifier(), "Final|Math");
    EXPECT_EQ(dynamic_cast<TPage*>(Project->PageContainer()->GetItem(1))->ProjectPageIdentifier()->identifier(),
              "Final|Page2");
}

// Draw_JS appends SVG text; its last argument selects the printed output rather than the screen
// view.
TEST_F(Pages, ViewSwitchesHideOnScreenOnlyAndOutputPagesShowNoMarks)
{
    TPage* page = PageOf(ptA4);
    const auto svg = [&](bool print) {
        QString sb;
        page->Draw_JS(sb, nullptr, print);
        return sb;
    };
    // The paper outline is the A4 sheet centred on the origin, starting at (−105, −148.5).
    const QString outline = QStringLiteral(
        "<rect x = \"-105.00\" y=\"-148.50\" width=\"210.00\" height=\"297.00\" style=\"fill:none;stroke-width:0.00;stroke:black\"/>\r\n");
    const QString full = svg(false);
    EXPECT_TRUE(full.startsWith(outline));
    // Four marks of three ellipses each: rings of radius 4 and 2.4 and a filled dot of 0.8, all
    // about the mark centre.
    EXPECT_EQ(full.count(QStringLiteral("<ellipse")), 12);
    EXPECT_TRUE(full.contains(QStringLiteral(
        "<ellipse cx = \"-99.00\" cy=\"-142.50\" rx=\"4.00\" ry=\"4.00\" style=\"fill:none;stroke-width:0.80;stroke:black\"/>\r\n"
        "<ellipse cx = \"-99.00\" cy=\"-142.50\" rx=\"2.40\" ry=\"2.40\" style=\"fill:none;stroke-width:0.80;stroke:black\"/>\r\n"
        "<ellipse cx = \"-99.00\" cy=\"-142.50\" rx=\"0.80\" ry=\"0.80\" style=\"fill:black\"/>\r\n")));

    page->SetShowIdentifiers(false);
    page->SetShowMatchPoints(false);
    EXPECT_EQ(svg(false), outline);
    // The two switches hide codes and marks on screen only; the printed SVG stays as it was before
    // they were turned off.
    EXPECT_EQ(svg(true), full);

    // An output page prints only the outline.
    page->SetPageKind(pkOutput);
    EXPECT_EQ(svg(true), outline);
    page->SetPageKind(TPageKind(7)); // only input pages carry codes and marks
    EXPECT_EQ(svg(true), outline);
}

// The page drawn at 10 pixels per millimetre with its centre at the image centre.
TEST_F(Pages, DrawnMarksAndCodesLandOnTheirPixels)
{
    constexpr double kScale = 10;
    TPage* page = PageOf(ptA6);
    page->ProjectPageIdentifier()->Setidentifier("Exam|Math");
    page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());

    const QSize pixels(int(page->Size()->X() * kScale), int(page->Size()->Y() * kScale));
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        // Translating first and scaling second puts the page origin at the image centre with 10
        // pixels per millimetre.
        g.translate(pixels.width() / 2.0, pixels.height() / 2.0);
        g.scale(kScale, kScale);
        page->Draw(g, nullptr, false, false, false);
    }
    // A sample counts as black when its grey level is under 128; x and y are millimetres from the
    // page centre, scaled by 10 and floored to a pixel.
    const auto black = [&](double x, double y) {
        const QRgb pixel = image.pixel(int(std::floor(pixels.width() / 2.0 + x * kScale)),
                                       int(std::floor(pixels.height() / 2.0 + y * kScale)));
        return qGray(pixel) < 128;
    };

    for (const TVisualMatchPoint* point : MatchPointsOf(page)) {
        const TPointF c = point->Center();
        // Along each axis out from a mark centre: the dot at 0, a gap at 1.6, the 2.4 ring, a gap
        // at 3.2 and the 4.0 ring.
        for (const auto& [distance, expected] : {std::pair{0.0, true}, {1.6, false}, {2.4, true}, {3.2, false}, {4.0, true}}) {
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                EXPECT_EQ(black(c.X + dx * distance, c.Y + dy * distance), expected)
                    << "mark " << point->Align() << " at " << distance << " mm";
        }
    }
    for (const TVisual2DCODE* code : {page->ProjectPageIdentifier(), page->ExampleIdentifier()}) {
        const TRectF r = code->Rect()->RectF();
        // Each code is an 8 x 8 grid sampled at its cell centres; cell (i, j) is black exactly
        // when bit j of byte i of IdValue is set, so row i draws byte i with its lowest bit
        // leftmost.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(black(r.X + (j + 0.5) * r.Width / 8, r.Y + (i + 0.5) * r.Height / 8),
                          bool(code->IdValue()[size_t(i)] & (1 << j)))
                    << code->identifier().toStdString() << " cell " << i << "," << j;
    }
}

namespace {

// A page with every member away from its default and a group holding a group.
class PageRecords : public Pages {
protected:
    TPage* RichPage()
    {
        Project->SetName("Exam");
        auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
        // Landscape B5 JIS paper: 257 x 182 mm.
        TPage* page = PageOf(ptB5_JIS, poLandscape);
        page->SetName("Math");
        page->SetLayer(layer);
        page->SetPageKind(TPageKind(7)); // as a script may store it
        page->SetShowIdentifiers(false);
        page->SetMatchPointsLineWidth(0.5f);
        page->SetShowMatchPoints(false);
        page->SetOrigin({1.5f, -2});
        page->SetScale(1.25f);
        page->SetActualScale(3.5f);
        page->SetActualTranslate({10, 20});
        page->SetReverseActualScale(1 / 3.5f);
        page->SetViewRect({-1, -2, 300, 200});
        page->ExampleIdentifier()->Setidentifier("000000000000|40E6E1B2C3D4E5F6");
        page->MatchPointRightTop()->SetCenter({7, 8}); // stored as is, never re-placed
        // A group inside a group checks that nested items are written and read back with their
        // page.
        auto* group = page->NewChild<TContainer>(page, layer, ectContainer, ctElements);
        group->NewChild<TContainer>(page, layer, ectContainer, ctElements);
        return page;
    }
};

} // namespace

// Each file version is written, read into a page outside any container, and written again; both
// records must agree to the byte, and the reader must be at its end.
TEST_F(PageRecords, PageRecordRoundTripsByteForByte)
{
    TPage* page = RichPage();
    for (const TFileVersion version : {TFileVersion::v1_0, TFileVersion::v2_0}) {
        const QByteArray record = RecordOf(*page, version);
        TPage back(&Quorima, nullptr, nullptr);
        TValueReader reader(record);
        back.ReadDataFromStream(true, reader, version);
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(ToHex(RecordOf(back, version)).toStdString(), ToHex(record).toStdString());

        EXPECT_EQ(back.Name(), "Math");
        // The layer comes back as the very object the project holds, not as a copy.
        EXPECT_EQ(back.Layer(), page->Layer());
        EXPECT_EQ(back.PageType(), ptB5_JIS);
        EXPECT_EQ(back.PageKind(), TPageKind(7));
        EXPECT_EQ(back.PageOrientation(), poLandscape);
        EXPECT_EQ(back.Size()->PointF(), (TPointF{257, 182}));
        EXPECT_EQ(back.ViewRect(), page->ViewRect());
        EXPECT_EQ(back.MatchPointRightTop()->Center(), (TPointF{7, 8}));
        EXPECT_EQ(back.ProjectPageIdentifier()->identifier(), "Exam|Math");
        EXPECT_EQ(back.ExampleIdentifier()->IdValue(), page->ExampleIdentifier()->IdValue());
        ASSERT_EQ(back.Count(), 1);
        // The innermost item reports the page it was read into, not the page that was written.
        EXPECT_EQ(dynamic_cast<TContainer*>(back.GetItem(0))->GetItem(0)->Page(), &back);
    }
}

// Only a prefix is compared: the container part, with the name Page1 in it, and then the page's
// own members up to the size and the first mark.
TEST_F(PageRecords, PageRecordLayoutAfterTheContainerPart)
{
    TPage* page = PageOf(ptA4);
    const QByteArray record = RecordOf(*page);
    const QByteArray container = HexBytes("01 02 00 00 00  01 06 05 \"Page1\" 09 00"
                                          "  01 04 08 09 12 00 00 00 00 02 00 00");
    const QByteArray pageMembers = HexBytes(
        "01 03 00 00 09 0F 00 00 00 40 0F 00 00 80 40 0F CD CC 4C 3F 09"
        " 00 00 00 00 00 00 00 00  0F 00 00 80 3F  0F 00 00 00 00  00 00 00 00 00 00 00 00  0F 00 00 00 00"
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00"
        "  01 00 00 52 43 00 80 94 43 00"                 // size 210 x 297
        "  01 00 00 00 C6 C2 00 80 0E C3 00");            // left-top mark at (-99, -142.5)
    // The record must be longer than the expected prefix, since more members follow the first
    // mark.
    ASSERT_GT(record.size(), container.size() + pageMembers.size());
    EXPECT_EQ(ToHex(record.left(container.size() + pageMembers.size())).toStdString(),
              ToHex(container + pageMembers).toStdString());
}

// The whole project is written, read back and written again; equal output shows that the read
// keeps everything the second write needs.
TEST_F(PageRecords, PagesComeBackThroughTheProjectFile)
{
    RichPage();
    PageOf(ptA4);
    TValueWriter first;
    Quorima.WriteToStream(2, 0, first);
    Quorima.ReadFromStream(first.Data());
    TValueWriter second;
    Quorima.WriteToStream(2, 0, second);
    EXPECT_EQ(ToHex(second.Data()).toStdString(), ToHex(first.Data()).toStdString());

    TProject* read = Quorima.Project();
    // Reading replaces the project object rather than refilling the old one.
    ASSERT_NE(read, Project);
    ASSERT_EQ(read->PageContainer()->Count(), 2);
    auto* math = dynamic_cast<TPage*>(read->PageContainer()->GetItem(0));
    ASSERT_NE(math, nullptr);
    // Layer references resolve into the read project: the Math page to its first layer, the plain
    // page to its default layer.
    EXPECT_EQ(math->Layer(), read->LayersContainer()->GetItem(0));
    EXPECT_EQ(dynamic_cast<TPage*>(read->PageContainer()->GetItem(1))->Layer(), read->DefaultLayer());
}

// Pages are known by their names (their undo histories, the sheets they read): a file holding two
// pages of one name stops the read with "Duplicates not allowed", and the open project stays.
TEST_F(PageRecords, TwoPagesOfOneNameStopTheReadAndKeepTheOpenProject)
{
    // AssignName, unlike SetName, takes a name without the clash check, so two pages named Page1
    // can be written.
    Project->AssignName("Exam");
    for (const TPageType type : {ptA4, ptA5}) {
        PageOf(type)->AssignName("Page1");
    }
    TValueWriter written;
    Quorima.WriteToStream(2, 0, written);
    const TProject* open = Quorima.Project();
    Quorima.SetChanged(false);
    // Messages come out in Russian here; the expected text is also taken inside this scope.
    TLanguageScope language(lgRussian);
    // The same bytes are read plain and zlib-deflated through LoadFromStreamZip, and both paths
    // must refuse them.
    for (const bool zipped : {false, true}) {
        try {
            if (zipped)
                Quorima.LoadFromStreamZip(DeflateZlib(written.Data()));
            else
                Quorima.ReadFromStream(written.Data());
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), MessageText(348));
        }
        // After the failure the open project is still in place and not marked changed.
        EXPECT_EQ(Quorima.Project(), open);
        EXPECT_FALSE(Quorima.Changed());
    }
}

TEST_F(PageRecords, DamagedPageRecordsAreRejected)
{
    TPage* page = RichPage();
    const QByteArray record = RecordOf(*page);
    // Every seventh length short of the whole record, starting from empty, must throw EReadError
    // rather than yield a partial page.
    for (qsizetype cut = 0; cut < record.size(); cut += 7) {
        TPage back(&Quorima, nullptr, nullptr);
        const QByteArray cutShort = record.left(cut);
        TValueReader reader(cutShort);
        EXPECT_THROW(back.ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError) << cut;
    }
    // Pages live only in the pages root: the same root record read as a tables root fails.
    TValueWriter writer;
    Project->PageContainer()->WriteDataToStream(writer, TFileVersion::v2_0);
    QByteArray asTables = writer.Data();
    // The byte 3 past the searched pattern holds the root's kind, as the ASSERT confirms before it
    // is overwritten with ctTables.
    const qsizetype typeByte = asTables.indexOf(HexBytes("09 00 01 00 08 09")) + 3;
    ASSERT_EQ(asTables[typeByte], char(ctPages));
    asTables[typeByte] = char(ctTables);
    TContainer tables(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctTables);
    TValueReader reader(asTables);
    // A tables root refuses the page record and keeps no part of it.
    EXPECT_THROW(tables.ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError);
    EXPECT_EQ(tables.Count(), 0);
}

TEST_F(PageRecords, ClonesAreWholeAndBoundToThemselves)
{
    TPage* page = RichPage();
    auto* clone = dynamic_cast<TPage*>(page->CloneInto(Project->PageContainer()));
    ASSERT_NE(clone, nullptr);
    // CloneInto adds the copy to the page container under the fresh name Math1.
    EXPECT_EQ(clone->Name(), "Math1");
    EXPECT_EQ(clone->Layer(), page->Layer());
    // Apart from the name, the records agree.
    clone->AssignName(page->Name());
    // Once AssignName makes the names equal, the clone and the original write identical records.
    EXPECT_EQ(ToHex(RecordOf(*clone)).toStdString(), ToHex(RecordOf(*page)).toStdString());

    // The clone's elements and codes belong to the clone: they outlive the original.
    auto* group = dynamic_cast<TContainer*>(clone->GetItem(0));
    EXPECT_EQ(group->Page(), clone);
    EXPECT_EQ(group->GetItem(0)->Page(), clone);
    EXPECT_EQ(clone->ExampleIdentifier()->Page(), clone);
    // Index 0 is the original Math page; the clone's example code must still draw after the
    // original is gone.
    Project->PageContainer()->Delete(0);
    clone->SetShowIdentifiers(true);
    QString svg;
    clone->ExampleIdentifier()->Draw_JS(svg, false);
    EXPECT_FALSE(svg.isEmpty());

    // A free-standing copy, as the undo list keeps them; its size still re-derives the type.
    auto snapshot = CloneFreeStanding(*clone, &Quorima);
    // CloneFreeStanding gives a copy with no container, like the snapshots the undo list keeps.
    EXPECT_EQ(snapshot->Container(), nullptr);
    EXPECT_EQ(snapshot->Size()->PointF(), clone->Size()->PointF());
    snapshot->Size()->SetSizeValue(0, 182);
    snapshot->Size()->SetSizeValue(1, 257);
    // The snapshot keeps its landscape orientation, so 182 x 257 matches no entry and the type
    // becomes ptUSER; the clone still measures 257 wide, so the two do not share a size.
    EXPECT_EQ(snapshot->PageType(), ptUSER); // landscape: 182 x 257 does not fit
    EXPECT_EQ(clone->Size()->X(), 257);
}
