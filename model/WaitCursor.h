#pragma once

// Shows a wait cursor for the lifetime of the object, however the work ends. Without a GUI
// application (tests, tools) it does nothing.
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
