#pragma once
// The library's state back to a fresh load's: no device object, not initialised or held, no active
// type, no application window.
#include "pinpad/core/device/library_state.h"

namespace pinpad::test_support {

inline void ForgetLibraryState() {
  LibraryState& lib = Library();
  lib.CurrentPINPad.reset();
  lib.DeviceInitialized = false;
  lib.DeviceHeld = false;
  lib.ActiveDeviceType = 0;
  lib.ApplicationWindow = 0;
}

}  // namespace pinpad::test_support
