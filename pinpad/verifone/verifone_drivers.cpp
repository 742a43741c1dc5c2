// The VeriFone families' part of the library: the device classes of the Mx 8xx pads (13 to 17),
// made by the library's device factory and run through the generic status window; and the driver
// tables and set-up entries (the test on a port), not built yet, so every entry answers 1
// ("Function not supported by device"):
//   the SC 5000 (5)
#include "pinpad/verifone/verifone_drivers.h"

#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/setup_entries.h"
#include "pinpad/verifone/mx/mx_device.h"

namespace pinpad {

void RegisterVeriFoneDrivers() {
  RegisterMXDevices();
  RegisterDriverEntries("SC5000", {});
  RegisterSetupEntries("SC5000", {});
}

}  // namespace pinpad
