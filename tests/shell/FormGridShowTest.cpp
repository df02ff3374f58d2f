#include "model/FieldVisualParams.h"
#include "model/TextTables.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FormGridShow.h"
#include "shell/FormSearchDataBaseTable.h"
#include "shell/FrameDataSet.h"
#include "shell/FrameGrid.h"
#include "shell/TableExport.h"
#include "support/FakeDialogs.h"
#include "support/LanguageScope.h"
#include "support/TableFixture.h"
#include "support/WhenShown.h"

#include <QFile>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Answers the save dialog with a file of the test's folder and opens the functions window of
// nothing but a record of it.
class TWindowsOfTableWindow : public TFakeDialogs {
public:
    QString SaveAs;
    QStringList SaveTypes;
    std::vector<TTable*> FunctionsOf;

    QString ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask, const TFileNameCompletion&) override
    {
        SaveTypes << FileTypeName + ' ' + Mask;
        return SaveAs;
    }
    void ShowFunctionsWindow(TTable& Table) override { FunctionsOf.push_back(&Table); }
};

class TableWindow : public TTableFixture {
protected:
    TWindowsOfTableWindow Windows;
};

TEST_F(TableWindow, TheSearchBarListsTheColumnsAndFiltersByTheTickedOnes)
{
    TTable* table = TableOf({"Name", "City", "Code"}, {{"Ali", "Baku", "x"}, {"Vali", "Ganja", "bak"}, {"Bakir", "Shaki", "y"}});
    table->GetFieldByIndex(0)->FieldVisualParams()->SetTitle("Full name");
    table->GetFieldByIndex(1)->FieldVisualParams()->SetSearched(true);
    TFrameDataSet view;
    view.SetTable(table);
    TFormSearchDataBaseTable form;
    form.SetView(&view);
    form.SetTable(table);
    ASSERT_EQ(form.cxCheckComboBox->count(), 3);
    EXPECT_EQ(form.cxCheckComboBox->itemText(0), "Full name");
    EXPECT_EQ(form.cxCheckComboBox->itemText(2), "Code"); // an empty title lists the name
    EXPECT_EQ(form.cxCheckComboBox->itemData(2, Qt::UserRole).toString(), "2");
    EXPECT_EQ(form.cxCheckComboBox->maxVisibleItems(), 3);
    EXPECT_EQ(form.cxCheckComboBox->CheckedText(), "City");

    form.SearchBoxKodAndStok->setText("BAK");
    EXPECT_EQ(view.Filter->rowCount(), 1);
    form.cxCheckComboBox->SetChecked(2, true);
    form.SearchBoxKodAndStok->setText("bak");
    EXPECT_EQ(view.Filter->rowCount(), 2);
    EXPECT_FALSE(table->GetFieldByIndex(2)->FieldVisualParams()->Searched()); // ticks are not stored
    form.cxCheckComboBox->SetChecked(1, false);
    form.cxCheckComboBox->SetChecked(2, false);
    form.SearchBoxKodAndStok->setText("bak");
    form.SearchBoxKodAndStok->setText("ba");
    EXPECT_EQ(view.Filter->rowCount(), 3); // nothing ticked: the filter is on without conditions
    form.SearchBoxKodAndStok->clear();
    EXPECT_FALSE(view.Filter->Active());
}

