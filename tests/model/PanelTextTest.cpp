/*
 * Tests panel and text elements on a page: their stream records, reading them back from a page
 * record, cloning, drawing on a recording paint device and the SVG that Draw_JS writes. The
 * PanelsAndTexts fixture makes a page plus a string style and a font style, and NewText links each
 * new text to those two, so a test changes layout or font and then draws. Record scales the
 * painter by kPixelsPerMm, so element coordinates in millimetres reach the device as pixels, ten
 * times larger. TextLineLimit adds a wrapped text and a Lines helper that redraws it at a chosen
 * box height, so line-limit cases can be checked against the lines of a tall box.
 */
#include <QPainter>
#include <QtMath>

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/TextTables.h"
#include "model/VisualPanel.h"
#include "model/VisualText.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingPaintDevice.h"

namespace {

// Drawing is checked at 10 display pixels per millimetre.
constexpr double kPixelsPerMm = 10;

class PanelsAndTexts : public TModelFixture {
protected:
    PanelsAndTexts()
    {
        EnsureQtApplication();
        // The page takes the project's default layer, so elements made with Page->Layer() land on
        // that layer.
        Page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        Layout = Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr);
        Font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    }

    TVisualText* NewText()
    {
        // Without these two calls a new text uses the project's default styles, as
        // NewTextDefaultsAndCopies shows; here it uses the fixture's own styles, which tests then
        // change freely.
        auto* text = Page->NewChild<TVisualText>(Page, Page->Layer());
        text->StringStyleBridge()->SetStringStyle(Layout);
        text->FontStyleBridge()->SetFontStyle(Font);
        return text;
    }

    // Draws the element on a recording device under a millimetre transform.
    static void Record(const TVisualElement& Element, TRecordingPaintDevice& Device)
    {
        // The painter ends when g leaves scope, so the recording is complete before the caller
        // reads the device.
        QPainter g(&Device);
        // Coordinates are millimetres: a rectangle edge at x = -5 reaches the device at -50.
        g.scale(kPixelsPerMm, kPixelsPerMm);
        Element.Draw(g, false);
    }

    static QString Svg(const TVisualElement& Element)
    {
        QString sb;
        // Draw_JS appends to sb, so the string starts empty and holds only this element's markup.
        Element.Draw_JS(sb, false);
        return sb;
    }

    TPage* Page;
    TStringStyle* Layout;
    TFontStyle* Font;
};

// Each coordinate is compared on its own, and What labels the failing point.
void ExpectNear(QPointF Actual, QPointF Expected, double Tolerance, const char* What)
{
    EXPECT_NEAR(Actual.x(), Expected.x(), Tolerance) << What;
    EXPECT_NEAR(Actual.y(), Expected.y(), Tolerance) << What;
}

} // namespace

TEST_F(PanelsAndTexts, DefaultPanelRecordAndSvg)
{
    auto* panel = Page->NewChild<TVisualPanel>(Page, Page->Layer());
    // Both sides go through ToHex so that a mismatch prints as readable bytes.
    EXPECT_EQ(ToHex(RecordOf(*panel)),
              ToHex(HexBytes("01 08 00 01 00 01 06 06 \"Panel1\" 09 00"
                             " 01 08 08 09 12 00 00 00 00 00"
                             " 01 00 00 00 00 00 00 00 00 00 00 20 41 00 00 20 41 00"
                             " 01 0F CD CC CC 3D 00"
                             " 01 00 12 00 00 00 00 00"
                             " 01 01 12 00 00 00 00 00")));
    // Writing for v1_0 gives the same bytes as the default, so nothing in a panel record depends
    // on the version.
    EXPECT_EQ(RecordOf(*panel, TFileVersion::v1_0), RecordOf(*panel));
    // A default panel is 10 x 10 at the origin, with a white fill and a black 0.10 stroke, both
    // fully opaque.
    EXPECT_EQ(Svg(*panel), "<rect x = \"0.00\" y=\"0.00\" width=\"10.00\" height=\"10.00\" "
                           "style=\"fill:rgb(255,255,255);stroke-width:0.10;stroke:rgb(0,0,0);"
                           "fill-opacity:1.00;stroke-opacity:1.00\"/>\r\n");
}

