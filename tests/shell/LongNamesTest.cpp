#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "model/Actions.h"
#include "model/AtomicFile.h"
#include "model/CharSet.h"
#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/ShownText.h"
#include "model/StructureTree.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/VisualText.h"
#include "shell/CategoryButtons.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FilterCriteria.h"
#include "shell/FormCustomFilter.h"
#include "shell/FormEditActions.h"
#include "shell/FormEditCharSet.h"
#include "shell/FormFilterBuilder.h"
#include "shell/FormFunctions.h"
#include "shell/FormMain.h"
#include "shell/FormSearchDataBaseTable.h"
#include "shell/FormSelectComponent.h"
#include "shell/FrameDataSet.h"
#include "shell/FrameGrid.h"
#include "shell/PropertyGrid.h"
#include "shell/QuorimaPrinter.h"
#include "shell/QuorimaRegistry.h"
#include "shell/TableExport.h"
#include "support/FakeDialogs.h"
#include "support/LanguageScope.h"
#include "support/LongTexts.h"
#include "support/MemoryTurn.h"
#include "support/ResultsProject.h"
#include "support/TableFixture.h"

namespace {

// What a window showed: how long it took to be drawn once asked for, and the texts it held.
struct TShown {
    qint64 Ms = -1;
    QStringList Texts;
};

// A window that shows the project's components, and how to open, draw and read it.
struct TWindowCase {
    const char* Name;
    std::function<TShown()> Open;
};

} // namespace

// A received project names its components and titles its columns as it likes: every name, title,
// caption, format and label below is a text of 200 MB or of 20 million lines. The long texts are
// built once for the suite and shared by every component that holds one (a project read from a
// file holds a copy in each), which keeps the tests' time and memory small.
class LongNames : public TTableFixture {
protected:
    static void SetUpTestSuite()
    {
        Turn = std::make_unique<TMemoryTurn>(mwHeaviest);
        Huge = HugeText();
        Lines = ManyLinesText();
        ManyEntries = SplitLines(Lines);
    }
    static void TearDownTestSuite()
    {
        Huge = Lines = QString();
        ManyEntries.clear();
        Turn.reset();
    }

    LongNames()
    {
        Table = TableOf({QStringLiteral("Ad"), QStringLiteral("Sətir"), Huge, QStringLiteral("Siyahı")},
                        {{"1", "a", "b", "ı"}, {"2", "c", "d", "İ"}});
        Table->AssignName(Huge);
        TFieldVisualParams& titled = *Table->GetFieldByIndex(0)->FieldVisualParams();
        titled.SetTitle(Huge);
        titled.GroupSummary()->Setkind(fskCount);
        titled.GroupSummary()->Setformat(Huge);
        titled.FooterSummary()->Setkind(fskCount);
        titled.FooterSummary()->Setformat(Huge);
        Table->GetFieldByIndex(1)->FieldVisualParams()->SetTitle(Lines);
        TFieldVisualParams& listed = *Table->GetFieldByIndex(3)->FieldVisualParams();
        listed.SetMaskType(fmtList);
        TStringColumn list{Huge};
        list.AppendColumn(TStringColumn(ManyEntries));
        listed.Setlist(list);

        Script = ScriptOf(Huge, QString());
        Page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        Page->AssignName(Huge);
        Text = Page->NewChild<TVisualText>(Page, Page->Layer());
        Text->AssignName(Lines);
        Project->LayersContainer()->NewChild<TLayer>(nullptr)->AssignName(Lines);
        Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0xFF206020u)->AssignName(Huge);
        Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr)->AssignName(Huge);
        Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr)->AssignName(Lines);
        Image = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
        Image->AssignName(Huge);

        TActionsCategory* category = Table->Functions()->AddCategory();
        category->SetText(Huge);
        Button = category->AddButton();
        Button->SetText(Huge);
        Button->ScriptBridge()->SetScript(Script);
        Button->ImageStyleBridge()->SetImageStyle(Image);
        category->AddButton()->SetText(Lines);
    }

    // Opens a modal window by Open, which returns once the window closed: Prepare runs on the
    // window as soon as it shows, then the window is drawn, read and closed.
    static TShown ShownModal(const std::function<void()>& Open, const std::function<void(QDialog&)>& Prepare = {})
    {
        TShown shown;
        QElapsedTimer clock;
        QTimer driver;
        driver.setInterval(2);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window || shown.Ms >= 0)
                return;
            if (Prepare)
                Prepare(*window);
            window->grab();
            shown = {clock.elapsed(), WindowTexts(*window)};
            if (window->isVisible()) // not closed by Prepare
                window->reject();
        });
        driver.start();
        clock.start();
        Open();
        return shown;
    }

    // Builds and shows a window that is not modal by Build, then draws and reads it.
    static TShown Shown(QWidget& Window, const std::function<void()>& Build)
    {
        QElapsedTimer clock;
        clock.start();
        Build();
        Window.show();
        Window.grab();
        return {clock.elapsed(), WindowTexts(Window)};
    }

    // The data-set view of the table, grouped by its first column and filtered by it.
    void ShowDataSet(TFrameDataSet& Frame)
    {
        Frame.resize(900, 600);
        Frame.SetTable(Table);
        Frame.GroupPanel->AddGroupColumn(0);
        Frame.Filter->SetColumnFilter(0, TFilterNode::Condition(0, TFilterOperator::Equal, "1"));
    }

    static inline QString Huge;
    static inline QString Lines;
    static inline TStringColumn ManyEntries;
    static inline std::unique_ptr<TMemoryTurn> Turn;

    TLanguageScope fLanguage{lgAzerbaijani};
    TTable* Table;
    TScript* Script;
    TPage* Page;
    TVisualText* Text;
    TImageStyle* Image;
    TActionButton* Button;
};

