#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "model/Page.h"
#include "model/ProgressWindow.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ShownText.h"
#include "model/Table.h"
#include "model/VisualText.h"
#include "shell/FormEditExamNameAndDateTime.h"
#include "shell/FormProgress.h"
#include "shell/FormScriptStop.h"
#include "support/LanguageScope.h"
#include "support/LongTexts.h"
#include "support/MemoryTurn.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"

namespace {

// A window that a run opened: how long the script took to show it (drawn) since the window before
// it closed, and what it held.
struct TWindowSeen {
    qint64 ShownMs = 0;
    QStringList Texts;
};

// One call of a window function with a long text; Drawn when the window draws the long text
// rather than holding it in a control.
struct TCall {
    QString Lua;
    bool Drawn = false;
};

} // namespace

// Scripts hand windows texts of any length: every window function shows a text of 200 MB (or of
// 20 million lines) cut, with the mark that more follows, soon after its call, with the
// real windows offscreen; the letters at the cut stay whole. A run first makes its long texts and
// stores what the calls need, then opens a first window; each call after it is timed from the
// moment the window before it closed.
class LongTexts : public TShellScriptFixture {
protected:
    TMemoryTurn fTurn{mwHeavy};
    LongTexts()
    {
        Table = Project->TablesContainer()->NewChild<TTable>(nullptr);
        Table->SetName("T");
        for (const char* name : {"F", "N"}) {
            TField* field = Table->AddField();
            field->SetName(name);
            field->SetFieldType(name[0] == 'F' ? cftString : cftInt);
        }
        Table->GetFieldByIndex(0)->Data() << QStringLiteral("ə") << QStringLiteral("İ");
        Table->GetFieldByIndex(1)->Data() << "1" << "2";
        Page = Project->PageContainer()->NewChild<TPage>(nullptr);
        Page->SetName("P");
        Page->SetPageType(ptA3); // a new page has no size until its type changes
        Page->SetPageType(ptA4);
        auto* text = Page->NewChild<TVisualText>(Page, Page->Layer());
        text->SetName(QStringLiteral("Mətn"));
        text->Rect()->Assign({-80, -100, 160, 200});
    }

    // Runs Before, a first window, then Calls, answering every window: the input box with OK as
    // it shows, every other window by closing it.
    std::vector<TWindowSeen> Run(const QString& Before, const std::vector<TCall>& Calls)
    {
        QString calls;
        for (const TCall& call : Calls)
            calls += call.Lua + u'\n';
        QString script = QStringLiteral("local BIG = string.rep('%1', 2e8 // #'%1')\n").arg(kLongTextUnit);
        if (calls.contains(QStringLiteral("LINES")))
            script += QStringLiteral("local LINES = string.rep('ə\\n', 2e7)\n");
        script += Before + QStringLiteral("\nalert('Başlayırıq')\n") + calls;
        std::vector<TWindowSeen> seen;
        QElapsedTimer sinceLast;
        QTimer driver;
        driver.setInterval(2);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The stop window of a run that goes on long is not one of the script's: left alone.
            if (!window || qobject_cast<TFormScriptStop*>(window))
                return;
            window->grab(); // drawn, as the user sees it
            seen.push_back({sinceLast.elapsed(), WindowTexts(*window)});
            if (qobject_cast<QInputDialog*>(window))
                window->accept();
            else
                window->reject();
            sinceLast.restart();
        });
        driver.start();
        sinceLast.start();
        EXPECT_TRUE(Quorima.LuaExecute({}, script));
        return seen;
    }

    // Every window of the calls shown soon and every text within the bounds; each call's
    // window holds its long text cut with the mark, the part before the mark a beginning of the
    // long text that ends between two letters.
    static void Expect(const std::vector<TCall>& Calls, const std::vector<TWindowSeen>& Seen)
    {
        ASSERT_GE(Seen.size(), Calls.size() + 1);
        for (size_t i = 0; i < Calls.size(); ++i) {
            SCOPED_TRACE(Calls[i].Lua.toStdString());
            const TWindowSeen& window = Seen[i + 1];
            EXPECT_LT(window.ShownMs, kShownWithinMs);
            EXPECT_TRUE(ExpectShownCut(window.Texts) > 0 || Calls[i].Drawn);
        }
    }

    TLanguageScope fLanguage{lgAzerbaijani};
    TTable* Table;
    TPage* Page;
};

