/*
 * Tests the script functions that print pages and export a page directly to a picture or scan
 * file. The PrintFunctions fixture builds an answer sheet page and a table T, and installs a
 * window object that records each print request as a line of text. Its Export helper formats an
 * export call into a temporary folder and returns the run's failure text, which is empty on
 * success. The tests check which links each function accepts, which files and sizes are written,
 * when nothing is written or an export error is raised, that argument counts are checked first,
 * and that a stop by the user leaves only the earlier file with its old content.
 */
#include "model/Page.h"
#include "model/ScanDataTable.h"
#include "ScriptFixture.h"
#include "StopOnceSaid.h"
#include "model/TextTables.h"
#include "support/AnswerSheet.h"
#include "support/MemoryTurn.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// The printer, answered by recording what it was asked to print.
class TPrintingWindows : public TScriptedWindows {
public:
    QStringList Printed;

    void PrintPage(TQuorima&, TPage& Page) override { Printed.append("page " + Page.Name()); }
    void PrintPages(TQuorima&, TContainer& Pages, bool InputOutput, bool PortraitLandscape) override
    {
        // The two flags are formatted as 1 or 0, so a request reads like "pages @Pages 1 0".
        Printed.append(QStringLiteral("pages %1 %2 %3").arg(Pages.Link()).arg(InputOutput).arg(PortraitLandscape));
    }
};

class PrintFunctions : public TScriptFixture {
protected:
    PrintFunctions()
    {
        EnsureQtApplication();
        Page = TAnswerSheet::Build(*Project).Page;
        PageLink = Page->Link();
        AddTable("T", {"A"});
    }

    // Runs an export of the sheet page into the temporary folder: exportDirect or exportDirectEx
    // with the arguments that follow the link and the file name.
    QString Export(const QString& Function, const QString& Name, const QString& Rest)
    {
        // Rest is spliced in as Lua source after the link and the file name, so its strings must
        // carry their own quotes.
        return Failure(QStringLiteral("project.%1('%2', '%3', %4)").arg(Function, PageLink, Dir.filePath(Name), Rest));
    }
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files); }

    TPrintingWindows Windows;
    TPage* Page;
    QString PageLink;
    QTemporaryDir Dir;
};

// ---- printing -------------------------------------------------------------------------------

TEST_F(PrintFunctions, PrintPageAndPrintPagesHandTheirPagesToThePrinter)
{
    EXPECT_TRUE(Run(QStringLiteral("project.printPage('%1')\n"
                                   "project.printPages('@Pages', true, false)\n"
                                   "project.printPages('@Pages', nil, 0)")
                        .arg(PageLink)));
    // nil is false and 0 is true in Lua, so the second printPages call records "0 1".
    EXPECT_EQ(Windows.Printed, (QStringList{"page " + Page->Name(), "pages @Pages 1 0", "pages @Pages 0 1"}));
}

TEST_F(PrintFunctions, PrintingChecksTheLinks)
{
    EXPECT_EQ(Failure("project.printPage('@Tables:T')"), "Link component is not a page!");
    EXPECT_EQ(Failure("project.printPage('@Pages:None')"), "Invalid link!");
    EXPECT_EQ(Failure("project.printPages('@Tables', true, true)"), "The link component is not a container of pages!");
    // A page is a container, but not the container of pages.
    EXPECT_EQ(Failure(QStringLiteral("project.printPages('%1', true, true)").arg(PageLink)),
              "The link component is not a container of pages!");
    EXPECT_EQ(Failure("project.printPages('@Tables:T', true, true)"), "The link component is not a container of pages!");
    EXPECT_EQ(Failure("project.printPages('@None', true, true)"), "Invalid link!");
    EXPECT_TRUE(Windows.Printed.isEmpty());
}

// ---- direct exports -------------------------------------------------------------------------

