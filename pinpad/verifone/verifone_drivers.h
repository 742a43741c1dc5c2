#pragma once
// The driver tables of the VeriFone families, registered by the library at load.

namespace pinpad {

// Registers the driver table of every device type of the VeriFone families.
void RegisterVeriFoneDrivers();

}  // namespace pinpad