TEST_F(PanelsAndTexts, ElementsComeBackFromTheirPageRecord)
{
    // Colours are alpha, red, green, blue from the high byte down, so this is half-transparent
    // red.
    auto* brush = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0x80FF0000u);
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* panel = Page->NewChild<TVisualPanel>(Page, layer);
    panel->SetLineWidth(0.5f);
    panel->BrushColorStyleBridge()->SetColorStyle(brush);
    panel->Rect()->Assign({-3, 4, 20, 5});
    auto* text = NewText();
    text->SetBox(true);
    text->SetText("Name \u0259");
    text->SetLocked(true);
    const QByteArray record = RecordOf(*Page);

    auto* copy = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
    TValueReader reader(record);
    // The fresh page reads both children from the record and becomes their page.
    copy->ReadDataFromStream(true, reader, TFileVersion::v2_0);
    // AtEnd shows that the whole record was consumed, with nothing left behind for a following
    // reader.
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(copy->Count(), 2);
    auto* panel2 = dynamic_cast<TVisualPanel*>(copy->GetItem(0));
    auto* text2 = dynamic_cast<TVisualText*>(copy->GetItem(1));
    ASSERT_TRUE(panel2 && text2);
    EXPECT_EQ(panel2->LineWidth(), 0.5f);
    // The layer and styles come back as the same objects, found in the project's containers, not
    // as new copies.
    EXPECT_EQ(panel2->Layer(), layer);
    EXPECT_EQ(panel2->Rect()->RectF(), (TRectF{-3, 4, 20, 5}));
    EXPECT_EQ(panel2->BrushColorStyleBridge()->ColorStyle(), brush);
    // The line colour was never set, so it comes back as the project's default.
    EXPECT_EQ(panel2->LineColorStyleBridge()->ColorStyle(), Project->DefaultLineColorStyle());
    EXPECT_TRUE(text2->Box());
    EXPECT_EQ(text2->Text(), "Name \u0259");
    EXPECT_TRUE(text2->Locked());
    EXPECT_EQ(text2->Page(), copy);
    EXPECT_EQ(text2->FontStyleBridge()->FontStyle(), Font);
    EXPECT_EQ(text2->StringStyleBridge()->StringStyle(), Layout);
    // Writing the read text again gives the original bytes, so reading loses none of its fields.
    EXPECT_EQ(RecordOf(*text2), RecordOf(*text));

    // Elements belong in pages and groups only.
    TValueWriter writer;
    // These fields follow a hand-made Layers header, and the panel's record is appended after
    // them, so the layers container meets a panel among its children.
    writer.WriteListBegin();
    writer.WriteEnum(ctLayers);
    writer.WriteBoolean(false);
    writer.WriteBoolean(true);
    writer.WriteString("");
    writer.WriteInteger(1);
    writer.WriteListEnd();
    const QByteArray bytes = HexBytes("01 06 00 00 00 01 06 06 \"Layers\" 09 00") + writer.Data() + RecordOf(*panel);
    TValueReader layersReader(bytes);
    TContainer layers(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctLayers);
    layers.AssignName("Layers");
    // A panel inside a layers container must make reading fail with EReadError, not be accepted.
    EXPECT_THROW(layers.ReadDataFromStream(true, layersReader, TFileVersion::v2_0), EReadError);
}

