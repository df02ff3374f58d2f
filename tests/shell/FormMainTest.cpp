/*
 * Tests the main window and the start window end to end: opening projects from the menu, by drop
 * and from the command line, and what each failure leaves in place. It also covers the results
 * grid, the database view and pages, exports, edit scripts, deleting on grouped rows, wheel zoom,
 * settings that are stored or cannot be, and how two running copies hand a project over through
 * the instance beacon. The fixture points user-scope INI settings at a temporary folder and writes
 * project files with ProjectFile. The fake dialogs record each message shown and answer save
 * dialogs with a chosen path. Most tests open a project, act through buttons, keys or slots, then
 * check the visible widgets, the recorded messages and the project state.
 */
#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/ShownText.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FormEnter.h"
#include "shell/FormFilterBuilder.h"
#include "shell/FormMain.h"
#include "shell/FrameDataSet.h"
#include "shell/FrameGrid.h"
#include "shell/FramePage.h"
#include "shell/InstanceBeacon.h"
#include "shell/QuorimaRegistry.h"
#include "shell/ShellModalWindows.h"
#include "support/FakeDialogs.h"
#include "support/FullDisk.h"
#include "support/LanguageScope.h"
#include "support/NonRegularFiles.h"
#include "support/QtApplication.h"
#include "support/QtPrinters.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Records the save dialogs and answers them with a file of the test's folder.
class TMainWindowDialogs : public TFakeDialogs {
public:
    // The path every save dialog returns; a test sets it before exporting, and the window adds the
    // extension, so out becomes out.txt or out.xlsx.
    QString SaveAs;
    // Counts the save dialogs shown, so a test can check that each export asked for a file exactly
    // once.
    int Saves = 0;
    // Each table the functions window was opened for, in call order.
    std::vector<TTable*> FunctionsOf;
    void ShowFunctionsWindow(TTable& Table) override { FunctionsOf.push_back(&Table); }
    QString ExecuteSaveDialog(const QString&, const QString&, const TFileNameCompletion&) override
    {
        ++Saves;
        return SaveAs;
    }
};

// Some start window of the process is on the screen.
bool StartWindowShown()
{
    // True only when some top-level widget is a TFormEnter and is visible; a hidden start window
    // counts as gone.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* Window) { return qobject_cast<const TFormEnter*>(Window) && Window->isVisible(); });
}

class MainWindow : public ::testing::Test {
protected:
    // Creates the QApplication if needed, then points user-scope INI settings at this test's
    // folder, so every test starts with no stored settings and Stored reads only what this test
    // wrote.
    MainWindow()
    {
        EnsureQtApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fFolder.path());
    }

    // A project file: tables Results (and results), a page, the overall results table named as
    // given; Ready as given; with a script named OnOpen of that text when Script is not empty.
    QString ProjectFile(const QString& FileName, bool Ready, const QString& TotalName = QStringLiteral(" Results "),
                        const QString& Script = {})
    {
        // A model of its own, so writing the file touches no window under test.
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        TProject& project = *quorima.Project();
        project.SetReady(Ready);
        project.SetExistsTotalResultTable(true);
        project.SetTotalResultTableName(TotalName);
        // Two tables whose names differ only in letter case, each with a primary string key
        // holding its own name and K2; the overall-results lookup must pick Results, whose key
        // column is then {Results, K2}.
        for (const char* name : {"results", "Results"}) {
            TTable* table = project.TablesContainer()->NewChild<TTable>(nullptr);
            table->AssignName(name);
            TField* field = table->AddField();
            field->SetName("Key");
            field->SetFieldType(cftString);
            field->Constraints().Primary = true;
            field->Data() << name << "K2";
        }
        project.PageContainer()->NewChild<TPage>(nullptr);
        if (!Script.isEmpty()) {
            auto* script = project.ScriptsContainer()->NewChild<TScript>(nullptr);
            script->AssignName(QStringLiteral("OnOpen"));
            script->Context()->SetText(Script);
        }
        const QString path = fFolder.filePath(FileName);
        // Written as format version 2.0; the failed-open test saves a 3.0 file to get a file of an
        // unknown version.
        quorima.SaveToFile(2, 0, path);
        return path;
    }

    // Read from a copy under a name of its own: Qt keeps what it read of a file for as long as its
    // size and time stay, and two writes within one tick of the file system's clock ("0", then
    // "2") keep both.
    QString Stored(const QString& Key) const
    {
        // The copy's temporary folder is removed when the function returns, after the value has
        // been read.
        const QTemporaryDir copy;
        const QString path = copy.filePath("Zentavio.ini");
        // Gives an empty string when the settings file has not been written yet or cannot be
        // copied.
        if (!QFile::copy(fFolder.filePath("Norlevanta/Zentavio.ini"), path))
            return {};
        return QSettings(path, QSettings::IniFormat).value(Key).toString();
    }

    // Declared first, so it is built before the dialogs and the registry and destroyed after them.
    QTemporaryDir fFolder;
    // Tests read the messages the windows showed from its Asked list and queue the replies in
    // Answers.
    TMainWindowDialogs Dialogs;
    TQuorimaRegistry Registry;
};