// Names in all four of our users' languages, searched as a native speaker of each types them:
// through the search bar, the column's "contains" filter and a LIKE pattern, in every language
// of the interface. Each letter with a case of its own folds to it; the capital I, which is i in
// English and Russian and ı in Azerbaijani and Turkish, finds both; i and ı stay apart.
TEST_F(TableWindow, NamesAreFoundAsNativeSpeakersTypeThem)
{
    const QStringList names = {
        QStringLiteral("Ağaoğlu Işıl Çiçek"), QStringLiteral("ILGAR MƏMMƏDOV"), QStringLiteral("İlkin Əliyev"),
        QStringLiteral("Öztürk İrem"),        QStringLiteral("Kâzım Şahin"),    QStringLiteral("Sıla Kır"),
        QStringLiteral("Kiraz Yılmaz"),       QStringLiteral("Семёнов Пётр"),   QStringLiteral("ИВАНОВА МАРИЯ"),
        QStringLiteral("Isabel Irving")};
    const struct {
        const char* typed;
        std::vector<int> found;
    } cases[] = {
        // Azerbaijani
        {"ılgar", {1}}, {"İLKİN", {2}}, {"ilkin", {2}}, {"məmmədov", {1}}, {"ƏLİYEV", {2}},
        {"eliyev", {}}, // ə is a letter of its own
        {"AĞAOĞLU", {0}},
        // Turkish
        {"IŞIL", {0}}, {"ışıl", {0}}, {"işil", {}}, {"kır", {5}}, {"kir", {6}}, {"YILMAZ", {6}}, {"İREM", {3}},
        {"irem", {3}}, {"ÖZTÜRK", {3}}, {"çiçek", {0}}, {"ŞAHİN", {4}}, {"kazım", {4}}, {"Kâzım", {4}},
        // Russian
        {"семенов", {7}}, {"ПЁТР", {7}}, {"петр", {7}}, {"иванова", {8}}, {"Мария", {8}},
        // English
        {"isabel", {9}}, {"IRVING", {9}}, {"bel ir", {9}},
    };
    TTable* table = TableOf({"Name"}, {});
    table->GetFieldByIndex(0)->Data() = names;
    table->GetFieldByIndex(0)->FieldVisualParams()->SetSearched(true);
    TFrameDataSet view;
    view.SetTable(table);
    TFormSearchDataBaseTable form;
    form.SetView(&view);
    form.SetTable(table);
    const auto shown = [&] {
        QStringList found;
        for (int row = 0; row < view.Filter->rowCount(); ++row)
            found << view.ClientDataSet->Text(view.Filter->RecordOfRow(row), 0);
        return found;
    };
    for (int language = lgEnglish; language < LanguageCount; ++language) {
        TLanguageScope scope(language);
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            SCOPED_TRACE(QStringLiteral("%1 in language %2").arg(typed).arg(language).toStdString());
            QStringList expected;
            for (int name : c.found)
                expected << names[name];
            form.SearchBoxKodAndStok->setText(typed);
            EXPECT_EQ(shown(), expected) << "search bar";
            form.SearchBoxKodAndStok->clear();
            view.Filter->SetColumnFilter(0, TFilterNode::Condition(0, TFilterOperator::Contains, typed));
            EXPECT_EQ(shown(), expected) << "contains";
            view.Filter->SetColumnFilter(0, TFilterNode::Condition(0, TFilterOperator::Like, u'%' + typed + u'%'));
            EXPECT_EQ(shown(), expected) << "like";
            view.Filter->ClearFilter();
        }
    }
}

TEST_F(TableWindow, ManyColumnsShowSixteenRowsOfTheList)
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("F%1").arg(i);
    TTable* table = TableOf(names, {});
    TFormSearchDataBaseTable form;
    form.SetTable(table);
    EXPECT_EQ(form.cxCheckComboBox->maxVisibleItems(), 16);
}

// The pointer's button pressed and released over the widgets given, as the system hands the
// events to the windows: an open list takes the events of every window while it is shown.
void PressOver(QWidget& Widget, QPoint At)
{
    QTest::mousePress(Widget.window()->windowHandle(), Qt::LeftButton, {}, Widget.mapTo(Widget.window(), At));
}

void ReleaseOver(QWidget& Widget, QPoint At)
{
    QTest::mouseRelease(Widget.window()->windowHandle(), Qt::LeftButton, {}, Widget.mapTo(Widget.window(), At));
}