TEST_F(PanelsAndTexts, NewTextDefaultsAndCopies)
{
    auto* text = Page->NewChild<TVisualText>(Page, Page->Layer());
    EXPECT_EQ(text->Name(), "Text1");
    // NewText keeps this 48 x 16 default, and the rotation and alignment tests depend on that
    // size.
    EXPECT_EQ(text->Rect()->RectF(), (TRectF{0, 0, 48, 16}));
    EXPECT_EQ(text->Text(), CaptionText(165));
    EXPECT_EQ(text->LineWidth(), 0.1f);
    EXPECT_FALSE(text->Box());
    EXPECT_EQ(text->FontStyleBridge()->FontStyle(), Project->DefaultFontStyle());
    EXPECT_EQ(text->StringStyleBridge()->StringStyle(), Project->DefaultStringStyle());

    text->SetText("Copy me");
    text->FontStyleBridge()->SetFontStyle(Font);
    // CloneInto returns a base pointer, so the cast also checks that the clone is still a text.
    auto* copy = dynamic_cast<TVisualText*>(text->CloneInto(Page));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text(), "Copy me");
    EXPECT_EQ(copy->FontStyleBridge()->FontStyle(), Font);
    // The clone gets its own bridge, owned by the clone and pointing at the same font style.
    EXPECT_NE(copy->FontStyleBridge(), text->FontStyleBridge());
    EXPECT_EQ(copy->FontStyleBridge()->Owner(), copy);
    // Resetting the clone's bridge must not reach the original, which would happen if the two
    // shared one bridge.
    copy->FontStyleBridge()->SetDefault();
    EXPECT_EQ(text->FontStyleBridge()->FontStyle(), Font);
}

TEST_F(PanelsAndTexts, HiddenLayerDrawsNothing)
{
    auto* hidden = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    hidden->SetVisible(false);
    auto* panel = Page->NewChild<TVisualPanel>(Page, hidden);
    auto* text = NewText();
    // The box is switched on so that a visible layer would draw shapes, and the empty result comes
    // from the hidden layer alone.
    text->SetBox(true);
    text->SetLayer(hidden);
    // Both elements run through the same checks as base pointers.
    for (const TVisualElement* element : {static_cast<TVisualElement*>(panel), static_cast<TVisualElement*>(text)}) {
        TRecordingPaintDevice device;
        Record(*element, device);
        EXPECT_TRUE(device.Shapes().empty());
        EXPECT_TRUE(device.Texts().empty());
        EXPECT_EQ(Svg(*element), "");
    }
}

TEST_F(PanelsAndTexts, PanelFillsThenOutlines)
{
    auto* panel = Page->NewChild<TVisualPanel>(Page, Page->Layer());
    // (-5, 2, 10, 4) mm becomes (-50, 20, 100, 40) px after the fixture's scale.
    panel->Rect()->Assign({-5, 2, 10, 4});
    panel->SetLineWidth(0.3f);
    panel->BrushColorStyleBridge()->SetColorStyle(Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0x8000FF00u));
    TRecordingPaintDevice device;
    Record(*panel, device);
    // The order is fixed: the fill, drawn without a pen, comes first, then the outline, drawn
    // without a brush.
    ASSERT_EQ(device.Shapes().size(), 2u);
    const TRecordedShape& fill = device.Shapes()[0];
    const TRecordedShape& outline = device.Shapes()[1];
    EXPECT_EQ(fill.Outline.boundingRect(), QRectF(-50, 20, 100, 40));
    EXPECT_EQ(fill.Brush.color().rgba(), 0x8000FF00u);
    EXPECT_EQ(fill.Pen.style(), Qt::NoPen);
    EXPECT_EQ(outline.Outline.boundingRect(), QRectF(-50, 20, 100, 40));
    EXPECT_EQ(outline.Brush.style(), Qt::NoBrush);
    // The outline uses the default line colour, opaque black.
    EXPECT_EQ(outline.Pen.color().rgba(), 0xFF000000u);
    // The pen width stays in millimetres, as set, because the painter transform does the scaling.
    EXPECT_FLOAT_EQ(float(outline.Pen.widthF()), 0.3f);
}