// A project comes from elsewhere: opening it runs none of its code, whatever its scripts are
// named, and asks nothing.
TEST_F(MainWindow, OpeningAProjectRunsNoneOfItsScripts)
{
    // Two script lines that would add a record with the key Işıl if they ran; the check below
    // finds the key column unchanged.
    const QString adding = QStringLiteral("project.insert('@Tables:Results', 'Key')\n"
                                          "project.values('@Tables:Results', 'Işıl')");
    TFormMain main(nullptr, Registry);
    main.show();
    main.FileOpen(ProjectFile("received.zentavio", true, "Results", adding));
    // No question about scripts and no error: the file opens without asking anything.
    EXPECT_TRUE(Dialogs.Asked.empty());
    ASSERT_NE(main.FrameGridQuorimar->Table(), nullptr);
    EXPECT_EQ(main.FrameGridQuorimar->Table()->GetFieldByIndex(0)->Data(), QStringList({"Results", "K2"}));
    // The project is not marked changed, so nothing altered it while opening.
    EXPECT_FALSE(main.Quorima()->Changed());
}

TEST_F(MainWindow, AReadyProjectOpensOnItsOverallResultsTable)
{
    TFormMain main(nullptr, Registry);
    main.show();
    // Uses the default overall-table name " Results ", outer spaces included, which the test
    // expects to find the Results table.
    const QString path = ProjectFile("exam.zentavio", true);
    main.FileOpen(path);
    // The caption puts the full path in braces after the program's name.
    EXPECT_EQ(main.windowTitle(), "Zentavio { " + path + " }");
    ASSERT_NE(main.FrameGridQuorimar->Table(), nullptr);
    EXPECT_EQ(main.FrameGridQuorimar->Table()->Name(), "Results");
    EXPECT_TRUE(main.FrameGridQuorimar->isVisible());
    EXPECT_TRUE(main.ButtonFunctions->isVisible());
    EXPECT_TRUE(main.ButtonDatabase->isVisible());
    EXPECT_TRUE(main.ButtonClose->isVisible());
    EXPECT_FALSE(main.ButtonTable->isVisible());
    // Export buttons belong to the database view and stay hidden while the grid is shown.
    EXPECT_FALSE(main.TableExportButtons[0]->isVisible());
    EXPECT_FALSE(main.Quorima()->Changed());
    EXPECT_TRUE(Dialogs.Asked.empty());
    main.ButtonFunctions->click();
    EXPECT_EQ(Dialogs.FunctionsOf, std::vector<TTable*>({main.FrameGridQuorimar->Table()}));

    // The database view swaps the grid for the data set frame and its buttons; the Table button
    // swaps back and hides Find again.
    main.ButtonDatabaseClick();
    EXPECT_TRUE(main.FrameDataSetQuorimar->isVisible());
    EXPECT_FALSE(main.FrameGridQuorimar->isVisible());
    EXPECT_TRUE(main.TableExportButtons[5]->isVisible());
    EXPECT_TRUE(main.ButtonEditDatabaseMode->isVisible());
    EXPECT_FALSE(main.ButtonFunctions->isVisible());
    main.ButtonTableClick();
    EXPECT_TRUE(main.FrameGridQuorimar->isVisible());
    EXPECT_FALSE(main.ButtonFind->isVisible());
    // Close hides the caption panel together with the grid.
    main.ButtonCloseClick();
    EXPECT_FALSE(main.PanelClose->isVisible());
    EXPECT_FALSE(main.FrameGridQuorimar->isVisible());
}

TEST_F(MainWindow, TheOverallResultsTableMustBeAcceptedNamedAndFound)
{
    TFormMain main(nullptr, Registry);
    main.show();
    // The messages are expected in this order: one from this call without a project, one each from
    // the case-mismatched and the blank table name, none from the draft, and one from Space when
    // no overall table exists.
    main.ShowTotalResultTable();
    main.FileOpen(ProjectFile("wrong.zentavio", true, "RESULTS"));
    main.FileOpen(ProjectFile("blank.zentavio", true, "  "));
    main.FileOpen(ProjectFile("draft.zentavio", false));
    EXPECT_FALSE(main.PanelClose->isVisible()); // not ready: nothing shown
    // Only the flag changes here; Space on the window asks for the overall results table again.
    main.Quorima()->Project()->SetExistsTotalResultTable(false);
    QTest::keyClick(&main, Qt::Key_Space);
    std::vector<QString> messages;
    // Every one of the messages is an information box under the program's caption.
    for (const auto& asked : Dialogs.Asked) {
        messages.push_back(asked.Msg);
        EXPECT_EQ(asked.DlgCaption, "Zentavio");
        EXPECT_EQ(asked.DlgType, mtInformation);
    }
    EXPECT_EQ(messages, std::vector<QString>({MessageText(125), MessageText(128), MessageText(127), MessageText(126)}));
}

TEST_F(MainWindow, EnterEscapeAndSpaceReshowTheResultsButNotWhileTextIsTyped)
{
    TFormMain main(nullptr, Registry);
    auto* edit = new QLineEdit(main.PanelLeft);
    main.show();
    QApplication::setActiveWindow(&main);
    main.CardPanel->setFocus();
    // Escape on the card panel asks for the results again, which without a project gives exactly
    // one message.
    QTest::keyClick(main.CardPanel, Qt::Key_Escape);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, MessageText(125));
    main.PanelLeft->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Space and Return typed into the focused edit go to the edit: it holds a single space, and no
    // new message appears.
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(edit->text(), " ");
}

