/*
 * Tests for the scripting functions that deal with scanning: walking the sheets of a scan, reading
 * set and digit values, filling and resetting answer cells, exporting example pages, locking the
 * sheet identifier, result pages, the exam name and loading other scripts. TScanWindows answers
 * the windows a script opens from preset fields and records what was asked of it. The
 * ScanFunctions fixture builds an answer sheet in a project named "Exam" and points the scan
 * folder at a temporary directory, so ZWF files exported there are what project.scan() reads.
 * WithWalk attaches a TScanCursor for one run, as an action button does, and each test compares
 * what a script prints or the message it fails with.
 */
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/ScanCursor.h"
#include "model/ScanDataTable.h"
#include "model/Script.h"
#include "model/Visual2DCODE.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "reading/ScanningDriver.h"
#include "ScriptFixture.h"
#include "support/AnswerSheet.h"
#include "support/QtApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// These expected messages come from rows of the message table, so the tests follow its wording
// instead of a fixed text.
const QString kRow98 = EQuorimaError::FromMessageRow(98).Message();
const QString kInvalidLink = EQuorimaError::FromMessageRow(71).Message();

// The windows of these functions: the scan window reads the ZWF files of the scan folder in name
// order with the real scanning driver, the save dialog answers a set file name, the exam dialog
// sets a set name.
class TScanWindows : public TScriptedWindows {
public:
    // Each project.scan() call comes here once, so three sheets in one scan still leave a single
    // exam label. It returns AcceptScan, and false means nothing was read.
    bool ShowScanWindow(TQuorima& Quorima, const QString& ExamLabel) override
    {
        ExamLabels.append(ExamLabel);
        const QDir folder(Quorima.ScanFolderLocation());
        // QDir::Name sorts the files, so sheet0.zwf, sheet1.zwf and sheet2.zwf are read in that
        // order, and the walk test relies on it.
        for (const QString& name : folder.entryList({"*.zwf"}, QDir::Files, QDir::Name))
            Scan_ZWF_file(Quorima, folder.filePath(name));
        return AcceptScan;
    }
    // Records entries such as "Portable Network Graphics *.png". An empty SaveAs is how a
    // cancelled dialog is shown.
    QString ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask, const TFileNameCompletion&) override
    {
        SaveDialogs.append(FileTypeName + u' ' + Mask);
        return SaveAs;
    }
    bool ExecuteExamNameAndDateTime(TProject& Project) override
    {
        // With no preset name the dialog counts as cancelled, and editExamNameAndDateTime gives
        // false.
        if (ExamName.isEmpty())
            return false;
        Project.Setexamname(ExamName);
        return true;
    }

    bool AcceptScan = true;
    QStringList ExamLabels;
    QString SaveAs;
    QStringList SaveDialogs;
    QString ExamName;
};

class ScanFunctions : public TScriptFixture {
protected:
    ScanFunctions()
    {
        EnsureQtApplication(); // page export draws text
        Project->AssignName("Exam");
        Sheet = TAnswerSheet::Build(*Project);
        // The scan window reads the ZWF files of this folder, and the tests export their sheets
        // into it.
        Quorima.SetScanFolderLocation(Dir.path());
    }

    // A run as an action button starts it: with a walk over the sheets, freed afterwards.
    template <typename F>
    auto WithWalk(F&& Running)
    {
        // The cursor lives on the stack only while Running runs. Clearing the pointer afterwards
        // keeps a later run in the same test from finding a walk that no longer exists.
        TScanCursor walk(Quorima);
        Quorima.ScanCursor = &walk;
        // auto lets the same wrapper return the printed lines of Printed or the message of
        // Failure.
        const auto result = Running();
        Quorima.ScanCursor = nullptr;
        return result;
    }
    QStringList WalkPrinted(const QString& Code)
    {
        return WithWalk([&] { return Printed(Code); });
    }
    QString WalkFailure(const QString& Code)
    {
        return WithWalk([&] { return Failure(Code); });
    }

    // A sheet of readings under Key, as a scan leaves it.
    void AddReadings(const QString& Key, const QString& File, const std::vector<std::pair<QString, QString>>& Values)
    {
        auto table = std::make_unique<TScanDataTable>();
        table->FullFileName = File;
        for (const auto& [link, value] : Values)
            table->WriteValue(link, value);
        // Readings are stored under Key. The inner-run test shows the walk visits keys S1, S2, S3
        // in that order.
        Project->ScanDataTables()->WriteValue(Key, table);
    }

