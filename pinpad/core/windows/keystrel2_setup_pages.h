#pragma once
// The set-up pages of the device types the core serves itself through the payment product's
// second-generation server (TKeystrel2): two VeriFone, two MagTek and two Ingenico models
// (the list is in the .cpp).
namespace pinpad {

void RegisterKeystrel2SetupPages();

}  // namespace pinpad
