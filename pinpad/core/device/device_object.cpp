/*
 * Keeps a table of factories by device type and uses it to fill the library's single device slot,
 * either for a given type or for the type read from the settings.
 */
#include "pinpad/core/device/device_object.h"

#include <map>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"

namespace pinpad {
namespace {

std::map<int32_t, DeviceClassFactory>& Factories() {
  static std::map<int32_t, DeviceClassFactory> factories;
  return factories;
}

}  // namespace

void RegisterDeviceClass(int32_t type, DeviceClassFactory factory) {
  if (factory)
    Factories()[type] = std::move(factory);
  else
    Factories().erase(type);
}

bool CreateDeviceObject(int32_t type) {
  LibraryState& lib = Library();
  // An existing object wins whatever its type: with type 11 in place, a request for 13 returns
  // true and ActiveDeviceType stays 11.
  if (lib.CurrentPINPad) return true;
  if (!IsGenericType(type)) return false;
  auto it = Factories().find(type);
  if (it == Factories().end()) return false;
  // A factory that throws or returns null leaves the library state untouched.
  std::unique_ptr<TPINPad> pad = it->second();
  if (!pad) return false;
  lib.CurrentPINPad = std::move(pad);
  lib.ActiveDeviceType = type;
  return true;
}

void CreateConfiguredDeviceObject() {
  std::string name;
  ReadConfiguredDeviceName(name);
  CreateDeviceObject(DeviceTypeFromDisplayName(name));
}

}  // namespace pinpad
