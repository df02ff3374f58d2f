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
#include "support/TableFixture.h"
#include "support/WhenShown.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Answers the save dialog with a file of the test's folder and opens the functions window of
// nothing but a record of it.
class TWindowsOfTableWindow : public TFakeDialogs {
public:
    QString SaveAs;
    QStringList SaveTypes;
    std::vector<TTable*> FunctionsOf;

    QString ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask) override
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
