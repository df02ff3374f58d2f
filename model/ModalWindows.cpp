#include "model/ModalWindows.h"

namespace {

TModalWindows gCancellingWindows;
TModalWindows* gInstalled = nullptr;

} // namespace

bool TModalWindows::ShowScanWindow(TQuorima&, const QString&)
{
    return false;
}

TModalWindows& ModalWindows()
{
    return gInstalled ? *gInstalled : gCancellingWindows;
}

void SetModalWindows(TModalWindows* Windows)
{
    gInstalled = Windows;
}
