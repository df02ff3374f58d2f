#include "shell/FormProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shell/DialogParts.h"
#include "shell/MessageDialog.h"

namespace {

constexpr int kIndicatorSize = 64; // the extra-large indicator
constexpr int kIndicatorSectors = 12;
// The bar shows the position in this many parts of the count, since the steps are fractional.
constexpr int kBarResolution = 10000;

} // namespace

// ---- activity indicator ---------------------------------------------------------------------

TActivityIndicator::TActivityIndicator() : fTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ActivityIndicator"));
    setFixedSize(kIndicatorSize, kIndicatorSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fTimer->setInterval(80);
    connect(fTimer, &QTimer::timeout, this, [this] {
        fFrame = (fFrame + 1) % kIndicatorSectors;
        update();
    });
}

void TActivityIndicator::StartAnimation()
{
    fTimer->start();
}

void TActivityIndicator::StopAnimation()
{
    fTimer->stop();
}

bool TActivityIndicator::Animate() const
{
    return fTimer->isActive();
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    // A ring of sectors whose darkness runs round with the frame.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double outer = kIndicatorSize / 2.0 - 2;
    const double inner = outer * 0.6;
    for (int i = 0; i < kIndicatorSectors; ++i) {
        const int age = (fFrame - i + kIndicatorSectors) % kIndicatorSectors;
        painter.setPen(QPen(QColor(0, 0, 0, 255 - age * 200 / kIndicatorSectors), 5, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * M_PI * i / kIndicatorSectors;
        painter.drawLine(QPointF(inner * std::cos(angle), inner * std::sin(angle)),
                         QPointF(outer * std::cos(angle), outer * std::sin(angle)));
    }
}

// ---- progress window ------------------------------------------------------------------------

TFormProgress::TFormProgress()
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      PanelInfo(new QLabel(this)),
      PanelBottom(new QWidget(this)),
      cxProgressBar(new QProgressBar(PanelBottom)),
      ButtonAbort(NewButton(PanelBottom, "ButtonAbort", QStringLiteral("Abort"), 120, 20)),
      ActivityIndicator(std::make_unique<TActivityIndicator>())
{
    setWindowTitle(QStringLiteral("Progress"));
    setFont(DesignFont(11));

    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setFixedHeight(38);
    PanelInfo->setAlignment(Qt::AlignCenter);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(26);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setTextVisible(false);
    cxProgressBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid black; background: white; }"
                                                "QProgressBar::chunk { background: black; }"));
    connect(ButtonAbort, &QPushButton::clicked, this, &TFormProgress::ButtonAbortClick);

    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 3, 0, 3);
    bottom->addWidget(cxProgressBar, 1);
    bottom->addWidget(ButtonAbort);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelInfo);
    layout->addStretch();
    layout->addWidget(PanelBottom);
    setFixedSize(794, 171);
    SetCount(0);
}

TFormProgress::~TFormProgress() = default;

QString TFormProgress::Info() const
{
    return PanelInfo->text();
}

void TFormProgress::SetInfo(const QString& Value)
{
    PanelInfo->setText(Value);
}

QString TFormProgress::AbortText() const
{
    return ButtonAbort->text();
}

void TFormProgress::SetAbortText(const QString& Value)
{
    ButtonAbort->setText(Value);
}

void TFormProgress::SetCount(double Value)
{
    fCount = Value;
    cxProgressBar->setRange(0, kBarResolution);
    SetPosition(0);
}

void TFormProgress::SetPosition(double Value)
{
    // Like the bar it stands for, the position stays between 0 and the count.
    fPosition = std::clamp(Value, 0.0, std::max(fCount, 0.0));
    cxProgressBar->setValue(fCount > 0 ? int(std::nearbyint(fPosition / fCount * kBarResolution)) : 0);
}

void TFormProgress::SetAbort(bool Value)
{
    fAbort = Value;
    TActivityIndicator& indicator = *ActivityIndicator;
    if (Value) {
        if (indicator.parentWidget() == this)
            indicator.StopAnimation();
        indicator.hide();
        indicator.setParent(nullptr);
        return;
    }
    show();
    indicator.setParent(this);
    indicator.move((width() - indicator.width()) / 2,
                   (height() + PanelInfo->height() - indicator.height() - PanelBottom->height()) / 2);
    indicator.show();
    indicator.StartAnimation();
}

void TFormProgress::initProgress(const QString& _title, const QString& _info, const QString& _abort_text,
                                 double _count)
{
    SetTitle(_title);
    SetInfo(_info);
    SetAbortText(_abort_text);
    SetCount(_count);
}

void TFormProgress::startProgress()
{
    if (!isVisible())
        CenterOnMainForm(*this);
    SetAbort(false);
}

bool TFormProgress::nextProgress(double step)
{
    if (fPosition < fCount)
        SetPosition(fPosition + step);
    else
        SetAbort(true);
    // The pending messages may run anything, also a script that frees this window: then the work
    // has nothing left to report to and stops.
    const QPointer<QObject> alive(this);
    QApplication::processEvents();
    if (!alive)
        return false;
    return !fAbort;
}

void TFormProgress::finishProgress()
{
    fAbort = true;
    close();
}

void TFormProgress::closeEvent(QCloseEvent* Event)
{
    // Closing the window during the work stops the work at its next step.
    fAbort = true;
    Event->accept();
}
