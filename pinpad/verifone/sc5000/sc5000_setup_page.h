#pragma once
// The set-up dialog's page of the SC 5000: the test PIN entry on the page's port (the pad opened
// and closed by the test, whatever device is configured) and the merchant id's format.
#include "pinpad/core/windows/setup_page.h"

namespace pinpad::sc5000 {

SetupPage SC5000SetupPage();

}  // namespace pinpad::sc5000
