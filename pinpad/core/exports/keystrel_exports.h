/* The plain exports of libKeystrel.so that outside callers bind by name.
 *
 * Texts are NUL-terminated Windows-1252 in caller-owned buffers. A null pointer for any text or
 * output argument is refused (result 4 for the device exports, 0 for the card-store exports).
 *
 * Buffer sizes of the device exports. Output buffers carry no size argument: each output below
 * names the size (in bytes, the terminating zero included) that the caller's buffer must have
 * at least; a longer value is cut to size - 1 characters. An input text longer than size - 1
 * characters is refused with 4 before anything else happens, except the card numbers of the
 * PIN prompts and the combined prompt: a card number longer than KEYSTREL_CARD_NUMBER_MAX
 * characters gives 9 ("Invalid Credit Card Number"). The sizes are those of the COM class
 * PINPad's buffers. Once the arguments are accepted, every output is written when the export
 * returns: empty (0 for numbers and flags) when the export had nothing to give. */
#ifndef KEYSTREL_EXPORTS_H
#define KEYSTREL_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Buffer sizes (bytes, terminating zero included) ---- */

#define KEYSTREL_CARD_NUMBER_MAX 24        /* characters of a card number the prompts take */
#define KEYSTREL_TEXT_SIZE 255             /* names, tracks, titles, PIN and MAC blocks, MID... */
#define KEYSTREL_FILE_NAME_SIZE 256        /* PINDevice_PromptSignature FileName */
#define KEYSTREL_TRACK_DATA_SIZE 1000      /* TrackData of the swipe and the manual entry */
#define KEYSTREL_SWIPE_CARD_NUMBER_SIZE 50 /* CCNum of the swipe and the manual entry */
#define KEYSTREL_SWIPE_EXPIRY_SIZE 10      /* ExpMonth, ExpYear of the swipe and the manual entry */
#define KEYSTREL_ALL_CARD_NUMBER_SIZE 25   /* CCNum of PINDevice_PromptAll */
#define KEYSTREL_ALL_EXPIRY_SIZE 4         /* ExpMonth, ExpYear of PINDevice_PromptAll */
#define KEYSTREL_PIN_SIZE 50 /* PINBlock, PINKey of the PIN prompts; Title of PromptPINEx */
#define KEYSTREL_PIN_CARD_NUMBER_SIZE 30 /* CCNum of the PIN prompts (the COM class's buffer) */
#define KEYSTREL_AMOUNT_SIZE 20          /* every Amount */
#define KEYSTREL_DISPLAY_TEXT_SIZE 5001  /* PINDevice_DisplayText Text: 5000 characters */
#define KEYSTREL_VALUE_SIZE 256          /* Value1, Value2 of PINDevice_CanadianDebitOperation */
#define KEYSTREL_SHORT_SIZE 10           /* codes, dates, times, MACResult, MACData, SerialNo... */
#define KEYSTREL_KEY_SIZE 20             /* MAC block, keys, balance, MID, sequence number */
#define KEYSTREL_MAC_MID_SIZE 30         /* MID of PINDevice_GetCanadianDebitMACData */
#define KEYSTREL_MAC_TRACK2_SIZE 100     /* Track2 of PINDevice_GetCanadianDebitMACData */
#define KEYSTREL_ACCOUNT_TYPE_SIZE 5     /* BankAccountType of PINDevice_PromptCanadianDebitPIN */

/* ---- Device exports ----
 * hHandle is the caller's window handle (0 for none). Flags are bytes, 0 false and 1 true.
 * Results are TranResult codes (PINDevice_GetResultMessage gives their texts). */

/* Set-up dialog; closes the device first. */
void PINDevice_EditSetup(uint32_t hHandle);
int32_t PINDevice_Init(uint32_t hHandle);
int32_t PINDevice_Close(uint32_t hHandle);
int32_t PINDevice_Reset(uint32_t hHandle);
/* The DeviceType code of the configured device (0: none, or a name not known). */
int32_t PINDevice_GetConfiguredDevice(void);
/* The text of a result code; held by the library, valid until the next call. */
const char* PINDevice_GetResultMessage(int32_t ResultCode);

