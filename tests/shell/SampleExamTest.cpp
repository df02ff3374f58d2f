#include "model/FieldVisualParams.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "reading/ScanningDriver.h"
#include "shell/CategoryButtons.h"
#include "shell/DataSetModel.h"
#include "shell/FormFunctions.h"
#include "shell/FormMain.h"
#include "shell/FieldPresentation.h"
#include "shell/FormScan.h"
#include "shell/FrameDataSet.h"
#include "shell/FrameGrid.h"
#include "shell/MessageDialog.h"
#include "shell/QuorimaPrinter.h"
#include "shell/QuorimaRegistry.h"
#include "shell/ShellModalWindows.h"
#include "support/FileDialogTyping.h"
#include "support/PdfPages.h"
#include "support/LanguageScope.h"
#include "support/QtApplication.h"
#include "support/QtPrinters.h"
#include "support/SampleResults.h"
#include "support/WhenShown.h"
#include "tools/sample/SampleExam.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kSampleFolder = QStringLiteral(ZENTAVIO_SAMPLE_FOLDER);
// The room a header of the database view keeps for its filter button.
constexpr int kFilterButtonRoom = 22;

QSet<QString> AsSet(const QStringList& List)
{
    return QSet<QString>(List.begin(), List.end());
}

void Click(QAbstractButton* Button)
{
    QTest::mouseClick(Button, Qt::LeftButton);
}

// Lets the event loop run until Done holds, for at most a minute.
bool WaitUntil(const std::function<bool()>& Done)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < 60000)
        QTest::qWait(10);
    return Done();
}

// Picks File in the file dialog that opens next.
void WhenAskedForAFile(const QString& File)
{
    WhenOpened<QFileDialog>([File](QFileDialog& dialog) {
        dialog.setDirectory(QFileInfo(File).path());
        // The dialog keeps what the user is typing: a name is put in while its edit has no focus.
        if (QWidget* typing = dialog.focusWidget())
            typing->clearFocus();
        dialog.selectFile(File);
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own accept checks the choice
    });
}

// Prints into Pdf through the print dialog that opens next.
void WhenAskedToPrint(const QString& Pdf)
{
    // A printer that writes a file: the dialog offers it and prints there.
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(Pdf);
    WhenOpened<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
}

QString Utf8Text(const QString& File)
{
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Utf16Text(const QString& File)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return decoder(file.readAll());
}

