#include "model/Project.h"
#include "model/Script.h"
#include "model/TextTables.h"
#include "model/WebExam.h"
#include "scripting/QuorimaLua.h"
#include "ScriptFixture.h"
#include "support/AnswerSheet.h"
#include "support/MemoryFolder.h"
#include "support/MemoryTurn.h"
#include "support/PeakMemory.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class MemoryLimit : public TScriptFixture {
protected:
    const TMemoryTurn fTurn{mwHeavy};
};

constexpr double kLimitMB = double(TQuorimaLua::kMemoryLimit) / (1 << 20);
// What the process takes beyond the run's limit while a run fills it: the allocator's own
// bookkeeping and what the test holds.
constexpr double kMarginMB = 160;

// Runs the script in a host of its own, so that what the run left in the application object
// (the upload buffer) can be looked at before the end of the run frees it: the text of the
// exception that ended the run, empty when none did.
QString FailureOfHost(TQuorima& Quorima, const QString& Code)
{
    TQuorimaLua lua(&Quorima);
    try {
        lua.DoString(TQuorimaLua::PrepareScript(Code));
    } catch (const EQuorimaError& error) {
        return error.Message();
    }
    return QString();
}

bool AllOf(const QString& Text, QChar Letter, qsizetype Size)
{
    return Text.size() == Size && std::all_of(Text.begin(), Text.end(), [&](QChar c) { return c == Letter; });
}

} // namespace

// Candidates of 6 texts of 60 MB each: the first fits in the run's limit whole, the second would
// pass it and is not added at all, and the run ends with "Not enough memory." The process never
// takes much more than the limit (before, 2 candidates of 6 texts of 100 MB took 2.47 GB).
TEST_F(MemoryLimit, TheUploadBufferCountsAgainstTheRunsLimit)
{
    const double before = ResidentMB();
    ResetPeakMemory();
    EXPECT_EQ(FailureOfHost(Quorima, QString::fromUtf8(
                                         "project.addBufferExam('Sınaq', '2024-05-01', 'az')\n"
                                         "project.addBufferExamParam('A', '9', '1', 'X', 'en', '', '')\n"
                                         "local s = string.rep('ş', 6e7)\n"
                                         "for i = 1, 2 do project.addBufferExample('N' .. i, s, s, s, s, s, s) end")),
              MessageText(334, LanguageIndex()));
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - before, kLimitMB + kMarginMB);
    }
    ASSERT_NE(Quorima.WebExam, nullptr);
    ASSERT_EQ(Quorima.WebExam->Examples.size(), 1u);
    const TWebExample& whole = *Quorima.WebExam->Examples[0];
    EXPECT_EQ(whole.worknumber, "N1");
    for (const QString* text : {&whole.surname, &whole.name, &whole.farname, &whole.telephone, &whole.adata, &whole.rdata})
        EXPECT_TRUE(AllOf(*text, QChar(0x015F), 60000000));
    Quorima.WebExam.reset();
}

// Five names of 300 MB: the first is given whole, the second would pass the limit and leaves its
// table's name as it was, and the run ends with "Not enough memory." (before, the five took
// 3.5 GB, and 3.0 GB stayed after the run).
TEST_F(MemoryLimit, ComponentNamesAndTextsCountAgainstTheRunsLimit)
{
    for (int i = 1; i <= 5; ++i)
        AddTable(QStringLiteral("T%1").arg(i), {"A"});
    const double before = ResidentMB();
    const double heapBefore = HeapInUseMB();
    ResetPeakMemory();
    EXPECT_EQ(Failure("local s = string.rep('İ', 3e8)\n"
                      "for i = 1, 5 do project.setValue('@Tables:T' .. i, 'Name', s) end"),
              MessageText(334, LanguageIndex()));
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - before, kLimitMB + kMarginMB);
        EXPECT_LT(HeapInUseMB() - heapBefore, 700);
    }
    const TContainer& tables = *Project->TablesContainer();
    ASSERT_EQ(tables.Count(), 5);
    EXPECT_TRUE(AllOf(tables.GetItem(0)->Name(), QChar(0x0130), 300000000));
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(tables.GetItem(i - 1)->Name(), QStringLiteral("T%1").arg(i));
}

