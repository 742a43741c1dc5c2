// The 29 device exports of libKeystrel.so: each forwards to the boundary layer, which converts
// the Windows-1252 buffers and keeps every exception inside.
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/keystrel_exports.h"

// Gives the library its C entry points, which a host can look up by their unmangled names. Each
// passes its arguments on, unchanged and in order, to the function of the same name in
// pinpad::exports and hands the result straight back; the qualified name keeps the export from
// calling itself. Nothing is checked or stored here, so null pointers and unknown handles reach
// the boundary layer as they came. A host typically calls Init, then prompts, then Close, while
// the queries about the configured device take no handle. Output texts carry no length, so the
// caller must know the sizes needed.
extern "C" void PINDevice_EditSetup(uint32_t hHandle) {
  pinpad::exports::PINDevice_EditSetup(hHandle);
}

// The device tests expect 0 on success, 5 when no device is configured and 7 when the pad is
// missing or silent.
extern "C" int32_t PINDevice_Init(uint32_t hHandle) {
  return pinpad::exports::PINDevice_Init(hHandle);
}

// Hosts may close twice or after a failed Init: the tests expect 0 in both cases, and the serial
// port is free for another opener afterwards.
extern "C" int32_t PINDevice_Close(uint32_t hHandle) {
  return pinpad::exports::PINDevice_Close(hHandle);
}

// A Reset does not replace the Close; the tests still close after it and only then expect the port
// to be free.
extern "C" int32_t PINDevice_Reset(uint32_t hHandle) {
  return pinpad::exports::PINDevice_Reset(hHandle);
}

// The configured name must match exactly: the tests expect 17 for "VeriFone Mx 860", but 0 for the
// same name in lower case or with a trailing space.
extern "C" int32_t PINDevice_GetConfiguredDevice() {
  return pinpad::exports::PINDevice_GetConfiguredDevice();
}

// The one device export that returns text by pointer instead of filling a caller's buffer. The
// pointer is passed on as it came, without a copy made here.
extern "C" const char* PINDevice_GetResultMessage(int32_t ResultCode) {
  return pinpad::exports::PINDevice_GetResultMessage(ResultCode);
}

// The capability flags share one pointer type, so the compiler would not notice two of them
// swapped. Their order must match the boundary function's exactly.
extern "C" int32_t PINDevice_GetConfiguredDeviceCaps(int32_t* DeviceType, char* DeviceName,
                                                     uint8_t* DebitPIN, uint8_t* CardSwipe,
                                                     uint8_t* Signature,
                                                     uint8_t* PromptDebitCredit) {
  return pinpad::exports::PINDevice_GetConfiguredDeviceCaps(
      DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit);
}

// The first six parameters are those of PINDevice_GetConfiguredDeviceCaps in the same order; six
// more flags follow.
extern "C" int32_t PINDevice_GetConfiguredDeviceCapsEx(
    int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN, uint8_t* CardSwipe,
    uint8_t* Signature, uint8_t* PromptDebitCredit, uint8_t* PromptYesNo, uint8_t* DisplayText,
    uint8_t* ShowLogo, uint8_t* CanadianDebit, uint8_t* PromptTip, uint8_t* Future1) {
  return pinpad::exports::PINDevice_GetConfiguredDeviceCapsEx(
      DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo,
      DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1);
}

// Extends the twelve parameters of the Ex form by five. Future1 keeps its place before
// PromptManualCardData, so the shared part stays aligned between the two.
extern "C" int32_t PINDevice_GetConfiguredDeviceCapsEx2(
    int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN, uint8_t* CardSwipe,
    uint8_t* Signature, uint8_t* PromptDebitCredit, uint8_t* PromptYesNo, uint8_t* DisplayText,
    uint8_t* ShowLogo, uint8_t* CanadianDebit, uint8_t* PromptTip, uint8_t* Future1,
    uint8_t* PromptManualCardData, uint8_t* Future2, uint8_t* Future3, uint8_t* Future4,
    uint8_t* Future5) {
  return pinpad::exports::PINDevice_GetConfiguredDeviceCapsEx2(
      DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo,
      DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1, PromptManualCardData, Future2,
      Future3, Future4, Future5);
}

// The number comes back masked: in the Mx pad test 4111111111111111 arrives as XXXXXXXXXXXX1111,
// with month 12 and year 30 taken from the 3012 on the track. TrackData there starts with
// PLSECURETEMPID_ instead of the swiped track.
extern "C" int32_t PINDevice_PromptCardSwipe(uint32_t hHandle, char* TrackData, char* Track1,
                                             char* Track2, char* Track3, char* CCNum,
                                             char* ExpMonth, char* ExpYear, char* Name) {
  return pinpad::exports::PINDevice_PromptCardSwipe(hHandle, TrackData, Track1, Track2, Track3,
                                                    CCNum, ExpMonth, ExpYear, Name);
}

