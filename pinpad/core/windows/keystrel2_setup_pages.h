#pragma once
// The set-up pages of the device types the core serves itself through the payment product's
// second-generation server (TKeystrel2): VeriFone PINPad 1000 and Vx 820, MagTek IPAD SC and
// DynaPro SC, Ingenico iSC250 and iPP320.
namespace pinpad {

void RegisterKeystrel2SetupPages();

}  // namespace pinpad
