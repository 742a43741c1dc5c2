#pragma once
// The TT8810's set-up page ("tab8810": load the logo, edit the logo template, the text-entry
// test, the slide-show manager on the page's port) and its part in the slide-show image
// manager: numbered images in the pad's memory, through the library the status window holds.
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"

namespace pinpad::tt8810 {

SetupPage TT8810SetupPage();
SlideImageDevice TT8810SlideImages();

}  // namespace pinpad::tt8810