TEST_F(PanelsAndTexts, TextRectangleFollowsIndentAndAlignment)
{
    const TRectF rect{10, 20, 50, 40};
    // Rect (10, 20, 50, 40) with indent (2, 4): Near as a measure gives (12, 24, 48, 36) and
    // Centre gives the same, while Far keeps x and y but adds the indent to the size, (12, 24, 52,
    // 44). As a percentage, 2% of 50 is 1 and 4% of 40 is 1.6, so Near gives (11, 21.6, 49, 38.4),
    // and Far horizontally widens to 51.
    const struct {
        TIndentType type;
        StringAlignment h, v;
        TRectF expected;
    } cases[] = {
        {itMeasure, StringAlignmentNear, StringAlignmentNear, {12, 24, 48, 36}},
        {itMeasure, StringAlignmentCenter, StringAlignmentCenter, {12, 24, 48, 36}},
        {itMeasure, StringAlignmentFar, StringAlignmentFar, {12, 24, 52, 44}},
        {itPercent, StringAlignmentNear, StringAlignmentNear, {11, 21.6f, 49, 38.4f}},
        {itPercent, StringAlignmentFar, StringAlignmentNear, {11, 21.6f, 51, 38.4f}},
    };
    for (const auto& c : cases) {
        Layout->SetIndentType(c.type);
        // The indent is set after the type in each case, because the type decides how the same
        // pair is read.
        Layout->Indent()->Assign({2, 4});
        Layout->SetHorizontalAlignment(c.h);
        Layout->SetVerticalAlignment(c.v);
        const TRectF r = TVisualText::TextRect(rect, *Layout);
        EXPECT_FLOAT_EQ(r.X, c.expected.X);
        EXPECT_FLOAT_EQ(r.Y, c.expected.Y);
        EXPECT_FLOAT_EQ(r.Width, c.expected.Width);
        EXPECT_FLOAT_EQ(r.Height, c.expected.Height);
    }
}

TEST_F(PanelsAndTexts, TextLandsWhereItsAlignmentPutsIt)
{
    auto* text = NewText();
    text->SetText("Wide");
    text->Rect()->Assign({0, 0, 48, 16});
    Font->SetEmSize(5);
    // The box edges in device pixels are the 48 x 16 mm rectangle times kPixelsPerMm.
    const double left = 0, right = 480, top = 0, bottom = 160;
    const struct {
        StringAlignment h, v;
    } cases[] = {
        {StringAlignmentNear, StringAlignmentNear},
        {StringAlignmentCenter, StringAlignmentCenter},
        {StringAlignmentFar, StringAlignmentFar},
    };
    for (const auto& c : cases) {
        Layout->SetHorizontalAlignment(c.h);
        Layout->SetVerticalAlignment(c.v);
        TRecordingPaintDevice device;
        Record(*text, device);
        ASSERT_EQ(device.Texts().size(), 1u);
        const TRecordedText& run = device.Texts()[0];
        EXPECT_EQ(run.Text, "Wide");
        // The measure is the gap between the run and the edge its alignment names; for Centre it
        // is the distance between midpoints. The vertical tolerance is wider because ascent and
        // descent depend on the font.
        const double x = c.h == StringAlignmentNear ? run.Start.x() - left
            : c.h == StringAlignmentFar              ? right - run.End.x()
                                                     : (run.Start.x() + run.End.x()) / 2 - (left + right) / 2;
        const double y = c.v == StringAlignmentNear ? run.Top.y() - top
            : c.v == StringAlignmentFar              ? bottom - run.Bottom.y()
                                                     : (run.Top.y() + run.Bottom.y()) / 2 - (top + bottom) / 2;
        EXPECT_NEAR(x, 0, 1.5) << c.h;
        EXPECT_NEAR(y, 0, 3) << c.v;
        // The em size is in millimetres: a 5 mm font is roughly 50 pixels from ascent to descent.
        EXPECT_NEAR(run.Bottom.y() - run.Top.y(), 50, 15);
        // The run's pen carries the font style's colour, compared as a raw RGBA value.
        EXPECT_EQ(run.Pen.color().rgba(), Font->Color());
    }
}

