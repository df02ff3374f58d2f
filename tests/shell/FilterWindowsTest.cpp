/*
 * Tests the data set view's filter windows against a four-pupil table: the column header's filter
 * list, the custom filter form, the filter builder with its file dialogs, and the filter bar. Each
 * test runs once per language, and every expected text is read from the caption tables at run
 * time, so it follows the language the fixture set. Modal windows are driven by WhenShown
 * callbacks, which must be registered before the call that opens the window. Messages the windows
 * would show are collected in the fixture's Dialogs and checked after the window closes.
 */
#include "model/FieldVisualParams.h"
#include "model/TextTables.h"
#include "shell/ColumnFilter.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FilterBar.h"
#include "shell/FilterEditors.h"
#include "shell/FilterFile.h"
#include "shell/FormCustomFilter.h"
#include "shell/FormFilterBuilder.h"
#include "shell/FrameDataSet.h"
#include "shell/GridTexts.h"
#include "support/FakeDialogs.h"
#include "support/TableFixture.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Op = TFilterOperator;
using Group = TFilterGroupOperator;

// The language of the tables and of the grid's texts for one test, as the main window's
// translation sets them; both come back afterwards.
class TGridLanguage {
public:
    // The current index is saved in the initializer list, before the body changes it, so the
    // destructor can put back whatever was active before the test.
    explicit TGridLanguage(int Language) : fSaved(LanguageIndex())
    {
        SetLanguageIndex(Language);
        // Grid texts are translated after the language index changes, so the grid's strings and
        // the tables' captions come from the same language.
        TranslateGridTexts();
    }
    ~TGridLanguage()
    {
        // Restores the language and the grid texts in the same order, so the next test starts from
        // the earlier language.
        SetLanguageIndex(fSaved);
        TranslateGridTexts();
    }

private:
    // Language index that was active when this object was made.
    int fSaved;
};

// Names are written in the four languages' scripts, so filtering and comparison are exercised on
// non-ASCII text.
const QString kSukur = QStringLiteral("Şükür İsmayılov");
const QString kIvan = QStringLiteral("Иван Петров");
const QString kAyse = QStringLiteral("Ayşe Yılmaz");
const QString kAli = QStringLiteral("Əli Həsənov");

// The database view over pupils of our users' countries, in one of the four languages.
class FilterWindows : public TTableFixture, public ::testing::WithParamInterface<int> {
protected:
    // Column indexes in the order TableOf is given its columns: name 0, score 1, city 2.
    enum { kName, kScore, kCity };

    // Language is the first member, and members are built in declaration order, so the frame is
    // made and shown after the parameter's language is set.
    FilterWindows() : Language(GetParam())
    {
        // The score column is integer-typed and one pupil's score is empty, which gives the blank
        // and non-blank filters something to tell apart; two pupils share the city Bakı.
        Table = TableOf({"Ad", "Bal", "Şəhər"},
                        {{kSukur, "85", QStringLiteral("Bakı")},
                         {kIvan, "40", QStringLiteral("Москва")},
                         {kAyse, "", QStringLiteral("İstanbul")},
                         {kAli, "100", QStringLiteral("Bakı")}},
                        {cftString, cftInt, cftString});
        // The score column's title "Balı" differs from its field name "Bal", so the tests can tell
        // that labels and messages use the title; the other columns have no title and appear by
        // field name.
        Table->GetFieldByIndex(kScore)->FieldVisualParams()->SetTitle(QStringLiteral("Balı"));
        // Shown at a fixed size so the header's filter button rectangles, used for mouse clicks
        // and pixel checks, come from a laid-out header.
        Frame.resize(800, 500);
        Frame.show();
        Frame.SetTable(Table);
    }

    // Names of the records the frame currently shows, in display order; most tests compare these
    // lists.
    QStringList Shown() const
    {
        QStringList names;
        for (int record : Frame.RecordsShown())
            names << Frame.ClientDataSet->Text(record, kName);
        return names;
    }

    static QString Caption(int Row) { return CaptionText(Row); }
    // Accelerator marks are stripped so the grid text can be compared with tooltips, which carry
    // none.
    static QString Plain(TGridText Text) { return WithoutAccelerators(GridText(Text)); }

    // Looks up, by exact text in the current language, an action in the menu of a row's
    // group-operator button; when none matches it records a non-fatal failure and returns null.
    static QAction* MenuAction(QWidget* Row, const QString& Text)
    {
        auto* button = Row->findChild<QToolButton*>(QStringLiteral("ButtonGroupOperator"));
        for (QAction* action : button->menu()->actions())
            if (action->text() == Text)
                return action;
        ADD_FAILURE() << "no menu item " << Text.toStdString();
        return nullptr;
    }