    // A set of the sheet's page with the given labels, named Name.
    TVisualSet* NewSet(const QString& Name, const QString& Labels)
    {
        // The set is a child of the sheet's page, so its link is '@Pages:Page1:' followed by Name.
        // Each character of Labels becomes one cell, so "ABCD" gives four cells.
        auto* set = Sheet.Page->NewChild<TVisualSet>(Sheet.Page, Sheet.Page->Layer());
        set->SetName(Name);
        set->CharSet().AddStringsAsChars(Labels);
        return set;
    }

    // Only wraps the text in single quotes, with no escaping, so Text must hold no quote or
    // backslash.
    QString Lua(const QString& Text) const { return u'\'' + Text + u'\''; }

    TScanWindows Windows;
    TAnswerSheet Sheet;
    QTemporaryDir Dir;
};

// ---- the walk ------------------------------------------------------------------------------

TEST_F(ScanFunctions, AScanOfThreeSheetsIsWalkedInTheOrderItWasRead)
{
    TVisualSet* set = Sheet.Sets[0];
    // Each sheet gets its own fillings. With the set's labels, "00110" reads as "C,D", and the
    // digit "7 " keeps its trailing space in the reading.
    const char* answers[] = {"10000", "00110", "00000"};
    const char* digits[] = {"12", "7 ", "  "};
    for (int i = 0; i < 3; ++i) {
        set->CharSet().SetFilledCells(answers[i]);
        Sheet.Digit->SetFillingValue(digits[i]);
        // exportDirectAsZWF appends the extension; the walk prints these files as sheet0.zwf and
        // the others.
        ASSERT_TRUE(exportDirectAsZWF(*Sheet.Page, Dir.filePath(QString("sheet%1").arg(i))));
    }
    // Clearing the page here lets the check below show that walking the scan never writes readings
    // back into the sheet.
    Sheet.Page->clearAllFilledCells();

    // After the last sheet, moveNext gives false, current returns no values at all and
    // currentScanFile gives an empty string.
    const QString code = QString("project.scan()\n"
                                 "while project.moveNext() do\n"
                                 "  local file = project.currentScanFile()\n"
                                 "  print(file:match('[^/]+$'), project.current():sub(1, 5), project.getSetScanValue(%1, ','),"
                                 "        project.getScanValue(%2))\n"
                                 "end\n"
                                 "print(project.moveNext(), select('#', project.current()), project.currentScanFile() == '')")
                             .arg(Lua(set->Link()), Lua(Sheet.Digit->Link()));
    EXPECT_EQ(WalkPrinted(code), (QStringList{"sheet0.zwf\tExam|\tA\t12", "sheet1.zwf\tExam|\tC,D\t7 ",
                                              "sheet2.zwf\tExam|\t\t  ", "false\t0\ttrue"}));
    EXPECT_EQ(Windows.ExamLabels.size(), 1);
    // The sheet's own cells stay as they were: the readings live in the scan's tables.
    EXPECT_EQ(set->CharSet().FilledCells(), "00000");

    // A scan that is not accepted leaves nothing to walk.
    Windows.AcceptScan = false;
    // With AcceptScan false, a fresh walk finds no sheet even though the ZWF files are still in
    // the folder.
    EXPECT_EQ(WalkPrinted("project.scan() print(project.moveNext())"), QStringList{"false"});
}

TEST_F(ScanFunctions, ScanWithoutItsFolderFails)
{
    // A missing folder fails before the scan window opens, which is why no exam label is recorded.
    Quorima.SetScanFolderLocation(Dir.filePath("missing"));
    EXPECT_EQ(Failure("project.scan()"), EQuorimaError::FromMessageRow(104).Message());
    EXPECT_TRUE(Windows.ExamLabels.isEmpty());
}

