#include "model/TextTables.h"
#include "shell/FormScriptStop.h"
#include "support/HostileScripts.h"
#include "support/MemoryTurn.h"
#include "support/Sanitizers.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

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
// when the script says that it is ready, once it has), the user presses Escape in it. Keys go
// through the window system, which gives none to a window that another modal window shuts out.
class TUserAtTheKeyboard {
public:
    TUserAtTheKeyboard(const QStringList& Console, bool WaitForReady) : fConsole(Console), fWaitForReady(WaitForReady)
    {
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
        fTimer.start(kTickMs);
        fSinceTick.start();
    }

    QElapsedTimer SinceEscape; // valid once Escape was pressed
    qint64 LongestWaitMs = 0;

private:
    static constexpr int kTickMs = 10;
    static constexpr int kReadingMs = 30;
    static constexpr int kGiveUpMs = 10000;

    void Tick()
    {
        LongestWaitMs = std::max(LongestWaitMs, fSinceTick.restart());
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
        if (stop && (!fWaitForReady || !fConsole.isEmpty())) {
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
    QTimer fTimer;
    QElapsedTimer fSinceTick;
    QPointer<QWidget> fShown;
    QElapsedTimer fShownFor;
};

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
// windows answer all the while: a timer of the window's thread never waits over 200 ms.
TEST_F(ScriptStop, EscapeEndsEveryHostileScriptWithinASecond)
{
    const TMemoryTurn turn(mwHeavy);
    const THostileGround ground(Quorima);
    for (const char* text : kHostileScripts) {
        const QString script = ground.Script(text);
        SCOPED_TRACE(script.toStdString());
        // A run starts from the event loop, with nothing left of the last one to handle.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TUserAtTheKeyboard user(Console, THostileGround::SaysReady(script));
        EXPECT_EQ(FailureOf(Quorima, script), MessageText(240, LanguageIndex()));
        ASSERT_TRUE(user.SinceEscape.isValid());
        if (!UnderSanitizer) {
            EXPECT_LT(user.SinceEscape.elapsed(), 1000);
            EXPECT_LE(user.LongestWaitMs, 200);
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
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
