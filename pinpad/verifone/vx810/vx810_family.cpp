/*
 * Makes the Vx 810 available to the library by registering, under one device type, a factory that
 * builds a new TVX810 and the set-up page.
 */
#include "pinpad/verifone/vx810/vx810_family.h"

#include <memory>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/verifone/vx810/vx810_device.h"
#include "pinpad/verifone/vx810/vx810_setup_page.h"

namespace pinpad {

void RegisterVx810Family() {
  RegisterDeviceClass(kVeriFoneVx810, [] { return std::make_unique<TVX810>(); });
  RegisterSetupPage(kVeriFoneVx810, vx810::Vx810SetupPage());
}

}  // namespace pinpad
