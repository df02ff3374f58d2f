#pragma once

#include <QString>
#include <cstdint>

class TQuorima;

// The modal windows of the program belong to the shell. The lower layers open them through
// this interface, which the shell installs at start-up and tests replace with fakes. Without an
// installed implementation (headless use) every window answers as if it had been cancelled.
class TModalWindows {
public:
    virtual ~TModalWindows() = default;

    // The ARGB colour dialog: true, with the picked colour in Color, when the user confirms;
    // false with Color unchanged otherwise.
    virtual bool ExecuteColorDialog(uint32_t& /*Color*/) { return false; }

    // The scan window over the open project, translated, its name-and-date label set to
    // ExamLabel: true when the user accepted the scan's results (closed with OK).
    virtual bool ShowScanWindow(TQuorima& /*Quorima*/, const QString& /*ExamLabel*/) { return false; }
};

// The installed implementation, or the headless one.
TModalWindows& ModalWindows();
// Installs Windows (not owned; nil restores the headless implementation).
void SetModalWindows(TModalWindows* Windows);
