#pragma once
// The library's one device object (CurrentPINPad) for the types served by a TPINPad-derived
// class: the status-window types (11, 13 to 17) and the second-generation types (1, 18, 19, 23,
// 24, 25). Each device class registers how to make its object; a type without a registered
// class gets no object, and every operation that needs one answers 7.
#include <cstdint>
#include <functional>
#include <memory>

#include "pinpad/core/device/pinpad_device.h"

namespace pinpad {

// Makes a new, not yet initialised device object. May throw (a server that cannot be
// created): the export that needed the object then answers 4.
using DeviceClassFactory = std::function<std::unique_ptr<TPINPad>()>;

// Registers (or, with an empty factory, removes) the class of a device type.
void RegisterDeviceClass(int32_t type, DeviceClassFactory factory);

// When there is no device object and `type` is a generic type, makes the object of that type
// and records the type in the library state. Creating does not initialise. True when a device
// object exists afterwards.
bool CreateDeviceObject(int32_t type);

// CreateDeviceObject for the configured type (the registry's "Pin Pad"); the library installs it
// as Library().CreateDeviceObject, through which the driver functions make a missing object.
void CreateConfiguredDeviceObject();

}  // namespace pinpad