// The sample as a new user meets it: opened in the main window in the language of its project
// file, its scans read through its scan function and the real scan window, its results shown in
// the grid, exported and printed, with the program's own windows and Qt's dialogs offscreen.
class SampleExamWalk : public ::testing::TestWithParam<int> {
protected:
    SampleExamWalk() : fLanguage(GetParam())
    {
        EnsureQtApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fSettings.path());
        SetModalWindows(&fWindows);
        CurrentPrinter().setOutputFileName(QString());
    }
    ~SampleExamWalk() override
    {
        SetModalWindows(nullptr);
        CurrentPrinter().setOutputFileName(QString());
    }

    // Presses the button of the results' functions that bears the caption of Row; Meanwhile is set
    // up first to answer the windows that the button's script opens.
    void RunFunction(TFormMain& Main, int Row, const std::function<void()>& Meanwhile)
    {
        const QString caption = CaptionText(Row);
        WhenOpened<TFormFunctions>([caption, Meanwhile](TFormFunctions& functions) {
            const QList<QTreeWidgetItem*> items =
                functions.CategoryButtonsActions->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
            if (items.size() != 1) {
                ADD_FAILURE() << "no button " << caption.toStdString();
            } else {
                Meanwhile();
                QTreeWidget& tree = *functions.CategoryButtonsActions;
                tree.scrollToItem(items[0]);
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(items[0]).center());
            }
            functions.accept();
        });
        Click(Main.ButtonFunctions);
    }

    QString Out(const QString& Name) const { return fOut.filePath(Name); }

    // Runs the load function of the results, which tells how many results came back from the
    // database beside the project and that deleting them in the view does not touch it.
    void LoadKeptResults(TFormMain& Main, int Expected)
    {
        RunFunction(Main, 670, [Expected] {
            WhenOpened<TMessageDialog>([Expected](TMessageDialog& told) {
                QStringList texts;
                for (const QLabel* label : told.findChildren<QLabel*>())
                    texts << label->text();
                EXPECT_TRUE(texts.contains(
                    FormatText(CaptionText(671), {TSampleExam::kDatabaseFile, QString::number(Expected)})))
                    << texts.join(u'|').toStdString();
                Click(told.PushButtons().at(0));
            });
        });
    }

    // The sample's project of the language with its empty results database, copied into the
    // test's folder (scans stay where the build wrote them).
    QString SampleCopy() const
    {
        for (const QString& file : {TSampleExam::ProjectFileName(fLanguage), TSampleExam::kDatabaseFile})
            EXPECT_TRUE(QFile::copy(QDir(kSampleFolder).filePath(file), Out(file))) << file.toStdString();
        return Out(TSampleExam::ProjectFileName(fLanguage));
    }

    // Every column of View lies within its viewport, as wide as its title and its widest value
    // need in the fonts of Table's fields (Margin pixels beside each text, and the header's
    // filter button where it has one).
    static void ExpectColumnsFit(const QAbstractItemView& View, const QHeaderView& Header, const TTable& Table, int Margin,
                                 int HeaderExtra)
    {
        int right = 0;
        for (int column = 0; column < Header.count(); ++column) {
            const TField& field = *Table.GetFieldByIndex(column);
            const QString title = field.FieldVisualParams()->Title();
            SCOPED_TRACE(title.toStdString());
            int needed = QFontMetrics(FieldQFont(field.FieldVisualParams()->TitleFont())).horizontalAdvance(title) +
                         2 * Margin + HeaderExtra;
            const QFontMetrics values(FieldQFont(field.FieldVisualParams()->ContextFont()));
            for (const QString& value : field.Data())
                needed = std::max(needed, values.horizontalAdvance(value) + 2 * Margin);
            EXPECT_GE(Header.sectionSize(column), needed);
            right = std::max(right, Header.sectionPosition(column) + Header.sectionSize(column));
        }
        EXPECT_LE(right, View.viewport()->width());
    }

    int fLanguage;
    TLanguageScope fScope{fLanguage};
    QTemporaryDir fSettings;
    QTemporaryDir fOut;
    TQuorimaRegistry fRegistry;
    TShellModalWindows fWindows{&fRegistry};
};

