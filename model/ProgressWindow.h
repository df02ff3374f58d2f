#pragma once

#include <QString>

// The one progress window of the program, which long work on the user-interface thread
// (printing, result printing, scripts) drives step by step. The window belongs to the shell; the
// application object holds it (TQuorima::FormProgress) and reuses it until it is freed.
//
// Users call initProgress, startProgress, then nextProgress once per unit of work until it answers
// false or the work is done, and finishProgress at the end, also when the work failed.
class TProgressWindow {
public:
    virtual ~TProgressWindow() = default;

    // Sets the window's caption, information line, abort-button text and the number of steps
    // (the bar starts empty). The window stays as it is, hidden while no work runs.
    virtual void initProgress(const QString& _title, const QString& _info, const QString& _abort_text,
                              double _count) = 0;
    // Shows the window (modeless): the work may go on.
    virtual void startProgress() = 0;
    // Advances the bar by step and lets pending window messages run; false once the count was
    // used up before this call, or the user asked to stop (Abort, or closing the window).
    virtual bool nextProgress(double step) = 0;
    // Ends the work and hides the window.
    virtual void finishProgress() = 0;
};
