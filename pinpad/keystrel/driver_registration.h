#pragma once
// The registration of every driver built into the library.

namespace pinpad {

// Registers the tables of every driver built into the library; run once at library load.
void RegisterLibraryDrivers();

}  // namespace pinpad
