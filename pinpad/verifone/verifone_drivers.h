#pragma once
// The VeriFone families' device classes and driver tables, registered by the library at load.

namespace pinpad {

// Registers the device class or the driver table of every device type of the VeriFone families.
void RegisterVeriFoneDrivers();

}  // namespace pinpad
