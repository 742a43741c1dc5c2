// The drivers built into libKeystrel.so register their entry points here when the library
// loads, and the device-object factory is installed for the driver functions. Not registered
// yet, so every entry of their families answers 1: the generic path (the GENERIC_ functions),
// the HHP 3100, HHP 1500, TT8810, TT8500, TT8501, SC 5000 and OPOS families. The device classes of the status-window types and of the second-generation types
// are not built either (CreateDeviceObject makes no object: result 7), nor are the slide show
// and the set-up dialog.
#include "pinpad/core/device_object.h"
#include "pinpad/core/driver_table.h"
#include "pinpad/core/library_state.h"

namespace pinpad {

void RegisterLibraryDrivers() { Library().CreateDeviceObject = CreateConfiguredDeviceObject; }

}  // namespace pinpad
