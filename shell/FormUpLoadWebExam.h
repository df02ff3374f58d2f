#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "model/WebExam.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TActivityIndicator;

// The upload window of a script's web-exam buffer. It shows the exam, starts the upload by itself
// shortly after it is shown, shows the transfer's progress while the buffer reports it, lets the
// user abort, reports the outcome and closes: with OK once the buffer is uploaded, with Cancel
// otherwise. A failure is reported in the error box and leaves the window open until the user
// closes it.
class TFormUpLoadWebExam : public QDialog {
    Q_OBJECT

public:
    // Buffer: the buffer to upload; Login: the account named in the success message.
    TFormUpLoadWebExam(TWebExam& Buffer, QString Login);
    // The buffer's transfer events lead here only while the window exists.
    ~TFormUpLoadWebExam() override;

    // Shown for one upload: translated, its exam text set, waiting, the transfer events
    // connected. The modal result: mrOk when the upload succeeded, mrCancel otherwise.
    static int Execute(TWebExam& Buffer, const QString& WebExamName, const QString& Login);

    bool Wait() const { return fWait; }
    // Switches the activity indicator on (centred between the two panels) or off.
    void SetWait(bool Value);
    const QString& WebExamName() const { return fWebExamName; }
    void SetWebExamName(const QString& Value);
    bool Abort() const { return fAbort; }
    // Once a transfer has begun, a request to stop asks the buffer to abort and closes the window
    // with Cancel; before that it is only recorded.
    void SetAbort(bool Value);

    // The transfer events of the buffer: a transfer that writes Total units begins, Count of them
    // are done, it ends. Each lets the pending window messages run, so Abort can be pressed.
    void OnWorkBegin(TWebExam* Sender, TWorkMode WorkMode, int64_t Total);
    void OnWork(TWebExam* Sender, TWorkMode WorkMode, int64_t Count);
    void OnWorkEnd(TWebExam* Sender, TWorkMode WorkMode);

    void reject() override;

    QLabel* PanelWebExamName;
    QWidget* PanelBottom;
    QProgressBar* cxProgressBar;
    QPushButton* ButtonAbort;
    QTimer* Timer;
    std::unique_ptr<TActivityIndicator> ActivityIndicator;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ConnectTransferEvents();
    void ButtonAbortClick() { SetAbort(true); }
    // Runs the upload once and acts on its outcome.
    void TimerTimer();
    void Upload();

    TWebExam& fBuffer;
    QString fLogin;
    TWebExam* fWebExam = nullptr; // the buffer whose transfer has begun
    bool fWait = false;
    QString fWebExamName;
    bool fAbort = false;
    // The bar counts in int: a larger total is scaled down.
    double fBarScale = 1;
};
