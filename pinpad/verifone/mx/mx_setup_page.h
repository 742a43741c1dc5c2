#pragma once
// The set-up dialog's page of an Mx 8xx model: its logo, the PIN test, the slide-show manager and
// the form load; a port change saves the device and closes it.
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/verifone/mx/mx_models.h"

namespace pinpad::mx {

SetupPage MxSetupPage(const Model& model);

}  // namespace pinpad::mx
