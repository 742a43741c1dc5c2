#pragma once
// The family of the WelchAllyn HHP 3100 and HHP 1500 (device types 2 and 3), pads of the PenWare
// pad library: one registration of everything it has.
namespace pinpad {

// The "HHP3100" and "HHP1500" driver tables, the HHP 3100's set-up page, its part in the idle
// slide show and in the slide-show image manager (the HHP 1500 keeps no slides and has no page).
void RegisterWelchAllynFamily();

}  // namespace pinpad
