#include "model/ModalWindows.h"

#include "model/WindowThread.h"

namespace {

TModalWindows* gInstalled = nullptr;

} // namespace

TModalWindows& ModalWindows()
{
    static TModalWindows headless;
    // A worker that asks for a window gets the headless answers: windows live on the window's thread.
    if (!CheckWindowThread("A modal window"))
        return headless;
    return gInstalled ? *gInstalled : headless;
}

void SetModalWindows(TModalWindows* Windows)
{
    gInstalled = Windows;
}