TEST_F(PrintFunctions, ExportDirectWritesTheFormatItNamesInAnyLetterCase)
{
    // The file gets the format name in lower case as its extension, and a zwf export accepts a
    // text where the scale would be.
    EXPECT_EQ(Export("exportDirect", "a", "'PNG', false, 2"), "");
    EXPECT_EQ(Export("exportDirect", "b", "'Jpeg', true, 1"), "");
    EXPECT_EQ(Export("exportDirect", "c", "'tif', false, 1"), "");
    EXPECT_EQ(Export("exportDirect", "d", "'zwf', false, 'no scale'"), "");
    EXPECT_EQ(Files(), (QStringList{"a.png", "b.jpeg", "c.tif", "d.zwf"}));
    // An A4 page of 210 by 297 mm at scale 2 gives 420 by 594 pixels.
    EXPECT_EQ(QImageReader(Dir.filePath("a.png")).size(), QSize(420, 594)); // A4 at 2 pixels per millimetre
    TScanDataTable zwf;
    EXPECT_FALSE(zwf.LoadFromFile(Dir.filePath("d.zwf")).isEmpty()); // the sheet's identifier
}

TEST_F(PrintFunctions, ExportDirectExCropsByTheMarginsInMillimetres)
{
    EXPECT_EQ(Export("exportDirectEx", "cropped", "'BMP', false, 2, false, 10, 20, 30, 40"), "");
    // The first and third margins cut the width and the second and fourth cut the height: (210 -
    // 10 - 30) * 2 = 340 and (297 - 20 - 40) * 2 = 474.
    EXPECT_EQ(QImageReader(Dir.filePath("cropped.bmp")).size(), QSize((210 - 40) * 2, (297 - 60) * 2));
    // A zwf export is still written with scale 0 and margins larger than the page.
    EXPECT_EQ(Export("exportDirectEx", "debug", "'ZWF', false, 0, true, 1000, 1000, 1000, 1000"), "");
    EXPECT_TRUE(Files().contains("debug.zwf"));
}

