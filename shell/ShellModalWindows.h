#pragma once

#include "model/ModalWindows.h"

// The modal windows of the lower layers' interface, opened as the shell's own windows. The
// start-up installs one with SetModalWindows.
class TShellModalWindows : public TModalWindows {
public:
    bool ExecuteColorDialog(uint32_t& Color) override;
};
