#pragma once
// The HHP TT8500 and TT8501 driver functions: each runs one exchange with the pad's device
// script in the model's kept window (the call frame: fields set, one message posted, the window
// run modally, its modal result turned into a TranResult); display text, the logo and the reset
// use the window without showing it. Results as the other HHP pads': 0; 3 a prompt failed, was
// cancelled or reached its limit; 4 display or logo trouble; 5 nothing set up; 6 the set-up
// names another device; 7 the pad could not be connected; 9 and 10 the PIN prompt's refusals.
//
// The set-up functions (InitOnPort, TestYesNo) are the TT8500's and serve both models. The close
// frees the model's window and deletes the script interface, whatever device is configured by
// then, when the window exists; 6 only when there is none and another device is configured.
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad::tt8500 {

using platform::HWND;

int32_t HHP8500_Init(HWND hHandle);
// Connects on `comType` ("Serial" or "USB") and `port` whatever device is configured.
int32_t HHP8500_InitOnPort(HWND hHandle, const std::string& comType, int32_t port);
int32_t HHP8500_Close(HWND hHandle);
// The set-up test on the pad connected by InitOnPort: asks the question, then closes the pad.
int32_t HHP8500_TestYesNo(HWND hHandle, const std::string& question, bool* yesNo);

int32_t HHP8501_Init(HWND hHandle);
int32_t HHP8501_Close(HWND hHandle);

// The "HHP8500" and "HHP8501" driver tables.
DriverEntries HHP8500DriverEntries();
DriverEntries HHP8501DriverEntries();

}  // namespace pinpad::tt8500
