// The driver tables of the Ingenico family and its set-up entries (the test initialisation, the
// form load). Not built yet, so every entry answers 1 ("Function not supported by device") or
// false:
//   the OPOS-style driver of the Ingenico 6780, 6550 and 3070 (8 to 10)
#include "pinpad/ingenico/ingenico_drivers.h"

#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/setup_entries.h"

namespace pinpad {

void RegisterIngenicoDrivers() {
  RegisterDriverEntries("OPOS", {});
  RegisterSetupEntries("OPOS", {});
}

}  // namespace pinpad
