#include "model/PictureLimit.h"
#include "model/TextTables.h"
#include "shell/FormScriptStop.h"
#include "support/AnswerSheet.h"
#include "support/CollationScope.h"
#include "support/HostileScripts.h"
#include "support/MemoryFolder.h"
#include "support/MemoryTurn.h"
#include "support/Sanitizers.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using ScriptStop = TShellScriptFixture;

// The text of the exception that ends the run; empty when it raises none.
QString FailureOf(TQuorima& Quorima, const QString& Code)
{
    try {
        Quorima.LuaExecute(QString(), Code);
    } catch (const EQuorimaError& error) {
        return error.Message();
    }
    return QString();
}

// A user at the keyboard during one run, and a timer on the window's thread that records the
// longest wait between its ticks. The user closes each window the script opens once it has been
// shown a moment, with Enter, as one who reads and presses OK; once the stop window shows (and,
// when the script says that it is ready, AfterReadyMs after the user has seen it say so), the user
// presses Escape in it. Keys go through the window system, which gives none to a window that
// another modal window shuts out.
class TUserAtTheKeyboard {
public:
    TUserAtTheKeyboard(const QStringList& Console, bool WaitForReady, int AfterReadyMs = 0)
        : fConsole(Console), fWaitForReady(WaitForReady), fAfterReadyMs(AfterReadyMs)
    {
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
        fTimer.start(kTickMs);
        fSinceTick.start();
    }

    QElapsedTimer SinceEscape; // valid once Escape was pressed
    qint64 LongestWaitMs = 0;
    qint64 LongestWaitSinceReadyMs = 0; // from the first tick that saw the script say it is ready

private:
    static constexpr int kTickMs = 10;
    static constexpr int kReadingMs = 30;
    static constexpr int kGiveUpMs = 10000;

    void Tick()
    {
        const qint64 wait = fSinceTick.restart();
        LongestWaitMs = std::max(LongestWaitMs, wait);
        if (fReady.isValid())
            LongestWaitSinceReadyMs = std::max(LongestWaitSinceReadyMs, wait);
        TFormScriptStop* stop = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TFormScriptStop*>(window); found && found->isVisible())
                stop = found;
        if (SinceEscape.isValid()) {
            // The stop never came through: end the run all the same, the test has failed.
            if (SinceEscape.elapsed() > kGiveUpMs && stop)
                QMetaObject::invokeMethod(stop, "reject");
            return;
        }
        if (!fConsole.isEmpty() && !fReady.isValid())
            fReady.start();
        if (stop && (!fWaitForReady || (fReady.isValid() && fReady.elapsed() >= fAfterReadyMs))) {
            SinceEscape.start();
            QTest::keyClick(stop->windowHandle(), Qt::Key_Escape);
            return;
        }
        QWidget* shown = QApplication::activeModalWidget();
        if (shown != fShown) {
            fShown = shown;
            fShownFor.start();
        } else if (shown && !qobject_cast<TFormScriptStop*>(shown) && fShownFor.elapsed() >= kReadingMs) {
            QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
            fShown = nullptr;
        }
    }

    const QStringList& fConsole;
    bool fWaitForReady;
    int fAfterReadyMs;
    QElapsedTimer fReady;
    QTimer fTimer;
    QElapsedTimer fSinceTick;
    QPointer<QWidget> fShown;
    QElapsedTimer fShownFor;
};

