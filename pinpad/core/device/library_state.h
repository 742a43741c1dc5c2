#pragma once
// The library's state: one device object, one initialised flag, the status window of the call
// under way and the application window, shared by the exports, the COM class, the dialogs and
// the drivers. No lock: the exports take turns (a call from another thread while one runs is
// refused before it touches anything).
#include <cstdint>
#include <functional>
#include <memory>

#include "pinpad/core/device/pinpad_device.h"
#include "platform/window_handles.h"

namespace pinpad {

struct LibraryState {
  std::unique_ptr<TPINPad> CurrentPINPad;  // exists only for a generic device type
  bool DeviceInitialized = false;
  // A family driver's Init or Reset ran since the last close: initialised or not, the driver may
  // hold the port, its pad library or its server object until its Close.
  bool DeviceHeld = false;
  // The device type that CurrentPINPad and DeviceInitialized belong to; 0 when none is known
  // (nothing open, or a driver opened a device outside the exports). When the configured type
  // changes, the next export closes this device on its own path before it serves the new one.
  int32_t ActiveDeviceType = 0;
  TfrmPINPadStatus* frmPINPadStatus =
      nullptr;                           // the generic status window of the request under way
  platform::HWND ApplicationWindow = 0;  // owner of every modal window the library shows
  // Makes CurrentPINPad for the configured device type when none exists and the type is served
  // by a device object; the library installs its device factory here. Unset, nothing is made.
  std::function<void()> CreateDeviceObject;
};

LibraryState& Library();

// A device is open or a device object exists.
bool DeviceLives();

}  // namespace pinpad

// Exported by libKeystrel.so: 0 while the library is loaded, 1 from the moment it starts to
// unload. Drivers read it and skip talking to their device or server while it is 1.
extern "C" uint8_t _ClosingApplication;