TEST_F(MainWindow, DropsOpenOneProjectFileOfTheRightExtension)
{
    TFormMain main(nullptr, Registry);
    const QString path = ProjectFile("exam.zentavio", true);
    // Two files in one drop are refused as a whole, even when both are the same project.
    main.DropFiles({path, path});
    main.DropFiles({fFolder.filePath("notes.txt")});
    // The extension is matched by letter case, so exam.Zentavio is refused like notes.txt, and as
    // an error.
    main.DropFiles({fFolder.filePath("exam.Zentavio")});
    ASSERT_EQ(Dialogs.Asked.size(), 3u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, MessageText(69));
    EXPECT_EQ(Dialogs.Asked[1].Msg, MessageText(68));
    EXPECT_EQ(Dialogs.Asked[2].Msg, MessageText(68));
    EXPECT_EQ(Dialogs.Asked[2].DlgType, mtError);
    // None of the three drops opened anything; a drop of one file with the right extension opens
    // it.
    EXPECT_EQ(main.Quorima()->Project(), nullptr);
    main.DropFiles({path});
    EXPECT_EQ(main.Quorima()->FullFileName(), path);
}

TEST_F(MainWindow, AFailedLoadIsReportedAndTheNextFileOpens)
{
    TFormMain main(nullptr, Registry);
    main.show();
    // A file that exists but holds no project.
    const QString broken = fFolder.filePath("broken.zentavio");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    main.FileOpen(broken);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    // The failed load leaves no project behind and the caption in its no-project form, so the next
    // open starts clean.
    EXPECT_EQ(main.windowTitle(), TFormMain::MakeCaption("")); // the captions were not updated
    EXPECT_EQ(main.Quorima()->Project(), nullptr);
    const QString good = ProjectFile("good.zentavio", true);
    main.FileOpen(good);
    EXPECT_EQ(main.windowTitle(), "Zentavio { " + good + " }");
    EXPECT_EQ(main.FrameGridQuorimar->Table()->Name(), "Results");
}

// Whatever makes an open fail, by whichever road, the open project stays with its view, its
// caption and its change mark, and the user reads why in the chosen language.
TEST_F(MainWindow, AFailedOpenOfAnyKindLeavesTheOpenProjectAsItWas)
{
    TLanguageScope language(lgAzerbaijani);
    TFormMain main(nullptr, Registry);
    main.show();
    const QString good = ProjectFile(QString::fromUtf8("Şagirdlər.zentavio"), true);
    main.FileOpen(good);
    TProject* project = main.Quorima()->Project();
    TTable* shown = main.FrameGridQuorimar->Table();
    ASSERT_NE(shown, nullptr);
    // Marked changed, so each failed open can be seen to leave the change mark alone.
    main.Quorima()->SetChanged(true);

    // The bytes of a valid saved project; the cut-short case keeps only their first half.
    const QByteArray zipped = [&] {
        QFile saved(good);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }();
    const auto written = [this](const QString& Name, const QByteArray& Bytes) {
        QFile file(fFolder.filePath(Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return file.fileName();
    };
    // An empty model; saved as version 3.0 below, it gives a file whose header reads but names an
    // unknown version.
    TQuorima headerOnly;
    const TNonRegularFiles nonRegular = MakeNonRegularFiles(QDir(fFolder.path()), QString::fromUtf8("Layihə"), ".zentavio");
    // The message expected for a path that exists but is not a regular file: message 205 wrapping
    // message 201, which carries the path and the reason.
    const auto refused = [](const QString& Path, const QString& Reason) {
        return FormatText(MessageText(205), {Path, FormatText(MessageText(201), {Path, Reason})});
    };
    const struct {
        const char* What;
        QString Path;
        QString Message;
    } cases[] = {
        {"damaged", written(QString::fromUtf8("zədəli.zentavio"), "not a project"), {}},
        {"cut short", written("cut.zentavio", zipped.left(zipped.size() / 2)), {}},
        {"unknown version", written("v3.zentavio", headerOnly.SaveToStreamZip(3, 0)), {}},
        {"missing", fFolder.filePath(QString::fromUtf8("Отсутствует.zentavio")), MessageText(82)},
        // There, and no project: refused with what it is, the pipe without waiting for a writer.
        {"a folder", nonRegular.Folder, refused(nonRegular.Folder, MessageText(340))},
        {"a named pipe", nonRegular.Pipe, refused(nonRegular.Pipe, MessageText(480))},
        {"a device", nonRegular.Device, refused(nonRegular.Device, MessageText(480))},
    };
    for (const auto& c : cases) {
        // Each case is tried both ways, opened and dropped, with the message list cleared before
        // each try.
        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (dropped ? ", dropped" : ", opened"));
            Dialogs.Asked.clear();
            if (dropped)
                main.DropFiles({c.Path});
            else
                main.FileOpen(c.Path);
            ASSERT_EQ(Dialogs.Asked.size(), 1u);
            // Cases without a fixed message only check that the shown text contains message 205
            // formatted with the path and an empty reason; this holds when the reason comes at the
            // end of that text.
            if (!c.Message.isEmpty())
                EXPECT_EQ(Dialogs.Asked[0].Msg, c.Message);
            else // the file, then the reason
                EXPECT_GT(Dialogs.Asked[0].Msg.indexOf(FormatText(MessageText(205), {c.Path, QString()})), -1)
                    << Dialogs.Asked[0].Msg.toStdString();
            EXPECT_EQ(Dialogs.Asked[0].DlgType, mtError);
            // After the failed attempt the project, its path, change mark and caption, and the
            // shown table and grid are all as they were.
            EXPECT_EQ(main.Quorima()->Project(), project);
            EXPECT_EQ(main.Quorima()->FullFileName(), good);
            EXPECT_TRUE(main.Quorima()->Changed());
            EXPECT_EQ(main.windowTitle(), TFormMain::MakeCaption(good));
            EXPECT_EQ(main.FrameGridQuorimar->Table(), shown);
            EXPECT_TRUE(main.FrameGridQuorimar->isVisible());
        }
    }
}