TEST_F(PanelsAndTexts, RotatedTextTurnsBoxAndTextAboutTheCentre)
{
    auto* text = NewText();
    text->SetBox(true);
    text->SetText("Up");
    // A 90 degree angle turns clockwise on screen, where y grows downward.
    Layout->SetAngle(90);
    Font->SetEmSize(4);
    Font->SetStyle(fsBold | fsItalic | fsUnderline);
    TRecordingPaintDevice device;
    Record(*text, device);
    ASSERT_GE(device.Shapes().size(), 2u); // the box, then its outline, then the underline
    // The 48 x 16 box turned clockwise about (24, 8) spans 16 x 48 around the same centre.
    const QRectF box = device.Shapes()[0].Outline.boundingRect();
    ExpectNear(box.topLeft(), {160, -160}, 1e-3, "box top left");
    ExpectNear(box.bottomRight(), {320, 320}, 1e-3, "box bottom right");
    // The second shape, the outline, has the same bounds as the fill.
    EXPECT_EQ(device.Shapes()[1].Outline.boundingRect(), box);

    ASSERT_EQ(device.Texts().size(), 1u);
    const TRecordedText& run = device.Texts()[0];
    const QPointF direction = run.End - run.Start;
    EXPECT_NEAR(qRadiansToDegrees(std::atan2(direction.y(), direction.x())), 90, 1e-6);
    // Top of the turned text rectangle is the box's right edge; near alignment starts at its top.
    EXPECT_NEAR(run.Top.x(), 320, 1.5);
    EXPECT_NEAR(run.Start.y(), -160, 1.5);
    // Style bits combine with |, and each one reaches the drawn QFont; strike-out was not set, so
    // it stays off.
    EXPECT_TRUE(run.Font.bold());
    EXPECT_TRUE(run.Font.italic());
    EXPECT_TRUE(run.Font.underline());
    EXPECT_FALSE(run.Font.strikeOut());
}