// Every window that shows a component's name, a column's title or a button's caption draws it
// cut, with the mark that more follows, at once; the letters at the cut stay whole.
TEST_F(LongNames, EveryWindowShowsThemCut)
{
    TCharSet labels;
    labels.SetCharsText(Huge + u'\n' + Lines);
    TFrameDataSet view;
    const auto modal = [](std::function<void()> Open) { return [Open] { return ShownModal(Open); }; };
    const std::vector<TWindowCase> cases = {
        {"table grid, its list field's choices open",
         [&] {
             TFrameGrid grid;
             grid.resize(900, 600);
             return Shown(grid, [&] {
                 grid.SetTable(Table);
                 grid.Tab->setCurrentIndex(grid.Tab->model()->index(0, 3));
             });
         }},
        {"data-set view, grouped, filtered, with its footer", [&] { return Shown(view, [&] { ShowDataSet(view); }); }},
        {"search window",
         [&] {
             std::unique_ptr<TFormSearchDataBaseTable> search;
             TShown shown = Shown(view, [&] { search.reset(TFormSearchDataBaseTable::Execute(&view, Table)); });
             search->grab();
             shown.Texts << WindowTexts(*search);
             return shown;
         }},
        {"filter builder", modal([&] { TFormFilterBuilder::Execute(*view.Filter, *view.ClientDataSet, &view); })},
        {"custom filter", modal([&] { TFormCustomFilter::Execute(*view.Filter, *view.ClientDataSet, 0, &view); })},
        {"functions window", modal([&] { TFormFunctions::Execute(*Table); })},
        {"action editor, a button inspected",
         [&] {
             return ShownModal([&] { TFormEditActions::Execute(*Table->Functions()); },
                               [](QDialog& Window) {
                                   auto& editor = static_cast<TFormEditActions&>(Window);
                                   TCategoryButtons& buttons = *editor.CategoryButtonsActions;
                                   buttons.setCurrentItem(buttons.topLevelItem(0)->child(0));
                               });
         }},
        {"script picker", modal([&] { TFormSelectScript::Execute(*Button->ScriptBridge()); })},
        {"image style picker", modal([&] { TFormSelectImageStyle::Execute(*Button->ImageStyleBridge()); })},
        {"colour style picker", modal([&] { TFormSelectColorStyle::Execute(*Text->LineColorStyleBridge()); })},
        {"font style picker", modal([&] { TFormSelectFontStyle::Execute(*Text->FontStyleBridge()); })},
        {"string style picker", modal([&] { TFormSelectStringStyle::Execute(*Text->StringStyleBridge()); })},
        {"char-set editor", modal([&] { TFormEditCharSet::Execute(labels); })},
        {"project structure",
         [&] {
             QTreeView tree;
             TStructureTree structure;
             tree.setModel(&structure);
             tree.resize(600, 400);
             return Shown(tree, [&] {
                 Project->InitStructure(structure);
                 tree.expandAll();
             });
         }},
    };
    for (const TWindowCase& window : cases) {
        SCOPED_TRACE(window.Name);
        const TShown shown = window.Open();
        EXPECT_GE(shown.Ms, 0) << "not shown";
        EXPECT_LT(shown.Ms, kShownWithinMs);
        EXPECT_GT(ExpectShownCut(shown.Texts), 0);
    }
}

