#include "shell/ShellModalWindows.h"

#include "shell/ARGBColorDialog.h"

bool TShellModalWindows::ExecuteColorDialog(uint32_t& Color)
{
    return TARGBColorDialog::Execute(Color);
}
