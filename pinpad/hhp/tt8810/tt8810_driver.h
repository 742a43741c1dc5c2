#pragma once
// The HHP TT8810 driver functions: each runs one operation in the kept TfrmHHP8810Status (the
// call frame: fields set, one message posted, the window run modally, its modal result turned
// into a TranResult); display text, the logo and the reset use the window without showing it.
// Results: 0; 3 a prompt failed, was cancelled or reached its limit; 4 display or logo trouble;
// 5 nothing set up; 6 the set-up names another device; 7 the pad could not be opened;
// 9 a card number and 10 an amount that the PIN prompt refuses before anything reaches the pad.
//
// The close frees the window and with it the pad library, whatever device is configured by
// then, when a window exists; 6 only when there is none and another device is configured.
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad::tt8810 {

using platform::HWND;

int32_t HHP8810_Init(HWND hHandle);
// Opens the pad on `port` whatever device is configured.
int32_t HHP8810_InitOnPort(HWND hHandle, int32_t port);
int32_t HHP8810_Close(HWND hHandle);
int32_t HHP8810_Reset(HWND hHandle);
// The set-up test: opens the pad on `port`, lets the customer type up to 20 characters, closes it.
int32_t HHP8810_TestPrompt(HWND hHandle, const std::string& prompt, std::string* text,
                           int32_t port);
int32_t HHP8810_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature);
int32_t HHP8810_CardSwipe(HWND hHandle, const std::string& unused, CardOutputs& card);
int32_t HHP8810_PromptDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                               const std::string& amount, std::string* pinBlock,
                               std::string* pinKey);
// Stores a 320 x 240 bitmap as the pad's logo on `port` (the size checked first, a refusal in
// its message box), then closes the pad.
int32_t HHP8810_LoadLogo(HWND hHandle, const std::string& fileName, int32_t port);
int32_t HHP8810_PromptDebitOrCredit(HWND hHandle, int32_t* cardType);
int32_t HHP8810_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo);
int32_t HHP8810_DisplayText(HWND hHandle, const std::string& text);
int32_t HHP8810_ShowLogo(HWND hHandle);

// The "HHP8810" driver table.
DriverEntries HHP8810DriverEntries();

}  // namespace pinpad::tt8810