    // Sets up the condition row at Path of the builder.
    static void EditCondition(TFormFilterBuilder& Builder, const TFormFilterBuilder::TPath& Path, int Column, Op Operator,
                              const QString& Value)
    {
        // An empty path is the root group; {1, 0} is the first item of the root's second item.
        QWidget* row = Builder.RowOf(Path);
        ASSERT_NE(row, nullptr);
        row->findChild<QComboBox*>(QStringLiteral("ComboColumn"))->setCurrentIndex(Column);
        auto* op = row->findChild<QComboBox*>(QStringLiteral("ComboOperator"));
        // The operator combo's item data holds each operator's integer value, so the entry is
        // found the same way in every language.
        op->setCurrentIndex(op->findData(int(Operator)));
        // The value goes in as edit text, so text that is not a number reaches the builder's own
        // validation.
        row->findChild<QComboBox*>(QStringLiteral("ComboValue"))->setEditText(Value);
    }

    TGridLanguage Language;
    TTable* Table;
    TFrameDataSet Frame;
    // Collects the messages the windows would show in Asked, which the tests count and compare.
    TFakeDialogs Dialogs;
};

// Every test in the suite runs once for each of the four languages.
INSTANTIATE_TEST_SUITE_P(Languages, FilterWindows, ::testing::Values(lgEnglish, lgAzerbaijani, lgRussian, lgTurkish));

TEST_P(FilterWindows, AColumnsListFiltersByValueByBlanksAndShowsAll)
{
    QHeaderView& header = *Frame.cxGridDBTableView->header();
    const QRect button = Frame.cxGridDBTableView->ColumnHeader().FilterButtonRect(kCity);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, button.center());
    auto* popup = Frame.FilterBar->findChild<TColumnFilterPopup*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // Clicking the filter button inside the header opens the list and leaves the header unsorted.
    EXPECT_EQ(header.sortIndicatorSection(), -1); // the button does not sort

    QStringList items;
    for (int row = 0; row < popup->List->count(); ++row)
        items << popup->List->item(row)->text();
    // Four fixed entries come first, then the column's distinct values; Bakı appears once although
    // two pupils live there.
    EXPECT_EQ(items, QStringList({Caption(584), Caption(585), Caption(586), Caption(587), QStringLiteral("Bakı"),
                                  QStringLiteral("İstanbul"), QStringLiteral("Москва")}));
    // A column without a filter opens its list on the "all" entry.
    EXPECT_EQ(popup->List->currentRow(), TColumnFilterPopup::fiAll);
    // Row 4 is Bakı, the first value after the four fixed entries; picking it closes the list and
    // leaves the two Bakı pupils.
    QTest::mouseClick(popup->List->viewport(), Qt::LeftButton, {}, popup->List->visualItemRect(popup->List->item(4)).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Shown(), QStringList({kSukur, kAli}));
    EXPECT_TRUE(Frame.cxGridDBTableView->ColumnHeader().IsFiltered(kCity));
    EXPECT_FALSE(Frame.cxGridDBTableView->ColumnHeader().IsFiltered(kName));
    // The filtered column's button is drawn pressed, the others raised.
    const QImage drawn = header.grab().toImage();
    // The pixel is read two points inside the button's top-left corner, away from its border.
    const auto buttonColour = [&](int Column) {
        const QRect rect = Frame.cxGridDBTableView->ColumnHeader().FilterButtonRect(Column);
        return drawn.pixelColor(rect.topLeft() + QPoint(2, 2));
    };
    EXPECT_EQ(buttonColour(kCity), header.palette().color(QPalette::Highlight));
    EXPECT_EQ(buttonColour(kName), header.palette().color(QPalette::Button));

    // The list opens again on the column's present filter; each column filters on its own.
    EXPECT_EQ(Frame.FilterBar->ShowColumnFilter(kCity)->List->currentRow(), 4);
    // Non-blanks on the score would drop only Ayşe, whom the city filter has already dropped, so
    // the list is unchanged: filters on different columns combine.
    Frame.FilterBar->ShowColumnFilter(kScore)->Choose(TColumnFilterPopup::fiNonBlanks);
    EXPECT_EQ(Shown(), QStringList({kSukur, kAli}));
    // Clearing the city leaves the score filter in force, so three pupils remain and Ayşe stays
    // hidden.
    Frame.FilterBar->ShowColumnFilter(kCity)->Choose(TColumnFilterPopup::fiAll);
    EXPECT_EQ(Shown(), QStringList({kSukur, kIvan, kAli}));
    // A new choice replaces the column's earlier filter instead of adding to it, so only the blank
    // score remains.
    Frame.FilterBar->ShowColumnFilter(kScore)->Choose(TColumnFilterPopup::fiBlanks);
    EXPECT_EQ(Shown(), QStringList({kAyse}));
    EXPECT_EQ(Frame.FilterBar->ShowColumnFilter(kScore)->List->currentRow(), TColumnFilterPopup::fiBlanks);
}

