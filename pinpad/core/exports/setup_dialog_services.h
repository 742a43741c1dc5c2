#pragma once
// The set-up dialog's services as the library runs it: its device pages call the device exports
// with the dialog's window.
#include "pinpad/core/windows/pin_pad_setup_form.h"

namespace pinpad {

// Every export the pages use; the library's version reader and the slide-show manager are left
// to the caller.
SetupDialogServices ExportSetupDialogServices();

}  // namespace pinpad