// What a window shows cut stays whole in the project unless the user changes it: a caption left as
// the inspector showed it, the labels of a char set accepted as they showed, an entry chosen from a
// list field's choices; what the user types or edits replaces only what it was typed over.
TEST_F(LongNames, WhatTheWindowsShowCutStaysWhole)
{
    const auto inspectButton = [this](const std::function<void(QLineEdit&)>& Edit) {
        ShownModal([&] { TFormEditActions::Execute(*Table->Functions()); },
                   [&](QDialog& Window) {
                       auto& editor = static_cast<TFormEditActions&>(Window);
                       TCategoryButtons& buttons = *editor.CategoryButtonsActions;
                       buttons.setCurrentItem(buttons.topLevelItem(0)->child(0));
                       auto* caption = qobject_cast<QLineEdit*>(editor.cxRTTIInspector->ValueWidget("Text"));
                       ASSERT_NE(caption, nullptr);
                       Edit(*caption);
                       emit caption->editingFinished();
                       editor.Button_Ok->click();
                   });
        return Table->Functions()->Categories()[0]->Buttons()[0]->Text();
    };
    EXPECT_TRUE(inspectButton([](QLineEdit&) {}) == Huge);
    EXPECT_EQ(inspectButton([](QLineEdit& Caption) { Caption.setText(QStringLiteral("Düymə")); }), "Düymə");

    TCharSet labels;
    labels.SetCharsText(Huge + u'\n' + Lines);
    labels.SetFilledCells(QStringLiteral("01"));
    const auto editLabels = [&](const std::function<void(TFormEditCharSet&)>& Edit) {
        ShownModal([&] { TFormEditCharSet::Execute(labels); },
                   [&](QDialog& Window) {
                       auto& editor = static_cast<TFormEditCharSet&>(Window);
                       EXPECT_EQ(editor.ValueListEditor->rowCount(), kShownEntries + 1);
                       EXPECT_EQ(editor.LabelNumberOfLines->text(), FormatText(CaptionText(204), {"20000001"}));
                       Edit(editor);
                       editor.Button_Ok->click();
                   });
    };
    // The row that tells that more labels follow has no flag to toggle.
    editLabels([](TFormEditCharSet& Editor) { Editor.ToggleFlag(kShownEntries); });
    EXPECT_EQ(labels.Count(), 20'000'001);
    EXPECT_TRUE(labels.Chars()[0] == Huge);
    EXPECT_EQ(labels.Chars()[20'000'000], "ə");
    EXPECT_EQ(labels.FilledCells(), QStringLiteral("01").leftJustified(20'000'001, u'0'));
    editLabels([](TFormEditCharSet& Editor) { Editor.ValueListEditor->item(0, 1)->setText(QStringLiteral("İ")); });
    EXPECT_EQ(labels.Count(), 20'000'001);
    EXPECT_EQ(labels.Chars()[0], "İ");
    EXPECT_EQ(labels.Chars()[1], "ə");

    TFrameGrid grid;
    grid.resize(900, 600);
    grid.show();
    grid.SetTable(Table);
    grid.Tab->setCurrentIndex(grid.Tab->model()->index(1, 3));
    ASSERT_TRUE(grid.ComboBoxList->isVisible());
    ASSERT_EQ(grid.ComboBoxList->count(), kShownEntries + 1);
    grid.ComboBoxListSelect(kShownEntries); // the mark that more follow chooses nothing
    EXPECT_EQ(Table->GetFieldByIndex(3)->Data()[1], "İ");
    grid.ComboBoxListSelect(0);
    EXPECT_TRUE(Table->GetFieldByIndex(3)->Data()[1] == Huge);
}