TEST_P(FilterWindows, TheCustomFilterJoinsTwoConditionsAndRefusesAnInvalidValue)
{
    // Counts how often the form opens; it must open exactly once for the single Choose below.
    int shown = 0;
    WhenShown<TFormCustomFilter>([&](TFormCustomFilter& form) {
        ++shown;
        EXPECT_EQ(form.windowTitle(), Caption(294));
        EXPECT_EQ(form.LabelShowRowsWhere->text(), Caption(298));
        EXPECT_EQ(form.LabelColumn->text(), QStringLiteral("Balı"));
        EXPECT_EQ(form.RadioAnd->text(), Caption(296));
        EXPECT_EQ(form.RadioOr->text(), Caption(297));
        EXPECT_EQ(form.LabelAnySingleCharacter->text(), FormatText(Caption(490), {"_"}));
        EXPECT_EQ(form.LabelAnyCharacters->text(), FormatText(Caption(491), {"%"}));
        EXPECT_EQ(form.ButtonOk->text(), Caption(275));
        EXPECT_EQ(form.ButtonCancel->text(), Caption(274));
        EXPECT_EQ(form.ComboOperator1->itemText(1), Caption(570));
        EXPECT_EQ(form.ComboValue1->lineEdit()->placeholderText(), Caption(286));

        // "əlli" is not a number for the integer score column, so the first Ok is refused, the
        // form stays open, the value's tooltip carries the error and Dialogs gets one message.
        ChooseOperator(*form.ComboOperator1, Op::Less);
        form.ComboValue1->setEditText(QStringLiteral("əlli"));
        form.RadioOr->setChecked(true);
        ChooseOperator(*form.ComboOperator2, Op::Blank);
        form.ButtonOk->click(); // refused: the value is no number
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ComboValue1->toolTip(), Caption(287));
        form.ComboValue1->setEditText(QStringLiteral("50"));
        form.ButtonOk->click();
    });
    // Choosing the custom entry opens the form modally; its callback finishes the form before
    // Choose returns.
    Frame.FilterBar->ShowColumnFilter(kScore)->Choose(TColumnFilterPopup::fiCustom);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    // The recorded message names the column by its title and quotes the rejected value.
    EXPECT_EQ(Dialogs.Asked[0].Msg, Caption(287) + ": " + FormatText(Caption(502), {"Balı", "'əlli'"}));
    // Less than 50 OR blank: Ivan (40) and Ayşe (blank) stay, while 85 and 100 fail both
    // conditions.
    EXPECT_EQ(Shown(), QStringList({kIvan, kAyse}));
    ASSERT_NE(Frame.Filter->ColumnFilter(kScore), nullptr);
    EXPECT_EQ(*Frame.Filter->ColumnFilter(kScore),
              TFilterNode::GroupOf(Group::Or, {TFilterNode::Condition(kScore, Op::Less, "50"),
                                               TFilterNode::Condition(kScore, Op::Blank)}));
    EXPECT_EQ(Frame.FilterBar->ShowColumnFilter(kScore)->List->currentRow(), TColumnFilterPopup::fiCustom);

    // Opened again it shows the column's filter; Cancel keeps it, no operator removes it.
    WhenShown<TFormCustomFilter>([&](TFormCustomFilter& form) {
        EXPECT_EQ(ChosenOperator(*form.ComboOperator1), Op::Less);
        EXPECT_EQ(form.ComboValue1->currentText(), "50");
        EXPECT_TRUE(form.RadioOr->isChecked());
        EXPECT_EQ(ChosenOperator(*form.ComboOperator2), Op::Blank);
        form.ButtonCancel->click();
    });
    // Reopened through the bar, the form shows the stored filter; Cancel leaves the two pupils.
    Frame.FilterBar->ShowCustomFilter(kScore);
    EXPECT_EQ(Shown(), QStringList({kIvan, kAyse}));
    WhenShown<TFormCustomFilter>([&](TFormCustomFilter& form) {
        // Choosing no operator in either row empties the form, and Ok then removes the column's
        // filter, so all four pupils are shown.
        ChooseOperator(*form.ComboOperator1, std::nullopt);
        ChooseOperator(*form.ComboOperator2, std::nullopt);
        form.ButtonOk->click();
    });
    Frame.FilterBar->ShowCustomFilter(kScore);
    EXPECT_EQ(Frame.Filter->ColumnFilter(kScore), nullptr);
    EXPECT_EQ(Shown().size(), 4);
}

