// The driver tables of the HHP families. Not built yet, so every entry answers 1 ("Function not
// supported by device"):
//   the HHP 3100 (2)
//   the HHP 1500 (3)
//   the TT8810 (4)
//   the TT8500 (6)
//   the TT8501 (7)
#include "pinpad/hhp/hhp_drivers.h"

#include "pinpad/core/drivers/driver_table.h"

namespace pinpad {

void RegisterHHPDrivers() {
  RegisterDriverEntries(DriverFamily::HHP3100, {});
  RegisterDriverEntries(DriverFamily::HHP1500, {});
  RegisterDriverEntries(DriverFamily::HHP8810, {});
  RegisterDriverEntries(DriverFamily::HHP8500, {});
  RegisterDriverEntries(DriverFamily::HHP8501, {});
}

}  // namespace pinpad
