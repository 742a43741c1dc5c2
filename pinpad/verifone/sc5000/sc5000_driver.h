#pragma once
// The SC5000_ driver functions: the entry points through which the library's exports drive the
// VeriFone SC 5000 Canadian-debit pad (device type 5), and the set-up dialog its test on a port.
// Every function that talks to the pad runs one TfrmSC5000Status for the call: the window rule
// applied, the window made and its fields written, one message posted, the window run modally,
// the outputs read, the window freed (on every path) and its result turned into a TranResult.
// Texts are UTF-8; outputs are written to the caller's strings.
#include <cstdint>
#include <string>

#include "pinpad/core/base/device_caps.h"
#include "pinpad/core/card/card_store.h"
#include "platform/window_handles.h"

namespace pinpad {

using platform::HWND;

int32_t SC5000_Init(HWND hHandle);
int32_t SC5000_Close(HWND hHandle);
int32_t SC5000_Reset(HWND hHandle);
int32_t SC5000_PromptDebitOrCredit(HWND hHandle, int32_t* cardType);
int32_t SC5000_GetCanadianDebitDeviceCaps(CanadianDebitCaps& caps);
int32_t SC5000_PromptCanadianDebitPIN(HWND hHandle, const std::string& track2,
                                      const std::string& amount, int32_t language,
                                      int32_t transactionType, int32_t tipSupport,
                                      std::string* pinBlock, std::string* macBlock,
                                      std::string* bankAccountType, std::string* serialNo,
                                      int32_t* tipAmount);
// 4 for a port outside 1 to 9; 0 after a test PIN entry answered "00"; 3 when the pad answered
// otherwise; 7 when the port cannot be opened or the pad does not answer.
int32_t SC5000_TestOnPort(HWND hHandle, int32_t comPort);
int32_t SC5000_CardSwipe(HWND hHandle, const std::string& prompt, CardOutputs& card);
int32_t SC5000_GetCanadianDebitResponeValidation(
    HWND hHandle, int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult);
int32_t SC5000_GetCanadianDebitMACData(HWND hHandle, const std::string& mid,
                                       int32_t transactionType, const std::string& amount,
                                       const std::string& accountType,
                                       const std::string& posSequenceNo, const std::string& track2,
                                       std::string* macData);
int32_t SC5000_GetCanadianDebitSerialNo(HWND hHandle, std::string* serialNo);
int32_t SC5000_GetDeviceMID(HWND hHandle, std::string* mid);
int32_t SC5000_CanadianDebitOperation(HWND hHandle, int32_t operation, int32_t language,
                                      const std::string& value1, const std::string& value2);

}  // namespace pinpad
