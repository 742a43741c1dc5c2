/*
 * Enters both pads in the shared tables, where driver entries are filed by name and everything
 * else by device type.
 */
#include "pinpad/hhp/welchallyn/welchallyn_family.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/hhp/hhp1500/hhp1500_driver.h"
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/hhp3100/hhp3100_setup_page.h"
#include "pinpad/hhp/hhp3100/hhp3100_slides.h"

namespace pinpad {

void RegisterWelchAllynFamily() {
  // The name has to be the one the device type's row carries, or a lookup by type does not reach
  // these entries.
  RegisterDriverEntries("HHP3100", hhp::HHP3100DriverEntries());
  RegisterDriverEntries("HHP1500", hhp::HHP1500DriverEntries());
  RegisterSetupPage(kWelchAllynHHP3100, hhp::HHP3100SetupPage());
  RegisterSlideDevice(kWelchAllynHHP3100, hhp::HHP3100SlideDevice());
  RegisterSlideImageDevice(kWelchAllynHHP3100, hhp::HHP3100SlideImages());
  // The empty value reads back as SlideStorage::None.
  RegisterSlideImageDevice(kWelchAllynHHP1500, {});  // no slides on the HHP 1500
}

}  // namespace pinpad
