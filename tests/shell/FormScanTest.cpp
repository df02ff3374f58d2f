/*
 * Tests of TFormScan, the window that lists a scan folder as a tree and reads its files on Start
 * on one or more worker threads. It stores a state per file in ScanDocumentsStates and a table per
 * sheet in ScanDataTables. The ScanWindow fixture writes pictures into a temporary folder, routes
 * questions to TUserAnswers and records opened URLs. A click on Start returns only when the walk
 * has ended, so timers started before it fire during the walk and act midway. Outcome turns a walk
 * into text lines, so a window's walk can be compared with the folder Scan, and one thread with
 * many.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QThread>
#include <QPainter>
#include <QHash>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "model/Errors.h"
#include "model/MiniHash.h"
#include "model/BackgroundExecutor.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/PictureLimit.h"
#include "model/ScanDataTable.h"
#include "model/TextTables.h"
#include "model/WindowThread.h"
#include "model/Visual2DCODE.h"
#include "reading/ScanPages.h"
#include "shell/FormScan.h"
#include "shell/FormZWF_Editor.h"
#include "shell/ProgramIcons.h"
#include "shell/QuorimaOS.h"
#include "shell/QuorimaRegistry.h"
#include "shell/ShellModalWindows.h"
#include "support/AnswerSheet.h"
#include "support/FakeDialogs.h"
#include "support/LanguageScope.h"
#include "support/ModelFixture.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"
#include "tools/sample/SheetBuilding.h"
#include "support/WhenShown.h"

namespace {

// The user's side of the message dialogs: questions answered with Answer, everything recorded.
class TUserAnswers : public TFakeDialogs {
public:
    // The question is recorded through the base class, then every question gets the same Answer,
    // Yes or No.
    int QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button, const QStringList& Caption,
                      const QString& DlgCaption, bool _center) override
    {
        TFakeDialogs::QuorimaDialog(Msg, DlgType, button, Caption, DlgCaption, _center);
        return Answer ? mrYes : mrNo;
    }

    // Returns the recorded messages of one dialog type in the order they were shown; tests compare
    // these lists to see which questions, notices and failures appeared.
    QStringList Messages(TMsgDlgType Type) const
    {
        QStringList messages;
        for (const TAsked& asked : Asked)
            if (asked.DlgType == Type)
                messages << asked.Msg;
        return messages;
    }

    // Tests set this to false before an action to check that answering No leaves the results
    // untouched.
    bool Answer = true;
};

// A scan folder of answer sheets rendered from the open project's page (two different sheets), a blank
// page that has no corner marks, and another project's sheet, whose marks are found but whose
// page code is not ours.
class ScanWindow : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // Settings kept in INI form for the user go to the temporary folder for the length of the
        // test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.path());
        Registry.SetAutoMode(true); // no corner dialog for the blank page
        // The project name is the first part of every table key, as in "Exam|" followed by the hex
        // of a sheet's identifier.
        Project->AssignName("Exam");
        Sheet = TAnswerSheet::Build(*Project);
        Page = Sheet.Page;
        Quorima.SetScanFolderLocation(ScanDir.path());
        // The recorder keeps each URL handed to the desktop and reports DesktopOpens as the
        // outcome, so a test can make opening fail.
        TQuorimaOS::SetUrlOpener([this](const QUrl& Url) {
            Opened << Url;
            return DesktopOpens;
        });
    }

    // The opener captures this fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { TQuorimaOS::SetUrlOpener(nullptr); }

    // The questions, the notices and the failures shown.
    QStringList Asked() const { return Dialogs.Messages(mtConfirmation); }
    QStringList Told() const { return Dialogs.Messages(mtInformation); }
    QStringList Failures() const { return Dialogs.Messages(mtError); }

    // A sheet of the page with a new sheet identifier, saved as Name; its table key.
    QString WriteSheet(const QString& Name)
    {
        // A fresh identifier on each call gives every written sheet its own table key.
        Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
        SaveImage(RenderSheet(*Page, 150), Path(Name));
        return "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
    }

    void WriteBlank(const QString& Name)
    {
        QImage blank(1240, 1754, QImage::Format_RGB32);
        blank.fill(Qt::white);
        SaveImage(blank, Path(Name));
    }

    void WriteOtherProjectsSheet(const QString& Name)
    {
        // A separate application object whose project is named Other, so the sheet's page belongs
        // to a project other than the open one.
        TQuorima other;
        other.SetProject(std::make_unique<TProject>(&other));
        other.Project()->AssignName("Other");
        SaveImage(RenderSheet(*NewA4Page(*other.Project()), 150), Path(Name));
    }

    // a.png and b.png (keys KeyA, KeyB), blank.png, other.png.
    void WriteFolderOfFour()
    {
        // Each WriteSheet call changes the page's identifier, so KeyA and KeyB differ.
        KeyA = WriteSheet("a.png");
        KeyB = WriteSheet("b.png");
        WriteBlank("blank.png");
        WriteOtherProjectsSheet("other.png");
    }

    QString Path(const QString& Name) const { return ScanDir.filePath(Name); }

    // Everything the walk leaves: counters, states and keys of the files in order, and the
    // tables in order with their files and readings. GUIDs are named by their first appearance.
    QStringList Outcome(const TFormScan& Form) const
    {
        // Keys that begin with a brace are GUIDs that change from run to run. Each one is replaced
        // by guid0, guid1 and so on in the order it is first met, so two runs compare equal: keys
        // {X}, {Y}, {X} become guid0, guid1, guid0.
        QHash<QString, QString> guids;
        auto key = [&guids](const QString& Key) {
            if (!Key.startsWith(u'{'))
                return Key;
            if (!guids.contains(Key))
                guids.insert(Key, QStringLiteral("guid%1").arg(guids.size()));
            return guids.value(Key);
        };
        // The first line holds the successes, the failures, the inapt files and the progress bar's
        // value, for instance "4 2 1 7".
        QStringList lines{QStringLiteral("%1 %2 %3 %4").arg(Form.SuccessCount()).arg(Form.UnSuccessCount())
                              .arg(Form.Inapt()).arg(Form.cxProgressBar->value())};
        // Then comes one line per stored file state, in stored order: the path, the state as a
        // number, and the key.
        for (int i = 0; i < Project->ScanDocumentsStates.Count(); ++i) {
            const TDocumentNodeBridge& state = Project->ScanDocumentsStates.ValueAt(i);
            lines << QStringLiteral("%1 %2 %3").arg(Project->ScanDocumentsStates.KeyAt(i)).arg(state.state).arg(key(state.identifier));
        }
        const TScanDataTables& tables = *Project->ScanDataTables();
        // Then come each table's key and file, followed by its readings as key=value, so a
        // difference in any reading or in their order shows up.
        for (int i = 0; i < tables.Count(); ++i) {
            const TScanDataTable& table = *tables.ReadValue(tables.KeyAt(i));
            lines << key(tables.KeyAt(i)) + u' ' + table.FullFileName;
            for (int j = 0; j < table.DataTable().Count(); ++j)
                lines << table.DataTable().KeyAt(j) + u'=' + table.DataTable().ValueAt(j);
        }
        return lines;
    }

    // The window, shown.
    std::unique_ptr<TFormScan> Open()
    {
        // The window is handed back owned, so it is destroyed when the pointer goes out of scope
        // or is reassigned. Tests reopen it this way to check what it reads back from the stored
        // states.
        auto form = std::make_unique<TFormScan>(Quorima, Registry);
        form->show();
        return form;
    }

    TDocumentState StateOf(const QString& Name) const
    {
        // A file with no stored state reports dsFolder, so an absent entry can be told apart from
        // one stored as dsUnScanned.
        const TDocumentNodeBridge* stored = Project->ScanDocumentsStates.Find(Path(Name));
        return stored ? stored->state : dsFolder;
    }

    static void Click(QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

    static void DoubleClick(TFormScan& Form, const QString& Path)
    {
        // The tree's double-click signal is emitted directly, so the item need not be visible or
        // scrolled into view. A failed ASSERT returns only from this helper.
        QTreeWidgetItem* item = Form.GetNodeForData(Path);
        ASSERT_NE(item, nullptr);
        emit Form.FilesStructure->itemDoubleClicked(item, 0);
    }

    // Both temporary folders are removed when the fixture is destroyed.
    QTemporaryDir SettingsDir;
    QTemporaryDir ScanDir;
    TQuorimaRegistry Registry;
    TAnswerSheet Sheet;
    TPage* Page = nullptr;
    // Filled in by the tests that need the table keys of a.png and b.png.
    QString KeyA, KeyB;
    TUserAnswers Dialogs;
    // Every URL the window asked the desktop to open, in order.
    QList<QUrl> Opened;
    bool DesktopOpens = true; // whether the desktop's stand-in opens what it is handed
};

} // namespace

TEST_F(ScanWindow, ListsTheScanFolderAsTheOneTopNodeWithTheStoredStates)
{
    // The upper-case extension of b.PNG is still listed and notes.txt is not; c.bmp lies two
    // folders down.
    WriteBlank("a.png");
    WriteBlank("b.PNG");
    ASSERT_TRUE(QDir(ScanDir.path()).mkpath("sub/deeper"));
    WriteBlank("sub/deeper/c.bmp");
    QFile(Path("notes.txt")).open(QIODevice::WriteOnly);
    // The stored states are a success inside the folder and an inapt file outside it, which the
    // window must not count.
    Project->ScanDocumentsStates.AddOrSetValue(Path("a.png"), {dsSuccess, "Exam|1"});
    Project->ScanDocumentsStates.AddOrSetValue(Path("elsewhere.png"), {dsInapt, {}});
    Quorima.SetAnalyzeSubFoders(true);
    // A folder setting with a trailing delimiter lists the same tree.
    for (const QString& folder : {ScanDir.path(), ScanDir.path() + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        Quorima.SetScanFolderLocation(folder);
        auto form = Open();
        ASSERT_EQ(form->FilesStructure->topLevelItemCount(), 1);
        // The single top node is the scan folder itself, shown by the last part of its path.
        auto* top = static_cast<TDocumentNodeItem*>(form->FilesStructure->topLevelItem(0));
        EXPECT_EQ(top->Node().path, ScanDir.path());
        EXPECT_EQ(top->text(0), QFileInfo(ScanDir.path()).fileName());
        EXPECT_EQ(top->childCount(), 3); // a.png, b.PNG and the folder sub
        ASSERT_NE(form->GetNodeForData(Path("sub/deeper")), nullptr);
        // Nested folders become nested nodes.
        EXPECT_EQ(form->GetNodeForData(Path("sub/deeper"))->parent(), form->GetNodeForData(Path("sub")));
        // A listed file with no stored state shows as unscanned; a.png shows its stored success.
        EXPECT_EQ(form->GetNodeForData(Path("sub/deeper/c.bmp"))->Node().state, dsUnScanned);
        EXPECT_EQ(form->GetNodeForData(Path("a.png"))->Node().state, dsSuccess);
        EXPECT_EQ(form->GetNodeForData(Path("notes.txt")), nullptr);

        // Three files are counted: a.png, b.PNG and sub/deeper/c.bmp.
        EXPECT_EQ(form->LabelCount->text(), "Count of files: 3");
        EXPECT_EQ(form->LabelSuccessfullyScaned->text(), "Successfully scanned: 1");
        EXPECT_EQ(form->LabelInapt->text(), "Inapt: 0"); // states outside the folder do not count
        // The bar counts the files that have an outcome, 1 of 3 here. Because some files are
        // already done, Start becomes Resume.
        EXPECT_EQ(form->cxProgressBar->value(), 1);
        EXPECT_EQ(form->cxProgressBar->maximum(), 3);
        EXPECT_EQ(form->ScanStatus(), ssResume);
        EXPECT_EQ(form->ButtonStartStopResume->text(), "Resume");
        EXPECT_EQ(StateOf("b.PNG"), dsUnScanned); // listed files get a state
    }

    // Without subfolders, only a.png and b.PNG are listed.
    Quorima.SetAnalyzeSubFoders(false);
    auto form = Open();
    EXPECT_EQ(form->FilesCount(), 2);
    EXPECT_EQ(form->GetNodeForData(Path("sub")), nullptr);
}

TEST_F(ScanWindow, StartReadsEveryFileAndCountsTheOutcomes)
{
    WriteFolderOfFour();
    auto form = Open();
    // With nothing read yet, the button offers Start.
    EXPECT_EQ(form->ScanStatus(), ssStart);
    Click(form->ButtonStartStopResume);

    EXPECT_TRUE(Asked().isEmpty()); // nothing to lose yet
    EXPECT_EQ(StateOf("a.png"), dsSuccess);
    EXPECT_EQ(StateOf("b.png"), dsSuccess);
    // The blank page has no corner marks and fails; the other project's sheet is inapt.
    EXPECT_EQ(StateOf("blank.png"), dsUnSuccess);
    EXPECT_EQ(StateOf("other.png"), dsInapt);
    // The stored state keeps the sheet's table key.
    EXPECT_EQ(Project->ScanDocumentsStates.Find(Path("a.png"))->identifier, KeyA);
    EXPECT_EQ(form->GetNodeForData(Path("other.png"))->Node().state, dsInapt);
    // Tables exist only for the successes, so there are two.
    ASSERT_EQ(Project->ScanDataTables()->Count(), 2);
    const TScanDataTable* b = Project->ScanDataTables()->ReadValue(KeyB);
    EXPECT_EQ(b->FullFileName, Path("b.png"));
    // Every reading in the table matches what the sheet was filled with.
    for (const auto& [link, value] : Sheet.Expected())
        EXPECT_EQ(b->ReadValue(link), value) << link.toStdString();
    EXPECT_EQ(form->LabelSuccessfullyScaned->text(), "Successfully scanned: 2");
    EXPECT_EQ(form->LabelUnSuccessfullyScaned->text(), "Unsuccessfully scanned: 1");
    EXPECT_EQ(form->LabelInapt->text(), "Inapt: 1");
    // All four files have outcomes, so the bar is full and the button returns to Start.
    EXPECT_EQ(form->cxProgressBar->value(), 4);
    EXPECT_EQ(form->ScanStatus(), ssStart);
    EXPECT_EQ(form->ButtonStartStopResume->text(), "Start");
    // Reset is enabled once the walk has ended.
    EXPECT_TRUE(form->ButtonReset->isEnabled());
    EXPECT_FALSE(form->Waiting());

    // Starting again would drop the successes: No starts nothing.
    Dialogs.Answer = false;
    Click(form->ButtonStartStopResume);
    // The question is message 59; after No, the tables and counts stay as they were.
    EXPECT_EQ(Asked(), QStringList{MessageText(59)});
    EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
    EXPECT_EQ(form->SuccessCount(), 2);
    EXPECT_EQ(form->UnSuccessCount(), 1);
}

// The folder scan stores what the window's walk stores, with each of the window's choices: the
// same states, keys, tables, files and readings in the same order; the window opened afterwards
// counts them as its own.
TEST_F(ScanWindow, TheFolderScanStoresWhatTheWindowStores)
{
    WriteFolderOfFour();
    // A second file of one sheet, with non-ASCII letters in its name.
    ASSERT_TRUE(QFile::copy(Path("b.png"), Path(QString::fromUtf8("b-ikinci-ş.png")))); // a second file of one sheet
    ASSERT_TRUE(QDir(ScanDir.path()).mkdir(QString::fromUtf8("altı")));
    // This sheet lies in a subfolder, so only the choices with subfolders read it.
    WriteSheet(QString::fromUtf8("altı/c.jpg"));
    // The window's changes to settings go to Registry; the writer is removed at the end.
    Quorima.SetSettingsWriter(&Registry);
    // Turned the wrong way and taken whatever their page codes say, the sheets are read upright,
    // where blank paper lies in place of their codes: none shows a sheet's code, and none is kept.
    const struct {
        TPageRotation rotation;
        bool acceptInapt;
        bool ownIdentifier;
        bool subfolders;
        // readsSheets says whether at least one table is expected; only the turned case that also
        // accepts inapt sheets reads none.
        bool readsSheets;
    } choices[] = {
        {prCW0, false, false, false, true}, {prCW180, false, false, true, true}, {prCW0, true, false, true, true},
        {prCW180, true, false, true, false}, {prCW0, false, true, true, true}};
    for (const auto& c : choices) {
        // The trace names the choice, so a failure shows which pass broke.
        SCOPED_TRACE(testing::Message() << int(c.rotation) << c.acceptInapt << c.ownIdentifier << c.subfolders);
        Quorima.SetAnalyzeSubFoders(c.subfolders);
        // Each pass starts from an empty project, so earlier passes leave nothing behind.
        Project->ScanDataTables()->Clear();
        Project->ScanDocumentsStates.Clear();
        QStringList byWindow;
        {
            auto form = Open();
            // The choices are set on the window before Start, as a user would set them.
            form->PageRotation = c.rotation;
            form->CheckBoxAcceptInapt->setChecked(c.acceptInapt);
            form->CheckBoxOwnIdentifier->setChecked(c.ownIdentifier);
            Click(form->ButtonStartStopResume);
            byWindow = Outcome(*form);
        }
        // Cleared again, so the folder scan starts from the same empty project as the window did.
        Project->ScanDataTables()->Clear();
        Project->ScanDocumentsStates.Clear();
        // The folder scan gets the same rotation, subfolder, inapt and identifier choices as the
        // window.
        Scan(Quorima, ScanDir.path(), c.rotation, c.subfolders ? TFolders::WithSubfolders : TFolders::Top, false,
             c.acceptInapt, c.ownIdentifier);
        // A new window over the stored result must count it exactly as the window's own walk did.
        EXPECT_EQ(Outcome(*Open()), byWindow);
        if (c.readsSheets)
            EXPECT_GE(Project->ScanDataTables()->Count(), 1);
        else
            EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
    }
    Quorima.SetSettingsWriter(nullptr);
}

TEST_F(ScanWindow, ASecondFileOfASheetIsShownApartFromAPlainSuccess)
{
    // A photocopied sheet filled twice, beside another sheet; and a batch whose two pages are one
    // sheet.
    KeyA = WriteSheet("a.png");
    // A byte-for-byte copy under another name is a second file of the same sheet.
    ASSERT_TRUE(QFile::copy(Path("a.png"), Path("a kopya ı.png")));
    // A fixed identifier for the batch's sheet; both of the batch's pages are the same rendered
    // picture.
    Page->ExampleIdentifier()->Setidentifier(QStringLiteral("A1B2C3D4E5F6|toplu ı"));
    const QImage twice = RenderSheet(*Page, 100);
    const QString batchKey = "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
    const QString batch = Path("toplu İə.tif");
    QFile tiff(batch);
    ASSERT_TRUE(tiff.open(QIODevice::WriteOnly));
    tiff.write(MultiPageTiffBytes({twice, twice}));
    tiff.close();
    // b.png gets a fresh identifier, so it is a sheet of its own.
    KeyB = WriteSheet("b.png");
    auto form = Open();
    Click(form->ButtonStartStopResume);

    // Every file counts as read; the copies are successes whose state names the earlier file.
    EXPECT_EQ(form->LabelSuccessfullyScaned->text(), "Successfully scanned: 5");
    // Three tables, one per sheet: a, the batch and b.
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
    // Icons are compared by the pictures they render at the program's icon size.
    const auto picture = [](const QIcon& Icon) { return Icon.pixmap(ProgramIconSide).toImage(); };
    // A later file of a sheet is a success whose stored state names the earlier file and carries
    // note message 400 with the earlier file's shown name. Its node shows the name, a dash and the
    // note, uses the note as its tooltip, and has the same-sheet icon.
    const auto expectShownApart = [&](const QString& Later, const QString& Earlier, const QString& EarlierShown) {
        SCOPED_TRACE(Later.toStdString());
        const TDocumentNodeBridge* stored = Project->ScanDocumentsStates.Find(Later);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->state, dsSuccess);
        EXPECT_EQ(stored->sameSheetAs, Earlier);
        const QString note = FormatText(MessageText(400), {EarlierShown});
        EXPECT_EQ(stored->note, note);
        const TDocumentNodeItem* node = form->GetNodeForData(Later);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), node->Node().name + QStringLiteral(" \u2014 ") + note);
        EXPECT_EQ(node->toolTip(0), note);
        EXPECT_EQ(picture(node->icon(0)), picture(ProgramIcon("same-sheet")));
        EXPECT_NE(picture(node->icon(0)), picture(ProgramIcon("success")));
    };
    // The first file of a sheet is a plain success: it names no earlier file and shows its bare
    // name and the success icon.
    const auto expectPlainSuccess = [&](const QString& File) {
        SCOPED_TRACE(File.toStdString());
        EXPECT_TRUE(Project->ScanDocumentsStates.Find(File)->sameSheetAs.isEmpty());
        EXPECT_EQ(form->GetNodeForData(File)->text(0), form->GetNodeForData(File)->Node().name);
        EXPECT_EQ(picture(form->GetNodeForData(File)->icon(0)), picture(ProgramIcon("success")));
    };
    // The folder lists its files in the file system's order: either copy may be read first.
    const bool copyFirst = Project->ScanDataTables()->ReadValue(KeyA)->FullFileName == Path("a.png");
    const QString earlier = copyFirst ? Path("a kopya ı.png") : Path("a.png");
    const QString later = copyFirst ? Path("a.png") : Path("a kopya ı.png");
    expectShownApart(later, earlier, QFileInfo(earlier).fileName());
    expectPlainSuccess(earlier);
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(KeyA)->FullFileName, later);
    // The pages of a batch are named by file and page number, as in "toplu İə.tif, Page 1".
    expectShownApart(ScanPagePath(batch, 2), ScanPagePath(batch, 1), QStringLiteral("toplu İə.tif, Page 1"));
    expectPlainSuccess(ScanPagePath(batch, 1));
    // The second page still stores the batch's key as its identifier.
    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 2))->identifier, batchKey);
    expectPlainSuccess(Path("b.png"));
    // A picture of the window is saved into the screenshots folder that the macro names.
    QDir(ZENTAVIO_SCREENSHOTS).mkpath(QStringLiteral("."));
    form->grab().save(QDir(ZENTAVIO_SCREENSHOTS).filePath(QStringLiteral("scan-same-sheet.png")));

    // The window opened again shows the same from the stored states.
    form = Open();
    expectShownApart(later, earlier, QFileInfo(earlier).fileName());
    // Read again, the sheet's files are plain files to read until their new outcome.
    DoubleClick(*form, later);
    for (const QString& file : {earlier, later}) {
        EXPECT_TRUE(Project->ScanDocumentsStates.Find(file)->sameSheetAs.isEmpty());
        EXPECT_TRUE(Project->ScanDocumentsStates.Find(file)->note.isEmpty());
        EXPECT_EQ(form->GetNodeForData(file)->text(0), QFileInfo(file).fileName());
        EXPECT_EQ(picture(form->GetNodeForData(file)->icon(0)), picture(ProgramIcon("unscanned")));
    }
    // The next walk marks the later file apart again.
    Click(form->ButtonStartStopResume);
    expectShownApart(later, earlier, QFileInfo(earlier).fileName());
}

// Sheets whose code an off-white label covers, while the page code and the marks read: three
// students' such sheets and their clean copies. The covered ones are counted and shown inapt, the
// clean ones are three sheets of their own; no file is shown as a second file of another's sheet.
TEST_F(ScanWindow, SheetsWhoseCodeIsCoveredAreInaptAndNoneIsTakenForAnothersSheet)
{
    QStringList keys;
    // Student names in three scripts, so the file names are not plain ASCII.
    for (const QString student : {"Əli", "Иван", "Işıl"}) {
        Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
        QImage sheet = RenderSheet(*Page, 150);
        SaveImage(sheet, Path(student + ".png"));
        // The code's rectangle in page units is widened by 2 on each side, so the label covers its
        // edges too.
        const TRectF code = Page->ExampleIdentifier()->Rect()->RectF();
        const QRectF label(code.X - 2, code.Y - 2, code.Width + 4, code.Height + 4);
        // The label is painted in picture pixels after the page rectangle is mapped through
        // PageToPicture.
        QPainter(&sheet).fillRect(PageToPicture(*Page).mapRect(label), QColor(0xF3, 0xEF, 0xE2));
        SaveImage(sheet, Path(student + " etiket.png"));
        // Each student's key comes from the identifier of the clean sheet.
        keys << "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
    }
    auto form = Open();
    Click(form->ButtonStartStopResume);

    // Three clean successes and three inapt labelled copies.
    EXPECT_EQ(form->LabelSuccessfullyScaned->text(), "Successfully scanned: 3");
    EXPECT_EQ(form->LabelInapt->text(), "Inapt: 3");
    const QStringList students{"Əli", "Иван", "Işıl"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(students[i].toStdString());
        const TDocumentNodeBridge* clean = Project->ScanDocumentsStates.Find(Path(students[i] + ".png"));
        ASSERT_NE(clean, nullptr);
        EXPECT_EQ(clean->state, dsSuccess);
        EXPECT_EQ(clean->identifier, keys[i]);
        EXPECT_TRUE(clean->sameSheetAs.isEmpty());
        EXPECT_TRUE(clean->note.isEmpty());
        // Each clean file owns its student's table; no labelled copy replaced it.
        EXPECT_EQ(Project->ScanDataTables()->ReadValue(keys[i])->FullFileName, Path(students[i] + ".png"));
        EXPECT_EQ(StateOf(students[i] + " etiket.png"), dsInapt);
        EXPECT_EQ(form->GetNodeForData(Path(students[i] + " etiket.png"))->Node().state, dsInapt);
    }
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
}

TEST_F(ScanWindow, EveryPageOfAMultiPageTiffIsReadAndShownUnderItsFile)
{
    // A batch of three pages, the middle one blank, beside a single sheet and a picture too large.
    std::vector<QImage> pages;
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        // An index is appended to the example identifier, so each page gets its own key.
        Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample() + QString::number(i));
        keys << "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
        pages.push_back(RenderSheet(*Page, 100));
    }
    // The middle page is overwritten with white, so it has no corner marks.
    pages[1].fill(Qt::white);
    const QString batch = Path("partiya ıə.tif");
    QFile tiff(batch);
    ASSERT_TRUE(tiff.open(QIODevice::WriteOnly));
    tiff.write(MultiPageTiffBytes(pages));
    tiff.close();
    KeyA = WriteSheet("a.png");
    // A 16400 by 16400 one-bit picture, 268,960,000 pixels, which is too large to be read.
    QFile huge(Path("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(OneBitPngBytes(16400, 16400));
    huge.close();

    auto form = Open();
    // The batch node's children are collected afresh on each call, so checks after the walk see
    // the nodes as they are then.
    const auto pageNodes = [&] {
        std::vector<const TDocumentNodeItem*> nodes;
        if (const TDocumentNodeItem* file = form->GetNodeForData(batch))
            for (int i = 0; i < file->childCount(); ++i)
                nodes.push_back(static_cast<const TDocumentNodeItem*>(file->child(i)));
        return nodes;
    };
    // Listing alone already shows one node per page, named Page 1 to Page 3.
    ASSERT_EQ(pageNodes().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pageNodes()[size_t(i)]->text(0), QStringLiteral("Page %1").arg(i + 1));
    // Five files: three pages, a.png and huge.png, with each page counted as a file.
    EXPECT_EQ(form->LabelCount->text(), "Count of files: 5");
    Click(form->ButtonStartStopResume);

    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 1))->identifier, keys[0]);
    // The blank page fails while its neighbours succeed.
    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 2))->state, dsUnSuccess);
    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 3))->identifier, keys[2]);
    ASSERT_EQ(pageNodes().size(), 3u);
    EXPECT_EQ(pageNodes()[0]->Node().state, dsSuccess);
    EXPECT_EQ(pageNodes()[1]->Node().state, dsUnSuccess);
    EXPECT_EQ(pageNodes()[2]->Node().state, dsSuccess);
    EXPECT_EQ(StateOf("a.png"), dsSuccess);
    // Three tables: pages 1 and 3, and a.png.
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
    EXPECT_EQ(form->LabelSuccessfullyScaned->text(), "Successfully scanned: 3");
    // Two failures: the blank page and the picture that is too large.
    EXPECT_EQ(form->LabelUnSuccessfullyScaned->text(), "Unsuccessfully scanned: 2");
    // The picture too large says so, with its size and the limit, beside its name.
    const QString tooLarge = FormatText(MessageText(241), {"16400", "16400", QString::number(kMaxPicturePixels)});
    EXPECT_EQ(form->GetNodeForData(Path("huge.png"))->text(0), QStringLiteral("huge.png \u2014 ") + tooLarge);
    EXPECT_EQ(form->GetNodeForData(Path("huge.png"))->toolTip(0), tooLarge);

    // Opening a page opens its file; the page alone is read again.
    DoubleClick(*form, ScanPagePath(batch, 3));
    // A page's node opens its TIFF file.
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(Opened[0].toLocalFile(), batch);
    // Only page 3 is reset; page 1 keeps its success.
    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 3))->state, dsUnScanned);
    EXPECT_EQ(Project->ScanDocumentsStates.Find(ScanPagePath(batch, 1))->state, dsSuccess);
}

TEST_F(ScanWindow, StopEndsTheReadingAfterTheFileInHandAndResumeReadsTheRest)
{
    WriteFolderOfFour();
    auto form = Open();
    // A zero-interval timer fires on each pass of the message loop, which runs during the walk
    // started below.
    QTimer stopper;
    stopper.setInterval(0);
    bool resetsEnabledWhileReading = true;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // The timer does nothing until one file has an outcome.
        if (form->SuccessCount() + form->UnSuccessCount() + form->Inapt() < 1)
            return;
        // The timer is stopped first, so the Stop click happens only once.
        stopper.stop();
        // Recorded here, during the reading, and checked after the walk.
        resetsEnabledWhileReading = form->ButtonReset->isEnabled();
        EXPECT_TRUE(form->Waiting());
        EXPECT_EQ(form->ButtonStartStopResume->text(), "Stop");
        Click(form->ButtonStartStopResume);
    });
    stopper.start();
    Click(form->ButtonStartStopResume);

    EXPECT_FALSE(resetsEnabledWhileReading);
    EXPECT_EQ(form->ScanStatus(), ssResume);
    EXPECT_EQ(form->ButtonStartStopResume->text(), "Resume");
    // Stop ends the walk after the file in hand, leaving one outcome.
    EXPECT_EQ(form->SuccessCount() + form->UnSuccessCount() + form->Inapt(), 1);
    EXPECT_TRUE(form->ButtonReset->isEnabled());
    EXPECT_FALSE(form->Waiting());

    // Resume reads the other three; with all of them done, the button returns to Start.
    Click(form->ButtonStartStopResume);
    EXPECT_EQ(form->SuccessCount(), 2);
    EXPECT_EQ(form->UnSuccessCount(), 1);
    EXPECT_EQ(form->Inapt(), 1);
    EXPECT_EQ(form->ScanStatus(), ssStart);
}

TEST_F(ScanWindow, ResetsReadGroupsOfOutcomesAgain)
{
    WriteFolderOfFour();
    auto form = Open();
    Click(form->ButtonStartStopResume);
    // A table of a file outside this folder.
    auto foreign = std::make_unique<TScanDataTable>();
    Project->ScanDataTables()->WriteValue("Exam|FOREIGN", foreign);

    // Resetting the failures asks nothing and sends only blank.png back to unscanned; the tables
    // stay, the foreign one included, so there are three.
    Click(form->ButtonUnsuccessRefresh);
    EXPECT_EQ(StateOf("blank.png"), dsUnScanned);
    EXPECT_EQ(StateOf("a.png"), dsSuccess);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
    EXPECT_EQ(form->UnSuccessCount(), 0);
    EXPECT_EQ(form->SuccessCount(), 2);
    // With an unread file again, the button offers Resume.
    EXPECT_EQ(form->ScanStatus(), ssResume);

    // Resetting the inapt files also asks nothing.
    Click(form->ButtonInapt);
    EXPECT_EQ(StateOf("other.png"), dsUnScanned);
    EXPECT_EQ(form->Inapt(), 0);
    EXPECT_TRUE(Asked().isEmpty());

    // Resetting every outcome asks message 59; No keeps everything.
    Dialogs.Answer = false;
    Click(form->ButtonReset);
    EXPECT_EQ(Asked(), QStringList{MessageText(59)});
    EXPECT_EQ(StateOf("a.png"), dsSuccess);

    Dialogs.Answer = true;
    // Resetting the successes asks as well. With Yes, every table goes, the foreign one too, and
    // a.png keeps its key although it is unscanned. With nothing left read, the button offers
    // Start.
    Click(form->ButtonSuccessRefresh);
    EXPECT_EQ(Asked().size(), 2);
    EXPECT_EQ(StateOf("a.png"), dsUnScanned);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0); // also the foreign table
    EXPECT_EQ(Project->ScanDocumentsStates.Find(Path("a.png"))->identifier, KeyA);
    EXPECT_EQ(form->ScanStatus(), ssStart);
}

TEST_F(ScanWindow, DoubleClickOpensTheFileAndReadsItAgainFromAnEmptyTable)
{
    WriteFolderOfFour();
    auto form = Open();
    Click(form->ButtonStartStopResume);
    // A reading that no walk writes, used to show that the next walk starts from an empty table.
    Project->ScanDataTables()->ReadValue(KeyA)->WriteValue("@Pages:Page1:Stale", "1");

    // Message 54 asks before a stored result is thrown away; No opens nothing.
    Dialogs.Answer = false;
    DoubleClick(*form, Path("a.png"));
    EXPECT_EQ(Asked(), QStringList{MessageText(54)});
    EXPECT_TRUE(Opened.isEmpty());

    Dialogs.Answer = true;
    DoubleClick(*form, Path("a.png"));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(Opened[0].toLocalFile(), Path("a.png"));
    // Only the double-clicked file's table is removed.
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(KeyA), nullptr);
    EXPECT_NE(Project->ScanDataTables()->ReadValue(KeyB), nullptr);
    EXPECT_EQ(StateOf("a.png"), dsUnScanned);
    EXPECT_EQ(form->GetNodeForData(Path("a.png"))->Node().state, dsUnScanned);
    // The success count drops to 1 and the bar from 4 to 3.
    EXPECT_EQ(form->SuccessCount(), 1);
    EXPECT_EQ(form->cxProgressBar->value(), 3);
    EXPECT_EQ(form->ScanStatus(), ssResume);

    // Resetting the failed blank page takes its failure off the count, and the bar falls from 3 to
    // 2.
    DoubleClick(*form, Path("blank.png"));
    EXPECT_EQ(form->UnSuccessCount(), 0);
    EXPECT_EQ(form->cxProgressBar->value(), 2);

    // The walk reads both unscanned files again; a.png's table is rebuilt, so the stale reading is
    // empty.
    Click(form->ButtonStartStopResume);
    EXPECT_EQ(form->SuccessCount(), 2);
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(KeyA)->ReadValue("@Pages:Page1:Stale"), "");
    EXPECT_EQ(form->ScanStatus(), ssStart);

    // A folder node opens nothing.
    DoubleClick(*form, ScanDir.path());
    // Opened stays at 2, for a.png and blank.png.
    EXPECT_EQ(Opened.size(), 2);

    // What the desktop cannot open is said.
    DesktopOpens = false;
    DoubleClick(*form, Path("a.png"));
    // The opener is still called, and its refusal shows message 473 with the path as a failure.
    EXPECT_EQ(Opened.size(), 3);
    EXPECT_EQ(Failures(), QStringList{FormatText(MessageText(473), {Path("a.png")})});
}

TEST_F(ScanWindow, DoubleClickOnZwfFilesOpensTheEditorAndReportsDamagedOnes)
{
    // exportDirectAsZWF adds the extension, so the file is sheet.zwf.
    exportDirectAsZWF(*Page, Path("sheet"));
    QFile damaged(Path("damaged.zwf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Bytes that do not make a readable ZWF file.
    damaged.write("\x78\x01garbage");
    damaged.close();
    auto form = Open();
    Click(form->ButtonStartStopResume);
    // ZWF files are read in the walk just like pictures.
    ASSERT_EQ(StateOf("sheet.zwf"), dsSuccess);

    QString editorIdentifier;
    // The handler runs when the editor is shown: it records the editor's identifier and closes it,
    // so the modal editor does not wait for a user.
    WhenShown<TFormZWF_Editor>([&](TFormZWF_Editor& editor) {
        editorIdentifier = editor.Identifier();
        editor.reject();
    });
    DoubleClick(*form, Path("sheet.zwf"));
    // The editor shows the sheet's identifier, whose key begins with the project name and the
    // page.
    EXPECT_TRUE(editorIdentifier.startsWith("Exam|Page1|"));
    // Opening in the editor resets the file and removes its table, which was the only one.
    EXPECT_EQ(StateOf("sheet.zwf"), dsUnScanned);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);

    // The damaged file is reported and keeps its state.
    DoubleClick(*form, Path("damaged.zwf"));
    // One failure message is shown, and the file keeps the failed state it had after the walk.
    EXPECT_EQ(Failures().size(), 1);
    EXPECT_EQ(StateOf("damaged.zwf"), dsUnSuccess);
    EXPECT_EQ(form->UnSuccessCount(), 1);
}

TEST_F(ScanWindow, LeavingWithoutAcceptingAsksBeforeSuccessesAreLost)
{
    WriteFolderOfFour();
    auto form = Open();
    // reject with nothing read hides the window without asking.
    form->reject(); // nothing read yet: no question
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_FALSE(form->isVisible());

    form->show();
    Click(form->ButtonStartStopResume);
    Dialogs.Answer = false;
    // close with results asks message 59, and No keeps the window open.
    form->close();
    EXPECT_EQ(Asked(), QStringList{MessageText(59)});
    EXPECT_TRUE(form->isVisible());
    // Accepting asks nothing more and ends with Accepted.
    Click(form->ButtonAcceptResults);
    EXPECT_EQ(Asked().size(), 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(ScanWindow, EveryActionThatDropsResultsAsksWhenTheProjectHoldsAny)
{
    // The results of an earlier scan of another folder, accepted.
    WriteFolderOfFour();
    // click() on a temporary window runs the walk, and the window is destroyed at the end of the
    // statement, leaving its results in the project.
    Open()->ButtonStartStopResume->click();
    ASSERT_EQ(Project->ScanDataTables()->Count(), 2);
    QTemporaryDir next;
    Quorima.SetScanFolderLocation(next.path());
    // An empty file named like a picture, so the new folder has one file and no success.
    QFile(next.filePath("c.png")).open(QIODevice::WriteOnly);

    // Each action would drop the project's results, so each one must ask, even though this folder
    // has none.
    const std::pair<const char*, std::function<void(TFormScan&)>> actions[] = {
        {"Start", [](TFormScan& Form) { Click(Form.ButtonStartStopResume); }},
        {"reset of every outcome", [](TFormScan& Form) { Click(Form.ButtonReset); }},
        {"reset of the successes", [](TFormScan& Form) { Click(Form.ButtonSuccessRefresh); }},
        {"closing", [](TFormScan& Form) { Form.close(); }},
    };
    Dialogs.Answer = false;
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        auto form = Open();
        // The question depends on the project's results, not on the window's count.
        ASSERT_EQ(form->SuccessCount(), 0); // none in this folder
        const qsizetype asked = Asked().size();
        act(*form);
        // Exactly one new question, message 59, is asked; No leaves the tables, the states and the
        // window at Start.
        EXPECT_EQ(Asked().size(), asked + 1);
        EXPECT_EQ(Asked().back(), MessageText(59));
        EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
        EXPECT_EQ(StateOf("a.png"), dsSuccess);
        EXPECT_EQ(form->ScanStatus(), ssStart);
    }

    Dialogs.Answer = true;
    // With Yes, Start drops every table and resets the earlier folder's states to unscanned.
    Click(Open()->ButtonStartStopResume);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
    EXPECT_EQ(StateOf("a.png"), dsUnScanned);
}

TEST_F(ScanWindow, DoubleClickReadsEveryFileOfTheSheetAgain)
{
    KeyA = WriteSheet("a.png");
    // a-again.png is a second file of a.png's sheet, giving three successes and two tables.
    ASSERT_TRUE(QFile::copy(Path("a.png"), Path("a-again.png")));
    KeyB = WriteSheet("b.png");
    auto form = Open();
    Click(form->ButtonStartStopResume);
    ASSERT_EQ(form->SuccessCount(), 3);
    ASSERT_EQ(Project->ScanDataTables()->Count(), 2);
    // A file of the same sheet read from another folder earlier.
    const QString elsewhere = QStringLiteral("/srv/сканы/ağ.png");
    Project->ScanDocumentsStates.AddOrSetValue(elsewhere, {dsSuccess, KeyA});

    // Reading any one file of a sheet again resets every file whose state carries the sheet's key,
    // the outside path included, and drops the sheet's table.
    DoubleClick(*form, Path("a-again.png"));
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(KeyA), nullptr);
    for (const QString name : {"a.png", "a-again.png"}) {
        EXPECT_EQ(StateOf(name), dsUnScanned) << name.toStdString();
        EXPECT_EQ(form->GetNodeForData(Path(name))->Node().state, dsUnScanned) << name.toStdString();
    }
    EXPECT_EQ(Project->ScanDocumentsStates.Find(elsewhere)->state, dsUnScanned);
    EXPECT_EQ(StateOf("b.png"), dsSuccess);
    EXPECT_NE(Project->ScanDataTables()->ReadValue(KeyB), nullptr);
    // Only b.png remains a success, so the count and the bar show 1.
    EXPECT_EQ(form->SuccessCount(), 1);
    EXPECT_EQ(form->cxProgressBar->value(), 1);
    EXPECT_EQ(form->ScanStatus(), ssResume);

    // The walk reads both files again and rebuilds table A with the expected readings.
    Click(form->ButtonStartStopResume);
    EXPECT_EQ(form->SuccessCount(), 3);
    const TScanDataTable* a = Project->ScanDataTables()->ReadValue(KeyA);
    ASSERT_NE(a, nullptr);
    for (const auto& [link, value] : Sheet.Expected())
        EXPECT_EQ(a->ReadValue(link), value) << link.toStdString();
}

TEST_F(ScanWindow, AnotherProjectStartsWithoutFileStates)
{
    WriteFolderOfFour();
    // The project is saved before any reading, so the saved copy has no file states.
    const QByteArray saved = Quorima.SaveToStreamZip(2, 0);
    Click(Open()->ButtonStartStopResume);
    ASSERT_EQ(StateOf("a.png"), dsSuccess);

    // Loading makes a new project object, so the fixture's pointer is moved to it.
    Quorima.LoadFromStreamZip(saved);
    TProject& opened = *Quorima.Project();
    ASSERT_NE(&opened, Project);
    Project = &opened;
    EXPECT_EQ(Project->ScanDocumentsStates.Count(), 0);
    auto form = Open();
    // The files show as unscanned, and the counts start at zero.
    EXPECT_EQ(form->GetNodeForData(Path("a.png"))->Node().state, dsUnScanned);
    EXPECT_EQ(form->SuccessCount() + form->UnSuccessCount() + form->Inapt(), 0);
    EXPECT_EQ(form->ScanStatus(), ssStart);
    Click(form->ButtonStartStopResume);
    // The loaded project holds no results, so Start asks nothing.
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_EQ(form->SuccessCount(), 2);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
}

namespace {

// Whether every thread of the program's executor is idle again, within a moment: a worker that
// has left its walk goes back to the executor's waiting.
bool NoWorkerRuns()
{
    // Polls at most 1000 times with a 1 ms sleep each, so it waits at least a second before
    // reporting a busy executor.
    for (int i = 0; i < 1000 && BackgroundExecutor().Busy() > 0; ++i)
        QThread::msleep(1);
    return BackgroundExecutor().Busy() == 0;
}

// The two ways a walk ends before its last file: Stop, and closing the window.
std::vector<std::pair<const char*, std::function<void(TFormScan&)>>> Endings()
{
    // Each ending acts on the window during the walk; closing goes through reject.
    return {{"Stop", [](TFormScan& Form) { QTest::mouseClick(Form.ButtonStartStopResume, Qt::LeftButton); }},
            {"closing", [](TFormScan& Form) { Form.reject(); }}};
}

// Enough workers to read several files at once, also on a small machine.
int ManyThreads()
{
    // At least 4, so several files are read at once even where the machine reports fewer cores.
    return std::max(4, QThread::idealThreadCount());
}

int Done(const TFormScan& Form)
{
    // The files that have an outcome of any kind.
    return Form.SuccessCount() + Form.UnSuccessCount() + Form.Inapt();
}

// Runs Action once, from the window's message processing, as soon as Files files are stored.
class TAfterStored {
public:
    // A zero-interval timer checks on each pass of the message loop. Tests start the walk after
    // building this object, so the checks run during the walk.
    TAfterStored(TFormScan& Form, int Files, std::function<void()> Action)
    {
        fTimer.setInterval(0);
        QObject::connect(&fTimer, &QTimer::timeout, [this, &Form, Files, Action = std::move(Action)] {
            // With Files set to 0, the action runs at the first check.
            if (Done(Form) < Files)
                return;
            // The timer is stopped before the action, so Action runs only once, even if it
            // processes messages.
            fTimer.stop();
            // Records the count seen when acting. It can exceed Files if several outcomes were
            // stored between two checks, which is why tests compare it with Files.
            StoredThen = Done(Form);
            Action();
        });
        fTimer.start();
    }
    // Stays at -1 while the action has not run.
    int StoredThen = -1;

private:
    // Owned by the object, so its checks end when the object is destroyed; the timer's lambda
    // holds this and a reference to Form.
    QTimer fTimer;
};

} // namespace

TEST_F(ScanWindow, ManyCoresGiveTheOutcomeOfOneCore)
{
    WriteFolderOfFour();
    ASSERT_TRUE(QFile::copy(Path("a.png"), Path("a-again.png")));
    // sheet.zwf adds one more success.
    exportDirectAsZWF(*Page, Path("sheet"));
    QFile damaged(Path("damaged.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A .jpg whose bytes do not decode as a picture, adding one more failure.
    damaged.write("\xFF\xD8\xFF not a picture");
    damaged.close();

    const struct {
        const char* Mode;
        bool AcceptInapt;
        bool OwnIdentifier;
        QString Counts; // successes, failures, inapt files, progress
    } modes[] = {{"plain", false, false, "4 2 1 7"},
                 {"accepting inapt sheets", true, false, "5 2 0 7"},
                 {"personal identifiers", false, true, "5 2 0 7"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.Mode);
        QStringList outcomes[2];
        // The same empty project and the same choices are read on one thread and then on many.
        for (const int threads : {1, ManyThreads()}) {
            Project->ScanDocumentsStates.Clear();
            Project->ScanDataTables()->Clear();
            auto form = Open();
            // ReadingThreads is set before Start.
            form->ReadingThreads = threads;
            form->CheckBoxAcceptInapt->setChecked(mode.AcceptInapt);
            form->CheckBoxOwnIdentifier->setChecked(mode.OwnIdentifier);
            Click(form->ButtonStartStopResume);
            // Each walk ends at Start.
            ASSERT_EQ(form->ScanStatus(), ssStart);
            outcomes[threads == 1 ? 0 : 1] = Outcome(*form);
        }
        // Many threads give the same states, keys, tables and readings, in the same order, as one
        // thread.
        EXPECT_EQ(outcomes[1], outcomes[0]);
        EXPECT_EQ(outcomes[0].value(0), mode.Counts);
    }
}

// A folder of many ZWF files and pictures read on every core, again and again, while the window's
// thread sets cursors of its own: every cursor and dialog stays on the window's thread, no cursor
// is left behind, and the outcome is that of one core.
TEST_F(ScanWindow, AFolderOfManyZwfFilesAndPicturesReadsOnEveryCoreAsOnOne)
{
    // 64 ZWF files, named with a two-digit index.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(exportDirectAsZWF(*Page, Path(QStringLiteral("zwf-ı%1").arg(i, 2, 10, QChar(u'0')))));
    // 8 sheets with their own identifiers, every other one converted to grayscale. Each is saved
    // as jpg when i is not a multiple of 3, and as png otherwise.
    for (int i = 0; i < 8; ++i) {
        Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
        const QImage sheet = RenderSheet(*Page, 100);
        SaveImage(i % 2 ? sheet : sheet.convertToFormat(QImage::Format_Grayscale8),
                  Path(QStringLiteral("sheet-İ%1.%2").arg(i).arg(i % 3 ? "jpg" : "png")));
    }
    // QDir sorts by name by default, which gives the copies a fixed order.
    const QStringList sheets = QDir(ScanDir.path()).entryList({"sheet-*"});
    // 56 copies cycle through the 8 sheets.
    for (int i = 8; i < 64; ++i)
        ASSERT_TRUE(QFile::copy(Path(sheets[i % 8]), Path(QStringLiteral("copy-ə%1-").arg(i) + sheets[i % 8])));
    QStringList touched;
    // Every report to the wrong-thread handler is recorded by name.
    SetWrongThreadHandler([&touched](const char* What) { touched << QString::fromLatin1(What); });

    QStringList alone;
    // Walk 0 is read on one thread for reference; walks 1 and 2 are read on many.
    for (int walk = 0; walk < 3; ++walk) {
        SCOPED_TRACE(walk);
        Project->ScanDocumentsStates.Clear();
        Project->ScanDataTables()->Clear();
        auto form = Open();
        form->ReadingThreads = walk == 0 ? 1 : ManyThreads();
        int busyShown = 0;
        QTimer busy;
        // Counts the passes made under the walk's busy cursor, then sets and restores a wait
        // cursor of its own, so the walk's cursor handling must cope with another override on the
        // same thread.
        QObject::connect(&busy, &QTimer::timeout, [&busyShown] {
            busyShown += QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            QGuiApplication::restoreOverrideCursor();
        });
        busy.start(0);
        Click(form->ButtonStartStopResume);
        busy.stop();
        // No override cursor is left after the walk, and the busy cursor was seen at least once.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_GT(busyShown, 0);
        // 128 = 64 ZWF files + 8 sheets + 56 copies.
        EXPECT_EQ(form->SuccessCount(), 128);
        if (walk == 0)
            alone = Outcome(*form);
        else
            EXPECT_EQ(Outcome(*form), alone);
    }
    SetWrongThreadHandler(nullptr);
    // Nothing was reported from a thread other than the window's.
    EXPECT_TRUE(touched.isEmpty()) << touched.join(u',').toStdString();
}

// Things named like pictures that are no files must not hold the walk up: a pipe would block
// the reading for ever, a device would be read without end.
TEST_F(ScanWindow, AFolderHoldingPipesDevicesLoopsAndFoldersIsWalkedToTheEnd)
{
    KeyA = WriteSheet("a.png");
    const QDir folder(ScanDir.path());
    // A named pipe: opening it for reading would wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.png")).constData(), 0600), 0);
    // A device node of our own where the system lets us make one, else a link to one.
    if (mknod(QFile::encodeName(Path("device.jpg")).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        ASSERT_TRUE(QFile::link("/dev/zero", Path("device.jpg")));
    }
    // Two links pointing at each other never resolve.
    ASSERT_TRUE(QFile::link(Path("loop-b.png"), Path("loop-a.png")));
    ASSERT_TRUE(QFile::link(Path("loop-a.png"), Path("loop-b.png")));
    // A folder with a picture's name.
    ASSERT_TRUE(folder.mkdir("folder.png"));
    Quorima.SetAnalyzeSubFoders(true);
    auto form = Open();
    // Only a.png is listed as a file.
    EXPECT_EQ(form->FilesCount(), 1);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If the walk hangs, the watchdog stops it after 20 seconds; its context is the window, so it
    // does not fire after the window is gone.
    QObject::connect(&watchdog, &QTimer::timeout, form.get(), [&form] { Click(form->ButtonStartStopResume); });
    watchdog.start(20000);
    Click(form->ButtonStartStopResume);
    // A watchdog still running means the walk ended before it fired.
    EXPECT_TRUE(watchdog.isActive()) << "the walk was stopped by the watchdog";
    EXPECT_EQ(form->ScanStatus(), ssStart);
    EXPECT_EQ(form->SuccessCount(), 1);
    EXPECT_EQ(StateOf("a.png"), dsSuccess);
}

// Where a widget is painted: the region of the paint events it gets.
class TPaintedRegion : public QObject {
public:
    // Watches the widget's events without changing them.
    explicit TPaintedRegion(QWidget& Widget) { Widget.installEventFilter(this); }
    QRegion Region;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // Adds each paint event's region; returning false lets the widget paint as usual.
        if (Event->type() == QEvent::Paint)
            Region += static_cast<QPaintEvent*>(Event)->region();
        return false;
    }
};

// A file's new state repaints its own row, and nothing while the row is out of view: the tree
// was told all of it had changed, and painted whole for every file read.
TEST_F(ScanWindow, AFilesNewStateRepaintsItsOwnRowOnly)
{
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    // 60 tiny pictures, more rows than the tree shows at once.
    for (int i = 0; i < 60; ++i)
        SaveImage(tiny, Path(QStringLiteral("f%1.png").arg(i, 2, 10, QChar(u'0'))));
    auto form = Open();
    // Waiting for exposure and then processing events lets the opening paints finish before the
    // filter is installed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    QTreeWidget& tree = *form->FilesStructure;
    TDocumentNodeItem* shown = nullptr;
    TDocumentNodeItem* hidden = nullptr;
    // shown ends as the last row lying wholly inside the viewport, and hidden as the last row that
    // does not.
    for (int i = 0; i < 60; ++i) {
        TDocumentNodeItem* item = form->GetNodeForData(Path(QStringLiteral("f%1.png").arg(i, 2, 10, QChar(u'0'))));
        ASSERT_NE(item, nullptr);
        (tree.viewport()->rect().contains(tree.visualItemRect(item)) ? shown : hidden) = item;
    }
    ASSERT_TRUE(shown && hidden);

    // Installed only now, so only the paints caused by the state changes are counted.
    TPaintedRegion painted(*tree.viewport());
    hidden->SetState({dsSuccess, {}});
    QApplication::processEvents();
    // A row out of view is not repainted at all.
    EXPECT_TRUE(painted.Region.isEmpty()) << painted.Region.boundingRect().height();
    shown->SetState({dsInapt, {}, "note"});
    QApplication::processEvents();
    // A row in view repaints exactly its own rectangle.
    EXPECT_EQ(painted.Region.boundingRect(), tree.visualItemRect(shown));
}

TEST_F(ScanWindow, StopAndClosingEndTheWalkWithTheFilesInHand)
{
    KeyA = WriteSheet("a.png");
    // 16 files of one sheet: a.png and 15 copies.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(QFile::copy(Path("a.png"), Path(QStringLiteral("a%1.png").arg(i))));
    for (const auto& [name, end] : Endings()) {
        SCOPED_TRACE(name);
        Project->ScanDocumentsStates.Clear();
        Project->ScanDataTables()->Clear();
        auto form = Open();
        form->ReadingThreads = ManyThreads();
        // After two outcomes, the ending runs from the window's message loop while files remain to
        // be read.
        TAfterStored ending(*form, 2, [&form, end = end] { end(*form); });
        Click(form->ButtonStartStopResume);

        // The walk has ended with its workers, and nothing came after the files stored then.
        EXPECT_TRUE(NoWorkerRuns());
        // Exactly two outcomes were stored when the ending ran.
        EXPECT_EQ(ending.StoredThen, 2);
        // qWait processes messages for 50 ms; the count staying at 2 shows that no file in hand
        // stored an outcome afterwards.
        QTest::qWait(50);
        EXPECT_EQ(Done(*form), 2);
        int read = 0;
        // Only two states differ from unscanned: those of the files read before the ending.
        for (int i = 0; i < Project->ScanDocumentsStates.Count(); ++i)
            read += Project->ScanDocumentsStates.ValueAt(i).state != dsUnScanned;
        EXPECT_EQ(read, 2);
        EXPECT_EQ(form->ScanStatus(), ssResume);
    }
}

// The readings in hand are abandoned, not finished: large pictures do not hold a stop up.
TEST_F(ScanWindow, StopAndClosingAnswerAtOnceWithLargePicturesInHand)
{
    // Pictures of 48 megapixels, for both kinds of decoding: JPEG decoded straight into the
    // readers' form, PNG through Qt.
    QImage large(6000, 8000, QImage::Format_Grayscale8);
    // White with one diagonal line: decodable pictures of that size with little else on them.
    large.fill(255);
    QPainter(&large).drawLine(0, 0, 5999, 7999);
    SaveImage(large, Path("large0.jpg"));
    SaveImage(large, Path("large1.png"));
    // large2 to large7 alternate between copies of the JPEG and the PNG, giving four of each in
    // all.
    for (int i = 2; i < 8; ++i)
        ASSERT_TRUE(QFile::copy(Path(i % 2 ? "large1.png" : "large0.jpg"), Path(QStringLiteral("large%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"))));
    // Reading the two files directly gives perFile, the average time one picture takes here.
    QElapsedTimer alone;
    alone.start();
    ReadScanFile(*Project, Path("large0.jpg"), {});
    ReadScanFile(*Project, Path("large1.png"), {});
    const qint64 perFile = alone.elapsed() / 2;

    for (const auto& [name, end] : Endings()) {
        SCOPED_TRACE(name);
        Project->ScanDocumentsStates.Clear();
        auto form = Open();
        form->ReadingThreads = ManyThreads();
        QElapsedTimer sinceEnd;
        // The ending fires a quarter of a picture's time into the walk, so files are in hand;
        // sinceEnd starts at the ending.
        QTimer::singleShot(perFile / 4, form.get(), [&, end = end] {
            end(*form);
            sinceEnd.start();
        });
        Click(form->ButtonStartStopResume);
        // The time from the ending to the return of the click.
        const qint64 latency = sinceEnd.elapsed();
        EXPECT_TRUE(NoWorkerRuns());
        EXPECT_EQ(form->ScanStatus(), ssResume);
        // Both times are recorded in the test's report.
        RecordProperty(std::string(name) + " answered in ms", int(latency));
        RecordProperty("one picture read in ms", int(perFile));
        // Timings are not checked under a sanitizer.
        if (!UnderSanitizer) {
            // The walk must answer within a third of one picture's time or 100 ms, whichever is
            // larger: with perFile at 900 ms the bound is 300 ms, and at 150 ms it is 100 ms.
            EXPECT_LT(latency, std::max<qint64>(100, perFile / 3)) << "one picture takes " << perFile << " ms";
        }
    }
}

TEST_F(ScanWindow, AChoiceChangedDuringTheWalkHoldsFromTheNextFile)
{
    WriteOtherProjectsSheet("other.png");
    // Eight sheets of the other project.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(QFile::copy(Path("other.png"), Path(QStringLiteral("other%1.png").arg(i))));
    auto form = Open();
    form->ReadingThreads = ManyThreads();
    // After the first outcome the inapt-accepting box is ticked, and the files read from then on
    // are accepted.
    TAfterStored accept(*form, 1, [&form] { Click(form->CheckBoxAcceptInapt); });
    Click(form->ButtonStartStopResume);
    // Only the first file is inapt; the seven after it are successes.
    EXPECT_EQ(form->Inapt(), 1);
    EXPECT_EQ(form->SuccessCount(), 7);
}

namespace {

// The user places the one corner mark the finder missed where the other three say it is: the
// fourth corner of their parallelogram.
class TPlacingTheMissedMark : public TUserAnswers {
public:
    int ExecuteEyeLocation(QImage&, std::array<QPointF, 4>& Points, const std::array<bool, 4>& Placed) override
    {
        // Counts the dialogs, and how many of them opened under an override cursor, then lets
        // PlaceTheMissedMark fill in Points.
        ++Asked;
        UnderBusyCursor += QGuiApplication::overrideCursor() != nullptr;
        return PlaceTheMissedMark(Points, Placed);
    }
    // How many times the corner dialog was opened.
    int Asked = 0;
    // The dialog has a cursor of its own for placing marks.
    int UnderBusyCursor = 0;
};

} // namespace

TEST_F(ScanWindow, TheCornerDialogReadsTheSheetsWhoseMarksAreMissed)
{
    // Automatic mode is off, so sheets with a missed mark reach the corner dialog.
    Registry.SetAutoMode(false);
    // The left top mark painted over.
    QImage covered = RenderSheet(*Page, 150);
    // The factor from page units to picture pixels: 150 / 25.4, about 5.9 per unit.
    const double px = 150 / 25.4;
    // The covered mark's centre lies margin plus radius in from the left and top edges.
    const double inset = Page->MatchPointsMargin() + Page->MatchPointsRadius();
    // Page coordinates measured from the page's centre are scaled and moved to the picture's
    // centre.
    const QPointF centre((inset - Page->Size()->X() / 2) * px + covered.width() / 2.0,
                         (inset - Page->Size()->Y() / 2) * px + covered.height() / 2.0);
    // One unit wider than the mark's radius, so no part of the mark is left.
    const double r = (Page->MatchPointsRadius() + 1) * px;
    QPainter(&covered).fillRect(QRectF(centre - QPointF(r, r), centre + QPointF(r, r)), Qt::white);
    // The key is taken before WriteSheet gives the page a new identifier; c1 to c3 are the same
    // sheet under this key.
    const QString key = "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
    for (const QString name : {"c1.png", "c2.png", "c3.png"})
        SaveImage(covered, Path(name));
    WriteSheet("plain.png");

    TPlacingTheMissedMark user;
    auto form = Open();
    form->ReadingThreads = ManyThreads();
    Click(form->ButtonStartStopResume);
    // One dialog opens per covered file, none of them under a busy cursor, and no override cursor
    // is left afterwards.
    EXPECT_EQ(user.Asked, 3);
    EXPECT_EQ(user.UnderBusyCursor, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The three covered files and plain.png all succeed.
    EXPECT_EQ(form->SuccessCount(), 4);
    const TScanDataTable* table = Project->ScanDataTables()->ReadValue(key);
    ASSERT_NE(table, nullptr);
    for (const auto& [link, value] : Sheet.Expected())
        EXPECT_EQ(table->ReadValue(link), value) << link.toStdString();
}

namespace {

// The user's answer to the folder chooser: Chosen, or a cancel when it is empty.
class TChoosingFolders : public TUserAnswers {
public:
    QString ExecuteSelectFolder(const QString& Caption, const QString& Folder) override
    {
        // The request is recorded as a custom-type entry "caption|folder", so tests can check the
        // caption and the starting folder.
        Asked.push_back({Caption + u'|' + Folder, mtCustom, {}, {}, {}, false});
        return Chosen;
    }
    QString Chosen;
};

} // namespace

TEST_F(ScanWindow, ShowsTheScanFolderAndTakesAnother)
{
    Quorima.SetSettingsWriter(&Registry);
    WriteBlank("a.png");
    // A folder with non-ASCII letters in its name; the template's X's are replaced to make it
    // unique.
    QTemporaryDir next(QDir::temp().filePath(QStringLiteral("Tarama klasörü ğış-XXXXXX")));
    for (const QString name : {"b.png", "c.png"})
        QFile::copy(Path("a.png"), next.filePath(name));
    // The label shows the path with native separators.
    const QString scanFolder = QDir::toNativeSeparators(ScanDir.path());
    const QString nextFolder = QDir::toNativeSeparators(next.path());

    const struct {
        int Language;
        const char16_t* Label;
        const char16_t* Chooser;
    } languages[] = {
        {lgEnglish, u"Scan folder: ", u"Choose the scan folder"},
        {lgAzerbaijani, u"Skan qovluğu: ", u"Skan qovluğunu seçin"},
        {lgRussian, u"Папка сканирования: ", u"Выберите папку сканирования"},
        {lgTurkish, u"Tarama klasörü: ", u"Tarama klasörünü seçin"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.Language);
        // The language holds for this pass only.
        TLanguageScope scope(language.Language);
        TChoosingFolders user;
        Quorima.SetScanFolderLocation(ScanDir.path());
        auto form = Open();
        form->ReadingThreads = 1;
        EXPECT_EQ(form->LabelScanFolder->text(), QString::fromUtf16(language.Label) + scanFolder);
        EXPECT_EQ(form->ButtonSelectScanFolder->toolTip(), QString::fromUtf16(language.Chooser));
        bool choosingWhileReading = true;
        // With 0 files, the check runs at the first pass of the walk, while the reading is going
        // on.
        TAfterStored reading(*form, 0, [&] { choosingWhileReading = form->ButtonSelectScanFolder->isEnabled(); });
        Click(form->ButtonStartStopResume);
        EXPECT_FALSE(choosingWhileReading);
        // a.png is blank and fails.
        ASSERT_EQ(StateOf("a.png"), dsUnSuccess);

        // Cancelled: nothing changes.
        Click(form->ButtonSelectScanFolder);
        ASSERT_EQ(user.Asked.size(), 1u);
        // The chooser gets the localized caption and the current folder.
        EXPECT_EQ(user.Asked[0].Msg, QString::fromUtf16(language.Chooser) + u'|' + ScanDir.path());
        EXPECT_EQ(form->FilesCount(), 1);
        EXPECT_EQ(Quorima.ScanFolderLocation(), ScanDir.path());

        // Choosing a folder moves both the application object's and the registry's scan folder to
        // it, lists its two files and starts over at Start.
        user.Chosen = next.path();
        Click(form->ButtonSelectScanFolder);
        EXPECT_EQ(Quorima.ScanFolderLocation(), next.path());
        EXPECT_EQ(Registry.ScanFolderLocation(), next.path());
        EXPECT_EQ(form->LabelScanFolder->text(), QString::fromUtf16(language.Label) + nextFolder);
        EXPECT_EQ(form->FilesCount(), 2);
        EXPECT_EQ(form->ScanStatus(), ssStart);
        EXPECT_NE(form->GetNodeForData(next.filePath("b.png")), nullptr);
        EXPECT_EQ(StateOf("a.png"), dsUnSuccess); // the states of the first folder stay
        // Cleared so that the next language starts with no states.
        Project->ScanDocumentsStates.Clear();
    }
    Quorima.SetSettingsWriter(nullptr);

    // A long path is shortened in its middle to fit the window, and shown whole as a hint.
    const QString deep = ScanDir.filePath(QString(120, QChar(u'ə')));
    ASSERT_TRUE(QDir().mkpath(deep));
    Quorima.SetScanFolderLocation(deep);
    auto form = Open();
    const QString shown = form->LabelScanFolder->text();
    EXPECT_TRUE(shown.startsWith("Scan folder: ")) << shown.toStdString();
    // The middle is elided with an ellipsis, so the text fits the label's width.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(form->LabelScanFolder->fontMetrics().horizontalAdvance(shown), form->LabelScanFolder->width());
    EXPECT_EQ(form->LabelScanFolder->toolTip(), QDir::toNativeSeparators(deep));
    // The long label does not widen the window.
    EXPECT_EQ(form->width(), 694);
}

namespace {

// The shell's windows, with every question answered Yes.
class TShellAnsweringYes : public TShellModalWindows {
public:
    using TShellModalWindows::TShellModalWindows;
    int QuorimaDialog(const QString&, TMsgDlgType, TMsgDlgButtons, const QStringList&, const QString&, bool) override
    {
        // Answers Yes without showing anything.
        return mrYes;
    }
};

} // namespace

TEST_F(ScanWindow, ScriptScansKeepOnlyAcceptedResults)
{
    WriteFolderOfFour();
    TShellAnsweringYes windows(&Registry);
    // Installed so that LuaScan can show the real scan window; removed at the end.
    SetModalWindows(&windows);
    Project->Setexamname("Final");
    QString shownLabel;
    auto actOnWindow = [&](bool Accept) {
        // When the window is shown, the handler reads its label, checks its title, runs the walk,
        // and then accepts or rejects.
        WhenShown<TFormScan>([&, Accept](TFormScan& form) {
            shownLabel = form.LabelNameAndDateTime->text();
            EXPECT_EQ(form.windowTitle(), "Scan");
            Click(form.ButtonStartStopResume);
            if (Accept)
                Click(form.ButtonAcceptResults);
            else
                form.reject();
        });
    };
    actOnWindow(true);
    // Returns once the window has closed.
    Project->LuaScan();
    // The window's label shows the project's exam name and date.
    EXPECT_EQ(shownLabel, Project->ExamLabel());
    EXPECT_TRUE(shownLabel.startsWith("Exam name: Final; Exam date: "));
    EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
    EXPECT_EQ(StateOf("a.png"), dsSuccess);

    actOnWindow(false);
    Project->LuaScan();
    // A rejected window leaves no tables and no file states, dropping those of the accepted run as
    // well.
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
    EXPECT_EQ(Project->ScanDocumentsStates.Count(), 0);
    SetModalWindows(nullptr);
}

TEST_F(ScanWindow, AScriptScanAsksForAMissingFolderAndGoesOn)
{
    WriteFolderOfFour();
    TShellAnsweringYes windows(&Registry);
    SetModalWindows(&windows);
    Quorima.SetSettingsWriter(&Registry);
    // A folder that does not exist makes the script ask for one.
    Quorima.SetScanFolderLocation(ScanDir.filePath("not there"));
    QString chooserTitle;
    // The chooser is answered with the real scan folder.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        chooserTitle = dialog.windowTitle();
        dialog.setDirectory(ScanDir.path());
        dialog.selectFile(ScanDir.path());
        static_cast<QDialog&>(dialog).accept();
    });
    // The scan window follows the chooser.
    QTimer scanning;
    scanning.setInterval(10);
    // Polls every 10 ms until the modal window is the scan window, then reads and accepts once.
    QObject::connect(&scanning, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TFormScan*>(QApplication::activeModalWidget());
        if (!form)
            return;
        scanning.stop();
        Click(form->ButtonStartStopResume);
        Click(form->ButtonAcceptResults);
    });
    scanning.start();
    Project->LuaScan();

    // The chooser has caption 451.
    EXPECT_EQ(chooserTitle, CaptionText(451));
    // The paths are compared as directories, so differences in how a path is written do not count.
    EXPECT_EQ(QDir(Quorima.ScanFolderLocation()), QDir(ScanDir.path()));
    EXPECT_EQ(QDir(Registry.ScanFolderLocation()), QDir(ScanDir.path()));
    // The walk then stores its results.
    EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
    EXPECT_EQ(StateOf("a.png"), dsSuccess);

    // A cancelled chooser: the scan stops with the message it always gave.
    Quorima.SetScanFolderLocation(ScanDir.filePath("not there"));
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    // With the chooser cancelled, the scan throws EQuorimaError with message 104; if nothing is
    // thrown, the test fails.
    try {
        Project->LuaScan();
        ADD_FAILURE() << "no error";
    } catch (const EQuorimaError& e) {
        EXPECT_EQ(e.MessageRow(), 104);
    }
    // The setting keeps the missing folder.
    EXPECT_EQ(Quorima.ScanFolderLocation(), ScanDir.filePath("not there"));
    Quorima.SetSettingsWriter(nullptr);
    SetModalWindows(nullptr);
}

TEST_F(ScanWindow, ModesReachTheReading)
{
    KeyA = WriteSheet("a.png");
    ASSERT_TRUE(QFile::copy(Path("a.png"), Path("a-again.png")));
    WriteOtherProjectsSheet("other.png");
    auto form = Open();

    // Ticking each box shows a notice: message 99 for accepting inapt sheets and 97 for own
    // identifiers, both with the program's caption.
    Click(form->CheckBoxAcceptInapt);
    Click(form->CheckBoxOwnIdentifier);
    EXPECT_EQ(Told(), (QStringList{MessageText(99), MessageText(97)}));
    EXPECT_EQ(Dialogs.Asked.back().DlgCaption, "Quorimma");
    Click(form->ButtonStartStopResume);
    // Every file has a table of its own, the other project's sheet too.
    EXPECT_EQ(form->SuccessCount(), 3);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(KeyA), nullptr);

    // Unticking tells nothing.
    Click(form->CheckBoxAcceptInapt);
    // Unticking shows no notice.
    EXPECT_EQ(Told().size(), 2);
}

namespace {

// The corner dialog as the shell answers it when the user gives up placing marks by hand.
class TAutoModeAnswer : public TModalWindows {
public:
    explicit TAutoModeAnswer(TQuorimaRegistry& Registry) : fRegistry(Registry) {}
    // Counts the calls, turns automatic mode on in the registry and answers mrAutoMode, as a user
    // who chooses automatic mode in the dialog.
    int ExecuteEyeLocation(QImage&, std::array<QPointF, 4>&, const std::array<bool, 4>&) override
    {
        ++Asked;
        fRegistry.SetAutoMode(true);
        return mrAutoMode;
    }
    int Asked = 0;

private:
    TQuorimaRegistry& fRegistry;
};

} // namespace

TEST_F(ScanWindow, TheCornerDialogIsOfferedUntilAutomaticModeIsChosen)
{
    WriteBlank("blank1.png");
    WriteBlank("blank2.png");
    TAutoModeAnswer windows(Registry);
    SetModalWindows(&windows);
    Registry.SetAutoMode(false);
    auto form = Open();
    // The eye button's shown image tells the mode: 0 before any choice.
    EXPECT_EQ(TImageList::ShownIndex(*form->ButtonEye), 0);
    Click(form->ButtonStartStopResume);
    // Only the first blank page opens the dialog; once automatic mode is chosen, the second fails
    // without asking.
    EXPECT_EQ(windows.Asked, 1);
    EXPECT_EQ(form->UnSuccessCount(), 2);
    // The button shows image 1 after the choice.
    EXPECT_EQ(TImageList::ShownIndex(*form->ButtonEye), 1);
    SetModalWindows(nullptr);
}
