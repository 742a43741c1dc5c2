#pragma once
// The class id of the device library's own COM class, PINPad: its registration names the folder
// the library was installed in, where the drivers also look for the pad makers' libraries.
#include "platform/com/guid.h"

namespace pinpad {

inline constexpr CLSID CLSID_PINPad =
    platform::com::makeGuid("{2E46D751-3F49-4C71-858F-AF523BA2C899}");

}  // namespace pinpad