// PromptOption comes before the same eight output buffers that the swipe fills.
extern "C" int32_t PINDevice_PromptManualCardData(uint32_t hHandle, uint8_t PromptOption,
                                                  char* TrackData, char* Track1, char* Track2,
                                                  char* Track3, char* CCNum, char* ExpMonth,
                                                  char* ExpYear, char* Name) {
  return pinpad::exports::PINDevice_PromptManualCardData(
      hHandle, PromptOption, TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name);
}

extern "C" int32_t PINDevice_PromptDebitOrCredit(uint32_t hHandle, int32_t* CardType) {
  return pinpad::exports::PINDevice_PromptDebitOrCredit(hHandle, CardType);
}

// The answer and the result are separate: in the tests a No is result 0 with YesNo 0, while a
// second caller during a running prompt gets result 3.
extern "C" int32_t PINDevice_PromptYesNo(uint32_t hHandle, const char* Text, uint8_t* YesNo) {
  return pinpad::exports::PINDevice_PromptYesNo(hHandle, Text, YesNo);
}

// CCNum and Amount are inputs here; only PINBlock and PINKey are written for the caller.
extern "C" int32_t PINDevice_PromptPIN(uint32_t hHandle, const char* CCNum, const char* Amount,
                                       char* PINBlock, char* PINKey) {
  return pinpad::exports::PINDevice_PromptPIN(hHandle, CCNum, Amount, PINBlock, PINKey);
}

// Title goes in before CCNum, so the arguments after the handle are shifted by one against
// PINDevice_PromptPIN.
extern "C" int32_t PINDevice_PromptPINEx(uint32_t hHandle, const char* Title, const char* CCNum,
                                         const char* Amount, char* PINBlock, char* PINKey) {
  return pinpad::exports::PINDevice_PromptPINEx(hHandle, Title, CCNum, Amount, PINBlock, PINKey);
}

// FileName is an output although it follows the input Title: it receives the path of the signature
// picture.
extern "C" int32_t PINDevice_PromptSignature(uint32_t hHandle, const char* Title, char* FileName,
                                             uint8_t DisplayCapturedSignature) {
  return pinpad::exports::PINDevice_PromptSignature(hHandle, Title, FileName,
                                                    DisplayCapturedSignature);
}

// The three uint8_t values after Amount are inputs that select the prompts. SigTitle is also an
// input, although it stands among the outputs, and CCNum is an output here, unlike in
// PINDevice_PromptPIN.
extern "C" int32_t PINDevice_PromptAll(uint32_t hHandle, const char* Amount,
                                       uint8_t PromptCardSwipe, uint8_t PromptDebitOrCredit,
                                       uint8_t PromptSignature, char* TrackData, char* Track1,
                                       char* Track2, char* Track3, char* CCNum, char* ExpMonth,
                                       char* ExpYear, char* Name, int32_t* CardType, char* PINBlock,
                                       char* PINKey, const char* SigTitle, char* SigFileName,
                                       uint8_t* SigAvailable) {
  return pinpad::exports::PINDevice_PromptAll(hHandle, Amount, PromptCardSwipe, PromptDebitOrCredit,
                                              PromptSignature, TrackData, Track1, Track2, Track3,
                                              CCNum, ExpMonth, ExpYear, Name, CardType, PINBlock,
                                              PINKey, SigTitle, SigFileName, SigAvailable);
}

// The tip is returned as an integer, whereas amounts enter these exports as text.
extern "C" int32_t PINDevice_PromptTip(uint32_t hHandle, int32_t* TipAmount) {
  return pinpad::exports::PINDevice_PromptTip(hHandle, TipAmount);
}

extern "C" int32_t PINDevice_PromptTipEx(uint32_t hHandle, int32_t Language, const char* Amount,
                                         int32_t* TipAmount) {
  return pinpad::exports::PINDevice_PromptTipEx(hHandle, Language, Amount, TipAmount);
}

// PromptNumber has 16 bits, so a larger value is cut before it gets here: 65536 would arrive as 0.
extern "C" int32_t PINDevice_PromptFleet(uint32_t hHandle, uint16_t PromptNumber, char* Value) {
  return pinpad::exports::PINDevice_PromptFleet(hHandle, PromptNumber, Value);
}

