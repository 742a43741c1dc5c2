#pragma once
// The HHP 3100 driver functions: each runs one operation in a new TfrmHHP3100Status (the call
// frame: fields set, one message posted, the window run modally, its modal result turned into a
// TranResult) and frees the window at its end. Results: 0; 3 a prompt failed, was cancelled or
// reached its limit; 4 display or logo trouble; 5 nothing set up; 6 the set-up names another
// device; 7 the pad could not be opened; 9 a card number and 10 an amount that the PIN prompt
// refuses before anything reaches the pad.
//
// The initialised flag of the library is set only for the configured device, and the close
// closes the connection its own initialisation opened, whatever device is configured by then.
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad::hhp {

using platform::HWND;

int32_t HHP3100_Init(HWND hHandle);
// Opens the pad on `port` whatever device is configured.
int32_t HHP3100_InitOnPort(HWND hHandle, int32_t port);
int32_t HHP3100_Close(HWND hHandle);
int32_t HHP3100_Reset(HWND hHandle);
// The set-up test: opens the pad on `port`, lets the customer type up to 20 characters, closes it.
int32_t HHP3100_TestPrompt(HWND hHandle, const std::string& prompt, std::string* text,
                           int32_t port);
int32_t HHP3100_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature);
int32_t HHP3100_CardSwipe(HWND hHandle, const std::string& unused, CardOutputs& card);
int32_t HHP3100_PromptDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                               const std::string& amount, std::string* pinBlock,
                               std::string* pinKey);
// Stores a 320 x 240 monochrome bitmap as the pad's idle-screen logo on `port` (the picture
// checked first, each refusal in its own message box), then closes the pad.
int32_t HHP3100_LoadLogo(HWND hHandle, const std::string& fileName, int32_t port);
int32_t HHP3100_PromptDebitOrCredit(HWND hHandle, int32_t* cardType);
int32_t HHP3100_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo);
int32_t HHP3100_DisplayText(HWND hHandle, const std::string& text);
int32_t HHP3100_ShowLogo(HWND hHandle);

// The "HHP3100" driver table.
DriverEntries HHP3100DriverEntries();

}  // namespace pinpad::hhp