// The press on the column list opens it; wherever its button comes up, on the box or over an item
// of the list just opened, no column is ticked or unticked, so the search covers the columns the
// user chose. A click on an item of the open list ticks it, and the list stays open for the next.
TEST_F(TableWindow, OpeningTheColumnListTicksNoColumn)
{
    TTable* table = TableOf({"Sheet", "Ad", QStringLiteral("Şəhər")},
                            {{"1", QStringLiteral("Işıl"), QStringLiteral("Bakı")},
                             {"2", QStringLiteral("Пётр"), QStringLiteral("İzmir")}});
    table->GetFieldByIndex(2)->FieldVisualParams()->SetSearched(true);
    TFrameDataSet view;
    view.SetTable(table);
    const QPointer<TFormSearchDataBaseTable> form = TFormSearchDataBaseTable::Execute(&view, table);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TCheckComboBox& box = *form->cxCheckComboBox;
    QWidget& list = *box.view()->viewport();
    const auto item = [&box](int Row) { return box.view()->visualRect(box.model()->index(Row, 0)).center(); };
    const QString chosen = QStringLiteral("Şəhər");

    for (int releasedOver : {-1, 0, 1, 2}) { // -1: the box itself
        SCOPED_TRACE(releasedOver);
        PressOver(box, box.rect().center());
        ASSERT_TRUE(list.isVisible());
        if (releasedOver < 0)
            ReleaseOver(box, box.rect().center());
        else
            ReleaseOver(list, item(releasedOver));
        EXPECT_EQ(box.CheckedText(), chosen);
        box.hidePopup();
    }
    form->SearchBoxKodAndStok->setText("1");
    EXPECT_EQ(view.Filter->rowCount(), 0); // the sheet column is not searched
    form->SearchBoxKodAndStok->setText(QStringLiteral("izmir"));
    EXPECT_EQ(view.Filter->rowCount(), 1);

    PressOver(box, box.rect().center());
    ReleaseOver(box, box.rect().center());
    ASSERT_TRUE(list.isVisible());
    for (const char* expected : {"Sheet; Şəhər", "Şəhər"}) {
        PressOver(list, item(0));
        ReleaseOver(list, item(0));
        EXPECT_EQ(box.CheckedText(), QString::fromUtf8(expected));
        EXPECT_TRUE(list.isVisible());
    }
    PressOver(list, item(0)); // pressed on one item, released on another: no click
    ReleaseOver(list, item(1));
    EXPECT_EQ(box.CheckedText(), chosen);
    box.hidePopup();
    ASSERT_FALSE(form.isNull());
    form->close();
}

TEST_F(TableWindow, SwitchesBetweenGridAndDatabaseAndReportsOkOrCancel)
{
    TTable* table = TableOf({"Key", "Score"}, {{"A", "1"}, {"B", "2"}});
    QTemporaryDir folder;
    Windows.SaveAs = folder.filePath("scores");
    WhenShown<TFormGridShow>([&](TFormGridShow& form) {
        EXPECT_EQ(form.windowTitle(), "Scores");
        EXPECT_EQ(static_cast<QPushButton*>(form.ButtonOk)->text(), CaptionText(24));
        EXPECT_TRUE(form.FrameGridForShow->isVisible());
        EXPECT_TRUE(form.ButtonFunctions->isVisible());
        EXPECT_FALSE(form.ButtonTable->isVisible());
        form.ButtonFunctions->click();
        form.ButtonDatabase->click();
        EXPECT_TRUE(form.FrameDataSet->isVisible());
        EXPECT_FALSE(form.FrameGridForShow->isVisible());
        EXPECT_TRUE(form.ExportButtons[2]->isVisible());
        EXPECT_FALSE(form.ButtonFunctions->isVisible());
        form.FrameDataSet->Filter->SetConditions({{0, "B"}});
        form.ExportButtons[2]->click(); // CSV
        form.ButtonTable->click();
        EXPECT_TRUE(form.FrameGridForShow->isVisible());
        EXPECT_FALSE(form.ButtonFind->isVisible());
        form.accept();
    });
    EXPECT_TRUE(TFormGridShow::Execute(*table, "Scores"));
    EXPECT_EQ(Windows.FunctionsOf, std::vector<TTable*>({table}));
    EXPECT_EQ(Windows.SaveTypes, QStringList({"CSV format *.csv"}));
    QFile exported(folder.filePath("scores.csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    TExportSheet expected{{"", ""}, {{{QString("B"), "B"}, {QString("2"), "2"}}}, {}};
    EXPECT_EQ(exported.readAll(), ExportText(expected, true)); // only the records that pass the filter

    WhenShown<TFormGridShow>([](TFormGridShow& form) { form.close(); });
    EXPECT_FALSE(TFormGridShow::Execute(*table, "Scores"));
}

} // namespace