extern "C" int32_t PINDevice_DisplayText(uint32_t hHandle, const char* Text) {
  return pinpad::exports::PINDevice_DisplayText(hHandle, Text);
}

extern "C" int32_t PINDevice_ShowLogo(uint32_t hHandle) {
  return pinpad::exports::PINDevice_ShowLogo(hHandle);
}

// On the simulated Mx 850 the request travels as "S95", between the idle prompts "72" of Init and
// Close.
extern "C" int32_t PINDevice_GetDeviceMID(uint32_t hHandle, char* MID) {
  return pinpad::exports::PINDevice_GetDeviceMID(hHandle, MID);
}

// Both values are inputs, so only the result code tells the host how the operation went.
extern "C" int32_t PINDevice_CanadianDebitOperation(uint32_t hHandle, int32_t Operation,
                                                    int32_t Language, const char* Value1,
                                                    const char* Value2) {
  return pinpad::exports::PINDevice_CanadianDebitOperation(hHandle, Operation, Language, Value1,
                                                           Value2);
}

// The spare flags start at Future2; there is no Future1 in this list.
extern "C" int32_t PINDevice_GetCanadianDebitDeviceCaps(
    int32_t* DeviceType, char* DeviceName, uint8_t* CanadianDebitPIN, uint8_t* Swipe,
    uint8_t* ResponseValidation, uint8_t* InitIdlePrompt, uint8_t* DisplayResponse,
    uint8_t* AdvisePrinterDown, uint8_t* MACData, uint8_t* GetMID, uint8_t* Future2,
    uint8_t* Future3, uint8_t* Future4, uint8_t* Future5) {
  return pinpad::exports::PINDevice_GetCanadianDebitDeviceCaps(
      DeviceType, DeviceName, CanadianDebitPIN, Swipe, ResponseValidation, InitIdlePrompt,
      DisplayResponse, AdvisePrinterDown, MACData, GetMID, Future2, Future3, Future4, Future5);
}

// Language, TransactionType and TipSupport are three integers in a row, so a swapped pair would
// compile unnoticed.
extern "C" int32_t PINDevice_PromptCanadianDebitPIN(uint32_t hHandle, const char* Track2,
                                                    const char* Amount, int32_t Language,
                                                    int32_t TransactionType, int32_t TipSupport,
                                                    char* PINBlock, char* MACBlock,
                                                    char* BankAccountType, char* SerialNo,
                                                    int32_t* TipAmount) {
  return pinpad::exports::PINDevice_PromptCanadianDebitPIN(
      hHandle, Track2, Amount, Language, TransactionType, TipSupport, PINBlock, MACBlock,
      BankAccountType, SerialNo, TipAmount);
}

// The exported symbol is spelled "Respone", and hosts look it up by that name, so changing the
// spelling would break them. MACResult is the only output; PINKey and MACBlock, which the PIN
// prompts write, are inputs here.
extern "C" int32_t PINDevice_GetCanadianDebitResponeValidation(
    uint32_t hHandle, int32_t Language, const char* MACBlock, const char* MSGKey,
    const char* PINKey, const char* MACKey, const char* ISOResponseCode,
    const char* BankResponseCode, const char* Balance, const char* MID, const char* TranDate,
    const char* TranTime, int32_t TransactionType, const char* ApprovalCode,
    const char* POSSequenceNo, char* MACResult) {
  return pinpad::exports::PINDevice_GetCanadianDebitResponeValidation(
      hHandle, Language, MACBlock, MSGKey, PINKey, MACKey, ISOResponseCode, BankResponseCode,
      Balance, MID, TranDate, TranTime, TransactionType, ApprovalCode, POSSequenceNo, MACResult);
}

// Here TransactionType stands before Amount, the reverse of PINDevice_PromptCanadianDebitPIN.
extern "C" int32_t PINDevice_GetCanadianDebitMACData(uint32_t hHandle, const char* MID,
                                                     int32_t TransactionType, const char* Amount,
                                                     const char* AccountType,
                                                     const char* POSSequenceNo, const char* Track2,
                                                     char* MACData) {
  return pinpad::exports::PINDevice_GetCanadianDebitMACData(
      hHandle, MID, TransactionType, Amount, AccountType, POSSequenceNo, Track2, MACData);
}

extern "C" int32_t PINDevice_GetCanadianDebitSerialNo(uint32_t hHandle, char* SerialNo) {
  return pinpad::exports::PINDevice_GetCanadianDebitSerialNo(hHandle, SerialNo);
}
