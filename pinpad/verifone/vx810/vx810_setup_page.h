#pragma once
// The set-up dialog's page of the Vx 810: the Canadian-debit test through the exports and the
// merchant id's format; a port change saves the device and closes it.
#include "pinpad/core/windows/setup_page.h"

namespace pinpad::vx810 {

SetupPage Vx810SetupPage();

}  // namespace pinpad::vx810