TEST_F(LongTexts, TheWindowFunctionsShowThemCut)
{
    const std::vector<TCall> calls = {
        {"alert(BIG)"},
        {"alert(LINES)"},
        {"ask(BIG, 'Bəli', 'Xeyr')"},
        {"ask('?', BIG, 'Xeyr')"},
        {"ask('?', 'Bəli', BIG)"},
        {"ask(LINES, 'Bəli', 'Xeyr')"},
        {"cin(BIG, 'Ad', 'Əli')"},
        {"cin('Başlıq', BIG, 'Əli')"},
        {"cin('Başlıq', LINES, 'Əli')"},
        // Confirmed as it showed, the default comes back whole.
        {"assert(cin('Başlıq', 'Ad', BIG) == BIG)"},
        {"project.showText(BIG, 'mətn')"},
        {"project.showText('Başlıq', BIG)"},
        {"project.showText('Başlıq', LINES)"},
        {"project.fileOpenDialog(BIG, '*.txt')"},
        {"project.fileSaveDialog(BIG, BIG)"},
        {"project.fileSaveDialog('Mətn|' .. BIG, '*.txt|' .. BIG)"},
        {"project.inputItem('@Tables:T', BIG, 'Qrup', 'F')"},
        {"project.inputItem('@Tables:T', 'Başlıq', BIG, 'F')"},
        {"project.inputList('@Tables:T', BIG, 'Qrup', 'F')"},
        {"project.inputList('@Tables:T', 'Başlıq', LINES, 'F')"},
        {"project.selectAction(BIG, 'a;b', ';', '\"', 400, 300, 30, 12)"},
        {"project.selectAction('Başlıq', BIG, ';', '\"', 400, 300, 30, 12)"},
        {"project.selectAction('Başlıq', '\"' .. BIG .. '\";b', ';', '\"', 400, 300, 30, 12)"},
        {"project.selectAction('Başlıq', 'a;' .. LINES, ';', '\"', 400, 300, 30, 12)"},
        {"project.showPage('@Pages:P', 'modal', BIG)"},
        {"project.showTable('@Tables:T', 'modal', BIG)"},
        {"project.plot('@Tables:T', BIG, 'bar', 300, 200, 5, 5, 5, 5, 'F', 'N')"},
    };
    Expect(calls, Run({}, calls));
}

// Long texts that the project holds reach windows too: a table's value in the choice windows, the
// table window and the plot's labels, a text element on its page, the exam in the upload window.
// One run each: each stored copy of a 200-MB text takes 400 MB of the run's memory.
TEST_F(LongTexts, TextsTheProjectHoldsAreShownCut)
{
    const struct {
        QString Before;
        std::vector<TCall> Calls;
    } runs[] = {
        {"project.insert('@Tables:T', 'F', 'N') project.values('@Tables:T', BIG, 3)",
         {{"project.inputItem('@Tables:T', 'Başlıq', 'Qrup', 'F')"},
          {"project.inputList('@Tables:T', 'Başlıq', 'Qrup', 'F')"},
          {"project.showTable('@Tables:T', 'modal', 'Cədvəl')"},
          {"project.plot('@Tables:T', 'Qrafik', 'bar', 300, 200, 5, 5, 5, 5, 'F', 'N')", true}}},
        {"project.setValue('@Pages:P:Mətn', 'Text', BIG)", {{"project.showPage('@Pages:P', 'modal', 'Səhifə')", true}}},
        {"project.addBufferExam(BIG, '2024-03-05', 'az')", {{"project.uploadBufferExam()"}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Before.toStdString());
        Expect(run.Calls, Run(run.Before, run.Calls));
    }
}

// The progress window, which stays while the script goes on, shows its three texts cut.
TEST_F(LongTexts, TheProgressWindowShowsItsTextsCut)
{
    const std::vector<TWindowSeen> seen =
        Run({}, {{"project.initProgress(BIG, LINES, BIG, 10) project.startProgress() alert('Bitdi')"}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_LT(seen[1].ShownMs, kShownWithinMs);
    auto* progress = dynamic_cast<TFormProgress*>(Quorima.FormProgress());
    ASSERT_NE(progress, nullptr);
    progress->grab();
    int cut = 0;
    for (const QString& text : WindowTexts(*progress))
        if (const qsizetype at = text.lastIndexOf(MoreFollowsMark()); at >= 0) {
            ++cut;
            EXPECT_LE(text.size(), kShownCaptionCharacters + MoreFollowsMark().size());
            ExpectBeginningOfLongText(text.first(at));
        }
    EXPECT_EQ(cut, 3); // the title, the information and the abort button
}

// The exam's name of a received project shows cut in the scan window and in its own dialog, which
// keeps it whole when the user confirms it as it showed.
TEST_F(LongTexts, ALongExamNameShowsCutAndStaysWhole)
{
    QTemporaryDir scans;
    Quorima.SetScanFolderLocation(scans.path());
    const QString name = HugeText() + u'x'; // 200 MB, trimmed already
    Project->Setexamname(name);
    const std::vector<TCall> calls = {{"project.scan()"}, {"project.editExamNameAndDateTime()"}};
    Expect(calls, Run({}, calls));
    WhenShown<TFormEditExamNameAndDateTime>([](TFormEditExamNameAndDateTime& dialog) { dialog.accept(); });
    EXPECT_TRUE(ModalWindows().ExecuteExamNameAndDateTime(*Project));
    EXPECT_TRUE(Project->examname() == name);
}
