/*
 * Goes through the model table once and files each model's parts under its DeviceType; a new row
 * also needs its type known to CreateMXDevice, which otherwise gives nullptr.
 */
#include "pinpad/verifone/mx/mx_family.h"

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/verifone/mx/mx_device.h"
#include "pinpad/verifone/mx/mx_models.h"
#include "pinpad/verifone/mx/mx_setup_page.h"

namespace pinpad {

void RegisterMxFamily() {
  for (const mx::Model& model : mx::Models()) {
    const int32_t type = model.DeviceType;
    // The lambda is stored and runs after the loop has ended, so it captures its own copy of the
    // type.
    RegisterDeviceClass(type, [type] { return CreateMXDevice(type); });
    RegisterSetupPage(type, mx::MxSetupPage(model));
    // The device object cycles the slide files it was sent with the forms.
    RegisterSlideDevice(type, DeviceObjectSlideDevice());
    RegisterSlideImageDevice(
        type,
        {.storage = SlideStorage::Files,
         .picture = {.width = model.PictureWidth, .height = model.PictureHeight, .format = "jpeg"},
         .fileFilter = "JPEG|*.jpg"});
  }
}

}  // namespace pinpad
