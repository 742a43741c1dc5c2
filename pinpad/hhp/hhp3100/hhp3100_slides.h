#pragma once
// The HHP 3100's slides: numbered 1-bit images in the pad's memory, shown by the idle slide show
// and kept by the slide-show image manager (which opens the pad on the page's port and closes it
// again when it closes).
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/slide_image_device.h"

namespace pinpad::hhp {

SlideDevice HHP3100SlideDevice();
SlideImageDevice HHP3100SlideImages();

}  // namespace pinpad::hhp
