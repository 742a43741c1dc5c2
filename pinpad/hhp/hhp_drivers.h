#pragma once
// The driver tables of the HHP families, registered by the library at load.

namespace pinpad {

// Registers the driver table of every device type of the HHP families.
void RegisterHHPDrivers();

}  // namespace pinpad
