#pragma once
// The set-up dialog's pages of the Ingenico 6780, 6550 and 3070: the connection settings, the
// logo template, the test (a PIN entry on the pad), the form load and the slide-show manager.
#include <cstdint>

#include "pinpad/core/windows/setup_page.h"

namespace pinpad {

SetupPage IngenicoSetupPage(int32_t type);

}  // namespace pinpad