TEST_F(PrintFunctions, ExportsOfOtherThingsThanPagesOrFormatsDoNothing)
{
    // An unknown format, or ' png' with a leading space, writes no file and raises no error.
    EXPECT_EQ(Export("exportDirect", "gif", "'gif', false, 2"), "");
    EXPECT_EQ(Export("exportDirectEx", "svg", "'svg', false, 2, false, 0, 0, 0, 0"), "");
    EXPECT_EQ(Export("exportDirect", "png ", "' png', false, 2"), "");
    // A table link makes exportDirect return no values, which select('#') prints as 0.
    EXPECT_EQ(Failure(QStringLiteral("print(select('#', project.exportDirect('@Tables:T', '%1', 'png', false, 2)))")
                          .arg(Dir.filePath("table"))),
              "");
    EXPECT_EQ(Console, QStringList{"0"});
    // A bad link is still refused when the format is one that would write nothing.
    EXPECT_EQ(Failure(QStringLiteral("project.exportDirect('@Pages:None', '%1', 'gif', false, 2)").arg(Dir.filePath("x"))),
              "Invalid link!");
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(PrintFunctions, AnExportThatWritesNothingRaisesExportError)
{
    const struct {
        const char* Function;
        const char* Rest;
    } cases[] = {
        {"exportDirect", "'png', false, 0"},                              // no picture at scale 0
        {"exportDirect", "'bmp', false, -1"},
        {"exportDirectEx", "'png', false, 2, false, 200, 0, 200, 0"},    // cropped away
        {"exportDirect", "'png', false, 1e9"},                            // far too large a picture
        {"exportDirectEx", "'png', false, 100, false, 0, 0, 0, 0"},      // 21000 x 29700 pixels
    };
    for (const auto& c : cases)
        EXPECT_EQ(Export(QString::fromLatin1(c.Function), "x", QString::fromLatin1(c.Rest)), "Export error!") << c.Rest;
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(PrintFunctions, AFileThatCannotBeWrittenIsReportedWithItsName)
{
    const QString missingFolder = Dir.filePath("missing/x");
    // The message names the full path with the format's extension appended, for both a zwf and a
    // picture export.
    for (const char* format : {"zwf", "png"})
        EXPECT_TRUE(Failure(QStringLiteral("project.exportDirect('%1', '%2', '%3', false, 1)")
                                .arg(PageLink, missingFolder, QLatin1String(format)))
                        .contains(missingFolder + u'.' + QLatin1String(format)))
            << format;
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(PrintFunctions, EachFunctionChecksItsArgumentCountFirst)
{
    const struct {
        const char* Call;
        const char* Message;
    } cases[] = {
        {"printPage()", "The number of arguments must be one!"},
        {"printPages('@Pages', true)", "The number of arguments must be three!"},
        {"exportDirect('@Pages:None', 'x', 'png', false)", "The number of arguments must be five!"},
        {"exportDirectEx('@Pages:None', 'x', 'png', false, 1, true, 0, 0, 0)", "The number of arguments must be 10!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(QStringLiteral("project.") + QString::fromLatin1(c.Call)), QString::fromLatin1(c.Message)) << c.Call;
    EXPECT_TRUE(Windows.Printed.isEmpty());
}

// A page export looks at the stop window while it draws, encodes and writes its picture, never
// working a fifth of a second without a look (a slice between two looks takes some tens of
// milliseconds), and the user's stop ends it where it is with nothing written: the file of that
// name keeps its old content, and nothing else is left in the folder (before, an export at scale
// 65 held the window for 5.5 s, and the stop took effect after 10 s).
TEST_F(PrintFunctions, AStoppedExportLooksWhileItWorksAndWritesNothing)
{
    // 200 ms is the fifth of a second that the comment above allows.
    constexpr qint64 kMostWorkWithoutLookMs = 200;
    const TMemoryTurn turn(mwHeavy);
    const QByteArray old = QString::fromUtf8("köhnə şəkil İı").toUtf8();
    const struct {
        const char* Format;
        const char* Extension;
        const char* Call; // %1 the page, %2 the file without extension
    } cases[] = {
        {"BMP", ".bmp", "project.exportDirect('%1', '%2', 'bmp', false, 40)"},
        {"JPG", ".jpg", "project.exportDirectEx('%1', '%2', 'JPG', true, 40, false, 5, 5, 5, 5)"},
        {"PNG", ".png", "project.exportDirectEx('%1', '%2', 'png', false, 40, true, -1, -1, -1, -1)"},
        {"TIFF", ".tiff", "project.exportDirect('%1', '%2', 'Tiff', false, 40)"},
    };
    for (const auto& c : cases) {
        // One stop comes at once and one later, after part of the work is done.
        for (const int stopAfterMs : {1, 300}) {
            SCOPED_TRACE(QStringLiteral("%1 stopped after %2 ms").arg(c.Format).arg(stopAfterMs).toStdString());
            const QString stem = Dir.filePath(QString::fromUtf8("Gülşən İı"));
            const QString file = stem + QLatin1String(c.Extension);
            QFile existing(file);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write(old);
            existing.close();
            qint64 longest = 0;
            {
                // The window object records the longest gap between looks and takes effect once
                // its scope ends, before the folder is checked.
                TStopOnceSaid windows(Console, stopAfterMs);
                // The run must fail with the stop message in the current language, and 'done' must
                // never print.
                EXPECT_EQ(Failure(QStringLiteral("print('ready') ") + QString::fromLatin1(c.Call).arg(PageLink, stem)
                                  + QStringLiteral(" print('done')")),
                          MessageText(240, LanguageIndex()));
                longest = windows.LongestWithoutLookMs;
            }
            EXPECT_EQ(Console, QStringList{"ready"});
            Console.clear();
            // Timing is not checked under sanitizers.
            if (!UnderSanitizer) {
                EXPECT_LT(longest, kMostWorkWithoutLookMs);
            }
            // Hidden files are listed too, so any leftover temporary file would also fail the
            // check.
            EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
            ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
            EXPECT_EQ(existing.readAll(), old);
            existing.close();
            // Removing the file lets the next case start from a newly written old file.
            existing.remove();
        }
    }
}

} // namespace
