#pragma once
// The VeriFone Vx 810 family's one registration: everything the library needs of it.
namespace pinpad {

// Registers the device class of the Vx 810 (type 11) with the device factory and its set-up
// page. The pad keeps no slides.
void RegisterVx810Family();

}  // namespace pinpad
