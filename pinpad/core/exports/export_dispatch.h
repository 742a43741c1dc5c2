#pragma once
// The device exports of libKeystrel.so inside the library: texts in UTF-8, outputs in the
// caller's strings and variables (the plain exports convert to and from Windows-1252 buffers,
// export_buffers.h). Every device export follows one template:
//
//   1. a trace line with the export's name and the caller's window handle;
//   2. the device follows the configuration: when the configured type is not the type the open
//      device belongs to, that device is closed on its own path first;
//   3. initialisation on demand (PINDevice_Init when DeviceInitialized is false; its failure is
//      the result);
//   4. argument checks (4 for a bad value);
//   5. the slide show stopped;
//   6. one of three paths by the configured type's row in the device-type table
//      (device_type_table.h): the device object's operation directly (second-generation types),
//      the generic driver entry (status-window types), or the family's driver entry; generic
//      and family calls run under the window rule (window_rule.h); what a family type lacks
//      answers from its row without a call;
//   7. the slide show started again;
//   8. the result.
//
// A failure (exception) inside an export is traced and gives 4; the remaining steps, the
// slide-show restart among them, are skipped. No exception leaves these functions. No
// operation ever runs through a missing device object: that is 7.
//
// The template is export_template.h; the exports live in lifecycle.cpp (opening, closing,
// capabilities), prompts.cpp and canadian_debit.cpp.
#include <cstdint>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/base/device_caps.h"
#include "platform/window_handles.h"

namespace pinpad::dispatch {

using platform::HWND;

// The longest card number the PIN prompts and the combined prompt take; a longer one gives 9.
inline constexpr size_t kMaxCardNumberLength = 24;

// The DeviceType of the configured display name ("Pin Pad"), compared exactly, with case; 0 for
// a name not in the table and when the registry cannot be read.
int32_t GetConfiguredDevice() noexcept;
// The TranResult text of a code.
std::string GetResultMessage(int32_t code) noexcept;

// Stops the slide show, makes the caller's window the application window (or none when the rule
// does not apply; not restored), closes the device and runs the set-up dialog, then starts the
// slide show for the type configured now.
void EditSetup(HWND hHandle) noexcept;
int32_t Init(HWND hHandle) noexcept;
// Stops the slide show, then closes the open device on the path of the type it was opened for.
int32_t Close(HWND hHandle) noexcept;
int32_t Reset(HWND hHandle) noexcept;

int32_t GetConfiguredDeviceCapsEx2(DeviceCaps& caps) noexcept;
int32_t GetCanadianDebitDeviceCaps(CanadianDebitCaps& caps) noexcept;

// `card.Name` is read (the caller marker asks for raw data) before every field is cleared.
int32_t PromptCardSwipe(HWND hHandle, CardOutputs& card) noexcept;
int32_t PromptManualCardData(HWND hHandle, uint8_t promptOption, CardOutputs& card) noexcept;
int32_t PromptDebitOrCredit(HWND hHandle, int32_t* cardType) noexcept;
int32_t PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) noexcept;
int32_t PromptPIN(HWND hHandle, const std::string& ccNum, const std::string& amount,
                  std::string* pinBlock, std::string* pinKey) noexcept;
// `pinKey` is read (the caller marker) before it is cleared.
int32_t PromptPINEx(HWND hHandle, const std::string& title, const std::string& ccNum,
                    const std::string& amount, std::string* pinBlock, std::string* pinKey) noexcept;
int32_t PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                        bool displayCapturedSignature) noexcept;
// `card.CCNum`, `cardType` and `pinKey` are read first; the other card fields are outputs.
int32_t PromptAll(HWND hHandle, const std::string& amount, bool promptCardSwipe,
                  bool promptDebitOrCredit, bool promptSignature, CardOutputs& card,
                  int32_t* cardType, std::string* pinBlock, std::string* pinKey,
                  const std::string& sigTitle, std::string* sigFileName,
                  bool* sigAvailable) noexcept;
int32_t PromptTip(HWND hHandle, int32_t* tipAmount) noexcept;
int32_t PromptTipEx(HWND hHandle, int32_t language, const std::string& amount,
                    int32_t* tipAmount) noexcept;
int32_t PromptFleet(HWND hHandle, uint16_t promptNumber, std::string* value) noexcept;
int32_t DisplayText(HWND hHandle, const std::string& text) noexcept;
int32_t ShowLogo(HWND hHandle) noexcept;
int32_t GetDeviceMID(HWND hHandle, std::string* mid) noexcept;
int32_t CanadianDebitOperation(HWND hHandle, int32_t operation, int32_t language,
                               const std::string& value1, const std::string& value2) noexcept;
int32_t PromptCanadianDebitPIN(HWND hHandle, const std::string& track2, const std::string& amount,
                               int32_t language, int32_t transactionType, int32_t tipSupport,
                               std::string* pinBlock, std::string* macBlock,
                               std::string* bankAccountType, std::string* serialNo,
                               int32_t* tipAmount) noexcept;
int32_t GetCanadianDebitResponseValidation(
    HWND hHandle, int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo,
    std::string* macResult) noexcept;
int32_t GetCanadianDebitMACData(HWND hHandle, const std::string& mid, int32_t transactionType,
                                const std::string& amount, const std::string& accountType,
                                const std::string& posSequenceNo, const std::string& track2,
                                std::string* macData) noexcept;
int32_t GetCanadianDebitSerialNo(HWND hHandle, std::string* serialNo) noexcept;

}  // namespace pinpad::dispatch
