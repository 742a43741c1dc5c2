#pragma once
// The generic driver functions: the device types served by a device object through the generic
// status window (VeriFone Mx 8xx, Vx 810). Each GENERIC_ function runs exactly one operation of
// Library().CurrentPINPad inside a new modal TfrmPINPadStatus used as a call frame: it stores
// its arguments in the window's request fields, has the device lay the window out, posts the
// request and runs the window modally; the window's handler runs the operation and closes with
// its result, which the function returns. Outputs are written straight into the caller's
// variables. The window is destroyed, frmPINPadStatus and the device's StatusForm are cleared
// and the application window is put back before the function returns, whatever happened.
//
// Arguments come in the order of the export that calls the function, the caller's window
// first (the two capability queries have none). A failure outside the operation (no device
// object, a window that cannot be made) raises; the calling export turns it into 4.
//
// Also here: the second-generation functions that do more than forward one call.
#include <cstdint>
#include <string>
#include <string_view>

#include "pinpad/core/drivers/driver_table.h"
#include "platform/window_handles.h"

namespace pinpad {

// The fleet prompts by number: 0 "Driver Id", 1 "Odometer", 2 "Vehicle Id", 3 "Id"; empty for
// any other number.
std::string_view FleetPromptText(int number);

int32_t GENERIC_Init(platform::HWND hHandle);
int32_t GENERIC_Close(platform::HWND hHandle);
int32_t GENERIC_GetConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                        bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                        bool* PromptDebitCredit, bool* PromptYesNo,
                                        bool* DisplayText, bool* ShowLogo, bool* CanadianDebit,
                                        bool* PromptTip, bool* Future1, bool* PromptManualCardData);
int32_t GENERIC_CardSwipe(platform::HWND hHandle, std::string* TrackData, std::string* Track1,
                          std::string* Track2, std::string* Track3, std::string* CCNum,
                          std::string* ExpMonth, std::string* ExpYear, std::string* Name);
int32_t GENERIC_PromptDebitOrCredit(platform::HWND hHandle, int32_t* CardType);
int32_t GENERIC_PromptYesNo(platform::HWND hHandle, const std::string& Text, bool* YesNo);
int32_t GENERIC_PromptDebitPIN(platform::HWND hHandle, const std::string& Title,
                               const std::string& CCNum, const std::string& Amount,
                               std::string* PINBlock, std::string* PINKey);
int32_t GENERIC_PromptSignature(platform::HWND hHandle, const std::string& Title,
                                std::string* FileName, bool DisplayCapturedSignature);
int32_t GENERIC_ShowLogo(platform::HWND hHandle);
int32_t GENERIC_LoadForms(platform::HWND hHandle);
int32_t GENERIC_LoadFile(platform::HWND hHandle, const std::string& Folder,
                         const std::string& FileName);
int32_t GENERIC_PromptCanadianDebitPIN(platform::HWND hHandle, const std::string& Track2,
                                       const std::string& Amount, int32_t Language,
                                       int32_t TransactionType, int32_t TipSupport,
                                       std::string* PINBlock, std::string* MACBlock,
                                       std::string* BankAccountType, std::string* SerialNo,
                                       int32_t* TipAmount);
int32_t GENERIC_CanadianDebitOperation(platform::HWND hHandle, int32_t Operation, int32_t Language,
                                       const std::string& Value1, const std::string& Value2);
int32_t GENERIC_GetCanadianDebitDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                           bool* CanadianDebitPIN, bool* Swipe,
                                           bool* ResponseValidation, bool* InitIdlePrompt,
                                           bool* DisplayResponse, bool* AdvisePrinterDown,
                                           bool* MACData, bool* GetMID, bool* Future2,
                                           bool* Future3, bool* Future4, bool* Future5);
int32_t GENERIC_GetCanadianDebitResponseValidation(
    platform::HWND hHandle, int32_t Language, const std::string& MACBlock,
    const std::string& MSGKey, const std::string& PINKey, const std::string& MACKey,
    const std::string& ISOResponseCode, const std::string& BankResponseCode,
    const std::string& Balance, const std::string& MID, const std::string& TranDate,
    const std::string& TranTime, int32_t TransactionType, const std::string& ApprovalCode,
    const std::string& POSSequenceNo, std::string* MACResult);
int32_t GENERIC_GetCanadianDebitMACData(platform::HWND hHandle, const std::string& MID,
                                        int32_t TransactionType, const std::string& Amount,
                                        const std::string& AccountType,
                                        const std::string& POSSequenceNo, const std::string& Track2,
                                        std::string* MACData);
int32_t GENERIC_CanadianGetDeviceMID(platform::HWND hHandle, std::string* MID);
int32_t GENERIC_GetCanadianDebitSerialNo(platform::HWND hHandle, std::string* SerialNo);
int32_t GENERIC_PromptTip(platform::HWND hHandle, int32_t* TipAmount);
int32_t GENERIC_PromptTipEx(platform::HWND hHandle, int32_t Language, const std::string& Amount,
                            int32_t* TipAmount);
// `PromptNumber` 0 to 3 (the export refuses others; here they give 4).
int32_t GENERIC_Fleet(platform::HWND hHandle, uint16_t PromptNumber, std::string* Value);
int32_t GENERIC_PromptManualCardData(platform::HWND hHandle, uint8_t PromptOption,
                                     std::string* TrackData, std::string* Track1,
                                     std::string* Track2, std::string* Track3, std::string* CCNum,
                                     std::string* ExpMonth, std::string* ExpYear,
                                     std::string* Name);
// No window, no trace, application window unchanged: the device's DisplayText, the device object
// made when missing.
int32_t GENERIC_DisplayText(platform::HWND hHandle, const std::string& Text);

// --- Second generation ---------------------------------------------------------------------
// The device object made when missing and initialised with no window; DeviceInitialized set on 0.
// The object stays when the initialisation fails.
int32_t Keystrel2Init();
// No object: DeviceInitialized cleared, 0. Otherwise the device's close; on 0 the object goes
// and DeviceInitialized is cleared, any other result is returned with both kept.
int32_t Keystrel2Close();
// The device's yes/no prompt when it has one; otherwise the question in a TfrmPINPadStatus on
// the PC: Yes gives YesNo 1 and 0, No YesNo 0 and 0, a window closed without either 3. The
// window is destroyed and the application window is as it was on entry.
int32_t Keystrel2PromptYesNo(const std::string& Text, bool* YesNo);
// The device's fleet prompt with FleetPromptText(number); 4 for a number above 3.
int32_t Keystrel2PromptFleet(uint16_t PromptNumber, std::string* Value);

// The generic path's driver table over the functions above.
DriverEntries GenericDriverEntries();

}  // namespace pinpad
