// The drivers built into libKeystrel.so register their entry points here when the library
// loads. Not built yet, so every entry of their families answers 1: the generic path
// (GENERIC_ functions), the HHP 3100, HHP 1500, TT8810, TT8500, TT8501, SC 5000 and OPOS
// families. The device classes of the status-window types and of the second-generation types
// are not built either (CreateDeviceObject makes no object: result 7), nor are the slide show
// and the set-up dialog.
#include "pinpad/core/driver_table.h"

namespace pinpad {

void RegisterLibraryDrivers() {}

}  // namespace pinpad
