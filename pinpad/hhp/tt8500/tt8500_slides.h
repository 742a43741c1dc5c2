#pragma once
// The TT8500's and TT8501's part in the idle slide show: the slides marked in the registry, shown
// as picture objects through the library's script interface. The show's thread makes no
// connection itself, so a pad nobody opened shows nothing.
#include "pinpad/core/windows/idle_slide_show.h"

namespace pinpad::tt8500 {

SlideDevice TT8500SlideDevice();

}  // namespace pinpad::tt8500
