#pragma once
// The core's own registration, which the library entry runs at load before each family's: the
// device factory hook, the generic path's driver table, the second-generation types (device
// class and set-up pages), the PC card dialogs, the idle slide show and the set-up dialog.
namespace pinpad {

void RegisterCore();

}  // namespace pinpad
