/*
 * Builds the shared state on first use and counts a device as alive when initialised, held or
 * created.
 */
#include "pinpad/core/device/library_state.h"

extern "C" {
uint8_t _ClosingApplication = 0;
}

namespace pinpad {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

bool DeviceLives() {
  const LibraryState& lib = Library();
  return lib.DeviceInitialized || lib.DeviceHeld || lib.CurrentPINPad != nullptr;
}

}  // namespace pinpad
