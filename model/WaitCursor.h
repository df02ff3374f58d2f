#pragma once

// Shows a wait cursor for the lifetime of the object, however the work ends. Without a GUI
// application (tests, tools) it does nothing.
class TWaitCursor {
public:
    enum TKind { Hourglass, Animated };
    explicit TWaitCursor(TKind Kind);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool fShown;
};
