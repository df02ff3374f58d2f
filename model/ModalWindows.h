#pragma once

#include <QString>

class TQuorima;

// The modal windows of the program as the lower layers open them. The windows live in the shell,
// which installs its implementation at start-up; tests install fakes. Without one installed,
// every window closes at once as if cancelled, so headless code never waits for a user.
class TModalWindows {
public:
    virtual ~TModalWindows() = default;

    // The scan window over the open project, translated, its name-and-date label set to
    // ExamLabel. True when the user accepted the scan's results (closed with OK).
    virtual bool ShowScanWindow(TQuorima& Quorima, const QString& ExamLabel);
};

// The installed windows, or the cancelling default.
TModalWindows& ModalWindows();
// Installs Windows (not owned; it must outlive its use); nullptr restores the default.
void SetModalWindows(TModalWindows* Windows);