// A project named on the command line that cannot be opened leaves the window without a project,
// under the empty caption: a second start with that path opens its own window.
TEST_F(MainWindow, ACommandLinesProjectThatCannotBeOpenedIsReportedAndNotHandedOver)
{
    TLanguageScope language(lgEnglish);
    const QString missing = fFolder.filePath("missing.zentavio");
    // A start window whose command line is the missing path; Ok opens the main window and tries
    // that project.
    TFormEnter enter({missing});
    enter.show();
    enter.ButtonOkClick();
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, MessageText(82));
    EXPECT_EQ(enter.FormMain()->Quorima()->Project(), nullptr);
    EXPECT_EQ(enter.FormMain()->windowTitle(), TFormMain::MakeCaption(""));
    EXPECT_EQ(enter.windowTitle(), TFormMain::MakeCaption(""));
    // The path is never listened for, so a later start with it finds no window to hand over to.
    EXPECT_FALSE(TInstanceBeacon::FindOpenWindow(missing));
}

TEST_F(MainWindow, ExportsAskAboutTextCellsForXlsxAndWriteTheShownRecords)
{
    TFormMain main(nullptr, Registry);
    main.show();
    main.FileOpen(ProjectFile("exam.zentavio", true));
    main.ButtonDatabaseClick();
    Dialogs.SaveAs = fFolder.filePath("out");
    // Export 3 writes out.txt without any question; export 5 writes out.xlsx after one question,
    // answered Yes from the queue and shown under a caption of its own.
    main.Button_HTMLClick(3);
    EXPECT_TRUE(QFile::exists(fFolder.filePath("out.txt")));
    EXPECT_TRUE(Dialogs.Asked.empty());
    Dialogs.Answers = {TModalWindows::mrYes};
    main.Button_HTMLClick(5);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, MessageText(123));
    EXPECT_EQ(Dialogs.Asked[0].DlgCaption, "Quorima");
    EXPECT_TRUE(QFile::exists(fFolder.filePath("out.xlsx")));
    // One save dialog per export.
    EXPECT_EQ(Dialogs.Saves, 2);
}

TEST_F(MainWindow, EditInDatabaseModeRunsTheBeginAndEndScripts)
{
    TFormMain main(nullptr, Registry);
    main.show();
    main.FileOpen(ProjectFile("exam.zentavio", true));
    TTable* table = main.FrameGridQuorimar->Table();
    QStringList ran;
    // A script host that records every piece of code it is asked to run and fails only on the text
    // fail.
    struct THost : TScriptHost {
        QStringList* Ran;
        bool RunScript(const QString& Code) override
        {
            *Ran << Code;
            return Code != "fail";
        }
    } host;
    host.Ran = &ran;
    // Scripts attached to events now run through this host.
    main.Quorima()->SetScriptHost(&host);
    TContainer& scripts = *main.Quorima()->Project()->ScriptsContainer();
    TScript* begin = scripts.NewChild<TScript>(nullptr);
    TScript* end = scripts.NewChild<TScript>(nullptr);
    begin->Context()->SetText("begin");
    end->Context()->SetText("end");
    // The two scripts are attached to the table's begin and end of editing in database mode.
    table->Events()->OnBeginEditInDatabaseMode()->AssignScript(begin);
    table->Events()->OnEndEditInDatabaseMode()->AssignScript(end);
    main.ButtonDatabaseClick();
    // One click of the edit button is expected to run begin and then end.
    main.ButtonEditDatabaseMode->click();
    EXPECT_EQ(ran, QStringList({"begin", "end"}));
    begin->Context()->SetText("fail");
    // Now the begin script fails: it is recorded, end does not run, and one message names the
    // failing script.
    main.ButtonEditDatabaseMode->click();
    EXPECT_EQ(ran, QStringList({"begin", "end", "fail"})); // the end script does not run after a failure
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, FormatText(MessageText(47), {begin->Name()}));
}

