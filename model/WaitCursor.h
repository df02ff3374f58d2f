#pragma once

// Shows a wait cursor for the lifetime of the object, however the work ends. The cursor belongs
// to the window's thread: shown from any other (or without a GUI application: tests, tools) it
// does nothing, and the call is reported (model/WindowThread.h). Model and reading code show
// none; the windows and the script functions that start long work do.
class TWaitCursor {
public:
    enum TKind { Hourglass, Animated };
    // Show false makes the object do nothing (callers that show the cursor only when asked).
    explicit TWaitCursor(TKind Kind, bool Show = true);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool fShown;
};
