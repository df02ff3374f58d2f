#include "shell/FormScriptStop.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/TextTables.h"
#include "shell/WindowParts.h"

namespace {

constexpr int kCaptionTitle = 420;
constexpr int kCaptionInfo = 421;
constexpr int kCaptionStop = 209;
constexpr int kCaptionWaitingForServer = 452;

} // namespace

TFormScriptStop::TFormScriptStop()
    : LabelInfo(NewNamed<QLabel>(this, "LabelInfo", CaptionText(kCaptionInfo)))
    , ButtonStop(NewNamed<QPushButton>(this, "ButtonStop", CaptionText(kCaptionStop)))
{
    setObjectName(QStringLiteral("FormScriptStop"));
    setWindowTitle(CaptionText(kCaptionTitle));
    setWindowModality(Qt::ApplicationModal);
    LabelInfo->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonStop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelInfo);
    layout->addLayout(buttons);
    connect(ButtonStop, &QPushButton::clicked, this, &TFormScriptStop::reject);
    fRunning.start();
}

bool TFormScriptStop::StopRequested()
{
    if (!isVisible() && !fStopRequested && fRunning.elapsed() >= kShowAfterMs) {
        show();
        raise();
        activateWindow();
    }
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return fStopRequested;
}

void TFormScriptStop::ShowWaitingForServer()
{
    LabelInfo->setText(CaptionText(kCaptionWaitingForServer));
    ButtonStop->setEnabled(false);
    show();
    raise();
}

void TFormScriptStop::reject()
{
    // Escape and the close button end up here too.
    fStopRequested = true;
    hide();
}
