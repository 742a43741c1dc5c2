#include "pinpad/ingenico/ingenico_family.h"

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/ingenico/ingenico_driver.h"
#include "pinpad/ingenico/ingenico_setup_page.h"
#include "pinpad/ingenico/ingenico_slides.h"
#include "pinpad/ingenico/ingenico_status_form.h"

namespace pinpad {
namespace {

// Made while the library loads, so it goes last; the window's own armed release has normally let
// everything go before.
struct FamilyState {
  ~FamilyState() { ReleaseOposWindowAtUnload(); }
};

}  // namespace

void RegisterIngenicoFamily() {
  static FamilyState state;
  RegisterDriverEntries("OPOS", OposDriverEntries());
  for (int32_t type : {kIngenico6780, kIngenico6550, kIngenico3070})
    RegisterSetupPage(type, IngenicoSetupPage(type));
  for (int32_t type : {kIngenico6780, kIngenico6550}) {
    RegisterSlideDevice(type, IngenicoSlideDevice(type));
    RegisterSlideImageDevice(type, IngenicoSlideImageDevice());
  }
}

}  // namespace pinpad