// Grouped by a column, the database view shows group rows and group footers between the records:
// neither is a record, so Delete there asks nothing and deletes nothing; on a record it deletes
// that record's identifier from every table. The rows are reached with the keys, as a user does.
TEST_F(MainWindow, DeleteOnAGroupRowDeletesNothing)
{
    const QStringList keys = {QStringLiteral("Əli"), QStringLiteral("Işıl"), QStringLiteral("Пётр"), QStringLiteral("İrem")};
    TFormMain main(nullptr, Registry);
    main.show();
    main.FileOpen(ProjectFile("exam.zentavio", true));
    TTable* results = main.FrameGridQuorimar->Table();
    auto* others = dynamic_cast<TTable*>(main.Quorima()->Project()->TablesContainer()->GetComponentByName("results"));
    ASSERT_NE(others, nullptr);
    results->GetFieldByIndex(0)->Data() = keys;
    // A count summary on the key column gives each group a footer row.
    results->GetFieldByIndex(0)->FieldVisualParams()->FooterSummary()->Setkind(fskCount);
    TField* group = results->AddField();
    group->SetName("Class");
    group->SetFieldType(cftString);
    // Əli and Пётр fall in group 9a, Işıl and İrem in 9b.
    group->Data() = QStringList({"9a", "9b", "9a", "9b"});
    // The other table holds three of the keys, so a deletion from it can be seen.
    others->GetFieldByIndex(0)->Data() = QStringList({keys[1], keys[0], keys[3]});
    main.ButtonDatabase->click();
    TFrameDataSet& frame = *main.FrameDataSetQuorimar;
    // Groups the view by the Class column, index 1.
    frame.GroupPanel->AddGroupColumn(1);
    TDataSetGridView& view = *frame.cxGridDBTableView;
    // Shown: 9a, Əli, Пётр, 9a's footer, 9b, Işıl, İrem, 9b's footer.
    const auto goTo = [&view](int Downs) {
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Home);
        for (int i = 0; i < Downs; ++i)
            QTest::keyClick(&view, Qt::Key_Down);
    };
    // Rows 0 and 4 are group rows and rows 3 and 7 are footers; none maps to a record, so Delete
    // must ask nothing, change nothing and leave the project unmarked.
    for (int downs : {0, 3, 4, 7}) {
        SCOPED_TRACE(downs);
        goTo(downs);
        ASSERT_EQ(frame.FocusedRecord(), -1);
        Dialogs.Answers = {TModalWindows::mrYes};
        QTest::mouseClick(main.ButtonDelete, Qt::LeftButton);
        EXPECT_TRUE(Dialogs.Asked.empty());
        EXPECT_EQ(results->GetFieldByIndex(0)->Data(), keys);
        EXPECT_EQ(others->RowsCount(), 3);
        EXPECT_FALSE(main.Quorima()->Changed());
    }
    // Row 5 is Işıl, record 1. Delete asks once, then removes Işıl from results, leaving Əli, Пётр
    // and İrem, and from the other table, leaving Əli and İrem.
    goTo(5);
    ASSERT_EQ(frame.FocusedRecord(), 1);
    Dialogs.Answers = {TModalWindows::mrYes};
    QTest::mouseClick(main.ButtonDelete, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, MessageText(62));
    EXPECT_EQ(results->GetFieldByIndex(0)->Data(), QStringList({keys[0], keys[2], keys[3]}));
    EXPECT_EQ(others->GetFieldByIndex(0)->Data(), QStringList({keys[0], keys[3]}));
}

TEST_F(MainWindow, ScriptsShowTablesAndPagesOnlyOnTheViewerCard)
{
    TFormMain main(nullptr, Registry);
    main.show();
    // A draft project, not ready, so the viewer card is not shown after opening.
    main.FileOpen(ProjectFile("draft.zentavio", false));
    TProject& project = *main.Quorima()->Project();
    auto* table = dynamic_cast<TTable*>(project.TablesContainer()->GetItem(0));
    auto* page = dynamic_cast<TPage*>(project.PageContainer()->GetItem(0));
    // Both calls refuse while the viewer card is not shown.
    EXPECT_FALSE(main.ShowNormalTable(*table, "T"));
    EXPECT_FALSE(main.ShowNormalPage(*page, "P", false));
    main.ShowTotalResultTable(); // brings the viewer card
    // The page now shows under its title, with the page export and print buttons and without the
    // database button.
    EXPECT_TRUE(main.ShowNormalPage(*page, "Page one", true));
    EXPECT_EQ(main.ShownPage(), page);
    EXPECT_EQ(main.PanelCloseCaption->text(), "Page one");
    EXPECT_TRUE(main.FramePageQuorimar->isVisible());
    EXPECT_TRUE(main.PageExportButtons[6]->isVisible());
    EXPECT_TRUE(main.ButtonPrint->isVisible());
    EXPECT_FALSE(main.ButtonDatabase->isVisible());
    // A title longer than a caption shows is cut with the mark; the window keeps its size.
    const QSize size = main.size();
    // A title of 280000 characters, far more than the caption can show.
    const QString title = QStringLiteral("Səhifə ").repeated(40000);
    EXPECT_TRUE(main.ShowNormalPage(*page, title, false));
    EXPECT_EQ(main.PanelCloseCaption->text(), ShownCaption(title));
    // Lets pending layout run before the window size is compared.
    QApplication::processEvents();
    EXPECT_EQ(main.size(), size);
    EXPECT_TRUE(main.ShowNormalTable(*table, title));
    EXPECT_EQ(main.PanelCloseCaption->text(), ShownCaption(title));
    // Showing a table replaces the page and hides the page export buttons.
    EXPECT_TRUE(main.ShowNormalTable(*table, "Lower"));
    EXPECT_EQ(main.FrameGridQuorimar->Table(), table);
    EXPECT_FALSE(main.FramePageQuorimar->isVisible());
    EXPECT_FALSE(main.PageExportButtons[0]->isVisible());

    main.ButtonDatabaseClick();
    // Exactly one record passes the condition K2 on column 0.
    main.FrameDataSetQuorimar->Filter->SetConditions({{0, "K2"}});
    EXPECT_TRUE(main.RefreshTable(*table));
    EXPECT_EQ(main.FrameDataSetQuorimar->Filter->rowCount(), 1); // the filter survives the rebuild
    main.FrameDataSetQuorimar->Filter->SetActive(false); // and so does a filter switched off
    EXPECT_TRUE(main.RefreshTable(*table));
    EXPECT_FALSE(main.FrameDataSetQuorimar->Filter->Active());
    main.FrameDataSetQuorimar->Filter->SetActive(true);
    EXPECT_EQ(main.FrameDataSetQuorimar->Filter->rowCount(), 1);
    // Moving the table's cursor alone does not count as a selection; only a row selected in the
    // view does.
    table->SetCursor(1);
    EXPECT_FALSE(main.IsSelected(*table));
    main.FrameDataSetQuorimar->cxGridDBTableView->selectionModel()->select(
        main.FrameDataSetQuorimar->IndexOfRecord(1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(main.IsSelected(*table));
}

TEST_F(MainWindow, CtrlAndTheWheelZoomTheActivePage)
{
    TFormMain main(nullptr, Registry);
    main.show();
    main.FileOpen(ProjectFile("exam.zentavio", true));
    TProject& project = *main.Quorima()->Project();
    auto* page = dynamic_cast<TPage*>(project.PageContainer()->GetItem(0));
    project.SetActivePage(page);
    // Sends a vertical wheel event with the given step, modifiers and timestamp straight to the
    // grid tab's viewport.
    const auto turn = [&](int Delta, Qt::KeyboardModifiers Modifiers, quint64 Time) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, Delta), Qt::NoButton, Modifiers, Qt::NoScrollPhase,
                          false);
        wheel.setTimestamp(Time);
        QApplication::sendEvent(main.FrameGridQuorimar->Tab->viewport(), &wheel);
    };
    // Three Ctrl notches up: 1.331 is 1.1 cubed, one factor of 1.1 per notch starting from a scale
    // of 1.
    for (quint64 time = 1; time <= 3; ++time)
        turn(120, Qt::ControlModifier, time);
    EXPECT_FLOAT_EQ(page->Scale(), 1.331f);
    // Without Ctrl the wheel leaves the scale alone.
    turn(-120, Qt::NoModifier, 4);
    EXPECT_FLOAT_EQ(page->Scale(), 1.331f);
    // One Ctrl notch down multiplies by 0.9, about 1.198; the test expects the product computed in
    // double and then narrowed to float.
    turn(-120, Qt::ControlModifier, 5);
    EXPECT_FLOAT_EQ(page->Scale(), float(double(1.331f) * 0.9));
}

