#pragma once
// The driver functions of the Ingenico 6780, 6550 and 3070 (device types 8, 9 and 10), which the
// exports call for these types. Each takes the caller's window first, runs its operation in the
// family's kept status window (TfrmOPOSStatus) under the window rule, and returns a TranResult.
// Every one but the initialisation and close functions answers 5 when no device is configured
// (6 for a device of another family) and initialises first when the library has not (7 when
// that fails).
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad {

using platform::HWND;

// 0, or 7 (the window and the controls are given up again).
int32_t OPOS_Init(HWND hHandle);
// As OPOS_Init; the set-up dialog's and slide-show manager's initialisation.
int32_t OPOS_TestInit(HWND hHandle);
// Closes the controls and frees the window and the pad object; always 0.
int32_t OPOS_Close(HWND hHandle);
// Closes and opens the controls again; 0, or 7 when they do not open again.
int32_t OPOS_Reset(HWND hHandle);
int32_t OPOS_TransactionSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                  bool displayCapturedSignature);
int32_t OPOS_TransactionCardSwipe(HWND hHandle, const std::string& prompt, CardOutputs& card);
int32_t OPOS_TransactionDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                                 const std::string& amount, std::string* pinBlock,
                                 std::string* pinKey);
int32_t OPOS_TransactionDebitOrCredit(HWND hHandle, int32_t* cardType);
int32_t OPOS_TransactionYesNo(HWND hHandle, const std::string& text, bool* yesNo);
int32_t OPOS_DisplayText(HWND hHandle, const std::string& text);
int32_t OPOS_ShowLogo(HWND hHandle);

// The family's driver table ("OPOS").
DriverEntries OposDriverEntries();

}  // namespace pinpad