TEST_F(ScanFunctions, WithoutAWalkNothingIsOnASheet)
{
    // The readings exist but no cursor is attached, so moveNext is false and getScanValue prints
    // an empty value.
    AddReadings("S1", "/scans/one.png", {{Sheet.Sets[0]->Link(), "10000"}});
    EXPECT_EQ(Printed(QString("print(project.moveNext(), select('#', project.current()), project.currentScanFile(),"
                              " project.getScanValue(%1))").arg(Lua(Sheet.Sets[0]->Link()))),
              QStringList{"false\t0\t\t"});
    // getSetScanValue fails without a current sheet, where getScanValue only gives an empty
    // string.
    EXPECT_EQ(Failure(QString("project.getSetScanValue(%1, ',')").arg(Lua(Sheet.Sets[0]->Link()))), kRow98);
    // A set without cells reads an empty reading as its own.
    NewSet("Bare", "");
    // A set with no cells matches the length of the empty reading, so it gives '' even without a
    // sheet.
    EXPECT_EQ(Printed("print(project.getSetScanValue('@Pages:Page1:Bare', ',') == '')"), QStringList{"true"});
}

TEST_F(ScanFunctions, SetReadingsGiveTheLabelsOfTheFilledCells)
{
    TVisualSet* set = NewSet("Q", "ABCD");
    // Clearing the sheet's own cells shows that the labels below come from the readings in the
    // table.
    set->CharSet().ClearFilledCells();
    NewSet("Short", "ABC")->CharSet().ClearFilledCells();
    AddReadings("S1", "one", {{set->Link(), "0101"}, {"@Pages:Page1:Short", "0101"}});
    // Labels of filled cells are joined by the separator, and "; " yields "B;D". An empty
    // separator joins them with a NUL character, as 'B\0D' shows. The lower-case link finds no
    // reading and prints empty.
    EXPECT_EQ(WalkPrinted("project.moveNext()\n"
                          "print(project.getSetScanValue('@Pages:Page1:Q', ','), project.getSetScanValue('@Pages:Page1:Q', '; '),"
                          "      project.getSetScanValue('@Pages:Page1:Q', '') == 'B\\0D', project.getScanValue('@pages:page1:q'))"),
              QStringList{"B,D\tB;D\ttrue\t"});
    // A reading of another length than the set's cells was not made for this set.
    EXPECT_EQ(WalkFailure("project.moveNext() project.getSetScanValue('@Pages:Page1:Short', ',')"), kRow98);
    // A link to the page instead of a set fails with its own message.
    EXPECT_EQ(WalkFailure("project.moveNext() project.getSetScanValue('@Pages:Page1', ',')"),
              EQuorimaError::FromMessageRow(72).Message());
}

TEST_F(ScanFunctions, AnInnerRunNeitherSeesNorMovesTheOuterWalk)
{
    AddReadings("S1", "one", {});
    AddReadings("S2", "two", {});
    AddReadings("S3", "three", {});
    QStringList inner;
    // The outer script's alert opens a window in which two more runs start: one from a table
    // event (no walk of its own), one from an action button (a walk of its own).
    Windows.OnShowMessage = [&](const QString&) {
        // This run starts while Quorima.ScanCursor still points at the outer walk, yet moveNext
        // gives false.
        Quorima.LuaExecute("", "print(project.moveNext())");
        inner.append(Console);
        TScanCursor own(Quorima);
        Quorima.ScanCursor = &own;
        // A fresh cursor starts at S1, so two moves print S2. The outer walk still goes from S1 to
        // S2 after its alert.
        Quorima.LuaExecute("", "project.moveNext() project.moveNext() print(project.current())");
        inner.append(Console);
        Quorima.ScanCursor = nullptr;
        // Keeps the inner runs' output out of the outer run's printed lines.
        Console.clear();
    };
    EXPECT_EQ(WalkPrinted("project.moveNext() alert('x') print(project.current()) project.moveNext() print(project.current())"),
              (QStringList{"S1", "S2"}));
    EXPECT_EQ(inner, (QStringList{"false", "S2"}));
    // Once the run ends, no cursor is left attached to it.
    EXPECT_EQ(Quorima.RunScanCursor(), nullptr);
}

// ---- answer cells --------------------------------------------------------------------------

