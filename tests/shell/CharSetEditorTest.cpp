/*
 * Tests the character-set editor form through its own widgets. A fixture builds a set of labels
 * and fill flags, loads it into a shown form, and reads back both the grid rows and the form's
 * set. Each test drives the form with presses, header signals, actions or key clicks, then
 * compares the set's labels and flag string after each step. The last test runs the modal Execute
 * on a set under a Turkish language scope and closes it with Ok or Cancel from inside the shown
 * form.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "model/CharSet.h"
#include "model/TextTables.h"
#include "shell/FormEditCharSet.h"
#include "shell/TranslateForm.h"
#include "support/LanguageScope.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

class CharSetEditor : public ::testing::Test {
protected:
    // The form is shown at construction so that isVisible checks and visualRect lookups in the
    // tests see a laid-out grid.
    CharSetEditor() { Form.show(); }

    // Opens the editor on Labels and Flags.
    void Load(const QStringList& Labels, const QString& Flags)
    {
        TCharSet source;
        source.SetChars(Labels);
        source.SetFilledCells(Flags);
        Form.LoadCharSet(source);
        // LoadCharSet comes first and BuildEditor second, which gives the grid rows that
        // GridLabels and PressFlag read.
        Form.BuildEditor();
    }

    // Column 1 holds each row's label text; column 0 is the flag square that PressFlag presses.
    QStringList GridLabels() const
    {
        QStringList labels;
        for (int row = 0; row < Form.ValueListEditor->rowCount(); ++row)
            labels << Form.ValueListEditor->item(row, 1)->text();
        return labels;
    }

    // Preset types count from 1, so Type - 1 indexes kCharSetPresetActions, whose entries are
    // action object names; findChild returns null when no action has that name.
    QAction* Preset(int Type) const
    {
        return Form.findChild<QAction*>(QString::fromLatin1(kCharSetPresetActions[size_t(Type - 1)]));
    }

    // A press on the flag square of a row.
    void PressFlag(int Row)
    {
        // The press and release land at the centre of the row's column 0 cell, in viewport
        // coordinates, as a real click would.
        const QRect cell = Form.ValueListEditor->visualRect(Form.ValueListEditor->model()->index(Row, 0));
        QTest::mousePress(Form.ValueListEditor->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(Form.ValueListEditor->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The application comes before the window.
    struct TApplication {
        // Members are built in declaration order, so Application is constructed before Form, which
        // is a widget.
        TApplication() { EnsureQtApplication(); }
    } Application;
    TFormEditCharSet Form;
};

} // namespace

// An empty set hides the grid and counts zero lines; each preset then appends one label per
// character, each with flag 0.
TEST_F(CharSetEditor, PresetsAppendOneUnfilledLabelPerCharacter)
{
    Load({}, {});
    EXPECT_FALSE(Form.ValueListEditor->isVisible());
    EXPECT_EQ(Form.LabelNumberOfLines->text(), "Number of lines: 0");
    Preset(cstDigits)->trigger();
    EXPECT_TRUE(Form.ValueListEditor->isVisible());
    // Splitting with SkipEmptyParts turns the string into ten one-character labels.
    EXPECT_EQ(GridLabels(), QString("0123456789").split("", Qt::SkipEmptyParts));
    EXPECT_EQ(Form.CharSet().FilledCells(), "0000000000");
    EXPECT_EQ(Form.LabelNumberOfLines->text(), "Number of lines: 10");
    // The Russian preset appends to the ten digits: 10 + 33 letters gives 43, and index 16 is the
    // seventh letter, ё, after the ten digits.
    Preset(cstRussianLowerCase)->trigger();
    EXPECT_EQ(Form.CharSet().Count(), 43);
    EXPECT_EQ(Form.CharSet().Chars()[16], QString::fromUtf8("ё"));
    EXPECT_EQ(Form.CharSet().FilledCells().size(), 43);
}

TEST_F(CharSetEditor, PressesOnTheFlagColumnToggleOneCellAndTheTitleAllCells)
{
    Load({"a", "b", "c", "d"}, "0000");
    // A press on row 2's flag flips only that flag and also makes row 2 current.
    PressFlag(2);
    EXPECT_EQ(Form.CharSet().FilledCells(), "0010");
    EXPECT_EQ(Form.ValueListEditor->currentRow(), 2);
    PressFlag(2);
    EXPECT_EQ(Form.CharSet().FilledCells(), "0000");

    QHeaderView* header = Form.ValueListEditor->horizontalHeader();
    // Emitting the header signal directly exercises the form's response to a double click on
    // section 0, the flag title; with nothing filled, all four cells fill.
    emit header->sectionDoubleClicked(0);
    EXPECT_EQ(Form.CharSet().FilledCells(), "1111");
    emit header->sectionDoubleClicked(0);
    EXPECT_EQ(Form.CharSet().FilledCells(), "0000");
    PressFlag(1);
    emit header->sectionDoubleClicked(0); // some filled: all cleared
    EXPECT_EQ(Form.CharSet().FilledCells(), "0000");
    emit header->sectionDoubleClicked(1); // the value title does nothing
    EXPECT_EQ(Form.CharSet().FilledCells(), "0000");
}

TEST_F(CharSetEditor, RowOperationsKeepEveryFlagWithItsLabel)
{
    // Inserting at current row 1 puts an empty label with flag 0 before "b", so "011" becomes
    // "0011" and "b" and "c" keep their 1s.
    Load({"a", "b", "c"}, "011");
    Form.ValueListEditor->setCurrentCell(1, 1);
    Form.ActionInsertRow->trigger();
    EXPECT_EQ(Form.CharSet().Chars(), QStringList({"a", "", "b", "c"}));
    EXPECT_EQ(Form.CharSet().FilledCells(), "0011");
    EXPECT_EQ(GridLabels(), Form.CharSet().Chars());

    Form.ValueListEditor->setCurrentCell(0, 1);
    // Deleting row 0 removes "a" together with its 0, leaving "011".
    Form.ActionDeleteRow->trigger();
    EXPECT_EQ(Form.CharSet().Chars(), QStringList({"", "b", "c"}));
    EXPECT_EQ(Form.CharSet().FilledCells(), "011");

    // Adding appends an unfilled row at the end and makes it current: row 3 of four.
    Form.ActionAddRow->trigger();
    EXPECT_EQ(Form.CharSet().FilledCells(), "0110");
    EXPECT_EQ(Form.ValueListEditor->currentRow(), 3);
    EXPECT_EQ(Form.LabelNumberOfLines->text(), "Number of lines: 4");

    // Clearing empties both labels and flags and hides the grid again.
    Form.ActionClear->trigger();
    EXPECT_EQ(Form.CharSet().Count(), 0);
    EXPECT_EQ(Form.CharSet().FilledCells(), "");
    EXPECT_FALSE(Form.ValueListEditor->isVisible());
    EXPECT_EQ(Form.LabelNumberOfLines->text(), "Number of lines: 0");
}

TEST_F(CharSetEditor, DeletingTheOnlyLabelEmptiesTheSet)
{
    // Deleting the last row leaves a set of zero labels, zero flags and a hidden grid.
    Load({"x"}, "1");
    Form.ValueListEditor->setCurrentCell(0, 1);
    Form.ActionDeleteRow->trigger();
    EXPECT_EQ(Form.CharSet().Count(), 0);
    EXPECT_EQ(Form.CharSet().FilledCells(), "");
    EXPECT_FALSE(Form.ValueListEditor->isVisible());
}

TEST_F(CharSetEditor, FlagsThatDoNotMatchTheLabelsAreMadeToMatch)
{
    // A stored set with too few flags: the editor pads them, so that inserting cannot shift a
    // flag onto another label.
    Load({"a", "b", "c"}, "1");
    // One flag for three labels is padded with 0s to "100"; four flags for one label are cut to
    // "0".
    EXPECT_EQ(Form.CharSet().FilledCells(), "100");
    Load({"a"}, "0101");
    EXPECT_EQ(Form.CharSet().FilledCells(), "0");
}

TEST_F(CharSetEditor, TypedLabelsAndEnterMoveOn)
{
    Load({"a", "b"}, "00");
    // Setting the item text directly goes through the form's own change handling, which turns the
    // line break into a space.
    Form.ValueListEditor->item(0, 1)->setText("A\nB");
    EXPECT_EQ(Form.CharSet().Chars()[0], "A B"); // a label never holds a line break
    Form.ValueListEditor->setCurrentCell(0, 1);
    Form.ValueListEditor->editItem(Form.ValueListEditor->item(0, 1));
    // While editing, the inline editor is a QLineEdit child of the grid's viewport.
    auto* editor = Form.ValueListEditor->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    QTest::keyClick(editor, Qt::Key_Return);
    // Pending events are handled so that the committed text and the move to the next row are in
    // place before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.CharSet().Chars()[0], "typed");
    EXPECT_EQ(Form.ValueListEditor->currentRow(), 1);
    QTest::keyClick(Form.ValueListEditor, Qt::Key_Return);
    EXPECT_EQ(Form.ValueListEditor->currentRow(), 1); // the last row stays
}

// Execute works on the passed set so that only Ok writes the edits back: row 1 becomes "z" and row
// 0's flag flips, giving "11".
TEST(CharSetEditorExecute, OnlyOkHandsTheEditedCopyBack)
{
    EnsureQtApplication();
    TLanguageScope turkish(lgTurkish);
    TCharSet set;
    set.SetChars({"a", "b"});
    set.SetFilledCells("01");
    for (const bool ok : {false, true}) {
        // The callback checks the Turkish captions, edits row 1, toggles row 0's flag and then
        // closes with Ok or Cancel.
        WhenShown<TFormEditCharSet>([ok](TFormEditCharSet& form) {
            EXPECT_EQ(form.windowTitle(), CaptionText(183));
            EXPECT_EQ(form.findChild<QMenuBar*>()->actions().first()->text(), CaptionText(184));
            EXPECT_EQ(form.findChild<QAction*>("ActionAddTurkishUpperCase")->text(), CaptionText(196));
            EXPECT_EQ(form.ValueListEditor->horizontalHeaderItem(1)->text(), CaptionText(198));
            EXPECT_EQ(form.Button_Ok->text(), CaptionText(85));
            form.ValueListEditor->item(1, 1)->setText("z");
            form.ToggleFlag(0);
            (ok ? form.Button_Ok : form.Button_Cancel)->click();
        });
        // Execute returns true only for Ok; after Cancel the set keeps "a", "b" and "01".
        EXPECT_EQ(TFormEditCharSet::Execute(set), ok);
        EXPECT_EQ(set.Chars(), ok ? QStringList({"a", "z"}) : QStringList({"a", "b"}));
        EXPECT_EQ(set.FilledCells(), ok ? "11" : "01");
    }
}