TEST_F(PanelsAndTexts, WrappingTrimmingAndTheTerminatingZero)
{
    auto* text = NewText();
    // A 20 mm wide box with a 4 mm font cannot hold the six words on one line, so wrapping must
    // give several runs.
    text->Rect()->Assign({0, 0, 20, 40});
    Font->SetEmSize(4);
    text->SetText(QStringLiteral("one two three four five six"));
    TRecordingPaintDevice wrapped;
    Record(*text, wrapped);
    EXPECT_GT(wrapped.Texts().size(), 1u);

    // With wrapping off and ellipsis trimming, one run remains; it ends in U+2026 and stays inside
    // the 200 px right edge.
    Layout->SetFlags(StringFlagBit(sfNoWrap));
    Layout->SetTrimming(StringTrimmingEllipsisCharacter);
    TRecordingPaintDevice trimmed;
    Record(*text, trimmed);
    ASSERT_EQ(trimmed.Texts().size(), 1u);
    EXPECT_TRUE(trimmed.Texts()[0].Text.endsWith(QChar(0x2026)));
    EXPECT_LE(trimmed.Texts()[0].End.x(), 200.5);

    // A zero character ends the text, so "cd" is never drawn. Trimming is off so that no ellipsis
    // changes the run.
    text->SetText(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    Layout->SetTrimming(StringTrimmingNone);
    TRecordingPaintDevice cut;
    Record(*text, cut);
    ASSERT_EQ(cut.Texts().size(), 1u);
    EXPECT_EQ(cut.Texts()[0].Text, "ab");
}

TEST_F(PanelsAndTexts, TextSvgLines)
{
    auto* text = NewText();
    text->Rect()->Assign({10, 20, 40, 10});
    text->SetText("a<b & c");
    Font->SetName("Title");
    Font->SetFamilyName("Arial");
    Font->SetEmSize(3.5f);
    Font->SetStyle(fsBold | fsUnderline | fsStrikeOut);
    Font->SetColor(0x800000FFu);
    Layout->SetAngle(90);
    Layout->SetHorizontalAlignment(StringAlignmentFar);
    Layout->SetVerticalAlignment(StringAlignmentCenter);
    // The rotation centre is the rectangle's centre, (10 + 40/2, 20 + 10/2) = (30, 25). Far
    // becomes text-anchor end, Centre becomes a middle baseline, 0x800000FF becomes rgb(0,0,255)
    // with opacity 0.50, and the markup characters are escaped.
    EXPECT_EQ(Svg(*text),
              "<style> .Title { font-family:\"Arial\";font-size:3.50px;font-weight:\"bold\";font-style:\"normal\";"
              "text-decoration:\"underline line-through\"} </style>\r\n"
              "<text alignment-baseline=\"middle\" text-anchor=\"end\" x=\"30.00\" y=\"25.00\" "
              "style=\"fill:rgb(0,0,255);fill-opacity:0.50\" transform=\"rotate(90.00,30.00,25.00)\" class=\"Title\">"
              "a&lt;b &amp; c</text>\r\n");

    text->SetBox(true);
    // SetDefault returns the bridge to the project's default font style, whose class and Tahoma 10
    // appear below.
    text->FontStyleBridge()->SetDefault();
    Layout->SetHorizontalAlignment(StringAlignmentNear);
    Layout->SetVerticalAlignment(StringAlignmentNear);
    text->SetText("x");
    const QString svg = Svg(*text);
    // With the box on, the rect comes first and is turned by the same rotation as the text; Near
    // alignment gives a hanging baseline and a start anchor.
    EXPECT_TRUE(svg.startsWith("<rect x = \"10.00\" y=\"20.00\" width=\"40.00\" height=\"10.00\" "
                               "transform=\"rotate(90.00,30.00,25.00)\" style=\"fill:rgb(255,255,255);"
                               "stroke-width:0.10;stroke:rgb(0,0,0);fill-opacity:1.00;stroke-opacity:1.00\"/>\r\n<style> "
                               ".DefaultPageFontStyleName { font-family:\"Tahoma\";font-size:10.00px;"
                               "font-weight:\"normal\";font-style:\"normal\"} </style>\r\n"
                               "<text alignment-baseline=\"hanging\" text-anchor=\"start\""))
        << svg.toStdString();
}

TEST_F(PanelsAndTexts, ALayerLinkThatFindsNoLayerLeavesTheElementOnItsPagesLayer)
{
    TContainer* layers = Project->LayersContainer();
    auto* pageLayer = layers->NewChild<TLayer>(nullptr);
    auto* own = layers->NewChild<TLayer>(nullptr);
    const QByteArray record = RecordOf(*Page->NewChild<TVisualPanel>(Page, own)); // link "1"
    auto* target = Project->PageContainer()->NewChild<TPage>(nullptr, pageLayer);

    const auto readLayer = [&] {
        // The panel starts without a layer, so any layer it ends with comes from the record or
        // from the fallback.
        auto* panel = target->NewChild<TVisualPanel>(target, nullptr);
        TValueReader reader(record);
        panel->ReadDataFromStream(true, reader, TFileVersion::v2_0);
        return panel->Layer();
    };
    EXPECT_EQ(readLayer(), own);
    // Extracting the last layer leaves the recorded link pointing past the end of the container.
    auto taken = layers->Extract(own);
    EXPECT_EQ(readLayer(), pageLayer); // out of range
    // The new colour style takes the index the extracted layer had, so the link now finds an
    // object that is not a layer.
    layers->NewChild<TColorStyle>(nullptr);
    EXPECT_EQ(readLayer(), pageLayer); // not a layer
}

// Lines of a wrapped text as an unlimited box draws them, and the box heights that hold some of
// them: the line limit must keep exactly the lines that fit, wherever the alignment puts them.
class TextLineLimit : public PanelsAndTexts {
protected:
    TextLineLimit()
    {
        Text = NewText();
        // A 24 mm wide box breaks these five words into several 4 mm lines.
        Text->SetText(QStringLiteral("Şükür İsmayılov Ğəncə Ürək Çiçək"));
        Font->SetEmSize(4);
    }

    std::vector<TRecordedText> Lines(float Height)
    {
        // Only the height varies between calls; the width of 24 mm fixes where the lines break.
        Text->Rect()->Assign({0, 0, 24, Height});
        TRecordingPaintDevice device;
        Record(*Text, device);
        return device.Texts();
    }

    TVisualText* Text;
};

TEST_F(TextLineLimit, OnlyLinesThatFitWhollyAreDrawn)
{
    // At 200 mm nothing is cut, so this is the full list of lines, and the spacing of the first
    // two tops gives the line height in millimetres.
    const std::vector<TRecordedText> all = Lines(200);
    ASSERT_GE(all.size(), 4u);
    const double lineHeight = (all[1].Top.y() - all[0].Top.y()) / kPixelsPerMm; // millimetres
    Layout->SetFlags(StringFlagBit(sfLineLimit));
    const struct {
        const char* name;
        StringAlignment vertical;
        double lines; // the box's height in lines
        size_t whole;
    } cases[] = {
        {"two and a half lines, near", StringAlignmentNear, 2.5, 2},
        {"two and a half lines, centred", StringAlignmentCenter, 2.5, 2},
        {"two and a half lines, far", StringAlignmentFar, 2.5, 2},
        {"three lines and a hair", StringAlignmentNear, 3.05, 3},
        {"just under one line", StringAlignmentCenter, 0.95, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout->SetVerticalAlignment(c.vertical);
        const double height = c.lines * lineHeight;
        const std::vector<TRecordedText> drawn = Lines(float(height));
        ASSERT_EQ(drawn.size(), c.whole);
        if (drawn.empty())
            continue;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].Text, all[i].Text);
        // The kept lines lie in the box and the alignment places them as one block.
        const double top = drawn.front().Top.y() / kPixelsPerMm;
        const double bottom = drawn.back().Bottom.y() / kPixelsPerMm;
        EXPECT_GE(top, -0.05);
        EXPECT_LE(bottom, height + 0.05);
        // For 2.5 lines with Far, the two kept lines sit 0.5 line heights below the top; with
        // Centre, 0.25.
        const double block = c.whole * lineHeight;
        const double expectedTop = c.vertical == StringAlignmentNear ? 0
            : c.vertical == StringAlignmentFar                       ? height - block
                                                                     : (height - block) / 2;
        // Tops are measured from the unlimited first line's top, since that top is not exactly at
        // 0.
        EXPECT_NEAR(drawn.front().Top.y() / kPixelsPerMm - all[0].Top.y() / kPixelsPerMm, expectedTop, 0.2);
    }

    Layout->SetFlags(0); // without the flag the cut line is drawn too
    Layout->SetVerticalAlignment(StringAlignmentNear);
    // Without the flag, the third line, which is only half inside, is drawn as well.
    EXPECT_GE(Lines(float(2.5 * lineHeight)).size(), 3u);
}