TEST_P(FilterWindows, TheBuilderShowsItsTextsAndBuildsNestedGroups)
{
    // A column filter is set first, so the builder opens already holding the view's filter.
    Frame.FilterBar->ShowColumnFilter(kCity)->Choose(4); // Bakı
    WhenShown<TFormFilterBuilder>([&](TFormFilterBuilder& builder) {
        EXPECT_EQ(builder.windowTitle(), Caption(280));
        EXPECT_EQ(builder.ButtonOpen->text(), Caption(276));
        // The tooltip is the part of the caption after its '|'.
        EXPECT_EQ(builder.ButtonOpen->toolTip(), Caption(277).section('|', 1));
        EXPECT_EQ(builder.ButtonSaveAs->text(), Caption(278));
        EXPECT_EQ(builder.ButtonSaveAs->toolTip(), Caption(279).section('|', 1));
        EXPECT_EQ(builder.ButtonOk->text(), Caption(275));
        EXPECT_EQ(builder.ButtonCancel->text(), Caption(274));
        EXPECT_EQ(builder.ButtonApply->text(), Caption(273));
        // The view's filter stands in the builder: the city's condition under the root.
        EXPECT_EQ(builder.Criteria(), TFilterNode::GroupOf(Group::And, {TFilterNode::Condition(kCity, Op::Equal, "Bakı")}));
        // RowOf with an empty path gives the root group's row.
        QWidget* root = builder.RowOf({});
        ASSERT_NE(root, nullptr);
        QStringList labels;
        for (QLabel* label : root->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, QStringList({Caption(293), Caption(290)}));
        QStringList menu;
        for (QAction* action : root->findChild<QToolButton*>()->menu()->actions())
            if (!action->isSeparator())
                menu << action->text();
        EXPECT_EQ(menu, QStringList({Caption(268), Caption(271), Caption(269), Caption(270), Caption(266), Caption(267),
                                     Caption(272)}));
        // The first condition's column combo shows the field name, since the city column has no
        // title.
        EXPECT_EQ(builder.RowOf({0})->findChild<QComboBox*>(QStringLiteral("ComboColumn"))->currentText(), QStringLiteral("Şəhər"));

        // Şəhər = Bakı AND NOT (Balı > 90 OR Balı is blank)
        MenuAction(root, Caption(267))->trigger();
        // The menu action added a group as the root's second item, at path {1}; until it gets
        // items, the tree shows a placeholder row under it.
        QWidget* group = builder.RowOf({1});
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(builder.TreeCriteria->topLevelItem(0)->child(1)->child(0)->text(0), Caption(289)); // empty group
        EXPECT_EQ(MenuAction(group, Caption(291)) != nullptr, true);
        MenuAction(group, Caption(270))->trigger();
        EXPECT_EQ(builder.RowOf({1})->findChild<QToolButton*>(QStringLiteral("ButtonGroupOperator"))->text(), Caption(270));
        // Two conditions are added to the new group, at paths {1, 0} and {1, 1}.
        MenuAction(builder.RowOf({1}), Caption(266))->trigger();
        MenuAction(builder.RowOf({1}), Caption(266))->trigger();
        EditCondition(builder, {1, 0}, kScore, Op::Greater, "90");
        EditCondition(builder, {1, 1}, kScore, Op::Blank, "");
        // The blank operator needs no value, so the value combo is hidden in that row.
        EXPECT_FALSE(builder.RowOf({1, 1})->findChild<QComboBox*>(QStringLiteral("ComboValue"))->isVisibleTo(builder.RowOf({1, 1})));
        builder.ButtonOk->click();
    });
    // Execute returns true when Ok closes the builder; Şükür (Bakı, 85) passes, Əli (Bakı, 100 >
    // 90) is excluded by the negated group.
    EXPECT_TRUE(TFormFilterBuilder::Execute(*Frame.Filter, *Frame.ClientDataSet, &Frame));
    EXPECT_EQ(Shown(), QStringList({kSukur}));
    // The bar's label joins conditions and group words with spaces and puts the nested group in
    // parentheses.
    EXPECT_EQ(Frame.FilterBar->LabelFilter->text(),
              QStringLiteral("%1 %2 %3 (%4 %5 %6)")
                  .arg(FormatText(Caption(500), {"Şəhər", "'Bakı'"}), Caption(268), Caption(588),
                       FormatText(Caption(504), {"Balı", "'90'"}), Caption(271), FormatText(Caption(508), {"Balı"})));
}

