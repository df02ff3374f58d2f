/*
 * Drives the modal upload window through its static Execute, using a scripted uploader and
 * recorded message dialogs, and checks what the window shows during an upload and how it ends.
 * Execute opens the window modally and the uploader runs inside that loop, so each OnUpload lambda
 * finds the window as the active modal widget and fires the exam's transfer events itself. A
 * success shows an information dialog and returns Ok. A connection or unknown failure shows an
 * error and leaves the window open until CloseAfterFailure's deferred callback closes it. A cancel
 * closes with Cancel and shows nothing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "model/DateTime.h"
#include "model/TextTables.h"
#include "model/WebExam.h"
#include "shell/FormProgress.h"
#include "shell/FormUpLoadWebExam.h"
#include "support/FakeDialogs.h"
#include "support/QtApplication.h"

namespace {

// A transport whose upload the test writes.
class TScriptedUploader : public TWebExamUploader {
public:
    // Upload calls this without a check, so each test sets it before Execute; an empty
    // std::function would throw std::bad_function_call.
    std::function<TUploadingError(TWebExam&)> OnUpload;
    // Counts calls, so a test can check that one Execute uploads exactly once.
    int Uploads = 0;

    TUploadingError Upload(TWebExam& Exam) override
    {
        ++Uploads;
        return OnUpload(Exam);
    }
    // Neither removal overload is used by these tests, and both report failure.
    bool RemoveUploadExam(int64_t) override { return false; }
    bool RemoveUploadExam(const QString&, const QString&) override { return false; }
};

// The message dialogs, recorded; OnAsked runs once a dialog was asked.
class TNotedDialogs : public TFakeDialogs {
public:
    std::function<void()> OnAsked;

    // The base fake records the call first, so Asked already holds it when OnAsked runs.
    int QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button, const QStringList& Caption,
                      const QString& DlgCaption, bool _center) override
    {
        const int result = TFakeDialogs::QuorimaDialog(Msg, DlgType, button, Caption, DlgCaption, _center);
        if (OnAsked)
            OnAsked();
        return result;
    }
};

TFormUpLoadWebExam* OpenWindow()
{
    // Only finds the window while Execute's modal loop runs, from inside OnUpload or a timer it
    // started; elsewhere, or for another widget type, the cast yields nullptr.
    return qobject_cast<TFormUpLoadWebExam*>(QApplication::activeModalWidget());
}

class UploadWindow : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    // The caption keeps its double quotes as given, while the login and exam name carry
    // apostrophes that the success message doubles.
    int Execute() { return TFormUpLoadWebExam::Execute(Exam, "Account: \"\", Exam: \"Final\"", Login); }
    // Closes the window that stays open after a failure, noting that it was still open then.
    void CloseAfterFailure()
    {
        // The dialog is asked while the window is still handling the failure, so closing waits on
        // a zero timer until the modal loop runs again; LeftOpen notes that at that moment the
        // window was visible and its Timer had stopped.
        Dialogs.OnAsked = [this] {
            QTimer::singleShot(0, [this] {
                TFormUpLoadWebExam* window = OpenWindow();
                ASSERT_NE(window, nullptr);
                LeftOpen = window->isVisible() && !window->Timer->isActive();
                window->close();
            });
        };
    }

    TNotedDialogs Dialogs;
    TScriptedUploader Uploader;
    // The exam's name and date are echoed in the success message; the scripted uploader is its
    // transport.
    TWebExam Exam{"Final 'A'", TextToDateTime("2024-03-05"), QString(12, u'-'), 0, &Uploader};
    QString Login = "O'Brien";
    bool LeftOpen = false;
};

TEST_F(UploadWindow, ASuccessIsReportedWithTheQuotedValuesAndClosesWithOk)
{
    Uploader.OnUpload = [](TWebExam&) {
        const TFormUpLoadWebExam* window = OpenWindow();
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_EQ(window->windowTitle(), CaptionText(337));
            EXPECT_EQ(window->ButtonAbort->text(), CaptionText(248));
            EXPECT_EQ(window->PanelWebExamName->text(), "Account: \"\", Exam: \"Final\"");
            // While the upload runs, Wait() is true and the progress panel stays hidden until a
            // write begins.
            EXPECT_TRUE(window->Wait());
            EXPECT_EQ(window->ActivityIndicator->parentWidget(), window);
            EXPECT_FALSE(window->PanelBottom->isVisible());
        }
        return ueSuccess;
    };
    EXPECT_EQ(Execute(), TModalWindows::mrOk);
    EXPECT_EQ(Uploader.Uploads, 1);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    const TFakeDialogs::TAsked& asked = Dialogs.Asked[0];
    // Values are wrapped in single quotes and each apostrophe inside them is doubled.
    EXPECT_EQ(asked.Msg, "Exam results (Account: 'O''Brien', Exam: 'Final ''A''', Date: '2024-03-05') successfully "
                         "uploaded to internet!");
    EXPECT_EQ(asked.DlgType, mtInformation);
    EXPECT_EQ(asked.Buttons, mbOKOnly);
    EXPECT_EQ(asked.Caption, QStringList{"Ok"});
    EXPECT_EQ(asked.DlgCaption, "Quorima");
    EXPECT_FALSE(asked.Center);
    // The buffer outlives the window: its transfer events no longer lead to it.
    EXPECT_FALSE(Exam.WorkBeginEvent || Exam.WorkEvent || Exam.WorkEndEvent);
}

TEST_F(UploadWindow, AFailureIsReportedAndLeavesTheWindowOpenUntilItIsClosed)
{
    const struct {
        TUploadingError Outcome;
        const char* Message;
    } cases[] = {{ueConnection, "Could not connect to network!"}, {ueUnknown, "Unable to upload for unknown reason!"}};
    for (const auto& c : cases) {
        Dialogs.Asked.clear();
        LeftOpen = false;
        // Capturing c by reference holds because Execute returns before the loop moves on.
        Uploader.OnUpload = [&](TWebExam&) { return c.Outcome; };
        // The closer is set again each round, since the dialogs object is shared across rounds.
        CloseAfterFailure();
        EXPECT_EQ(Execute(), TModalWindows::mrCancel);
        EXPECT_TRUE(LeftOpen);
        ASSERT_EQ(Dialogs.Asked.size(), 1u);
        EXPECT_EQ(Dialogs.Asked[0].Msg, QString::fromLatin1(c.Message));
        EXPECT_EQ(Dialogs.Asked[0].DlgType, mtError);
    }
}

TEST_F(UploadWindow, WithoutATransportNothingCanBeUploaded)
{
    // Built without an uploader, so the upload ends with the unknown-reason failure.
    TWebExam exam("Final", 0, QString(12, u'-'), 0);
    CloseAfterFailure();
    EXPECT_EQ(TFormUpLoadWebExam::Execute(exam, "Final", QString()), TModalWindows::mrCancel);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Msg, "Unable to upload for unknown reason!");
}

TEST_F(UploadWindow, ACancelledUploadClosesWithCancelSilently)
{
    Uploader.OnUpload = [](TWebExam&) { return ueCancel; };
    EXPECT_EQ(Execute(), TModalWindows::mrCancel);
    EXPECT_TRUE(Dialogs.Asked.empty());
}

TEST_F(UploadWindow, ATransferShowsItsProgressAndCanBeAborted)
{
    QStringList seen;
    Uploader.OnUpload = [&](TWebExam& exam) {
        TFormUpLoadWebExam* window = OpenWindow();
        EXPECT_NE(window, nullptr);
        if (!window)
            return ueUnknown;
        exam.WorkBeginEvent(&exam, wmRead, 5); // reading is not shown
        seen.append(QStringLiteral("read %1").arg(window->PanelBottom->isVisible()));
        exam.WorkBeginEvent(&exam, wmWrite, 10);
        exam.WorkEvent(&exam, wmWrite, 4);
        seen.append(QStringLiteral("write %1 %2/%3")
                        .arg(window->PanelBottom->isVisible())
                        .arg(window->cxProgressBar->value())
                        .arg(window->cxProgressBar->maximum()));
        // A click on Abort during a write marks the exam as aborted; the scripted upload turns
        // that into ueCancel, and Execute returns Cancel with no dialog.
        QTest::mouseClick(window->ButtonAbort, Qt::LeftButton);
        seen.append(QStringLiteral("aborted %1").arg(exam.Aborted()));
        exam.WorkEndEvent(&exam, wmWrite);
        // Once the write ends, the progress panel is hidden again.
        seen.append(QStringLiteral("end %1").arg(window->PanelBottom->isVisible()));
        return exam.Aborted() ? ueCancel : ueSuccess;
    };
    EXPECT_EQ(Execute(), TModalWindows::mrCancel);
    EXPECT_EQ(seen, (QStringList{"read 0", "write 1 4/10", "aborted 1", "end 0"}));
    EXPECT_TRUE(Dialogs.Asked.empty());
}

TEST_F(UploadWindow, AHugeTransferStillFitsTheBar)
{
    Uploader.OnUpload = [](TWebExam& exam) {
        TFormUpLoadWebExam* window = OpenWindow();
        // 2^40 is beyond the int range of QProgressBar, so the window scales the values; writing
        // 2^39 still shows a ratio within 1e-6 of one half.
        exam.WorkBeginEvent(&exam, wmWrite, int64_t(1) << 40);
        exam.WorkEvent(&exam, wmWrite, int64_t(1) << 39);
        if (window) {
            EXPECT_GT(window->cxProgressBar->maximum(), 0);
            EXPECT_NEAR(double(window->cxProgressBar->value()) / window->cxProgressBar->maximum(), 0.5, 1e-6);
        }
        // A negative count sets the bar to zero and never leaves it below zero.
        exam.WorkEvent(&exam, wmWrite, -1);
        if (window) {
            EXPECT_EQ(window->cxProgressBar->value(), 0);
        }
        return ueCancel;
    };
    EXPECT_EQ(Execute(), TModalWindows::mrCancel);
}

TEST_F(UploadWindow, AbortBeforeATransferIsOnlyNoted)
{
    // Built directly, without Execute, no transfer has begun: SetAbort is only noted by the
    // window, does not reach the exam and does not close the window.
    TFormUpLoadWebExam window(Exam, Login);
    window.SetAbort(true);
    EXPECT_TRUE(window.Abort());
    EXPECT_FALSE(Exam.Aborted());
    EXPECT_EQ(window.result(), 0); // not closed
}

} // namespace
