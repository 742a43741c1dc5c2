#pragma once
// The VeriFone Mx 8xx family's one registration: everything the library needs of it.
namespace pinpad {

// Registers, for each Mx model's device type: its device class (the device factory), its set-up
// page, its part in the idle slide show and its slide storage for the image manager.
void RegisterMxFamily();

}  // namespace pinpad
