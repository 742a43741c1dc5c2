/*
 * Decides from the configured device and the shared library state whether a driver call may go
 * ahead and whose initialised flag it is. It also supplies the owner for family windows and holds
 * one release callback that is run at library unload.
 */
#include "pinpad/hhp/status/hhp_call.h"
#include "pinpad/hhp/status/hhp_kept_window.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_release.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"

namespace pinpad::hhp {
int32_t ConfiguredDeviceType() {
  std::string name;
  ReadConfiguredDeviceName(name);
  return DeviceTypeFromDisplayName(name);
}

int32_t CheckConfiguredDevice(int32_t type, platform::HWND hHandle, const InitFunction& init) {
  const int32_t configured = ConfiguredDeviceType();
  if (configured == kNoDeviceConfigured) return kNoDeviceConfiguredResult;
  if (configured != type) return kDeviceNotConfigured;
  // init runs only while the flag is clear, and whatever error it returns is reported as 7.
  if (!Library().DeviceInitialized && init(hHandle) != kSuccess) return kDeviceInitializationError;
  return kSuccess;
}

void MarkInitialized(int32_t type, bool initialized) {
  if (ConfiguredDeviceType() == type) Library().DeviceInitialized = initialized;
}

void ClearInitializedFor(int32_t type) {
  LibraryState& lib = Library();
  // The opened type outranks the configured one: with 2 opened and 3 configured, clearing for 3
  // leaves the flag alone.
  const int32_t owner =
      lib.ActiveDeviceType != kNoDeviceConfigured ? lib.ActiveDeviceType : ConfiguredDeviceType();
  if (owner == type) lib.DeviceInitialized = false;
}

QWidget* FamilyWindowOwner() {
  EnsureApplicationObject();
  return platform::widgetOf(Library().ApplicationWindow);
}

namespace {
void (*g_keptWindowsRelease)() = nullptr;
}  // namespace

void SetKeptWindowsRelease(void (*release)()) { g_keptWindowsRelease = release; }

void ArmKeptWindowsRelease(std::string_view what) {
  ArmReleaseAtUnload(
      [] {
        // Read at unload, so a callback set after arming still counts.
        if (g_keptWindowsRelease) g_keptWindowsRelease();
      },
      what);
}

}  // namespace pinpad::hhp
