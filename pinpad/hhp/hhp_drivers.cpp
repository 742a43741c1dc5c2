// The driver tables of the HHP families and their set-up entries (the logo loads, the tests on a
// port, the TT8500 script server's loads). Not built yet, so every entry answers 1 ("Function
// not supported by device") or false:
//   the HHP 3100 (2)
//   the HHP 1500 (3)
//   the TT8810 (4)
//   the TT8500 (6)
//   the TT8501 (7)
#include "pinpad/hhp/hhp_drivers.h"

#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/setup_entries.h"

namespace pinpad {

void RegisterHHPDrivers() {
  RegisterDriverEntries("HHP3100", {});
  RegisterDriverEntries("HHP1500", {});
  RegisterDriverEntries("HHP8810", {});
  RegisterDriverEntries("HHP8500", {});
  RegisterDriverEntries("HHP8501", {});
  RegisterSetupEntries("HHP3100", {});
  RegisterSetupEntries("HHP8810", {});
  RegisterSetupEntries("HHP8500", {});  // the TT8500 and TT8501 pages both
}

}  // namespace pinpad