TEST_P(FilterWindows, TheBuilderRemovesRowsAppliesAndCancels)
{
    WhenShown<TFormFilterBuilder>([&](TFormFilterBuilder& builder) {
        // A new builder over an empty filter shows the placeholder under its root.
        EXPECT_EQ(builder.TreeCriteria->topLevelItem(0)->child(0)->text(0), Caption(289));
        builder.AddCondition({});
        builder.AddCondition({});
        builder.AddGroup({});
        EXPECT_EQ(builder.Criteria().Items.size(), 3u);
        EXPECT_EQ(builder.RowOf({0})->findChild<QToolButton*>()->toolTip(), Plain(TGridText::RemoveRow));
        // Removing the first row leaves the second condition at {0} and the group at {1}.
        builder.RowOf({0})->findChild<QToolButton*>(QStringLiteral("ButtonRemoveRow"))->click();
        // Only Əli Həsənov has a lowercase "ə" in his name; the empty group at {1} drops nobody.
        EditCondition(builder, {0}, kName, Op::Contains, QStringLiteral("ə"));
        builder.ButtonApply->click(); // applied while the builder stays open
        EXPECT_EQ(Shown(), QStringList({kAli}));
        EXPECT_TRUE(builder.isVisible());
        // "yüz" is not a number for the integer column, so the tooltip shows the error and the
        // following Ok is refused with one message.
        EditCondition(builder, {0}, kScore, Op::GreaterOrEqual, QStringLiteral("yüz"));
        EXPECT_EQ(builder.RowOf({0})->findChild<QComboBox*>(QStringLiteral("ComboValue"))->toolTip(), Caption(287));
        builder.ButtonOk->click(); // refused
        EXPECT_TRUE(builder.isVisible());
        // This root menu action removes all items from the builder.
        MenuAction(builder.RowOf({}), Caption(272))->trigger();
        EXPECT_TRUE(builder.Criteria().Items.empty());
        builder.ButtonCancel->click();
    });
    // Execute returns false on Cancel, and the view keeps the filter that Apply set earlier.
    EXPECT_FALSE(TFormFilterBuilder::Execute(*Frame.Filter, *Frame.ClientDataSet, &Frame));
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, Caption(287) + ": " + FormatText(Caption(505), {"Balı", "'yüz'"}));
    EXPECT_EQ(Shown(), QStringList({kAli})); // what Apply set stays; Cancel changes nothing
}

