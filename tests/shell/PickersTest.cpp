/*
 * Tests the pickers that let a style or script reference choose a component from the project's
 * structure tree. The Pickers fixture adds two colour styles and a script; each test sets a
 * bridge's current target, queues a callback with WhenShown that acts on the modal form once it is
 * shown, then checks what Execute returned and what the bridge holds. Rows walks the tree model
 * depth first, Focus moves the tree's focus and asserts that it moved, and IsCheckerboard accepts
 * an image made only of white and light grey. The last tests cover the colour and image preview
 * renderers and the icon index chosen for each kind of component.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include "model/Actions.h"
#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Script.h"
#include "model/StructureTree.h"
#include "model/ScriptBridge.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/TextTables.h"
#include "model/VisualSet.h"
#include "shell/FormSelectComponent.h"
#include "support/ModelFixture.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

class Pickers : public TModelFixture {
protected:
    // Clear has the same RGB as Red but an alpha of zero, so previews and hex text must show
    // transparency rather than red.
    Pickers()
    {
        EnsureQtApplication();
        Red = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0xFFFF0000u);
        Clear = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0x00FF0000u);
        Script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    }

    // The texts of the tree's rows, depth first.
    static QStringList Rows(const TFormSelectComponent& Form, const QModelIndex& Parent = {})
    {
        // Each row's text comes from the form's RowText for the node's component and is followed
        // at once by its children's rows, so a parent always comes before its subtree.
        QStringList rows;
        for (int row = 0; row < Form.Structure->rowCount(Parent); ++row) {
            const QModelIndex node = Form.Structure->index(row, 0, Parent);
            rows << Form.RowText(*Form.Structure->Component(node)) << Rows(Form, node);
        }
        return rows;
    }

    static void Focus(TFormSelectComponent& Form, const TQuorimaComponent* Component)
    {
        // ASSERT_EQ in a void helper only returns from the helper, so after a failed focus the
        // calling test goes on and reports more failures.
        Form.FocusComponent(Component);
        ASSERT_EQ(Form.FocusedComponent(), Component);
    }

    static bool IsCheckerboard(const QImage& Image)
    {
        // The last row and column are skipped; every other pixel must be opaque white or opaque
        // 0xBFBFBF grey.
        for (int y = 0; y < Image.height() - 1; ++y)
            for (int x = 0; x < Image.width() - 1; ++x)
                if (const QRgb p = Image.pixel(x, y); p != 0xFFFFFFFFu && p != 0xFFBFBFBFu)
                    return false;
        return true;
    }

    // Made in the constructor, so every test's tree already lists them under the colour styles and
    // the scripts.
    TColorStyle* Red;
    TColorStyle* Clear;
    TScript* Script;
};

} // namespace

TEST_F(Pickers, OkTakesOnlyAComponentOfThePickersKind)
{
    // A brush colour reference set to Red, so the form opens with Red focused.
    TColorStyleBridge bridge(&Quorima, nullptr, cbtBrush);
    bridge.SetColorStyle(Red);
    WhenShown<TFormSelectColorStyle>([this](TFormSelectColorStyle& form) {
        EXPECT_EQ(form.windowTitle(), CaptionText(167));
        EXPECT_EQ(form.Button_Ok->text(), CaptionText(24));
        EXPECT_EQ(form.ButtonClear->text(), CaptionText(43));
        EXPECT_EQ(form.Tree->objectName(), "VST_Structure_ColorStyles");
        EXPECT_EQ(form.FocusedComponent(), Red); // the current target is focused
        // The tree lists the project, its colour style container and the two styles in creation
        // order, each style's text indented by twelve blanks.
        EXPECT_EQ(Rows(form), QStringList({Project->Name(), Project->ColorStylesContainer()->Name(),
                                           QString(12, ' ') + Red->Name(), QString(12, ' ') + Clear->Name()}));
        // The project and the container are not colour styles: Ok on either keeps the form open.
        for (const TQuorimaComponent* refused : {static_cast<TQuorimaComponent*>(Project),
                                                 static_cast<TQuorimaComponent*>(Project->ColorStylesContainer())}) {
            Focus(form, refused);
            form.Button_Ok->click();
            EXPECT_TRUE(form.isVisible());
        }
        Focus(form, Clear);
        // Ok on a colour style closes the form; Execute then returns true, the bridge holds Clear
        // and the project is marked changed.
        form.Button_Ok->click();
    });
    EXPECT_TRUE(TFormSelectColorStyle::Execute(bridge));
    EXPECT_EQ(bridge.Style(), Clear);
    EXPECT_TRUE(Quorima.Changed());
}

TEST_F(Pickers, ClearRestoresTheDefaultOfTheReferencesKind)
{
    // Clear sets the default of the reference's kind: a brush reference gets the project's default
    // brush colour, a line reference its default line colour.
    for (const TColorBridgeType type : {cbtBrush, cbtLine}) {
        TColorStyleBridge bridge(&Quorima, nullptr, type);
        bridge.SetColorStyle(Red);
        WhenShown<TFormSelectColorStyle>([](TFormSelectColorStyle& form) { form.ButtonClear->click(); });
        EXPECT_TRUE(TFormSelectColorStyle::Execute(bridge));
        EXPECT_EQ(bridge.Style(), type == cbtBrush ? static_cast<TStyle*>(Project->DefaultBrushColorStyle())
                                                   : static_cast<TStyle*>(Project->DefaultLineColorStyle()));
    }
    // A font reference made with false falls back to the project's default font style on Clear.
    TFontStyleBridge font(&Quorima, nullptr, false); // a panel's font: no default of its own
    WhenShown<TFormSelectFontStyle>([](TFormSelectFontStyle& form) { form.ButtonClear->click(); });
    EXPECT_TRUE(TFormSelectFontStyle::Execute(font));
    EXPECT_EQ(font.Style(), Project->DefaultFontStyle());

    // For a script reference Clear means no script at all: the bridge ends with nullptr while
    // Execute still returns true.
    TScriptBridge script(&Quorima, nullptr);
    script.SetScript(Script);
    WhenShown<TFormSelectScript>([](TFormSelectScript& form) {
        EXPECT_EQ(form.Button_Ok->text(), CaptionText(85));
        form.ButtonClear->click();
    });
    EXPECT_TRUE(TFormSelectScript::Execute(script));
    EXPECT_EQ(script.Script(), nullptr);
}

TEST_F(Pickers, CancelAndCloseLeaveTheReference)
{
    TScriptBridge script(&Quorima, nullptr);
    script.SetScript(Script);
    // Cancel and closing both make Execute return false and leave the script in place, even though
    // focus was cleared first.
    for (const bool close : {false, true}) {
        WhenShown<TFormSelectScript>([close](TFormSelectScript& form) {
            form.FocusComponent(nullptr);
            if (close)
                form.close();
            else
                form.Button_Cancel->click();
        });
        EXPECT_FALSE(TFormSelectScript::Execute(script));
        EXPECT_EQ(script.Script(), Script);
    }
    // No callback is queued for this call; Execute must return false without waiting on a modal
    // form.
    Quorima.SetProject(nullptr);
    EXPECT_FALSE(TFormSelectScript::Execute(script)); // no project: nothing to pick from, nothing shown
}

TEST_F(Pickers, ATargetOutsideTheTreeOpensWithNothingFocused)
{
    // The image reference's target lies outside the tree, so nothing is focused and Ok keeps the
    // form open until a picture is focused.
    TImageStyleBridge bridge(&Quorima, nullptr, false); // the project's default picture, not in the tree
    auto* picture = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    WhenShown<TFormSelectImageStyle>([picture](TFormSelectImageStyle& form) {
        EXPECT_EQ(form.FocusedComponent(), nullptr);
        form.Button_Ok->click();
        EXPECT_TRUE(form.isVisible());
        form.FocusComponent(picture);
        // The signal is emitted directly on the current index, which FocusComponent has just moved
        // to the picture.
        emit form.Tree->doubleClicked(form.Tree->currentIndex()); // a double click acts as Ok
    });
    EXPECT_TRUE(TFormSelectImageStyle::Execute(bridge));
    EXPECT_EQ(bridge.Style(), picture);
}

TEST_F(Pickers, FontRowsShowSizeTransparencyAndTheStylesOwnFont)
{
    // The size 12.5 and the alpha 0x80, which is 128, appear in the row text; bold, italic, the
    // family and the RGB part of the colour go into the row's drawing options.
    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    font->SetFamilyName("Serif");
    font->SetEmSize(12.5f);
    font->SetColor(0x80102030u);
    font->SetStyle(fsBold | fsItalic);
    TFontStyleBridge bridge(&Quorima, nullptr, true);
    WhenShown<TFormSelectFontStyle>([this, font](TFormSelectFontStyle& form) {
        // The font row comes last in the tree and shows the size with four decimals and the
        // colour's alpha as its transparency.
        EXPECT_EQ(Rows(form).last(), font->Name() + "  { size: 12.5000, transparency = 128 }");
        // The font style container starts expanded in this picker.
        EXPECT_TRUE(form.Tree->isExpanded(form.Structure->GetNodeForData(Project->FontStylesContainer())));
        QStyleOptionViewItem row;
        row.font = form.Tree->font();
        // DecorateRow changes the option in place; its text colour drops the alpha, leaving red
        // 0x10, green 0x20 and blue 0x30.
        form.DecorateRow(row, *font);
        EXPECT_TRUE(row.font.bold());
        EXPECT_TRUE(row.font.italic());
        EXPECT_EQ(row.font.family(), QFont("Serif").family());
        EXPECT_EQ(row.palette.color(QPalette::Text), QColor(0x10, 0x20, 0x30));
        form.Button_Cancel->click();
    });
    EXPECT_FALSE(TFormSelectFontStyle::Execute(bridge));
}

TEST_F(Pickers, ColourPreviewAndHexShowTransparencyAsCheckerboard)
{
    TColorStyleBridge bridge(&Quorima, nullptr, cbtBrush);
    bridge.SetColorStyle(Clear);
    WhenShown<TFormSelectColorStyle>([this](TFormSelectColorStyle& form) {
        // The hex panel follows the focused style: Clear's value when the form opens, Red's after
        // focusing it.
        EXPECT_EQ(form.PanelHex->text(), "ARGB:#00FF0000");
        form.FocusComponent(Red);
        EXPECT_EQ(form.PanelHex->text(), "ARGB:#FFFF0000");
        form.Button_Cancel->click();
    });
    TFormSelectColorStyle::Execute(bridge);

    // A fully transparent colour renders as the checkerboard alone, an opaque one covers it, and
    // with no style the pixel stays zero, transparent black.
    EXPECT_TRUE(IsCheckerboard(RenderColorPreview(QSize(40, 20), Clear)));
    const QImage opaque = RenderColorPreview(QSize(40, 20), Red);
    EXPECT_EQ(opaque.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(RenderColorPreview(QSize(40, 20), nullptr).pixel(5, 5), 0u); // nothing focused
}

TEST_F(Pickers, ImagePreviewFitsThePictureOrShowsTheCheckerboardAlone)
{
    // A style without a picture previews as the checkerboard alone.
    TImageStyle style(&Quorima, nullptr, nullptr);
    EXPECT_TRUE(IsCheckerboard(RenderImagePreview(QSize(100, 100), &style)));

    // PngBytes encodes a solid blue picture of 200 x 100; its 2:1 shape leaves room above and
    // below it in a square box.
    style.LoadFromBytes(PngBytes(200, 100, QColor(Qt::blue).rgba()));
    const QImage preview = RenderImagePreview(QSize(101, 101), &style);
    // 100 pixels wide, 50 high, centred vertically: the bands above and below stay checkerboard.
    EXPECT_EQ(preview.pixel(50, 50), QColor(Qt::blue).rgba());
    EXPECT_NE(preview.pixel(50, 10), QColor(Qt::blue).rgba());
    EXPECT_NE(preview.pixel(50, 90), QColor(Qt::blue).rgba());
    EXPECT_EQ(preview.pixel(0, 50), 0xFF000000u); // outlined in black
}

TEST_F(Pickers, NodeIconsFollowTheComponentKind)
{
    // The visual set sits inside a container on a page, so components nested in elements are
    // covered as well as top-level ones.
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
    auto* group = page->NewChild<TContainer>(page, page->Layer(), ectContainer, ctElements);
    auto* set = group->NewChild<TVisualSet>(page, page->Layer());
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    auto* image = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    const std::pair<const TQuorimaComponent*, int> cases[] = {
        {Project, 0}, {page, 1}, {Script, 3}, {Project->PageContainer(), 4}, {group, 5}, {layer, 6},
        {Red, 7},     {font, 8}, {image, 17}, {set, 14}};
    // Each component's name goes into the failure message, so a mismatch shows which kind got the
    // wrong index.
    for (const auto& [component, icon] : cases)
        EXPECT_EQ(NodeIconIndex(*component), icon) << component->Name().toStdString();
}