namespace {

// Answers every save dialog with the file of the format asked for, in Folder.
class TExportDialogs : public TFakeDialogs {
public:
    explicit TExportDialogs(const QString& Folder) : fFolder(Folder) {}
    QString ExecuteSaveDialog(const QString&, const QString& Mask, const TFileNameCompletion&) override
    {
        return fFolder + QStringLiteral("/export") + QString(Mask).remove(u'*');
    }

private:
    QString fFolder;
};

} // namespace

// A received project file whose overall results table has columns titled with a text of 200 MB
// and one of 20 million lines opens in the main window, which draws the table and its data-set
// view at once, showing the titles cut; the view's exports write them whole (the
// workbooks as far as a cell of theirs holds text).
TEST_F(LongNames, AReceivedProjectShowsItsTitlesCutInTheMainWindowAndExportsThemWhole)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const QString path = folder.filePath(QStringLiteral("alınan.zentavio"));
    {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        TTable* table = AddOverallResultsTable(*quorima.Project(), QStringLiteral("Nəticələr"));
        for (const QString& title : {Huge, Lines}) {
            TField* field = table->AddField();
            field->SetName(QStringLiteral("F%1").arg(table->FieldsCount()));
            field->FieldVisualParams()->SetTitle(title);
            field->Data() << QStringLiteral("İşıq");
        }
        quorima.SaveToFile(2, 0, path);
    }
    TExportDialogs dialogs(folder.path());
    TQuorimaRegistry registry;
    TFormMain main(nullptr, registry);
    main.resize(1000, 700);
    main.show();
    main.FileOpen(path);
    ASSERT_NE(main.FrameGridQuorimar->Table(), nullptr);
    EXPECT_TRUE(dialogs.Asked.empty());
    for (const auto& [view, show] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"table grid", [&] { main.ShowTotalResultTable(); }},
             {"data-set view", [&] { main.ButtonDatabaseClick(); }}}) {
        SCOPED_TRACE(view);
        QElapsedTimer clock;
        clock.start();
        show();
        main.grab();
        EXPECT_LT(clock.elapsed(), kShownWithinMs);
        EXPECT_GE(ExpectShownCut(WindowTexts(main)), 2);
    }

    // Every export writes the titles as the view's sheet holds them: whole.
    EXPECT_TRUE(main.FrameDataSetQuorimar->ExportSheet().Header == QStringList({Huge, Lines}));
    main.Button_HTMLClick(int(TTableExportFormat::HTML));
    EXPECT_TRUE(dialogs.Asked.empty());
    EXPECT_TRUE(ReadWholeFile(folder.filePath(QStringLiteral("export.html")))
                    .contains("<th>" + Huge.toUtf8() + "</th><th>" + Lines.toUtf8() + "</th>"));
}

// A page prints under its name as captions show it: print queues list the job by it and a PDF
// keeps it as its title, which would otherwise hold the 200 MB.
TEST_F(LongNames, APagePrintsUnderItsNameCut)
{
    TFakeDialogs dialogs;
    Page->SetPageType(ptA3); // a new page has no size until its type changes
    Page->SetPageType(ptA4);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Səhifə.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TQuorimaPrinter::PrintPage(Quorima, *Page, *NewPrinterDevice(printer, [](QPrinter&) { return true; }, QString()));
    EXPECT_EQ(printer.docName(), ShownCaption(Huge));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_LT(QFileInfo(pdf).size(), 1 << 20);
}
