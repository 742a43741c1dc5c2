// The driver table of the Ingenico family and its set-up entries (the test initialisation, the
// form load; not built yet, so they answer false).
#include "pinpad/ingenico/ingenico_drivers.h"

#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/setup_entries.h"
#include "pinpad/ingenico/ingenico_driver.h"

namespace pinpad {

void RegisterIngenicoDrivers() {
  RegisterDriverEntries("OPOS", OposDriverEntries());
  RegisterSetupEntries("OPOS", {});
}

}  // namespace pinpad