TEST_F(MainWindow, SettingsAreLoadedAtCreationAndWrittenAtTheEnd)
{
    {
        // Construction alone stores the defaults; the grid setting is written when the window is
        // destroyed at the closing brace.
        TFormMain main(nullptr, Registry); // the first run writes the defaults
        EXPECT_EQ(Stored("Interface/Setup"), "1");
        EXPECT_EQ(Stored("Interface/MaxUndoActionsCount"), "8");
        main.Quorima()->SetGridVisible(true);
    }
    EXPECT_EQ(Stored("Interface/GridVisible"), "1");
    // A new window loads the stored value back.
    TFormMain again(nullptr, Registry);
    EXPECT_TRUE(again.Quorima()->GridVisible());
}

TEST_F(MainWindow, TheStartWindowJoinsTheCommandLineAndStoresTheLanguage)
{
    TLanguageScope language(lgEnglish);
    // Command-line pieces are joined with single spaces, rebuilding a path that the shell split at
    // its space.
    EXPECT_EQ(TFormEnter::JoinArguments({"/home/My", "Exams/a.zentavio"}), "/home/My Exams/a.zentavio");
    // The project extension is accepted in capitals but not in mixed case, and only at the end of
    // the path.
    EXPECT_TRUE(TFormEnter::IsProjectPath("/a/b.ZENTAVIO"));
    EXPECT_FALSE(TFormEnter::IsProjectPath("/a/b.Zentavio"));
    EXPECT_FALSE(TFormEnter::IsProjectPath("/a.zentavio/b"));
    {
        TFormEnter enter({"/home/My", "Exams/a.zentavio"});
        // The first run stores language 0 and an install path.
        EXPECT_EQ(enter.ComboBoxExLanguage->currentIndex(), 0);
        EXPECT_EQ(Stored("Interface/LanguageIndex"), "0");
        EXPECT_FALSE(Stored("Update/InstallPath").isEmpty());
        enter.show();
        // The joined path becomes the project to open and is also stored in the settings.
        EXPECT_EQ(enter.ShellStr(), "/home/My Exams/a.zentavio");
        EXPECT_EQ(Stored("Update/ExecuteParam"), "/home/My Exams/a.zentavio");
        // Choosing Russian retitles the window at once and stores index 2.
        enter.ComboBoxExLanguage->setCurrentIndex(lgRussian);
        enter.ComboBoxExLanguageSelect();
        EXPECT_EQ(enter.windowTitle(), CaptionText(20, lgRussian));
        EXPECT_EQ(enter.ButtonOk->text(), CaptionText(24, lgRussian));
        EXPECT_EQ(Stored("Interface/LanguageIndex"), "2");
    }
    // The next start reads Russian back; its mixed-case path is stored but not taken as a project.
    TFormEnter other({"/a/b.Zentavio"});
    EXPECT_EQ(other.ComboBoxExLanguage->currentIndex(), lgRussian);
    other.show();
    EXPECT_EQ(other.ShellStr(), "");
    EXPECT_EQ(Stored("Update/ExecuteParam"), "/a/b.Zentavio");
}