TEST_F(ScanFunctions, FillSetMarksTheCellsOfTheAnswers)
{
    TVisualSet* set = NewSet("Q", "ABCD");
    const struct {
        const char* Answers;
        const char* Separator;
        const char* Cells;
    } cases[] = {
        {"a;c", ";", "1010"}, {"ac", "", "1010"}, {"x;;B", ";", "0100"}, {"D", ", ", "0001"},
        {"", ";", "0000"},    {"A;A", ";", "1000"},
    };
    for (const auto& c : cases) {
        // Starting each case from "1111" shows that fillSet also clears every cell not named in
        // the answers.
        set->CharSet().SetFilledCells("1111");
        EXPECT_TRUE(Run(QString("project.fillSet('@Pages:Page1:Q', '%1', '%2')").arg(c.Answers, c.Separator))) << c.Answers;
        EXPECT_EQ(set->CharSet().FilledCells(), c.Cells) << c.Answers;
    }
    // The last case left "1000", so the fill value is "A".
    EXPECT_EQ(Printed("print(project.getSetFillValue('@Pages:Page1:Q', '-'))"), QStringList{"A"});
    EXPECT_TRUE(Run("project.resetSet('@Pages:Page1:Q')"));
    EXPECT_EQ(set->CharSet().FilledCells(), "0000");
    EXPECT_EQ(Failure("project.fillSet('@Pages:Page1', 'A', ';')"), EQuorimaError::FromMessageRow(72).Message());
    // Leaving out the separator argument fails with its own message.
    EXPECT_EQ(Failure("project.fillSet('@Pages:Page1:Q', 'A')"), EQuorimaError::FromMessageRow(33).Message());
}

TEST_F(ScanFunctions, FillSetsGivesOneAnswerToEachNumberedSet)
{
    std::vector<TVisualSet*> sets;
    for (int i = 1; i <= 4; ++i)
        sets.push_back(NewSet(QString("P%1").arg(i), "ABCD"));
    const auto cells = [&] {
        QStringList all;
        for (const TVisualSet* set : sets)
            all.append(set->CharSet().FilledCells());
        return all;
    };
    const struct {
        const char* Call;
        QStringList Cells;
    } cases[] = {
        {"1, 4, 'ABCD', ''", {"1000", "0100", "0010", "0001"}},
        {"4, 1, 'abcd', ''", {"1000", "0100", "0010", "0001"}},
        {"1, 4, 'A,B', ','", {"1000", "0100", "0000", "0000"}},
        {"1, 4, 'AB', ''", {"1000", "0100", "0000", "0000"}},
        {"2, 3, 'D;C;B;A', ';'", {"0000", "0001", "0010", "0000"}},
    };
    for (const auto& c : cases) {
        for (TVisualSet* set : sets)
            set->CharSet().SetFilledCells("1111");
        // P1 and P4 start empty, so any mark outside the range 2..3 in the last case would show.
        sets[0]->CharSet().ClearFilledCells();
        sets[3]->CharSet().ClearFilledCells();
        EXPECT_TRUE(Run(QString("project.fillSets('@Pages:Page1:P', %1)").arg(c.Call))) << c.Call;
        EXPECT_EQ(cells(), c.Cells) << c.Call;
    }
    for (TVisualSet* set : sets)
        set->CharSet().SetFilledCells("0100");
    // The reversed range 3, 1 clears P1 to P3 and leaves P4 at "0100".
    EXPECT_TRUE(Run("project.resetSets('@Pages:Page1:P', 3, 1)"));
    EXPECT_EQ(cells(), (QStringList{"0000", "0000", "0000", "0100"}));
}

TEST_F(ScanFunctions, NumberedSetsStopAtTheFirstLinkThatFails)
{
    for (int i = 1; i <= 3; ++i)
        NewSet(QString("P%1").arg(i), "AB");
    // P4 is a plain element, so a range that reaches it hits a link that is not a set.
    auto* panel = Sheet.Page->NewChild<TVisualElement>(Sheet.Page, Sheet.Page->Layer());
    panel->SetName("P4");
    // The sets before the failure keep their marks; a range far beyond the sets ends at the first
    // number without a set, without first making an answer for every number.
    EXPECT_EQ(Failure("project.fillSets('@Pages:Page1:P', 1, 2147483647, 'B', '')"), EQuorimaError::FromMessageRow(72).Message());
    EXPECT_EQ(Printed("print(project.getSetFillValue('@Pages:Page1:P1', ''), project.getSetFillValue('@Pages:Page1:P3', '') == '')"),
              QStringList{"B\ttrue"});
    // A number with no element at all fails with the invalid-link message. The most negative range
    // start fails at once, and so does the range 5..6.
    EXPECT_EQ(Failure("project.resetSets('@Pages:Page1:P', -2147483648, 2147483647)"), kInvalidLink);
    EXPECT_EQ(Failure("project.resetSets('@Pages:Page1:P', 5, 6)"), kInvalidLink);
}