// Runs the script with the user at the keyboard: Escape ends it within a second, and the windows
// answer all the while (on a quiet machine a timer of the window's thread waits a tenth of a second
// at most, and a quarter with other tests at work; closing a state of millions of tables takes
// most of a second after the stop). The bounds leave room for a machine whose every core is busy
// with other work.
void ExpectEndedByEscapeWithinASecond(TQuorima& Quorima, const QStringList& Console, const QString& Script,
                                      bool WaitForReady)
{
    // A run starts from the event loop, with nothing left of the last one to handle.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TUserAtTheKeyboard user(Console, WaitForReady);
    EXPECT_EQ(FailureOf(Quorima, Script), MessageText(240, LanguageIndex()));
    ASSERT_TRUE(user.SinceEscape.isValid());
    if (!UnderSanitizer) {
        EXPECT_LT(user.SinceEscape.elapsed(), 3000);
        EXPECT_LT(user.LongestWaitMs, 1000);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// A script that never ends is stopped by the user, with the keyboard or the stop button, while
// the program stays responsive (the timer below runs in the middle of the script), and the
// program goes on with the next script.
TEST_F(ScriptStop, ANeverEndingScriptIsStoppedFromTheKeyboardOrTheStopButton)
{
    const std::function<void(TFormScriptStop&)> ways[] = {
        [](TFormScriptStop& Window) { QTest::keyClick(&Window, Qt::Key_Escape); },
        [](TFormScriptStop& Window) { QTest::mouseClick(Window.ButtonStop, Qt::LeftButton); },
    };
    for (const auto& stop : ways) {
        QString shownInfo, shownStop;
        WhenOpened<TFormScriptStop>([&](TFormScriptStop& Window) {
            shownInfo = Window.LabelInfo->text();
            shownStop = Window.ButtonStop->text();
            stop(Window);
        });
        EXPECT_EQ(FailureOf(Quorima, "while true do end"), MessageText(240, LanguageIndex()));
        EXPECT_EQ(shownInfo, CaptionText(421));
        EXPECT_EQ(shownStop, CaptionText(209));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
        EXPECT_EQ(Console, QStringList{"goes on"});
    }
}

// Escape ends every script within a second, whatever the script does to keep running, and the
// windows answer all the while.
TEST_F(ScriptStop, EscapeEndsEveryHostileScriptWithinASecond)
{
    const TMemoryTurn turn(mwHeavy);
    const THostileGround ground(Quorima);
    for (const char* text : kHostileScripts) {
        const QString script = ground.Script(text);
        SCOPED_TRACE(script.toStdString());
        ExpectEndedByEscapeWithinASecond(Quorima, Console, script, THostileGround::SaysReady(script));
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
}

// Instructions that each take long without taking memory, and collections and walks of a table
// of millions of slots, end within a second of Escape, pressed a moment after the script has said
// that it is ready, and the windows answer all the while: texts compare byte by byte also under a
// desktop's locale, and the stop window is looked at by the clock, not every so many
// instructions, also in a coroutine. A script that would make every allocation a whole collection
// ends at once.
TEST_F(ScriptStop, EscapeEndsEveryRunOfLongInstructionsWithinASecond)
{
    constexpr int kEscapeAfterReadyMs = 400;
    // On a quiet machine each run ends within half a second of Escape (closing a state of millions
    // of tables takes most of it), and the window waits a tenth of a second at most once the script
    // is ready (building the table of 16 million slots, Lua's rehash holds it half a second); the
    // bounds leave room for a machine whose every core is busy with other work.
    constexpr qint64 kEndMs = 2000;
    constexpr qint64 kSilenceMs = 1000;
    const TMemoryTurn turn(mwHeavy);
    const QString stopped = MessageText(240, LanguageIndex());
    const QString retuned = QStringLiteral("collectgarbage: a script may not retune or stop the collector; "
                                           "its options are \"collect\", \"count\", \"step\" and \"isrunning\"");
    const struct {
        const char* Script;
        const char* Collation; // of the process, or nullptr for the test's own
        const QString& Ends;   // the run's failure: the stop, or the script's own before any Escape
    } cases[] = {
        {"local a, b = string.rep('x', 3e8), string.rep('x', 3e8) print('ready') while true do local r = (a == b) end", nullptr,
         stopped},
        {"local a, b = string.rep('x', 3e8), string.rep('x', 3e8) print('ready')\n"
         "coroutine.resume(coroutine.create(function() coroutine.wrap(function() while true do local r = (a == b) end end)() end))",
         nullptr, stopped},
        {"local a, b = string.rep('x', 3e8), string.rep('x', 3e8) print('ready') while true do local r = a < b or a <= b end",
         "en_US.UTF-8", stopped},
        {"local t = {} for i = 1, 1 << 24 do t[i + 0.5] = true end for k in pairs(t) do t[k] = nil end print('ready')\n"
         "while true do next(t) end",
         nullptr, stopped},
        {"local t = {} for i = 1, 4e6 do t[i] = {} end print('ready') while true do collectgarbage('step', 1e9) end", nullptr,
         stopped},
        {"local t = {} for i = 1, 4e6 do t[i] = {} end print('ready')\n"
         "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9) while true do local x = {} end",
         nullptr, retuned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        const TCollationScope collation(c.Collation);
        QCoreApplication::processEvents();
        TUserAtTheKeyboard user(Console, true, kEscapeAfterReadyMs);
        EXPECT_EQ(FailureOf(Quorima, QString::fromUtf8(c.Script)), c.Ends);
        EXPECT_EQ(user.SinceEscape.isValid(), &c.Ends == &stopped);
        if (!UnderSanitizer) {
            if (user.SinceEscape.isValid()) {
                EXPECT_LT(user.SinceEscape.elapsed(), kEndMs);
            }
            EXPECT_LT(user.LongestWaitSinceReadyMs, kSilenceMs);
        }
    }
}

namespace {

// The files that a run of exports was to write, one a turn, each there with an old content
// beforehand, in the folder of the open project, where scripts write freely: the files before the
// turn that Escape ended are whole, and every other one keeps its old content.
class TExportTurns {
public:
    static constexpr int kTurns = 30;
    TExportTurns(TQuorima& Quorima, const QString& Extension) : fExtension(Extension)
    {
        Quorima.SetFullFileName(fFolder.filePath(QStringLiteral("ixrac.zentavio")));
        for (int turn = 1; turn <= kTurns; ++turn) {
            QFile file(File(turn));
            if (!file.open(QIODevice::WriteOnly) || file.write(kOld) != kOld.size())
                throw std::runtime_error("the old files cannot be made");
        }
    }
    // The name of the turn's file without its extension, as the script gives it ('%2' .. i).
    QString Stem() const { return fFolder.filePath(QString::fromUtf8("Şəkil İı ")); }
    QString File(int Turn) const { return Stem() + QString::number(Turn) + fExtension; }

    // Checks the files: Whole tells a whole file of the export from a part of one.
    void Check(const std::function<bool(const QString&)>& Whole) const
    {
        EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), kTurns);
        bool stopped = false;
        for (int turn = 1; turn <= kTurns; ++turn) {
            QFile file(File(turn));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const bool old = file.readAll() == kOld;
            file.close();
            stopped = stopped || old;
            EXPECT_TRUE(stopped ? old : Whole(File(turn))) << turn;
        }
        EXPECT_TRUE(stopped);
    }

private:
    static inline const QByteArray kOld = QString::fromUtf8("köhnə").toUtf8();
    QTemporaryDir fFolder{MemoryFolderTemplate()};
    QString fExtension;
};

} // namespace

// Page exports in every format, cropped or not, and table exports end within a second of Escape
// while the windows answer all the while; the export in hand writes nothing, and what the
// exports before it wrote is whole (before, an export at scale 65 held the window for 5.5 s, and
// Escape took effect after 10 s).
TEST_F(ScriptStop, EscapeEndsEveryExportWithinASecond)
{
    const TMemoryTurn turn(mwHeavy);
    const QString page = TAnswerSheet::Build(*Project).Page->Link();
    const THostileGround ground(Quorima); // the table "Big"
    const struct {
        const char* Extension;
        const char* Export; // of the turn's file '%2' .. i
    } cases[] = {
        {".bmp", "project.exportDirect('%1', '%2' .. i, 'bmp', false, 40)"},
        {".jpg", "project.exportDirectEx('%1', '%2' .. i, 'JPG', false, 40, false, 10, 20, 30, 40)"},
        {".jpeg", "project.exportDirect('%1', '%2' .. i, 'jpeg', true, 40)"},
        {".png", "project.exportDirectEx('%1', '%2' .. i, 'PNG', false, 40, true, -5, -5, -5, -5)"},
        {".tif", "project.exportDirect('%1', '%2' .. i, 'tif', false, 40)"},
        {".tiff", "project.exportDirectEx('%1', '%2' .. i, 'TIFF', true, 40, false, 0, 0, 0, 0)"},
        {".txt", "project.saveTableAsTextFile('@Tables:Big', '%2' .. i .. '.txt')"},
    };
    const QByteArray table = [&] {
        const TExportTurns one(Quorima, ".txt");
        Quorima.LuaExecute(QString(), QStringLiteral("project.saveTableAsTextFile('@Tables:Big', '%1')").arg(one.File(1)));
        QFile file(one.File(1));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_GT(table.size(), 300000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Export);
        const TExportTurns turns(Quorima, QString::fromLatin1(c.Extension));
        const QString script = QStringLiteral("local i = 0 while true do i = i + 1 ") +
                               QString::fromLatin1(c.Export).replace(QStringLiteral("%1"), page).replace(QStringLiteral("%2"), turns.Stem()) + QStringLiteral(" end");
        ExpectEndedByEscapeWithinASecond(Quorima, Console, script, false);
        turns.Check([&](const QString& File) {
            if (File.endsWith(".txt")) {
                QFile text(File);
                return text.open(QIODevice::ReadOnly) && text.readAll() == table;
            }
            QImageReader reader(File);
            QImage picture;
            return ReadPicture(reader, picture);
        });
    }
}

TEST_F(ScriptStop, TheWindowStaysHiddenForTheFirstMomentsOfARun)
{
    TFormScriptStop window;
    EXPECT_FALSE(window.StopRequested());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), CaptionText(420));
    QTest::qWait(TFormScriptStop::kShowAfterMs + 50);
    EXPECT_FALSE(window.StopRequested());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isModal());
    window.close();
    EXPECT_TRUE(window.StopRequested());
}

// Stopped while the run waits for a server that cannot be interrupted, the window comes back and
// says so; there is nothing more to stop.
TEST_F(ScriptStop, TheWindowSaysWhenTheRunWaitsForTheServer)
{
    TFormScriptStop window;
    QTest::qWait(TFormScriptStop::kShowAfterMs + 50);
    EXPECT_FALSE(window.StopRequested());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.StopRequested());
    window.ShowWaitingForServer();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.LabelInfo->text(), CaptionText(452));
    EXPECT_FALSE(window.ButtonStop->isEnabled());
    EXPECT_TRUE(window.StopRequested());
}