// Settings that cannot be kept (a full or read-only settings folder, a folder where the file
// belongs) stop nothing: the program starts, opens the command line's project and ends, and the
// user is told once, in the chosen language.
TEST_F(MainWindow, ItStartsAndWorksWhenItsSettingsCannotBeKept)
{
    TLanguageScope language(lgEnglish);
    const QString path = ProjectFile(QString::fromUtf8("Gülər.zentavio"), true);
    // Two runs: a settings file kept on a full disk, and a settings folder that cannot be written.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "unwritable");
        Dialogs.Asked.clear();
        TFullFolder disk;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, disk.Path());
        const QString file = disk.FilePath("Norlevanta/Zentavio.ini");
        // The file sets language 2 and a visible grid before the disk is filled, so it can still
        // be read but not rewritten.
        if (full) {
            ASSERT_TRUE(QDir(disk.Path()).mkdir("Norlevanta"));
            disk.Put("Norlevanta/Zentavio.ini", "[Interface]\nLanguageIndex=2\nSetup=1\nGridVisible=1\n");
            disk.Fill();
        } else if (!disk.MakeReadOnly()) {
            ASSERT_TRUE(QDir().mkpath(file)); // root writes everywhere but into a folder
        }
        {
            TFormEnter enter({path});
            enter.show();
            // On the full disk the stored Russian is read; the unwritable case starts from the
            // English defaults.
            EXPECT_EQ(enter.ComboBoxExLanguage->currentIndex(), full ? lgRussian : lgEnglish);
            enter.ComboBoxExLanguage->setCurrentIndex(lgTurkish);
            enter.ComboBoxExLanguageSelect();
            enter.ButtonOkClick();
            QCoreApplication::processEvents();
            ASSERT_NE(enter.FormMain(), nullptr);
            EXPECT_EQ(enter.FormMain()->Quorima()->FullFileName(), path);
            EXPECT_EQ(enter.FormMain()->Quorima()->GridVisible(), full);
            EXPECT_EQ(enter.FormMain()->FrameGridQuorimar->Table()->Name(), "Results");
        }
        // After the windows close there is one warning, in Turkish (the language picked before
        // Ok), naming the settings file.
        ASSERT_EQ(Dialogs.Asked.size(), 1u);
        EXPECT_EQ(Dialogs.Asked[0].Msg, FormatText(MessageText(206, lgTurkish), {file}));
        EXPECT_EQ(Dialogs.Asked[0].DlgType, mtWarning);
        // On the full disk the old file stays byte for byte as it was.
        if (full) {
            QFile stored(file);
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            EXPECT_EQ(stored.readAll(), "[Interface]\nLanguageIndex=2\nSetup=1\nGridVisible=1\n");
        }
    }
}

TEST_F(MainWindow, OkOpensTheCommandLinesProjectAndBothWindowsShareItsCaption)
{
    TLanguageScope language(lgEnglish);
    const QString path = ProjectFile("exam.zentavio", true);
    TFormEnter enter({path});
    enter.show();
    enter.ButtonOkClick();
    ASSERT_NE(enter.FormMain(), nullptr);
    // The start window is disabled once the main window takes over, and both show the project's
    // caption.
    EXPECT_FALSE(enter.isEnabled());
    EXPECT_EQ(enter.FormMain()->Quorima()->FullFileName(), path);
    EXPECT_EQ(enter.windowTitle(), TFormMain::MakeCaption(path));
    EXPECT_TRUE(enter.CreatedStructure);
    // The beacon now listens for this path, so a second start can find this copy.
    EXPECT_TRUE(TInstanceBeacon::FindOpenWindow(path));
    enter.FormMain()->DropFiles({path}); // this window has it open: nothing happens
    EXPECT_EQ(enter.FormMain()->FrameGridQuorimar->Table()->Name(), "Results");
}

// The start window tells the version the program is built as: major number in the high word.
TEST_F(MainWindow, TheStartWindowTellsTheProgramsVersion)
{
    const QVersionNumber built = QVersionNumber::fromString(QStringLiteral(ZENTAVIO_VERSION));
    // The version is taken from the build macro: major 2 and minor 0 give 2 << 16 | 0 =
    // 0x00020000.
    EXPECT_EQ(TFormEnter::GetVersion(), uint32_t(built.majorVersion()) << 16 | uint32_t(built.minorVersion()));
    EXPECT_EQ(TFormEnter::GetVersion(), 0x00020000u); // 2.0
}

// The first copy's main window was minimised. A second start with its project brings it back as
// it was: maximised at its earlier size, in front, without the start window; the second copy
// shows no window and ends.
TEST_F(MainWindow, ASecondStartRestoresAMinimisedFirstCopyAsItWas)
{
    TLanguageScope language(lgEnglish);
    const QString path = ProjectFile(QStringLiteral("Sınaq İmtahanı Пробный.zentavio"), true);
    TFormEnter first({path});
    first.show();
    first.ButtonOkClick();
    TFormMain& main = *first.FormMain();
    // The main window opens maximised; its geometry is kept to compare after the restore.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.isMaximized());
    const QRect before = main.geometry();
    main.showMinimized();

    TFormEnter second({path});
    second.show();
    second.ButtonOkClick();
    // The second copy opens no project of its own.
    EXPECT_EQ(second.FormMain()->Quorima()->Project(), nullptr);
    // The restore reaches the first copy through the event loop, so the check polls for up to two
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!main.isMinimized(), 2000);
    EXPECT_TRUE(main.isMaximized());
    EXPECT_EQ(main.geometry(), before);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(second.FormMain()->isVisible());
    EXPECT_FALSE(StartWindowShown());
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