// Both file dialogs start beside the project, wherever the program was started from.
TEST_P(FilterWindows, FiltersAreSavedAndOpenedThroughTheFileDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The project lives in the temporary folder under a name with spaces and non-ASCII letters, so
    // both dialogs are expected to open there.
    Quorima.SetFullFileName(QDir(dir.path()).filePath(QStringLiteral("Buraxılış imtahanı.zentavio")));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Süzgəc İlqar фильтр.flt"));
    // Expected filter text: the caption's first '|' section, with "(.flt)" written as the pattern
    // "(*.flt)".
    const QString expectedFilter = Caption(282).section('|', 0, 0).replace("(.flt)", "(*.flt)");
    WhenShown<TFormFilterBuilder>([&](TFormFilterBuilder& builder) {
        builder.AddCondition({});
        EditCondition(builder, {0}, kCity, Op::BeginsWith, QStringLiteral("bak"));
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), WithoutAccelerators(Caption(285)));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.nameFilters(), QStringList({expectedFilter}));
            EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), Caption(283));
            EXPECT_EQ(dialog.defaultSuffix(), "flt");
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
            dialog.setDirectory(dir.path());
            dialog.selectFile(file);
            // QDialog::accept is called through a QDialog reference because QFileDialog declares
            // its override protected; virtual dispatch still runs the file dialog's own accept.
            static_cast<QDialog&>(dialog).accept();
        });
        builder.ButtonSaveAs->click();
        // Cleared after saving, so the criteria seen after opening can only come from the file.
        builder.ClearAll();

        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), Caption(284));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            // The file type finds the file just saved.
            EXPECT_TRUE(QDir::match(dialog.nameFilters().value(0).section('(', 1).chopped(1), QFileInfo(file).fileName()));
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
            dialog.setDirectory(dir.path());
            dialog.selectFile(file);
            static_cast<QDialog&>(dialog).accept();
        });
        builder.ButtonOpen->click();
        EXPECT_EQ(builder.Criteria(),
                  TFilterNode::GroupOf(Group::And, {TFilterNode::Condition(kCity, Op::BeginsWith, QStringLiteral("bak"))}));
        EXPECT_EQ(builder.RowOf({0})->findChild<QComboBox*>(QStringLiteral("ComboValue"))->currentText(), "bak");

        // A file of another content is refused with the grid's text and the builder keeps its filter.
        QFile other(QDir(dir.path()).filePath("other.flt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // The file's condition refers to the field "Soyad", which the table lacks, so opening it
        // is refused with a message.
        other.write("{\"format\": \"zentavio-filter\", \"version\": 1, \"root\": {\"group\": \"and\", \"items\": "
                    "[{\"field\": \"Soyad\", \"operator\": \"blank\"}]}}");
        other.close();
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            dialog.selectFile(other.fileName());
            static_cast<QDialog&>(dialog).accept();
        });
        builder.OpenFilter();
        // After the refusal the builder still holds the single condition loaded before.
        EXPECT_EQ(builder.Criteria().Items.size(), 1u);
        builder.ButtonOk->click();
    });
    Frame.FilterBar->ShowFilterBuilder();
    // Begins-with "bak" keeps both Bakı pupils, whose city starts with a capital B.
    EXPECT_EQ(Shown(), QStringList({kSukur, kAli}));
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, Caption(288));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_P(FilterWindows, TheFilterBarSwitchesAndClearsTheFilter)
{
    EXPECT_EQ(Frame.FilterBar->CheckBoxActive->text(), Caption(292));
    EXPECT_EQ(Frame.FilterBar->ButtonFilterBuilder->text(), Caption(280));
    EXPECT_EQ(Frame.FilterBar->ButtonClearFilter->text(), Caption(272));
    // The active switch stays disabled until there is a filter to switch.
    EXPECT_FALSE(Frame.FilterBar->CheckBoxActive->isEnabled()); // nothing to switch yet

    // The first value entry follows the fixed entries, so this picks one name and leaves one
    // pupil.
    Frame.FilterBar->ShowColumnFilter(kName)->Choose(TColumnFilterPopup::FixedItemCount); // the first name
    const QStringList filtered = Shown();
    ASSERT_EQ(filtered.size(), 1);
    EXPECT_TRUE(Frame.FilterBar->CheckBoxActive->isChecked());
    EXPECT_EQ(Frame.FilterBar->LabelFilter->text(), FormatText(Caption(500), {"Ad", "'" + filtered[0] + "'"}));
    // Unchecking suspends the filter without removing it; checking again shows the same pupil.
    Frame.FilterBar->CheckBoxActive->click();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_FALSE(Frame.cxGridDBTableView->ColumnHeader().IsFiltered(kName));
    Frame.FilterBar->CheckBoxActive->click();
    EXPECT_EQ(Shown(), filtered);
    // Clearing removes the filter, empties the label and disables the clear button.
    Frame.FilterBar->ButtonClearFilter->click();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_EQ(Frame.FilterBar->LabelFilter->text(), QString());
    EXPECT_FALSE(Frame.FilterBar->ButtonClearFilter->isEnabled());
}

} // namespace

namespace {

// The main window makes its view before its translation sets the grid's texts.
TEST_P(FilterWindows, TheBarShowsTheGridsTextsOfTheTimeItIsShown)
{
    // The view is built while English is active; when the inner scope ends the parameter's
    // language comes back before show, and the bar is expected to show that language's texts.
    std::unique_ptr<TFrameDataSet> view;
    {
        TGridLanguage english(lgEnglish);
        view = std::make_unique<TFrameDataSet>();
    }
    view->show();
    EXPECT_EQ(view->FilterBar->CheckBoxActive->text(), Caption(292));
    EXPECT_EQ(view->FilterBar->ButtonFilterBuilder->text(), Caption(280));
}

} // namespace
