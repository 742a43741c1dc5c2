#include "pinpad/hhp/tt/tt_family.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/hhp/tt8500/tt8500_driver.h"
#include "pinpad/hhp/tt8500/tt8500_setup.h"
#include "pinpad/hhp/tt8500/tt8500_slides.h"
#include "pinpad/hhp/tt8810/tt8810_driver.h"
#include "pinpad/hhp/tt8810/tt8810_setup.h"
#include "pinpad/hhp/tt8810/tt8810_slides.h"

namespace pinpad {

void RegisterHHPTTFamily() {
  RegisterDriverEntries("HHP8810", tt8810::HHP8810DriverEntries());
  RegisterDriverEntries("HHP8500", tt8500::HHP8500DriverEntries());
  RegisterDriverEntries("HHP8501", tt8500::HHP8501DriverEntries());
  RegisterSlideDevice(kHHPTT8810, tt8810::TT8810SlideDevice());
  RegisterSlideDevice(kHHPTT8500, tt8500::TT8500SlideDevice());
  RegisterSlideDevice(kHHPTT8501, tt8500::TT8500SlideDevice());
  RegisterSetupPage(kHHPTT8810, tt8810::TT8810SetupPage());
  RegisterSetupPage(kHHPTT8500, tt8500::TT8500SetupPage(false));
  RegisterSetupPage(kHHPTT8501, tt8500::TT8500SetupPage(true));
  RegisterSlideImageDevice(kHHPTT8810, tt8810::TT8810SlideImages());
  RegisterSlideImageDevice(kHHPTT8500, tt8500::TT8500SlideImages(false));
  RegisterSlideImageDevice(kHHPTT8501, tt8500::TT8500SlideImages(true));
}

}  // namespace pinpad
