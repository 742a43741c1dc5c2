#pragma once
// The Ingenico family's one registration: the driver table ("OPOS") of the 6780, 6550 and 3070,
// their set-up pages, and the slide devices of the 6780 and 6550.
namespace pinpad {

void RegisterIngenicoFamily();

}  // namespace pinpad
