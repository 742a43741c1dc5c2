#pragma once
// The TT8500's and TT8501's set-up pages ("tab8500", "tab8501": the connection type and port,
// load the logo, edit the colour logo template, the yes/no test, the slide-show manager, load a
// device script), each connecting through the TT8500's set-up functions on the page's values,
// and their part in the slide-show image manager: slides stored on the pad through the script
// interface and marked in the registry.
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"

namespace pinpad::tt8500 {

SetupPage TT8500SetupPage(bool tt8501);
SlideImageDevice TT8500SlideImages(bool tt8501);

}  // namespace pinpad::tt8500