// The walk goes on in a window 1024 pixels wide, where the results show whole, and ends by closing
// the project and opening it again: the results kept by the scan come back through the load
// function, also after a sheet was deleted in the database view.
TEST_P(SampleExamWalk, ScansEverySheetExactlyAndShowsExportsPrintsAndKeepsTheResults)
{
    const QString project = SampleCopy();
    auto main = std::make_unique<TFormMain>(nullptr, fRegistry);
    main->resize(1024, 768);
    main->show();
    main->FileOpen(project);
    const TSampleNames names = TSampleNames::Of(fLanguage);
    TTable* results = main->FrameGridQuorimar->Table();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Name(), names.Results);
    EXPECT_TRUE(results->Empty());
    main->Quorima()->SetScanFolderLocation(QDir(kSampleFolder).filePath(TSampleExam::kScansFolder));

    // Scan: start, let the walk end, accept.
    const int sheets = int(TSampleExam::Sheets().size());
    RunFunction(*main, 559, [sheets] {
        WhenOpened<TFormScan>([sheets](TFormScan& scan) {
            EXPECT_EQ(scan.FilesCount(), sheets);
            Click(scan.ButtonStartStopResume);
            EXPECT_TRUE(WaitUntil([&] {
                return scan.ScanStatus() == ssStart && scan.SuccessCount() + scan.UnSuccessCount() + scan.Inapt() == sheets;
            }));
            EXPECT_EQ(scan.SuccessCount(), sheets);
            Click(scan.ButtonAcceptResults);
        });
    });

    // Every sheet read exactly, into the results and onto the grid, whose columns fit the window.
    ASSERT_EQ(main->Quorima()->Project()->ScanDataTables()->Count(), sheets);
    ASSERT_EQ(results->RowsCount(), sheets);
    EXPECT_EQ(main->FrameGridQuorimar->Table(), results);
    EXPECT_EQ(main->FrameGridQuorimar->Tab->model()->rowCount(), sheets + 1); // and the append row
    ExpectColumnsFit(*main->FrameGridQuorimar->Tab, *main->FrameGridQuorimar->Tab->horizontalHeader(), *results, 4, 0);
    const auto column = [&](const QString& Field) { return results->GetFieldByName(Field)->Data(); };
    QStringList csvLines, viewLines;
    for (const TSampleResult& expected : SampleResults()) {
        SCOPED_TRACE(expected.Number.toStdString());
        const int row = int(column(names.Sheet).indexOf(expected.Sheet));
        ASSERT_GE(row, 0);
        EXPECT_EQ(column(names.Number)[row], expected.Number);
        EXPECT_EQ(column(names.Name)[row], expected.Name);
        EXPECT_EQ(column(names.Answers)[row], expected.Answers);
        EXPECT_EQ(column(names.Correct)[row], QString::number(expected.Correct));
        const QString score = QString::number(expected.Correct * 100.0 / TSampleExam::kQuestions);
        EXPECT_EQ(column(names.Score)[row], score);
        const QAbstractItemModel& grid = *main->FrameGridQuorimar->Tab->model();
        EXPECT_EQ(grid.data(grid.index(row, 2)).toString(), expected.Name);
        csvLines << QStringList{expected.Sheet, expected.Number, expected.Name, expected.Answers,
                                QString::number(expected.Correct), score}.join(u';');
        viewLines << QStringList{expected.Sheet, expected.Number, expected.Name, expected.Answers,
                                 QString::number(expected.Correct), score}.join(u'\t');
    }

    // The export function writes a text file of the results; the file name carries the users'
    // letters.
    const QString exported = Out(QStringLiteral("nəticələr-итоги"));
    RunFunction(*main, 561, [exported] { WhenAskedForAFile(exported); });
    const QStringList written = Utf8Text(exported + ".csv").remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(AsSet(written), AsSet(csvLines));

    // The database view fits the window too, and exports what it shows, with the field names as
    // the header.
    main->ButtonDatabaseClick();
    TDataSetGridView& records = *main->FrameDataSetQuorimar->cxGridDBTableView;
    ExpectColumnsFit(records, *records.header(), *results, 4, kFilterButtonRoom);
    const TDataSetFooter& footer = *main->FrameDataSetQuorimar->Footer;
    for (int column = 0; column < records.header()->count(); ++column) // the footer's summaries too
        EXPECT_LE(footer.fontMetrics().horizontalAdvance(footer.SummaryText(column)) + 6, records.header()->sectionSize(column))
            << footer.SummaryText(column).toStdString();
    WhenAskedForAFile(Out("view"));
    Click(main->TableExportButtons[2]);
    const QStringList view =
        Utf16Text(Out("view.csv")).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(view.size(), sheets + 1);
    const QStringList header{names.Sheet, names.Number, names.Name, names.Answers, names.Correct, names.Score};
    EXPECT_EQ(view[0], header.join(u'\t'));
    EXPECT_EQ(AsSet(view.mid(1)), AsSet(viewLines));
    WhenOpened<TMessageDialog>([](TMessageDialog& question) { Click(question.PushButtons()[0]); });
    WhenAskedForAFile(Out("view"));
    Click(main->TableExportButtons[5]);
    QFile xlsx(Out("view.xlsx"));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xlsx.read(2) == "PK");

    // One result page per checked record, through the result script; without a printer the
    // pages go into a PDF file beside the project.
    TFrameDataSet& dataSet = *main->FrameDataSetQuorimar;
    for (int record : dataSet.RecordsShown())
        dataSet.cxGridDBTableView->selectionModel()->select(dataSet.IndexOfRecord(record),
                                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const bool printerless = QPrinterInfo::availablePrinters().isEmpty();
    const QString resultsPdf = printerless ? QFileInfo(project).path() + u'/' + QFileInfo(project).completeBaseName() + ".pdf"
                                           : Out("results.pdf");
    if (printerless)
        WhenOpened<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
    else
        WhenAskedToPrint(resultsPdf);
    Click(main->ButtonPrint);
    EXPECT_EQ(RenderPdf(resultsPdf, 20, Out("result")).size(), sheets);

    // The print function prints a blank answer sheet that scans back as a sheet of its own.
    main->ButtonTableClick();
    RunFunction(*main, 562, [this] { WhenAskedToPrint(Out("sheets.pdf")); });
    const QStringList printed = RenderPdf(Out("sheets.pdf"), int(TSampleExam::kScanDpi), Out("sheet"));
    ASSERT_EQ(printed.size(), 1);
    const TDocumentNodeBridge blank = ScanFile(*main->Quorima(), printed[0]);
    EXPECT_EQ(blank.state, dsSuccess);
    EXPECT_FALSE(results->GetFieldByName(names.Sheet)->Data().contains(blank.identifier.section(u'|', -1)));

    // Closed and opened again, the project runs nothing of its own; its load function brings back
    // the results its scan kept.
    main.reset();
    main = std::make_unique<TFormMain>(nullptr, fRegistry);
    main->show();
    main->FileOpen(project);
    ASSERT_NE(main->FrameGridQuorimar->Table(), nullptr);
    EXPECT_TRUE(main->FrameGridQuorimar->Table()->Empty());
    LoadKeptResults(*main, sheets);
    const TTable* reopened = main->FrameGridQuorimar->Table();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->RowsCount(), sheets);
    EXPECT_EQ(main->FrameGridQuorimar->Tab->model()->rowCount(), sheets + 1);
    for (const TSampleResult& expected : SampleResults()) {
        SCOPED_TRACE(expected.Number.toStdString());
        const int row = int(reopened->GetFieldByName(names.Sheet)->Data().indexOf(expected.Sheet));
        ASSERT_GE(row, 0);
        const QStringList kept = {reopened->GetFieldByName(names.Number)->Data()[row],
                                  reopened->GetFieldByName(names.Name)->Data()[row],
                                  reopened->GetFieldByName(names.Answers)->Data()[row],
                                  reopened->GetFieldByName(names.Correct)->Data()[row],
                                  reopened->GetFieldByName(names.Score)->Data()[row]};
        EXPECT_EQ(kept, QStringList({expected.Number, expected.Name, expected.Answers, QString::number(expected.Correct),
                                     QString::number(expected.Correct * 100.0 / TSampleExam::kQuestions)}));
    }

    // A sheet deleted in the database view goes from the results only: loading brings it back.
    main->ButtonDatabaseClick();
    const QString deleted = main->FrameDataSetQuorimar->ClientDataSet->StoredText(
        main->FrameDataSetQuorimar->CurrentRecord(), main->FrameDataSetQuorimar->PrimaryColumn());
    WhenOpened<TMessageDialog>([](TMessageDialog& question) { Click(question.PushButtons()[0]); });
    Click(main->ButtonDelete);
    EXPECT_EQ(reopened->RowsCount(), sheets - 1);
    EXPECT_FALSE(reopened->GetFieldByName(names.Sheet)->Data().contains(deleted));
    main->ButtonTableClick();
    LoadKeptResults(*main, sheets);
    EXPECT_EQ(main->FrameGridQuorimar->Table()->RowsCount(), sheets);
    EXPECT_TRUE(main->FrameGridQuorimar->Table()->GetFieldByName(names.Sheet)->Data().contains(deleted));
}