// Texts that a function reads or hands back count while it works: a property name of 800 MB
// once decoded, and a script's text of 300 million characters handed to Lua, are refused before
// the process passes the run's limit.
TEST_F(MemoryLimit, TextsInTheHandsOfAFunctionCountToo)
{
    AddTable("T", {"A"});
    auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    script->SetName("S");
    script->Context()->SetText(QString(300000000, QChar(0x0259)));
    const double before = ResidentMB();
    ResetPeakMemory();
    EXPECT_EQ(Failure("local s = string.rep('x', 4e8) project.getValue('@Tables:T', s)"), MessageText(334, LanguageIndex()));
    EXPECT_EQ(Failure("local s = project.getValue('@Scripts:S', 'Context')"), MessageText(334, LanguageIndex()));
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - before, kLimitMB + kMarginMB);
    }
    script->Context()->SetText(QString());
}

// A page export counts against the run's limit: with 480 MB held in Lua, the 541 MB picture of an
// A5 page at 66 pixels per millimetre fits, but not its bitmap file besides; with 640 MB held, the
// picture at 60 is never drawn; with 750 MB held, the picture at 40 fits but not its encoding.
// Each run ends with "Not enough memory." and nothing is written, and the process never takes
// much more than the limit (before, the first took 2.12 GB: neither the picture nor its crop
// counted). What fits is written: the same picture as a JPEG file, a smaller one as a bitmap.
TEST_F(MemoryLimit, PageExportsCountAgainstTheRunsLimit)
{
    EnsureQtApplication();
    const QString page = TAnswerSheet::Build(*Project, 0xFF000000u, ptA5).Page->Link();
    // In the project's folder, where scripts write freely.
    QTemporaryDir dir(MemoryFolderTemplate());
    Quorima.SetFullFileName(dir.filePath(QStringLiteral("layihə.zentavio")));
    const QString file = dir.filePath(QString::fromUtf8("Səhifə İı"));
    const struct {
        const char* Held;
        const char* Export; // %1 the page, %2 the file without extension
        bool Written;
    } cases[] = {
        {"for i = 1, 6 do t[i] = string.rep('x', 8e7) end", "project.exportDirectEx('%1', '%2', 'BMP', false, 66, false, 0, 0, 0, 0)", false},
        {"for i = 1, 15 do t[i] = string.rep('x', 5e7) end", "project.exportDirect('%1', '%2', 'bmp', false, 40)", false},
        {"for i = 1, 15 do t[i] = string.rep('x', 5e7) end", "project.exportDirectEx('%1', '%2', 'TIF', false, 40, false, 0, 0, 0, 0)", false},
        {"for i = 1, 8 do t[i] = string.rep('x', 8e7) end", "project.exportDirect('%1', '%2', 'jpeg', false, 60)", false},
        {"for i = 1, 6 do t[i] = string.rep('x', 8e7) end", "project.exportDirect('%1', '%2', 'JPG', false, 66)", true},
        {"for i = 1, 15 do t[i] = string.rep('x', 5e7) end", "project.exportDirect('%1', '%2', 'bmp', false, 20)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Export);
        const double before = ResidentMB();
        ResetPeakMemory();
        const QString failure = Failure(QStringLiteral("local t = {} ") + QString::fromLatin1(c.Held) + u'\n'
                                        + QString::fromLatin1(c.Export).arg(page, file));
        if (!UnderSanitizer) {
            EXPECT_LT(PeakResidentMB() - before, kLimitMB + kMarginMB);
        }
        EXPECT_EQ(failure, c.Written ? QString() : MessageText(334, LanguageIndex()));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), c.Written ? 1 : 0) << files.join(u' ').toStdString();
        for (const QString& written : files)
            QFile::remove(dir.filePath(written));
    }
}