TEST_F(ScanFunctions, ClearAllFilledCellsEmptiesSetsAndDigitsBelowAContainer)
{
    // Guards that the sheet starts with a filled cell, so the check below can show a change.
    ASSERT_TRUE(Sheet.Sets[0]->CharSet().FilledCells().contains(u'1'));
    EXPECT_TRUE(Run(QString("project.clearAllFilledCells(%1)").arg(Lua(Sheet.Page->Link()))));
    for (const TVisualSet* set : Sheet.Sets)
        EXPECT_FALSE(set->CharSet().FilledCells().contains(u'1'));
    EXPECT_EQ(Sheet.Digit->FillingValue().trimmed(), "");
    // Called on a set instead of a container, it fails with its own message.
    EXPECT_EQ(Failure(QString("project.clearAllFilledCells(%1)").arg(Lua(Sheet.Sets[0]->Link()))),
              EQuorimaError::FromMessageRow(73).Message());
}

// ---- export and the sheet identifier -------------------------------------------------------

TEST_F(ScanFunctions, ExportExampleWritesTheFormatItIsGiven)
{
    const QString page = Lua(Sheet.Page->Link());
    // SaveAs has no extension, and the chosen format's extension is appended, giving page.png.
    Windows.SaveAs = Dir.filePath("page");
    EXPECT_TRUE(Run(QString("project.exportExample(%1, 'PNG')").arg(page)));
    // QImageReader reads the file's content, so this checks the PNG format and not only the file
    // name.
    EXPECT_EQ(QImageReader(Dir.filePath("page.png")).format(), "png");
    EXPECT_TRUE(Run(QString("project.exportExample(%1, 'zwf') project.exportExample(%1, 'GIF')"
                            " project.exportExample(%1, 'svg') project.exportExample('@Pages', 'png')").arg(page)));
    EXPECT_TRUE(QFileInfo(Dir.filePath("page.zwf")).isFile());
    // Only the png and zwf calls opened the save dialog. The GIF, svg and '@Pages' calls returned
    // without failing and opened none.
    EXPECT_EQ(Windows.SaveDialogs, (QStringList{"Portable Network Graphics *.png", "Quorima Debug Format *.zwf"}));

    // A cancelled dialog is no error; a file that cannot be written is.
    Windows.SaveAs.clear();
    EXPECT_TRUE(Run(QString("project.exportExample(%1, 'jpg')").arg(page)));
    Windows.SaveAs = Dir.filePath("missing/page");
    // When the folder does not exist, the failure names the full path with the appended extension.
    EXPECT_TRUE(Failure(QString("project.exportExample(%1, 'bmp')").arg(page)).contains(Windows.SaveAs + ".bmp"));
    EXPECT_TRUE(Failure(QString("project.exportExample(%1, 'zwf')").arg(page)).contains(Windows.SaveAs + ".zwf"));
    EXPECT_EQ(Failure("project.exportExample('@Pages:Nothing', 'png')"), kInvalidLink);
}

TEST_F(ScanFunctions, ALockedSheetIdentifierHoldsForTheRunOnly)
{
    const QString page = Lua(Sheet.Page->Link());
    const auto identifier = [&](const QString& Name) {
        TScanDataTable table;
        // Takes the fields from the third '|'-separated field on, which the checks below compare
        // between files.
        return table.LoadFromFile(Dir.filePath(Name + ".zwf")).section(u'|', 2);
    };
    Windows.SaveAs = Dir.filePath("a");
    // The alert's text picks the next file name, so alert('a2') sends the second export to a2.zwf.
    Windows.OnShowMessage = [&](const QString& Text) { Windows.SaveAs = Dir.filePath(Text); };
    EXPECT_TRUE(Run(QString("project.exampleLock(1) project.exportExample(%1, 'zwf')"
                            " alert('a2') project.exportExample(%1, 'zwf')").arg(page)));
    EXPECT_FALSE(Project->ExampleLock());
    // Both exports of the locked run carry the project's lock identifier, while the lock itself
    // ends with the run.
    EXPECT_EQ(identifier("a"), Project->ExampleLockIdentifier());
    EXPECT_EQ(identifier("a2"), identifier("a"));
    Windows.SaveAs = Dir.filePath("b");
    EXPECT_TRUE(Run(QString("project.exportExample(%1, 'zwf')").arg(page)));
    EXPECT_NE(identifier("b"), identifier("a"));
}