// The export function writes the file its dialog names: a name typed without extension gets
// ".csv" there, and the dialog asks before that file replaces one; refused, the file stays.
TEST_P(SampleExamWalk, TheExportFunctionAsksBeforeItReplacesAFile)
{
    const QString project = SampleCopy();
    TFormMain main(nullptr, fRegistry);
    main.show();
    main.FileOpen(project);
    QFile kept(Out("keep.csv"));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "replaced" : "kept");
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write("old");
        kept.close();
        QString asked;
        RunFunction(main, 561, [&asked, answer] {
            WhenOpened<QFileDialog>([&asked, answer](QFileDialog& dialog) { TypeFileName(dialog, "keep", answer, asked); });
        });
        EXPECT_TRUE(asked.contains("keep.csv")) << asked.toStdString();
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll() == "old", answer == QMessageBox::No);
        kept.close();
    }
}

// A copy of the sample's project alone, put in a folder of the user's, makes its results database
// as its scan keeps the first results, and its load function brings them back after the program
// has been closed.
TEST_P(SampleExamWalk, ACopyOfTheProjectAloneKeepsItsResults)
{
    const QString folder = Out(QString::fromUtf8("Mənim imtahanım Мой экзамен Sınavım"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = QDir(folder).filePath(TSampleExam::ProjectFileName(fLanguage));
    ASSERT_TRUE(QFile::copy(QDir(kSampleFolder).filePath(TSampleExam::ProjectFileName(fLanguage)), project));
    const QString database = QDir(folder).filePath(TSampleExam::kDatabaseFile);
    ASSERT_FALSE(QFileInfo::exists(database));
    const int sheets = int(TSampleExam::Sheets().size());
    {
        // The scan says so in a message when it cannot keep its results.
        QStringList told;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&told] {
            if (auto* message = qobject_cast<TMessageDialog*>(QApplication::activeModalWidget())) {
                for (const QLabel* label : message->findChildren<QLabel*>())
                    told << label->text();
                message->reject();
            }
        });
        closer.start(10);
        TFormMain main(nullptr, fRegistry);
        main.show();
        main.FileOpen(project);
        main.Quorima()->SetScanFolderLocation(QDir(kSampleFolder).filePath(TSampleExam::kScansFolder));
        RunFunction(main, 559, [sheets] {
            WhenOpened<TFormScan>([sheets](TFormScan& scan) {
                Click(scan.ButtonStartStopResume);
                EXPECT_TRUE(WaitUntil([&] { return scan.ScanStatus() == ssStart && scan.SuccessCount() == sheets; }));
                Click(scan.ButtonAcceptResults);
            });
        });
        ASSERT_EQ(main.FrameGridQuorimar->Table()->RowsCount(), sheets);
        EXPECT_EQ(told, QStringList());
    }
    EXPECT_GT(QFileInfo(database).size(), 0);

    TFormMain main(nullptr, fRegistry);
    main.show();
    main.FileOpen(project);
    ASSERT_NE(main.FrameGridQuorimar->Table(), nullptr);
    EXPECT_TRUE(main.FrameGridQuorimar->Table()->Empty());
    LoadKeptResults(main, sheets);
    const TTable& loaded = *main.FrameGridQuorimar->Table();
    const TSampleNames names = TSampleNames::Of(fLanguage);
    QSet<QString> kept;
    for (int row = 0; row < loaded.RowsCount(); ++row)
        kept << loaded.GetFieldByName(names.Sheet)->Data()[row] + u'|' + loaded.GetFieldByName(names.Answers)->Data()[row];
    QSet<QString> expected;
    for (const TSampleResult& result : SampleResults())
        expected << result.Sheet + u'|' + result.Answers;
    EXPECT_EQ(kept, expected);
}

