// The driver tables of the VeriFone families. Not built yet, so every entry answers 1 ("Function not
// supported by device"):
//   the SC 5000 (5)
#include "pinpad/verifone/verifone_drivers.h"

#include "pinpad/core/drivers/driver_table.h"

namespace pinpad {

void RegisterVeriFoneDrivers() {
  RegisterDriverEntries(DriverFamily::SC5000, {});
}

}  // namespace pinpad
