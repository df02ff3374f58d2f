#include "model/ModalWindows.h"

namespace {

TModalWindows* gInstalled = nullptr;

} // namespace

TModalWindows& ModalWindows()
{
    static TModalWindows headless;
    return gInstalled ? *gInstalled : headless;
}

void SetModalWindows(TModalWindows* Windows)
{
    gInstalled = Windows;
}