std::string LanguageName(const ::testing::TestParamInfo<int>& Info)
{
    const char* names[] = {"English", "Azerbaijani", "Russian", "Turkish"};
    return names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleExamWalk, ::testing::Values(lgEnglish, lgAzerbaijani, lgRussian, lgTurkish),
                         LanguageName);

// Every language's project file with its scans and the results database, written where a copy
// may already stand: the results an earlier database keeps stay.
TEST(SampleExamFiles, AreWrittenWholeAndAgainOverAnEarlierCopy)
{
    EnsureQtApplication();
    QTemporaryDir folder;
    QStringList expected{TSampleExam::kDatabaseFile};
    for (int language = lgEnglish; language < LanguageCount; ++language)
        expected << TSampleExam::ProjectFileName(language);
    const QString database = QDir(folder.path()).filePath(TSampleExam::kDatabaseFile);
    QStringList scans;
    for (const TSampleSheet& sheet : TSampleExam::Sheets())
        scans << sheet.FileName;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TSampleExam::Write(folder.path());
        const QDir written(folder.path());
        EXPECT_EQ(AsSet(written.entryList(QDir::Files)), AsSet(expected));
        EXPECT_EQ(AsSet(QDir(written.filePath(TSampleExam::kScansFolder)).entryList(QDir::Files)), AsSet(scans));
        QFile kept(database);
        if (round == 0) {
            EXPECT_EQ(QFileInfo(database).size(), 0); // an empty SQLite database
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("the results of earlier scans");
        } else {
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "the results of earlier scans");
        }
        kept.close();
        for (int language = lgEnglish; language < LanguageCount; ++language) {
            TQuorima quorima;
            quorima.SetProject(std::make_unique<TProject>(&quorima));
            ASSERT_TRUE(quorima.LoadFromFile(written.filePath(TSampleExam::ProjectFileName(language))));
            EXPECT_EQ(quorima.Project()->TotalResultTableName(), TSampleNames::Of(language).Results);
        }
    }
}

TEST(SampleExamFiles, AFolderThatCannotBeMadeIsReported)
{
    EnsureQtApplication();
    QTemporaryDir folder;
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(TSampleExam::Write(folder.filePath("file/sample")), std::exception);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"file"});
}

} // namespace
