#include "model/TextTables.h"
#include "shell/FormScriptStop.h"
#include "support/HostileScripts.h"
#include "support/Sanitizers.h"
#include "support/ShellScriptFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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
        QTimer::singleShot(TFormScriptStop::kShowAfterMs + 300, [&] {
            auto* window = qobject_cast<TFormScriptStop*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            shownInfo = window->LabelInfo->text();
            shownStop = window->ButtonStop->text();
            stop(*window);
        });
        EXPECT_EQ(FailureOf(Quorima, "while true do end"), MessageText(240, LanguageIndex()));
        EXPECT_EQ(shownInfo, CaptionText(421));
        EXPECT_EQ(shownStop, CaptionText(209));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
        EXPECT_EQ(Console, QStringList{"goes on"});
    }
}

// Escape ends every script within a second, whatever the script does to keep running.
TEST_F(ScriptStop, EscapeEndsEveryHostileScriptWithinASecond)
{
    for (const char* script : kHostileScripts) {
        SCOPED_TRACE(script);
        QElapsedTimer sinceEscape;
        QTimer::singleShot(TFormScriptStop::kShowAfterMs + 150, [&] {
            auto* window = qobject_cast<TFormScriptStop*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            sinceEscape.start();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        EXPECT_EQ(FailureOf(Quorima, script), MessageText(240, LanguageIndex()));
        ASSERT_TRUE(sinceEscape.isValid());
        if (!UnderSanitizer) {
            EXPECT_LT(sinceEscape.elapsed(), 1000);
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