// ---- result pages, exam, sender ------------------------------------------------------------

TEST_F(ScanFunctions, ProjectStateForTheScript)
{
    Project->SetResultId("R-7");
    // Clearing the flag first lets the check below show that project.changed() sets it.
    Quorima.SetChanged(false);
    const QString page = Lua(Sheet.Page->Link());
    EXPECT_EQ(Printed(QString("project.addResultPage(%1) project.addResultPage(%1) project.addResultPage('@Pages')\n"
                              "print(project.getResultId(), project.senderLink(), project.editExamNameAndDateTime())\n"
                              "project.changed()").arg(page)),
              QStringList{"R-7\t\tfalse"});
    // Adding the same page twice keeps both entries, while '@Pages' adds nothing.
    EXPECT_EQ(Project->ResultPages, (std::vector<TPage*>{Sheet.Page, Sheet.Page}));
    EXPECT_TRUE(Quorima.Changed());

    Windows.ExamName = "Final";
    Console.clear();
    // The second argument is the sender link that senderLink returns. Without one, it prints
    // empty.
    EXPECT_TRUE(Run("print(project.editExamNameAndDateTime(), project.senderLink())", "@Tables:T"));
    EXPECT_EQ(Console, QStringList{"true\t@Tables:T"});
    EXPECT_EQ(Project->examname(), "Final");
    EXPECT_EQ(Failure("project.addResultPage('@Pages:None')"), kInvalidLink);
}

// ---- load ----------------------------------------------------------------------------------

class LoadFunction : public ScanFunctions {
protected:
    void AddScript(const QString& Name, const QString& Text)
    {
        // Scripts in this container are reached as '@Scripts:' followed by their name.
        auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
        script->SetName(Name);
        script->Context()->SetText(Text);
    }
};

TEST_F(LoadFunction, TheLoadedScriptSharesTheGlobalsOfItsCaller)
{
    AddScript("Lib", "function twice(x) return 2 * x end shared = (shared or 0) + 1");
    AddScript("Bad", "this is not Lua");
    AddScript("Fails", "shared = 100 error('stopped here')");
    // load returns the link on success and runs in the caller's globals, so twice is defined and
    // shared goes from 10 to 11. A script that does not compile gives a message naming it. One
    // that fails keeps the globals it set before the error, so shared is 100.
    EXPECT_EQ(Printed("shared = 10\n"
                      "print(project.load('@Scripts:Lib'), twice(21), shared)\n"
                      "local r = project.load('@Scripts:Bad') print(type(r), r:find('Bad') ~= nil)\n"
                      "r = project.load('@Scripts:Fails') print(shared, r:match('stopped here'))"),
              (QStringList{"@Scripts:Lib\t42\t11", "string\ttrue", "100\tstopped here"}));
    // Loading a link that is not a script fails with its own message.
    EXPECT_EQ(Failure("project.load('@Pages')"), EQuorimaError::FromMessageRow(74).Message());
}

TEST_F(LoadFunction, ALoadedScriptCannotHideAFailureOrRecurseForever)
{
    AddScript("Self", "depth = depth + 1 project.load('@Scripts:Self')");
    // Self-loading is cut off somewhere between 11 and 999 levels, and the outer run goes on to
    // print.
    EXPECT_EQ(Printed("depth = 0 project.load('@Scripts:Self') print(depth > 10, depth < 1000)"),
              QStringList{"true\ttrue"});
    // A package function that fails inside the loaded script ends the whole run.
    AddScript("Raises", "project.first()");
    Console.clear();
    // Even under pcall, the failing package function ends the whole run, so 'went on' is never
    // printed.
    EXPECT_EQ(Failure("pcall(project.load, '@Scripts:Raises') print('went on')"),
              EQuorimaError::FromMessageRow(31).Message());
    EXPECT_TRUE(Console.isEmpty());
    // Its garbage is collected while it runs.
    AddScript("Churn", "for i = 1, 200000 do local t = {i, tostring(i)} end");
    // collectgarbage('count') is in kilobytes, so this checks that the 200000 short-lived tables
    // leave less than 4 MB in use.
    EXPECT_EQ(Printed("project.load('@Scripts:Churn') print(collectgarbage('count') < 4096)"), QStringList{"true"});
}

} // namespace