TEST_F(TextLineLimit, LineBreaksOfATextThatDoesNotWrapCountAsLines)
{
    // Explicit line breaks with no wrapping give exactly one run per line.
    Text->SetText(QStringLiteral("Birinci sətir\nВторая строка\nÜçüncü satır"));
    Layout->SetFlags(StringFlagBit(sfNoWrap));
    const std::vector<TRecordedText> all = Lines(200);
    ASSERT_EQ(all.size(), 3u);
    const double lineHeight = (all[1].Top.y() - all[0].Top.y()) / kPixelsPerMm;
    Layout->SetFlags(StringFlagBit(sfNoWrap) | StringFlagBit(sfLineLimit));
    // 2.6 line heights hold two whole lines; the third would be cut, so it is dropped.
    const std::vector<TRecordedText> drawn = Lines(float(2.6 * lineHeight));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].Text, "Birinci sətir");
    EXPECT_EQ(drawn[1].Text, QStringLiteral("Вторая строка"));
    // A box without height has no bottom: the text stands at its position whole.
    EXPECT_EQ(Lines(0).size(), 3u);
}

TEST_F(TextLineLimit, SvgWritesTheLineOnlyWhenItFitsTheRectangle)
{
    Font->SetEmSize(10);
    const struct {
        StringAlignment vertical;
        float height;
        bool written;
    } cases[] = {
        // The line hangs from the centre: it needs half the rectangle below the centre.
        {StringAlignmentNear, 20, true},   {StringAlignmentNear, 19, false},
        {StringAlignmentCenter, 10, true}, {StringAlignmentCenter, 9, false},
        {StringAlignmentFar, 20, true},    {StringAlignmentFar, 19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << " " << c.height);
        Text->Rect()->Assign({5, -8, 30, c.height});
        Layout->SetVerticalAlignment(c.vertical);
        Layout->SetFlags(0);
        const QString whole = Svg(*Text);
        Layout->SetFlags(StringFlagBit(sfLineLimit));
        // With the flag, the output is either exactly the unlimited SVG or nothing at all.
        EXPECT_EQ(Svg(*Text), c.written ? whole : QString());
        Text->SetBox(true); // the box stays, only the text goes
        EXPECT_TRUE(Svg(*Text).startsWith("<rect"));
        EXPECT_EQ(Svg(*Text).contains("<text"), c.written);
        // The box is turned off again so the next case starts from the same state.
        Text->SetBox(false);
    }
}
