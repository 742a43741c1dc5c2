#pragma once
// The HHP 1500 driver functions. The signature and the yes/no question run on the pad in a new
// TfrmHHP1500Status; the card swipe and the credit/debit choice are the PC's card dialogs (the
// pad has no reader). Results as the HHP 3100's (hhp3100_driver.h).
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad::hhp {

using platform::HWND;

int32_t HHP1500_Init(HWND hHandle);
int32_t HHP1500_Close(HWND hHandle);
int32_t HHP1500_Reset(HWND hHandle);
int32_t HHP1500_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature);
// The PC's card-swipe dialog with the caption (empty: the dialog's own); 0 or 3.
int32_t HHP1500_CardSwipe(HWND hHandle, const std::string& caption, CardOutputs& card);
// The PC's credit/debit dialog; 0 with the choice, 3 when it was closed without one.
int32_t HHP1500_PromptDebitOrCredit(HWND hHandle, int32_t* cardType);
int32_t HHP1500_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo);

// The "HHP1500" driver table.
DriverEntries HHP1500DriverEntries();

}  // namespace pinpad::hhp
