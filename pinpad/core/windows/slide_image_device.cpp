#include "pinpad/core/windows/slide_image_device.h"

#include <map>

namespace pinpad {
namespace {

// Registered at library load and read by the manager, both on the host's thread; freed when
// the library is unloaded, so a host that loads it again and again loses nothing.
std::map<int32_t, SlideImageDevice>& ImageDevices() {
  static std::map<int32_t, SlideImageDevice> devices;
  return devices;
}

}  // namespace

void RegisterSlideImageDevice(int32_t type, SlideImageDevice device) {
  if (device.storage == SlideStorage::None)
    ImageDevices().erase(type);
  else
    ImageDevices()[type] = std::move(device);
}

SlideImageDevice SlideImageDeviceOf(int32_t type) {
  auto it = ImageDevices().find(type);
  return it == ImageDevices().end() ? SlideImageDevice{} : it->second;
}

}  // namespace pinpad
