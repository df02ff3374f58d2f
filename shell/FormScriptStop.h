#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "model/ScriptStopWindow.h"

class QLabel;
class QPushButton;

// The stop window of a script that runs long. It stays hidden for the first moments of a run, so
// that short scripts show nothing; until then only painting and timers run, and the keys and
// clicks of the user wait. Once shown it is application-modal: the other windows repaint but take
// no input while the script changes the project. Stop, Escape or closing the window ask the run
// to end; the script host ends it at its next instruction.
class TFormScriptStop : public QDialog, public TScriptStopWindow {
    Q_OBJECT

public:
    // How long a run goes on before the window shows.
    static constexpr int kShowAfterMs = 500;

    TFormScriptStop();

    bool StopRequested() override;
    void ShowWaitingForServer() override;

    QLabel* LabelInfo;
    QPushButton* ButtonStop;

protected:
    void reject() override;

private:
    QElapsedTimer fRunning;
    bool fStopRequested = false;
};
