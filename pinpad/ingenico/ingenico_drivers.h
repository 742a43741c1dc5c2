#pragma once
// The driver tables of the Ingenico family, registered by the library at load.

namespace pinpad {

// Registers the driver table of every device type of the Ingenico family.
void RegisterIngenicoDrivers();

}  // namespace pinpad
