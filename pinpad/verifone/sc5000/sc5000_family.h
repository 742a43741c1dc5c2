#pragma once
// The VeriFone SC 5000 family's one registration: everything the library needs of it.
namespace pinpad {

// Registers the SC 5000's driver table ("SC5000", the name of its row in the device-type table)
// and its set-up page. The pad keeps no slides.
void RegisterSC5000Family();

}  // namespace pinpad
