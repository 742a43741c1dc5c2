#pragma once
// The library's state: one device object, one initialised flag, the status window of the call
// under way and the application window, shared by the exports, the COM class, the dialogs and
// the drivers. No lock: the host calls the library from one thread at a time.
#include <functional>
#include <memory>

#include "pinpad/core/pinpad_device.h"
#include "platform/window_handles.h"

namespace pinpad {

struct LibraryState {
  std::unique_ptr<TPINPad> CurrentPINPad;  // exists only for a generic device type
  bool DeviceInitialized = false;
  TfrmPINPadStatus* frmPINPadStatus = nullptr;  // the generic status window of the request under way
  platform::HWND ApplicationWindow = 0;         // owner of every modal window the library shows
  // Makes CurrentPINPad for the configured device type when none exists and the type is served
  // by a device object; the library installs its device factory here. Unset, nothing is made.
  std::function<void()> CreateDeviceObject;
};

LibraryState& Library();

}  // namespace pinpad
