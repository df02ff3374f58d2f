#pragma once

#include <functional>

// Cursors, dialogs and widgets belong to the window's thread (the application's own); reading
// and loading run on worker threads as well. What may only run on the window's thread checks
// first, so that a call from a worker is caught where it is made, not by a crash much later.

// True on the application's thread, and wherever no application exists (tools, headless tests).
bool OnWindowThread();

// Whether the caller may touch What (named for the report) here. Off the window's thread the
// call is reported to the handler and the caller must leave What alone. The standard handler
// stops a debug build at once, and warns once in a release build.
bool CheckWindowThread(const char* What);

// Replaces the handler (nothing restores the standard one); tests record the calls instead.
using TWrongThreadHandler = std::function<void(const char* What)>;
void SetWrongThreadHandler(TWrongThreadHandler Handler);