/* DeviceName: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_GetConfiguredDeviceCaps(int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN,
                                          uint8_t* CardSwipe, uint8_t* Signature,
                                          uint8_t* PromptDebitCredit);
int32_t PINDevice_GetConfiguredDeviceCapsEx(int32_t* DeviceType, char* DeviceName,
                                            uint8_t* DebitPIN, uint8_t* CardSwipe,
                                            uint8_t* Signature, uint8_t* PromptDebitCredit,
                                            uint8_t* PromptYesNo, uint8_t* DisplayText,
                                            uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                            uint8_t* PromptTip, uint8_t* Future1);
int32_t PINDevice_GetConfiguredDeviceCapsEx2(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* DebitPIN, uint8_t* CardSwipe,
                                             uint8_t* Signature, uint8_t* PromptDebitCredit,
                                             uint8_t* PromptYesNo, uint8_t* DisplayText,
                                             uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                             uint8_t* PromptTip, uint8_t* Future1,
                                             uint8_t* PromptManualCardData, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5);

/* TrackData: KEYSTREL_TRACK_DATA_SIZE; Track1 to Track3: KEYSTREL_TEXT_SIZE; CCNum:
 * KEYSTREL_SWIPE_CARD_NUMBER_SIZE; ExpMonth, ExpYear: KEYSTREL_SWIPE_EXPIRY_SIZE; Name (in/out:
 * the caller marker asks for raw card data): KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_PromptCardSwipe(uint32_t hHandle, char* TrackData, char* Track1, char* Track2,
                                  char* Track3, char* CCNum, char* ExpMonth, char* ExpYear,
                                  char* Name);
/* As PINDevice_PromptCardSwipe; PromptOption 0 to 3. */
int32_t PINDevice_PromptManualCardData(uint32_t hHandle, uint8_t PromptOption, char* TrackData,
                                       char* Track1, char* Track2, char* Track3, char* CCNum,
                                       char* ExpMonth, char* ExpYear, char* Name);
/* CardType: 0 debit, 1 credit. */
int32_t PINDevice_PromptDebitOrCredit(uint32_t hHandle, int32_t* CardType);
/* Text: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_PromptYesNo(uint32_t hHandle, const char* Text, uint8_t* YesNo);
/* CCNum: at most KEYSTREL_CARD_NUMBER_MAX characters, else 9 (a masked number is turned back
 * through the card store; none stored: 9);
 * Amount: KEYSTREL_AMOUNT_SIZE; PINBlock, PINKey: KEYSTREL_PIN_SIZE. */
int32_t PINDevice_PromptPIN(uint32_t hHandle, const char* CCNum, const char* Amount, char* PINBlock,
                            char* PINKey);
/* As PINDevice_PromptPIN; Title: KEYSTREL_PIN_SIZE; PINKey is read first (in/out). */
int32_t PINDevice_PromptPINEx(uint32_t hHandle, const char* Title, const char* CCNum,
                              const char* Amount, char* PINBlock, char* PINKey);
/* Title: KEYSTREL_TEXT_SIZE; FileName: KEYSTREL_FILE_NAME_SIZE. */
int32_t PINDevice_PromptSignature(uint32_t hHandle, const char* Title, char* FileName,
                                  uint8_t DisplayCapturedSignature);
/* Amount: KEYSTREL_AMOUNT_SIZE; TrackData, Track1 to Track3, Name, PINBlock, PINKey (in/out),
 * SigTitle, SigFileName: KEYSTREL_TEXT_SIZE; CCNum (in/out): KEYSTREL_ALL_CARD_NUMBER_SIZE;
 * ExpMonth, ExpYear: KEYSTREL_ALL_EXPIRY_SIZE; CardType in/out. */
int32_t PINDevice_PromptAll(uint32_t hHandle, const char* Amount, uint8_t PromptCardSwipe,
                            uint8_t PromptDebitOrCredit, uint8_t PromptSignature, char* TrackData,
                            char* Track1, char* Track2, char* Track3, char* CCNum, char* ExpMonth,
                            char* ExpYear, char* Name, int32_t* CardType, char* PINBlock,
                            char* PINKey, const char* SigTitle, char* SigFileName,
                            uint8_t* SigAvailable);
int32_t PINDevice_PromptTip(uint32_t hHandle, int32_t* TipAmount);
/* Language 1 or 2; Amount: KEYSTREL_AMOUNT_SIZE. */
int32_t PINDevice_PromptTipEx(uint32_t hHandle, int32_t Language, const char* Amount,
                              int32_t* TipAmount);
/* PromptNumber 0 to 3; Value: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_PromptFleet(uint32_t hHandle, uint16_t PromptNumber, char* Value);
/* Text: KEYSTREL_DISPLAY_TEXT_SIZE. */
int32_t PINDevice_DisplayText(uint32_t hHandle, const char* Text);
int32_t PINDevice_ShowLogo(uint32_t hHandle);
/* MID: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_GetDeviceMID(uint32_t hHandle, char* MID);

/* Value1, Value2: KEYSTREL_VALUE_SIZE. */
int32_t PINDevice_CanadianDebitOperation(uint32_t hHandle, int32_t Operation, int32_t Language,
                                         const char* Value1, const char* Value2);
