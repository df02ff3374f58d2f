#include "shell/FormUpLoadWebExam.h"

#include "model/DateTime.h"
#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"
#include "shell/FormProgress.h"
#include "shell/MessageDialog.h"
#include "shell/TranslateForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// A text in single quotes, inner single quotes doubled.
QString Quoted(const QString& Text)
{
    QString quoted = Text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

TFormUpLoadWebExam::TFormUpLoadWebExam(TWebExam& Buffer, QString Login)
    : PanelWebExamName(new QLabel(this)),
      PanelBottom(new QWidget(this)),
      cxProgressBar(new QProgressBar(PanelBottom)),
      ButtonAbort(new QPushButton(QStringLiteral("Abort"), PanelBottom)),
      Timer(new QTimer(this)),
      ActivityIndicator(std::make_unique<TActivityIndicator>()),
      fBuffer(Buffer),
      fLogin(std::move(Login))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    setFont(font);

    PanelWebExamName->setObjectName(QStringLiteral("PanelWebExamName"));
    PanelWebExamName->setFixedHeight(38);
    PanelWebExamName->setAlignment(Qt::AlignCenter);
    PanelWebExamName->setFrameShape(QFrame::Panel);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(26);
    PanelBottom->hide();
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setTextVisible(false);
    cxProgressBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid black; background: white; }"
                                                "QProgressBar::chunk { background: black; }"));
    ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
    ButtonAbort->setFixedSize(120, 20);
    connect(ButtonAbort, &QPushButton::clicked, this, &TFormUpLoadWebExam::ButtonAbortClick);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TFormUpLoadWebExam::TimerTimer);

    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 3, 0, 3);
    bottom->addWidget(cxProgressBar, 1);
    bottom->addWidget(ButtonAbort);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelWebExamName);
    layout->addStretch();
    layout->addWidget(PanelBottom);
    setFixedSize(794, 171);
}

TFormUpLoadWebExam::~TFormUpLoadWebExam()
{
    fBuffer.WorkBeginEvent = nullptr;
    fBuffer.WorkEvent = nullptr;
    fBuffer.WorkEndEvent = nullptr;
}

int TFormUpLoadWebExam::Execute(TWebExam& Buffer, const QString& WebExamName, const QString& Login)
{
    TFormUpLoadWebExam form(Buffer, Login);
    TranslateForm(&form);
    form.SetWebExamName(WebExamName);
    form.SetWait(true);
    form.ConnectTransferEvents();
    CenterOnMainForm(form);
    return form.exec() == TModalWindows::mrOk ? TModalWindows::mrOk : TModalWindows::mrCancel;
}

void TFormUpLoadWebExam::ConnectTransferEvents()
{
    fBuffer.WorkBeginEvent = [this](TWebExam* Sender, TWorkMode WorkMode, int64_t Total) {
        OnWorkBegin(Sender, WorkMode, Total);
    };
    fBuffer.WorkEvent = [this](TWebExam* Sender, TWorkMode WorkMode, int64_t Count) { OnWork(Sender, WorkMode, Count); };
    fBuffer.WorkEndEvent = [this](TWebExam* Sender, TWorkMode WorkMode) { OnWorkEnd(Sender, WorkMode); };
}

void TFormUpLoadWebExam::SetWebExamName(const QString& Value)
{
    fWebExamName = Value;
    PanelWebExamName->setText(Value);
}

void TFormUpLoadWebExam::SetWait(bool Value)
{
    fWait = Value;
    TActivityIndicator& indicator = *ActivityIndicator;
    if (!Value) {
        indicator.StopAnimation();
        indicator.hide();
        indicator.setParent(nullptr);
        return;
    }
    indicator.setParent(this);
    indicator.move((width() - indicator.width()) / 2,
                   (height() + PanelWebExamName->height() - indicator.height() - PanelBottom->height()) / 2);
    indicator.show();
    indicator.StartAnimation();
}

void TFormUpLoadWebExam::SetAbort(bool Value)
{
    fAbort = Value;
    if (!Value || !fWebExam)
        return;
    fWebExam->Abort();
    done(TModalWindows::mrCancel);
}

void TFormUpLoadWebExam::reject()
{
    done(TModalWindows::mrCancel);
}

void TFormUpLoadWebExam::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    Timer->start();
}

void TFormUpLoadWebExam::OnWorkBegin(TWebExam* Sender, TWorkMode WorkMode, int64_t Total)
{
    if (WorkMode != wmWrite)
        return;
    fWebExam = Sender;
    const int64_t total = std::max<int64_t>(Total, 0);
    fBarScale = total > INT_MAX ? double(INT_MAX) / double(total) : 1.0;
    cxProgressBar->setRange(0, int(double(total) * fBarScale));
    cxProgressBar->setValue(0);
    PanelBottom->show();
    QApplication::processEvents();
}

void TFormUpLoadWebExam::OnWork(TWebExam*, TWorkMode, int64_t Count)
{
    const int value = int(std::clamp(double(Count) * fBarScale, 0.0, double(cxProgressBar->maximum())));
    cxProgressBar->setValue(value);
    QApplication::processEvents();
}

void TFormUpLoadWebExam::OnWorkEnd(TWebExam*, TWorkMode)
{
    PanelBottom->hide();
    QApplication::processEvents();
}

void TFormUpLoadWebExam::TimerTimer()
{
    Timer->stop();
    // A failure is reported here: it must not cross the event loop.
    try {
        Upload();
    } catch (const EQuorimaError& error) {
        TQuorimaDialogs::ShowError(error.Message());
    } catch (const std::exception& error) {
        TQuorimaDialogs::ShowError(QString::fromUtf8(error.what()));
    }
}

void TFormUpLoadWebExam::Upload()
{
    switch (fBuffer.Upload()) {
    case ueSuccess:
        TQuorimaDialogs::Inform(FormatText(MessageText(94), {Quoted(fLogin), Quoted(fBuffer.examname),
                                                             Quoted(DateToText(fBuffer.examdate))}),
                                mtInformation, QStringLiteral("Quorima"));
        SetWait(false);
        done(TModalWindows::mrOk);
        return;
    case ueConnection:
        throw EQuorimaError::FromMessageRow(1);
    case ueUnknown:
        throw EQuorimaError::FromMessageRow(95);
    default:
        done(TModalWindows::mrCancel);
        return;
    }
}
