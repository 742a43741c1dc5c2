// The driver tables of the Ingenico family. Not built yet, so every entry answers 1 ("Function not
// supported by device"):
//   the OPOS-style driver of the Ingenico 6780, 6550 and 3070 (8 to 10)
#include "pinpad/ingenico/ingenico_drivers.h"

#include "pinpad/core/drivers/driver_table.h"

namespace pinpad {

void RegisterIngenicoDrivers() {
  RegisterDriverEntries(DriverFamily::OPOS, {});
}

}  // namespace pinpad
