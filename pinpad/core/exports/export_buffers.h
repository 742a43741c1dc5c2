/*
 * Declares calls that take bare output pointers with no lengths, so the caller must provide each
 * buffer at the full KEYSTREL_* size the function assumes. In the int32_t results of the prompts,
 * 0 is success, and 4 covers both a refused argument and an output text that did not fit; in the
 * second case the output texts are wiped and the device may already have been used. A prompt on a
 * configured but uninitialised device initialises it first, so PINDevice_Init may be skipped.
 */
#pragma once
// The device exports at the library's boundary: Windows-1252 texts in caller-owned buffers,
// byte flags and 32-bit integers, as library/keystrel_exports.h declares them. Each function
// refuses null pointers and over-long input texts with 4, converts the texts to UTF-8, runs the
// export (export_dispatch.h) and copies every output back, cut to its documented size. No
// exception leaves them. The extern "C" exports of libKeystrel.so and the COM class PINPad
// both call these.
#include <cstdint>

namespace pinpad::exports {

void PINDevice_EditSetup(uint32_t hHandle);
int32_t PINDevice_Init(uint32_t hHandle);
int32_t PINDevice_Close(uint32_t hHandle);
int32_t PINDevice_Reset(uint32_t hHandle);
int32_t PINDevice_GetConfiguredDevice();
// Returns memory the caller must not free or keep across another call. A message that cannot be
// produced comes back as an empty string.
const char* PINDevice_GetResultMessage(int32_t ResultCode);
// The three general capability queries form a chain, each passing its pointers to the next wider
// one. A new flag therefore has to be added to the widest, with a throwaway local in the narrower
// ones.
int32_t PINDevice_GetConfiguredDeviceCaps(int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN,
                                          uint8_t* CardSwipe, uint8_t* Signature,
                                          uint8_t* PromptDebitCredit);
int32_t PINDevice_GetConfiguredDeviceCapsEx(int32_t* DeviceType, char* DeviceName,
                                            uint8_t* DebitPIN, uint8_t* CardSwipe,
                                            uint8_t* Signature, uint8_t* PromptDebitCredit,
                                            uint8_t* PromptYesNo, uint8_t* DisplayText,
                                            uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                            uint8_t* PromptTip, uint8_t* Future1);
// The Future pointers are written like the rest and may not be null.
int32_t PINDevice_GetConfiguredDeviceCapsEx2(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* DebitPIN, uint8_t* CardSwipe,
                                             uint8_t* Signature, uint8_t* PromptDebitCredit,
                                             uint8_t* PromptYesNo, uint8_t* DisplayText,
                                             uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                             uint8_t* PromptTip, uint8_t* Future1,
                                             uint8_t* PromptManualCardData, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5);
// Writes eight texts or none: if one does not fit, all eight buffers are zeroed and the result is
// 4.
int32_t PINDevice_PromptCardSwipe(uint32_t hHandle, char* TrackData, char* Track1, char* Track2,
                                  char* Track3, char* CCNum, char* ExpMonth, char* ExpYear,
                                  char* Name);
// Uses the same buffers and sizes as PINDevice_PromptCardSwipe, so one set of buffers serves both
// calls.
int32_t PINDevice_PromptManualCardData(uint32_t hHandle, uint8_t PromptOption, char* TrackData,
                                       char* Track1, char* Track2, char* Track3, char* CCNum,
                                       char* ExpMonth, char* ExpYear, char* Name);
// CardType is output only here, but input and output in PINDevice_PromptAll.
int32_t PINDevice_PromptDebitOrCredit(uint32_t hHandle, int32_t* CardType);
// YesNo receives 0 or 1 and stays untouched when an argument is refused.
int32_t PINDevice_PromptYesNo(uint32_t hHandle, const char* Text, uint8_t* YesNo);
// PINKey is written only, so the buffer needs no content beforehand.
int32_t PINDevice_PromptPIN(uint32_t hHandle, const char* CCNum, const char* Amount, char* PINBlock,
                            char* PINKey);
// PINKey is read first and then overwritten, so it must be a terminated string on entry.
int32_t PINDevice_PromptPINEx(uint32_t hHandle, const char* Title, const char* CCNum,
                              const char* Amount, char* PINBlock, char* PINKey);
int32_t PINDevice_PromptSignature(uint32_t hHandle, const char* Title, char* FileName,
                                  uint8_t DisplayCapturedSignature);
// CCNum, CardType and PINKey must be set before the call. The expiry buffers are smaller than a
// four-digit year with its terminator, and the track data buffer is KEYSTREL_TEXT_SIZE, not the
// KEYSTREL_TRACK_DATA_SIZE used for a swipe.
int32_t PINDevice_PromptAll(uint32_t hHandle, const char* Amount, uint8_t PromptCardSwipe,
                            uint8_t PromptDebitOrCredit, uint8_t PromptSignature, char* TrackData,
                            char* Track1, char* Track2, char* Track3, char* CCNum, char* ExpMonth,
                            char* ExpYear, char* Name, int32_t* CardType, char* PINBlock,
                            char* PINKey, const char* SigTitle, char* SigFileName,
                            uint8_t* SigAvailable);
// The tip is a plain integer, whereas the amounts in these calls are texts such as "3.5".
int32_t PINDevice_PromptTip(uint32_t hHandle, int32_t* TipAmount);
int32_t PINDevice_PromptTipEx(uint32_t hHandle, int32_t Language, const char* Amount,
                              int32_t* TipAmount);
int32_t PINDevice_PromptFleet(uint32_t hHandle, uint16_t PromptNumber, char* Value);
int32_t PINDevice_DisplayText(uint32_t hHandle, const char* Text);
int32_t PINDevice_ShowLogo(uint32_t hHandle);
int32_t PINDevice_GetDeviceMID(uint32_t hHandle, char* MID);
// Both values are required pointers; pass an empty string for one that is not needed.
int32_t PINDevice_CanadianDebitOperation(uint32_t hHandle, int32_t Operation, int32_t Language,
                                         const char* Value1, const char* Value2);
int32_t PINDevice_GetCanadianDebitDeviceCaps(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* CanadianDebitPIN, uint8_t* Swipe,
                                             uint8_t* ResponseValidation, uint8_t* InitIdlePrompt,
                                             uint8_t* DisplayResponse, uint8_t* AdvisePrinterDown,
                                             uint8_t* MACData, uint8_t* GetMID, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5);
// SerialNo is a KEYSTREL_SHORT_SIZE buffer here, but KEYSTREL_TEXT_SIZE in
// PINDevice_GetCanadianDebitSerialNo.
int32_t PINDevice_PromptCanadianDebitPIN(uint32_t hHandle, const char* Track2, const char* Amount,
                                         int32_t Language, int32_t TransactionType,
                                         int32_t TipSupport, char* PINBlock, char* MACBlock,
                                         char* BankAccountType, char* SerialNo, int32_t* TipAmount);
// Twelve input texts and one output. MACResult is written only once the inputs have all been
// accepted.
int32_t PINDevice_GetCanadianDebitResponeValidation(
    uint32_t hHandle, int32_t Language, const char* MACBlock, const char* MSGKey,
    const char* PINKey, const char* MACKey, const char* ISOResponseCode,
    const char* BankResponseCode, const char* Balance, const char* MID, const char* TranDate,
    const char* TranTime, int32_t TransactionType, const char* ApprovalCode,
    const char* POSSequenceNo, char* MACResult);
// MID and Track2 have limits of their own here, so a value accepted by another Canadian debit call
// may be refused by this one.
int32_t PINDevice_GetCanadianDebitMACData(uint32_t hHandle, const char* MID,
                                          int32_t TransactionType, const char* Amount,
                                          const char* AccountType, const char* POSSequenceNo,
                                          const char* Track2, char* MACData);
int32_t PINDevice_GetCanadianDebitSerialNo(uint32_t hHandle, char* SerialNo);

}  // namespace pinpad::exports
