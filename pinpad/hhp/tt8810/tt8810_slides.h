#pragma once
// The TT8810's part in the idle slide show: the images stored in the pad's memory, shown through
// the pad library that the status window holds. The show's thread never binds the library
// itself, so a pad nobody opened shows nothing.
#include "pinpad/core/windows/idle_slide_show.h"

namespace pinpad::tt8810 {

SlideDevice TT8810SlideDevice();

}  // namespace pinpad::tt8810
