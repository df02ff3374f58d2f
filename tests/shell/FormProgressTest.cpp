/*
 * Tests of TFormProgress, the progress window that a long job drives by calling initProgress, then
 * startProgress, then nextProgress repeatedly, and finally finishProgress; it also tests the
 * single progress window the application object makes on demand. nextProgress answers whether the
 * job should go on. Each case sets the texts and a count, starts the window and steps it. It then
 * checks the sequence of answers, the bar, Abort, visibility and the activity indicator. Clicks,
 * closes and the freeing of the window are posted with zero-delay timers, so they run inside the
 * next step, which processes pending messages before it answers.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <limits>
#include <vector>

#include "model/ModalWindows.h"
#include "model/Quorima.h"
#include "shell/FormProgress.h"
#include "shell/ShellModalWindows.h"
#include "support/QtApplication.h"

namespace {

class ProgressWindow : public ::testing::Test {
protected:
    // Every test builds widgets, and widgets need a Qt application object to exist first, so SetUp
    // makes sure there is one.
    void SetUp() override { EnsureQtApplication(); }

    // The answers of nextProgress(1) until the first false, at most Limit calls.
    static std::vector<bool> StepUntilStopped(TFormProgress& Form, int Limit)
    {
        // Each answer is stored before it is tested, so the first false is part of the result: a
        // count of 3 yields true, true, true, false. Limit stops a window that never answers false
        // from looping without end.
        std::vector<bool> answers;
        for (int i = 0; i < Limit; ++i) {
            answers.push_back(Form.nextProgress(1));
            if (!answers.back())
                break;
        }
        return answers;
    }
};

} // namespace

TEST_F(ProgressWindow, AnswersTrueUntilTheCountIsUsedUp)
{
    struct TCase {
        double Count;
        std::vector<bool> Answers;
    };
    // The expected answers fit a step that answers true while the position before it is below the
    // count. For 2.5, the positions 0, 1 and 2 lie below it and 3 does not, so 2.5 answers like 3.
    // A count of 0 answers false at once.
    for (const TCase& c : {TCase{0, {false}}, TCase{3, {true, true, true, false}}, TCase{2.5, {true, true, true, false}}}) {
        TFormProgress form;
        form.initProgress("Printing...", "Printing pages...", "Abort", c.Count);
        form.startProgress();
        EXPECT_EQ(StepUntilStopped(form, 10), c.Answers) << c.Count;
        // Once the count is used up, the bar stands at its maximum; with a count of 0 it stays at
        // 0.
        EXPECT_EQ(form.cxProgressBar->value(), c.Count > 0 ? form.cxProgressBar->maximum() : 0) << c.Count;
        // A count that is used up also reports Abort.
        EXPECT_TRUE(form.Abort());
        EXPECT_TRUE(form.isVisible()); // stopped by the count: the window stays until finished
        // Stopping takes the activity indicator out of the window and halts its animation, the
        // reverse of its state while running.
        EXPECT_EQ(form.ActivityIndicator->parentWidget(), nullptr);
        EXPECT_FALSE(form.ActivityIndicator->Animate());
    }
}

// Scripts give any number as count and step.
TEST_F(ProgressWindow, CountsAndStepsThatAreNotNumbersKeepTheBarInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        double Count;
        double Step;
        std::vector<bool> Answers;
        double Position;
    };
    // Per case: a NaN count stops at the first step with the position at 0. A NaN step keeps
    // answering true without moving the position. An infinite count and step reach an infinite
    // position after one true. A step of -5 leaves the position at 0 rather than below it.
    for (const TCase& c : {TCase{nan, 1, {false}, 0}, TCase{3, nan, {true, true}, 0}, TCase{inf, inf, {true}, inf},
                           TCase{2, -5, {true, true}, 0}}) {
        TFormProgress form;
        form.initProgress("Script", "", "Stop", c.Count);
        form.startProgress();
        std::vector<bool> answers;
        // Exactly as many steps are taken as answers are expected, so no limit is needed.
        for (size_t i = 0; i < c.Answers.size(); ++i)
            answers.push_back(form.nextProgress(c.Step));
        form.SetAbort(true);
        EXPECT_EQ(answers, c.Answers) << c.Count << " " << c.Step;
        // Exact comparison works here because every expected position is 0 or infinity, never NaN.
        EXPECT_EQ(form.Position(), c.Position) << c.Count << " " << c.Step;
        // Whatever the count and step, the bar's value stays between its minimum and its maximum.
        EXPECT_GE(form.cxProgressBar->value(), form.cxProgressBar->minimum());
        EXPECT_LE(form.cxProgressBar->value(), form.cxProgressBar->maximum());
    }
}

TEST_F(ProgressWindow, AbortAndTheCloseBoxStopTheWorkAtTheNextStep)
{
    for (const bool closeBox : {false, true}) {
        TFormProgress form;
        form.initProgress("T", "I", "Stop", 10);
        form.startProgress();
        // While running, the indicator is a child of the window and is animated.
        EXPECT_EQ(form.ActivityIndicator->parentWidget(), &form);
        EXPECT_TRUE(form.ActivityIndicator->Animate());
        // With integer division, the expected point is (365, 59).
        EXPECT_EQ(form.ActivityIndicator->pos(), QPoint((794 - 64) / 2, (171 + 38 - 64 - 26) / 2));
        EXPECT_TRUE(form.nextProgress(1));
        // The click or the close arrives as a pending message, which the next step lets run.
        QTimer::singleShot(0, &form, [&form, closeBox] {
            if (closeBox)
                form.close();
            else
                QTest::mouseClick(form.ButtonAbort, Qt::LeftButton);
        });
        // The step processes the posted click or close and then answers false, both for the Abort
        // button and for the close box.
        EXPECT_FALSE(form.nextProgress(1)) << closeBox;
        // Both steps count: the stopping step still moves the position from 1 to 2.
        EXPECT_DOUBLE_EQ(form.Position(), 2);
    }
}

TEST_F(ProgressWindow, IsReusedWithNewTextsAfterFinishing)
{
    TFormProgress form;
    // A fresh window has default texts and, with no work running, reports Abort.
    EXPECT_EQ(form.Title(), "Progress");
    EXPECT_EQ(form.AbortText(), "Abort");
    EXPECT_TRUE(form.Abort()); // no work runs
    form.initProgress("First", "one", "Abort", 1);
    // initProgress alone leaves the window hidden; only startProgress shows it.
    EXPECT_FALSE(form.isVisible());
    form.startProgress();
    EXPECT_TRUE(form.nextProgress(1));
    // finishProgress hides the window and leaves it reporting Abort, ready for the next
    // initProgress.
    form.finishProgress();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Abort());

    // The second initProgress replaces the title, the info text and the button text, and resets
    // the bar to 0.
    form.initProgress("Second", "two", "Stop", 2);
    EXPECT_EQ(form.Title(), "Second");
    EXPECT_EQ(form.Info(), "two");
    EXPECT_EQ(form.PanelInfo->text(), "two");
    EXPECT_EQ(form.ButtonAbort->text(), "Stop");
    EXPECT_EQ(form.cxProgressBar->value(), 0);
    form.startProgress();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Progress());
    EXPECT_TRUE(form.nextProgress(1));
}

TEST_F(ProgressWindow, TheApplicationObjectHoldsOneWindowUntilItIsFreed)
{
    TQuorima quorima;
    // With no modal windows installed, NeedFormProgress makes nothing and FormProgress stays null.
    EXPECT_EQ(quorima.NeedFormProgress(), nullptr); // headless: there is no window to make
    EXPECT_EQ(quorima.FormProgress(), nullptr);

    TShellModalWindows windows;
    // Installing the shell's modal windows lets NeedFormProgress build a TFormProgress. They are
    // removed again before the local object goes out of scope.
    SetModalWindows(&windows);
    TProgressWindow* window = quorima.NeedFormProgress();
    ASSERT_NE(dynamic_cast<TFormProgress*>(window), nullptr);
    // A second request hands back the same window, and that window has no parent widget.
    EXPECT_EQ(quorima.NeedFormProgress(), window);
    EXPECT_EQ(dynamic_cast<QWidget*>(window)->parentWidget(), nullptr);

    // A step lets pending messages run; one of them may free the window (a script's finishing
    // call started from another window). The step then reports that the work stops.
    window->initProgress("T", "I", "A", 5);
    window->startProgress();
    // The freeing runs as a pending message during the next step.
    QTimer::singleShot(0, [&quorima] { quorima.FreeFormProgress(); });
    EXPECT_FALSE(window->nextProgress(1));
    // After the freeing, the application object no longer holds a window.
    EXPECT_EQ(quorima.FormProgress(), nullptr);
    SetModalWindows(nullptr);
}