/* DeviceName: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_GetCanadianDebitDeviceCaps(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* CanadianDebitPIN, uint8_t* Swipe,
                                             uint8_t* ResponseValidation, uint8_t* InitIdlePrompt,
                                             uint8_t* DisplayResponse, uint8_t* AdvisePrinterDown,
                                             uint8_t* MACData, uint8_t* GetMID, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5);
/* Track2, PINBlock, MACBlock: KEYSTREL_TEXT_SIZE; Amount: KEYSTREL_AMOUNT_SIZE; BankAccountType:
 * KEYSTREL_ACCOUNT_TYPE_SIZE; SerialNo: KEYSTREL_SHORT_SIZE. */
int32_t PINDevice_PromptCanadianDebitPIN(uint32_t hHandle, const char* Track2, const char* Amount,
                                         int32_t Language, int32_t TransactionType,
                                         int32_t TipSupport, char* PINBlock, char* MACBlock,
                                         char* BankAccountType, char* SerialNo, int32_t* TipAmount);
/* MACBlock, MSGKey, PINKey, MACKey, Balance, MID, POSSequenceNo: KEYSTREL_KEY_SIZE;
 * ISOResponseCode, BankResponseCode, TranDate, TranTime, ApprovalCode, MACResult:
 * KEYSTREL_SHORT_SIZE. */
int32_t PINDevice_GetCanadianDebitResponeValidation(
    uint32_t hHandle, int32_t Language, const char* MACBlock, const char* MSGKey,
    const char* PINKey, const char* MACKey, const char* ISOResponseCode,
    const char* BankResponseCode, const char* Balance, const char* MID, const char* TranDate,
    const char* TranTime, int32_t TransactionType, const char* ApprovalCode,
    const char* POSSequenceNo, char* MACResult);
/* MID: KEYSTREL_MAC_MID_SIZE; Amount: KEYSTREL_AMOUNT_SIZE; POSSequenceNo: KEYSTREL_KEY_SIZE;
 * AccountType, MACData: KEYSTREL_SHORT_SIZE; Track2: KEYSTREL_MAC_TRACK2_SIZE. */
int32_t PINDevice_GetCanadianDebitMACData(uint32_t hHandle, const char* MID,
                                          int32_t TransactionType, const char* Amount,
                                          const char* AccountType, const char* POSSequenceNo,
                                          const char* Track2, char* MACData);
/* SerialNo: KEYSTREL_TEXT_SIZE. */
int32_t PINDevice_GetCanadianDebitSerialNo(uint32_t hHandle, char* SerialNo);

typedef int32_t (*PINDevice_InitFn)(uint32_t);
typedef int32_t (*PINDevice_GetConfiguredDeviceFn)(void);
typedef const char* (*PINDevice_GetResultMessageFn)(int32_t);
typedef int32_t (*PINDevice_PromptPINFn)(uint32_t, const char*, const char*, char*, char*);
typedef int32_t (*PINDevice_GetDeviceMIDFn)(uint32_t, char*);
typedef void (*PINDevice_EditSetupFn)(uint32_t);
typedef int32_t (*PINDevice_PromptCardSwipeFn)(uint32_t, char*, char*, char*, char*, char*, char*,
                                               char*, char*);
typedef int32_t (*PINDevice_PromptSignatureFn)(uint32_t, const char*, char*, uint8_t);

/* ---- Card-store exports ---- */

/* Output buffers of the card-store exports carry no size: the caller gives room for the longest
 * value it expects. */

/* Saves a card in place of the one held; copies its temporary id into TempID. */
uint8_t SaveSensitiveCCData(const char* CardNumber, const char* TrackData, const char* Expiry,
                            const char* ExtraText, char* TempID);
typedef uint8_t (*SaveSensitiveCCDataFn)(const char*, const char*, const char*, const char*, char*);

/* The card saved under TempID, for a caller that passes the caller marker; Delete non-zero
 * removes it. */
uint8_t GetSensitiveCCDataUsingID(const char* TempID, const char* CallerMarker, char* CardNumber,
                                  char* TrackData, char* Expiry, char* ExtraText, uint8_t Delete);
typedef uint8_t (*GetSensitiveCCDataUsingIDFn)(const char*, const char*, char*, char*, char*, char*,
                                               uint8_t);

/* The card whose masked number is MaskedCC (and whose expiry is ExpiryFilter unless that is
 * empty), or the latest card for "GET_LAST", for a caller that passes the caller marker. */
uint8_t GetSensitiveCCDataUsingMaskedCC(const char* MaskedCC, const char* ExpiryFilter,
                                        const char* CallerMarker, char* CardNumber, char* TrackData,
                                        char* Expiry, char* ExtraText, uint8_t Delete);
typedef uint8_t (*GetSensitiveCCDataUsingMaskedCCFn)(const char*, const char*, const char*, char*,
                                                     char*, char*, char*, uint8_t);

/* ---- Library ---- */

/* 0 while the library is loaded, 1 while it unloads. */
extern uint8_t _ClosingApplication;

#ifdef __cplusplus
}
#endif

#endif