// A project named by a path relative to the current folder is kept under its absolute path: the
// captions show it, another copy started in that folder finds it, and the dialogs start beside
// the project after the current folder has changed.
TEST_F(MainWindow, AProjectOpenedByARelativePathKeepsItsAbsolutePath)
{
    TLanguageScope language(lgEnglish);
    const QString folder = fFolder.filePath(QStringLiteral("Qızıl İmtahan Экзамен"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = ProjectFile(QStringLiteral("Qızıl İmtahan Экзамен/Sınaq.zentavio"), true);
    // The current folder changes below; TBack's destructor restores it even when an assertion ends
    // the test early.
    const QString elsewhere = QDir::currentPath();
    struct TBack {
        QString Folder;
        ~TBack() { QDir::setCurrent(Folder); }
    } back{elsewhere};
    ASSERT_TRUE(QDir::setCurrent(folder));
    // One name beside the project and one that leaves its folder and enters it again; both must
    // resolve to the same absolute path.
    const QStringList relatives = {QStringLiteral("Sınaq.zentavio"), QStringLiteral("./../Qızıl İmtahan Экзамен/Sınaq.zentavio")};
    for (const QString& relative : relatives) {
        SCOPED_TRACE(relative.toStdString());
        ASSERT_TRUE(QDir::setCurrent(folder));
        TFormEnter enter({relative});
        enter.show();
        enter.ButtonOkClick();
        TFormMain& main = *enter.FormMain();
        EXPECT_EQ(main.Quorima()->FullFileName(), path);
        EXPECT_EQ(main.windowTitle(), TFormMain::MakeCaption(path));
        EXPECT_TRUE(TInstanceBeacon::FindOpenWindow(path));

        // With the current folder moved away, the filter builder's open dialog must still start in
        // the project's folder.
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
        main.ButtonDatabaseClick();
        TFrameDataSet& frame = *main.FrameDataSetQuorimar;
        QString started;
        // Nested hooks: when the builder shows, its Open button is clicked; when the file dialog
        // shows, its folder is noted and both windows are cancelled.
        WhenShown<TFormFilterBuilder>([&started](TFormFilterBuilder& builder) {
            WhenShown<QFileDialog>([&started](QFileDialog& dialog) {
                started = dialog.directory().absolutePath();
                dialog.reject();
            });
            builder.ButtonOpen->click();
            builder.reject();
        });
        TFormFilterBuilder::Execute(*frame.Filter, *frame.ClientDataSet, &frame);
        EXPECT_EQ(started, folder);
    }
}

TEST_F(MainWindow, ASecondCopyWithTheSameProjectBringsTheFirstToTheFront)
{
    TLanguageScope language(lgEnglish);
    const QString path = ProjectFile("exam.zentavio", true);
    // Acts as a first running copy that listens for the project's path and counts activations.
    TInstanceBeacon first;
    int activated = 0;
    first.OnActivate = [&activated] { ++activated; };
    first.Listen(path);
    {
        TFormEnter second({path});
        second.show();
        second.ButtonOkClick();
        EXPECT_EQ(second.FormMain()->Quorima()->Project(), nullptr);
        // Changed in the second copy only, which must leave without writing its settings.
        second.FormMain()->Quorima()->SetGridVisible(true);
    }
    // The activation arrives through the event loop; exactly one is expected.
    QTRY_COMPARE_WITH_TIMEOUT(activated, 1, 2000);
    EXPECT_EQ(Stored("Interface/GridVisible"), "0"); // the second copy left without saving
}

// Ok shows the main window, maximised, and the start window is gone for good: not behind the main
// window, nor back when the main window is minimised and restored. Un-maximised, the main window
// keeps a size to work in.
TEST_F(MainWindow, TheStartWindowGoesAndTheMainWindowUnMaximisedKeepsAUsableSize)
{
    TLanguageScope language(lgEnglish);
    // A start with no project on the command line.
    TFormEnter enter({});
    enter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&enter));
    QTest::mouseClick(enter.ButtonOk, Qt::LeftButton);
    ASSERT_NE(enter.FormMain(), nullptr);
    TFormMain& main = *enter.FormMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(main.isMaximized());
    EXPECT_FALSE(StartWindowShown());

    // Leaving the maximised state can take the window system a while, so the check waits.
    main.showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isMaximized(), 5000);
    // At least 800 by 600 once un-maximised.
    EXPECT_GE(main.width(), 800);
    EXPECT_GE(main.height(), 600);
    EXPECT_FALSE(StartWindowShown());
    // Minimising and restoring must not bring the start window back.
    main.showMinimized();
    main.showNormal();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(StartWindowShown());
}

// A project is its file. A second copy started with another name of the file the first has open
// hands over to the first; one started with a file whose name differs only in letter case opens
// that file itself, and a drop of that file on the first copy opens it there.
TEST_F(MainWindow, ACopyHandsOverOnlyTheFileThatTheOtherHasOpen)
{
    TLanguageScope language(lgEnglish);
    // Two separate files whose names differ only in letter case, plus a symbolic link to the
    // lower-case one.
    const QString lower = ProjectFile(QStringLiteral("sınaq.zentavio"), true);
    const QString upper = ProjectFile(QStringLiteral("SINAQ.zentavio"), true);
    const QString link = fFolder.filePath(QStringLiteral("пробный.zentavio"));
    ASSERT_TRUE(QFile::link(lower, link));
    TFormEnter first({lower});
    first.show();
    first.ButtonOkClick();
    ASSERT_EQ(first.FormMain()->Quorima()->FullFileName(), lower);

    const struct {
        QString Path;
        bool HandedOver;
    } cases[] = {{upper, false}, {link, true}, {lower, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        TFormEnter second({c.Path});
        second.show();
        second.ButtonOkClick();
        EXPECT_EQ(second.FormMain()->Quorima()->Project() == nullptr, c.HandedOver);
        EXPECT_EQ(second.FormMain()->isVisible(), !c.HandedOver);
    }

    // A drop of the upper-case file on the first copy opens it there, replacing the project that
    // was open.
    first.FormMain()->DropFiles({upper});
    EXPECT_EQ(first.FormMain()->Quorima()->FullFileName(), upper);
}

} // namespace
