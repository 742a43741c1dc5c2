#pragma once
// The HHP 3100's page of the set-up dialog ("tab3101"): loading a logo onto the pad and the test
// prompt, both on the page's port, the logo template, and the slide-show image manager.
#include "pinpad/core/windows/setup_page.h"

namespace pinpad::hhp {

SetupPage HHP3100SetupPage();

}  // namespace pinpad::hhp
