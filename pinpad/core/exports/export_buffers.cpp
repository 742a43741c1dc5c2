#include "pinpad/core/exports/export_buffers.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/base/device_caps.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/text.h"

namespace pinpad::exports {
namespace {

constexpr int32_t kFailed = kFunctionFailed;

template <class... P>
bool AllGiven(P*... pointers) {
  return ((pointers != nullptr) && ...);
}

// An input text from a buffer of `size` bytes: false when it holds more than size - 1
// characters (only size bytes are looked at).
bool ReadText(const char* text, size_t size, std::string& out) {
  size_t n = strnlen(text, size);
  if (n >= size) return false;
  out = platform::ansiToUtf8(std::string_view(text, n));
  return true;
}

// ReadText for card data and keys: the text goes onto excluded pages, the conversion's copy is
// wiped.
bool ReadSecret(const char* text, size_t size, SecureText& out) {
  std::string utf8;
  bool read = ReadText(text, size, utf8);
  if (read) out.assign(utf8);
  WipeText(utf8);
  return read;
}

// A card number: one character more than the longest the prompts take is read, so that a
// longer number reaches the prompt as too long (9) and nothing beyond it is looked at.
SecureText ReadCardNumber(const char* text) {
  std::string ansi(text, strnlen(text, KEYSTREL_CARD_NUMBER_MAX + 1));
  std::string utf8 = platform::ansiToUtf8(ansi);
  SecureText number(utf8);
  WipeText(ansi);
  WipeText(utf8);
  return number;
}

// The output texts of one call. A text is never cut: one longer than its documented buffer is
// not written, and the call then fails with 4 and wipes every text it had written (a cut card
// number, expiry or key would pass for a whole one).
class OutputTexts {
 public:
  OutputTexts() = default;
  OutputTexts(const OutputTexts&) = delete;
  OutputTexts& operator=(const OutputTexts&) = delete;

  void Write(char* buffer, std::string_view utf8, size_t size) {
    std::string ansi = platform::utf8ToAnsi(utf8);
    written_.push_back({buffer, size});
    if (ansi.size() > size - 1) {
      overflow_ = true;
      buffer[0] = '\0';
    } else {
      std::memcpy(buffer, ansi.data(), ansi.size());
      buffer[ansi.size()] = '\0';
    }
    WipeText(ansi);
  }
  // The call's result, or 4 with every written text wiped when one did not fit.
  int32_t Result(int32_t result) {
    if (!overflow_) return result;
    for (const auto& [buffer, size] : written_) OPENSSL_cleanse(buffer, size);
    return kFailed;
  }

 private:
  std::vector<std::pair<char*, size_t>> written_;
  bool overflow_ = false;
};

void WriteFlag(uint8_t* flag, bool value) { *flag = value ? 1 : 0; }

// The boundary of one export: a failure of the conversions gives 4.
template <class Body>
int32_t Boundary(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return kFailed;
  }
}

struct CardBuffers {
  char* TrackData;
  char* Track1;
  char* Track2;
  char* Track3;
  char* CCNum;
  char* ExpMonth;
  char* ExpYear;
  char* Name;
  size_t trackDataSize, trackSize, cardNumberSize, expirySize, nameSize;

  bool Given() const {
    return AllGiven(TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name);
  }
  void Write(OutputTexts& out, const CardOutputs& card) const {
    out.Write(TrackData, card.TrackData.view(), trackDataSize);
    out.Write(Track1, card.Track1.view(), trackSize);
    out.Write(Track2, card.Track2.view(), trackSize);
    out.Write(Track3, card.Track3.view(), trackSize);
    out.Write(CCNum, card.CCNum.view(), cardNumberSize);
    out.Write(ExpMonth, card.ExpMonth.view(), expirySize);
    out.Write(ExpYear, card.ExpYear.view(), expirySize);
    out.Write(Name, card.Name.view(), nameSize);
  }
};

// The swipe and the manual entry: Name is read (the caller marker), then everything written.
template <class Run>
int32_t CardPrompt(const CardBuffers& buffers, Run&& run) {
  if (!buffers.Given()) return kFailed;
  CardOutputs card;
  if (!ReadSecret(buffers.Name, buffers.nameSize, card.Name)) return kFailed;
  int32_t result = run(card);
  OutputTexts out;
  buffers.Write(out, card);
  card.Clear();
  return out.Result(result);
}

CardBuffers SwipeBuffers(char* TrackData, char* Track1, char* Track2, char* Track3, char* CCNum,
                         char* ExpMonth, char* ExpYear, char* Name) {
  return {TrackData,
          Track1,
          Track2,
          Track3,
          CCNum,
          ExpMonth,
          ExpYear,
          Name,
          KEYSTREL_TRACK_DATA_SIZE,
          KEYSTREL_TEXT_SIZE,
          KEYSTREL_SWIPE_CARD_NUMBER_SIZE,
          KEYSTREL_SWIPE_EXPIRY_SIZE,
          KEYSTREL_TEXT_SIZE};
}

}  // namespace

// ---- Opening, closing, configuration ----

void PINDevice_EditSetup(uint32_t hHandle) { dispatch::EditSetup(hHandle); }

int32_t PINDevice_Init(uint32_t hHandle) { return dispatch::Init(hHandle); }

int32_t PINDevice_Close(uint32_t hHandle) { return dispatch::Close(hHandle); }

int32_t PINDevice_Reset(uint32_t hHandle) { return dispatch::Reset(hHandle); }

int32_t PINDevice_GetConfiguredDevice() { return dispatch::GetConfiguredDevice(); }

const char* PINDevice_GetResultMessage(int32_t ResultCode) {
  // Held by the library until the next call.
  static std::mutex mutex;
  static std::string text;
  std::lock_guard lock(mutex);
  try {
    text = platform::utf8ToAnsi(dispatch::GetResultMessage(ResultCode));
  } catch (...) {
    text.clear();
  }
  return text.c_str();
}

// ---- Capability queries ----

int32_t PINDevice_GetConfiguredDeviceCapsEx2(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* DebitPIN, uint8_t* CardSwipe,
                                             uint8_t* Signature, uint8_t* PromptDebitCredit,
                                             uint8_t* PromptYesNo, uint8_t* DisplayText,
                                             uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                             uint8_t* PromptTip, uint8_t* Future1,
                                             uint8_t* PromptManualCardData, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit,
                  PromptYesNo, DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1,
                  PromptManualCardData, Future2, Future3, Future4, Future5))
      return kFailed;
    DeviceCaps caps;
    int32_t result = dispatch::GetConfiguredDeviceCapsEx2(caps);
    *DeviceType = caps.DeviceType;
    out.Write(DeviceName, caps.DeviceName, KEYSTREL_TEXT_SIZE);
    WriteFlag(DebitPIN, caps.DebitPIN);
    WriteFlag(CardSwipe, caps.CardSwipe);
    WriteFlag(Signature, caps.Signature);
    WriteFlag(PromptDebitCredit, caps.PromptDebitCredit);
    WriteFlag(PromptYesNo, caps.PromptYesNo);
    WriteFlag(DisplayText, caps.DisplayText);
    WriteFlag(ShowLogo, caps.ShowLogo);
    WriteFlag(CanadianDebit, caps.CanadianDebit);
    WriteFlag(PromptTip, caps.PromptTip);
    WriteFlag(Future1, caps.Future1);
    WriteFlag(PromptManualCardData, caps.PromptManualCardData);
    WriteFlag(Future2, caps.Future2);
    WriteFlag(Future3, caps.Future3);
    WriteFlag(Future4, caps.Future4);
    WriteFlag(Future5, caps.Future5);
    return out.Result(result);
  });
}

int32_t PINDevice_GetConfiguredDeviceCapsEx(int32_t* DeviceType, char* DeviceName,
                                            uint8_t* DebitPIN, uint8_t* CardSwipe,
                                            uint8_t* Signature, uint8_t* PromptDebitCredit,
                                            uint8_t* PromptYesNo, uint8_t* DisplayText,
                                            uint8_t* ShowLogo, uint8_t* CanadianDebit,
                                            uint8_t* PromptTip, uint8_t* Future1) {
  uint8_t manual = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
  return PINDevice_GetConfiguredDeviceCapsEx2(
      DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo,
      DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1, &manual, &f2, &f3, &f4, &f5);
}

int32_t PINDevice_GetConfiguredDeviceCaps(int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN,
                                          uint8_t* CardSwipe, uint8_t* Signature,
                                          uint8_t* PromptDebitCredit) {
  uint8_t yesNo = 0, display = 0, logo = 0, canadian = 0, tip = 0, f1 = 0;
  return PINDevice_GetConfiguredDeviceCapsEx(DeviceType, DeviceName, DebitPIN, CardSwipe, Signature,
                                             PromptDebitCredit, &yesNo, &display, &logo, &canadian,
                                             &tip, &f1);
}

int32_t PINDevice_GetCanadianDebitDeviceCaps(int32_t* DeviceType, char* DeviceName,
                                             uint8_t* CanadianDebitPIN, uint8_t* Swipe,
                                             uint8_t* ResponseValidation, uint8_t* InitIdlePrompt,
                                             uint8_t* DisplayResponse, uint8_t* AdvisePrinterDown,
                                             uint8_t* MACData, uint8_t* GetMID, uint8_t* Future2,
                                             uint8_t* Future3, uint8_t* Future4, uint8_t* Future5) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(DeviceType, DeviceName, CanadianDebitPIN, Swipe, ResponseValidation,
                  InitIdlePrompt, DisplayResponse, AdvisePrinterDown, MACData, GetMID, Future2,
                  Future3, Future4, Future5))
      return kFailed;
    CanadianDebitCaps caps;
    int32_t result = dispatch::GetCanadianDebitDeviceCaps(caps);
    *DeviceType = caps.DeviceType;
    out.Write(DeviceName, caps.DeviceName, KEYSTREL_TEXT_SIZE);
    WriteFlag(CanadianDebitPIN, caps.CanadianDebitPIN);
    WriteFlag(Swipe, caps.Swipe);
    WriteFlag(ResponseValidation, caps.ResponseValidation);
    WriteFlag(InitIdlePrompt, caps.InitIdlePrompt);
    WriteFlag(DisplayResponse, caps.DisplayResponse);
    WriteFlag(AdvisePrinterDown, caps.AdvisePrinterDown);
    WriteFlag(MACData, caps.MACData);
    WriteFlag(GetMID, caps.GetMID);
    WriteFlag(Future2, caps.Future2);
    WriteFlag(Future3, caps.Future3);
    WriteFlag(Future4, caps.Future4);
    WriteFlag(Future5, caps.Future5);
    return out.Result(result);
  });
}

// ---- Prompts ----

int32_t PINDevice_PromptCardSwipe(uint32_t hHandle, char* TrackData, char* Track1, char* Track2,
                                  char* Track3, char* CCNum, char* ExpMonth, char* ExpYear,
                                  char* Name) {
  return Boundary([&] {
    return CardPrompt(
        SwipeBuffers(TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name),
        [&](CardOutputs& card) { return dispatch::PromptCardSwipe(hHandle, card); });
  });
}

int32_t PINDevice_PromptManualCardData(uint32_t hHandle, uint8_t PromptOption, char* TrackData,
                                       char* Track1, char* Track2, char* Track3, char* CCNum,
                                       char* ExpMonth, char* ExpYear, char* Name) {
  return Boundary([&] {
    return CardPrompt(
        SwipeBuffers(TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name),
        [&](CardOutputs& card) {
          return dispatch::PromptManualCardData(hHandle, PromptOption, card);
        });
  });
}

int32_t PINDevice_PromptDebitOrCredit(uint32_t hHandle, int32_t* CardType) {
  return Boundary([&] {
    if (!CardType) return kFailed;
    int32_t cardType = 0;
    int32_t result = dispatch::PromptDebitOrCredit(hHandle, &cardType);
    *CardType = cardType;
    return result;
  });
}

int32_t PINDevice_PromptYesNo(uint32_t hHandle, const char* Text, uint8_t* YesNo) {
  return Boundary([&] {
    if (!AllGiven(Text, YesNo)) return kFailed;
    std::string text;
    if (!ReadText(Text, KEYSTREL_TEXT_SIZE, text)) return kFailed;
    bool yesNo = false;
    int32_t result = dispatch::PromptYesNo(hHandle, text, &yesNo);
    WriteFlag(YesNo, yesNo);
    return result;
  });
}

int32_t PINDevice_PromptPIN(uint32_t hHandle, const char* CCNum, const char* Amount, char* PINBlock,
                            char* PINKey) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(CCNum, Amount, PINBlock, PINKey)) return kFailed;
    std::string amount;
    if (!ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount)) return kFailed;
    SecureText card(ReadCardNumber(CCNum));
    SecureText pinBlock, pinKey;
    int32_t result =
        dispatch::PromptPIN(hHandle, card.str(), amount, pinBlock.Out(KEYSTREL_PIN_SIZE),
                            pinKey.Out(KEYSTREL_PIN_SIZE));
    pinBlock.Settle();
    pinKey.Settle();
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_PIN_SIZE);
    out.Write(PINKey, pinKey.view(), KEYSTREL_PIN_SIZE);
    return out.Result(result);
  });
}

int32_t PINDevice_PromptPINEx(uint32_t hHandle, const char* Title, const char* CCNum,
                              const char* Amount, char* PINBlock, char* PINKey) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Title, CCNum, Amount, PINBlock, PINKey)) return kFailed;
    std::string title, amount;
    SecureText pinBlock, pinKey;  // PINKey is read: it may carry the caller marker
    if (!ReadText(Title, KEYSTREL_PIN_SIZE, title) ||
        !ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount) ||
        !ReadSecret(PINKey, KEYSTREL_PIN_SIZE, pinKey))
      return kFailed;
    SecureText card(ReadCardNumber(CCNum));
    int32_t result =
        dispatch::PromptPINEx(hHandle, title, card.str(), amount, pinBlock.Out(KEYSTREL_PIN_SIZE),
                              pinKey.Out(KEYSTREL_PIN_SIZE));
    pinBlock.Settle();
    pinKey.Settle();
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_PIN_SIZE);
    out.Write(PINKey, pinKey.view(), KEYSTREL_PIN_SIZE);
    return out.Result(result);
  });
}

int32_t PINDevice_PromptSignature(uint32_t hHandle, const char* Title, char* FileName,
                                  uint8_t DisplayCapturedSignature) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Title, FileName)) return kFailed;
    std::string title, fileName;
    if (!ReadText(Title, KEYSTREL_TEXT_SIZE, title)) return kFailed;
    int32_t result =
        dispatch::PromptSignature(hHandle, title, &fileName, DisplayCapturedSignature != 0);
    out.Write(FileName, fileName, KEYSTREL_FILE_NAME_SIZE);
    return out.Result(result);
  });
}

int32_t PINDevice_PromptAll(uint32_t hHandle, const char* Amount, uint8_t PromptCardSwipe,
                            uint8_t PromptDebitOrCredit, uint8_t PromptSignature, char* TrackData,
                            char* Track1, char* Track2, char* Track3, char* CCNum, char* ExpMonth,
                            char* ExpYear, char* Name, int32_t* CardType, char* PINBlock,
                            char* PINKey, const char* SigTitle, char* SigFileName,
                            uint8_t* SigAvailable) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Amount, TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name,
                  CardType, PINBlock, PINKey, SigTitle, SigFileName, SigAvailable))
      return kFailed;
    std::string amount, sigTitle, sigFileName;
    SecureText pinBlock, pinKey;  // PINKey is read: it may carry the caller marker
    if (!ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount) ||
        !ReadText(SigTitle, KEYSTREL_TEXT_SIZE, sigTitle) ||
        !ReadSecret(PINKey, KEYSTREL_TEXT_SIZE, pinKey))
      return kFailed;
    CardOutputs card;
    card.CCNum = ReadCardNumber(CCNum);
    int32_t cardType = *CardType;
    bool sigAvailable = false;
    int32_t result =
        dispatch::PromptAll(hHandle, amount, PromptCardSwipe != 0, PromptDebitOrCredit != 0,
                            PromptSignature != 0, card, &cardType, pinBlock.Out(KEYSTREL_TEXT_SIZE),
                            pinKey.Out(KEYSTREL_TEXT_SIZE), sigTitle, &sigFileName, &sigAvailable);
    card.Settle();
    pinBlock.Settle();
    pinKey.Settle();
    CardBuffers{TrackData,
                Track1,
                Track2,
                Track3,
                CCNum,
                ExpMonth,
                ExpYear,
                Name,
                KEYSTREL_TEXT_SIZE,
                KEYSTREL_TEXT_SIZE,
                KEYSTREL_ALL_CARD_NUMBER_SIZE,
                KEYSTREL_ALL_EXPIRY_SIZE,
                KEYSTREL_TEXT_SIZE}
        .Write(out, card);
    *CardType = cardType;
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_TEXT_SIZE);
    out.Write(PINKey, pinKey.view(), KEYSTREL_TEXT_SIZE);
    out.Write(SigFileName, sigFileName, KEYSTREL_TEXT_SIZE);
    WriteFlag(SigAvailable, sigAvailable);
    return out.Result(result);
  });
}

int32_t PINDevice_PromptTip(uint32_t hHandle, int32_t* TipAmount) {
  return Boundary([&] {
    if (!TipAmount) return kFailed;
    int32_t tip = 0;
    int32_t result = dispatch::PromptTip(hHandle, &tip);
    *TipAmount = tip;
    return result;
  });
}

int32_t PINDevice_PromptTipEx(uint32_t hHandle, int32_t Language, const char* Amount,
                              int32_t* TipAmount) {
  return Boundary([&] {
    if (!AllGiven(Amount, TipAmount)) return kFailed;
    std::string amount;
    if (!ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount)) return kFailed;
    int32_t tip = 0;
    int32_t result = dispatch::PromptTipEx(hHandle, Language, amount, &tip);
    *TipAmount = tip;
    return result;
  });
}

int32_t PINDevice_PromptFleet(uint32_t hHandle, uint16_t PromptNumber, char* Value) {
  return Boundary([&] {
    OutputTexts out;
    if (!Value) return kFailed;
    std::string value;
    int32_t result = dispatch::PromptFleet(hHandle, PromptNumber, &value);
    out.Write(Value, value, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

int32_t PINDevice_DisplayText(uint32_t hHandle, const char* Text) {
  return Boundary([&] {
    if (!Text) return kFailed;
    std::string text;
    if (!ReadText(Text, KEYSTREL_DISPLAY_TEXT_SIZE, text)) return kFailed;
    return dispatch::DisplayText(hHandle, text);
  });
}

int32_t PINDevice_ShowLogo(uint32_t hHandle) { return dispatch::ShowLogo(hHandle); }

int32_t PINDevice_GetDeviceMID(uint32_t hHandle, char* MID) {
  return Boundary([&] {
    OutputTexts out;
    if (!MID) return kFailed;
    std::string mid;
    int32_t result = dispatch::GetDeviceMID(hHandle, &mid);
    out.Write(MID, mid, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

// ---- Canadian debit ----

int32_t PINDevice_CanadianDebitOperation(uint32_t hHandle, int32_t Operation, int32_t Language,
                                         const char* Value1, const char* Value2) {
  return Boundary([&] {
    if (!AllGiven(Value1, Value2)) return kFailed;
    std::string value1, value2;
    if (!ReadText(Value1, KEYSTREL_VALUE_SIZE, value1) ||
        !ReadText(Value2, KEYSTREL_VALUE_SIZE, value2))
      return kFailed;
    return dispatch::CanadianDebitOperation(hHandle, Operation, Language, value1, value2);
  });
}

int32_t PINDevice_PromptCanadianDebitPIN(uint32_t hHandle, const char* Track2, const char* Amount,
                                         int32_t Language, int32_t TransactionType,
                                         int32_t TipSupport, char* PINBlock, char* MACBlock,
                                         char* BankAccountType, char* SerialNo,
                                         int32_t* TipAmount) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Track2, Amount, PINBlock, MACBlock, BankAccountType, SerialNo, TipAmount))
      return kFailed;
    std::string amount, accountType, serialNo;
    SecureText track2, pinBlock, macBlock;
    if (!ReadSecret(Track2, KEYSTREL_TEXT_SIZE, track2)) return kFailed;
    if (!ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount)) return kFailed;
    int32_t tip = 0;
    int32_t result = dispatch::PromptCanadianDebitPIN(
        hHandle, track2.str(), amount, Language, TransactionType, TipSupport,
        pinBlock.Out(KEYSTREL_TEXT_SIZE), macBlock.Out(KEYSTREL_TEXT_SIZE), &accountType, &serialNo,
        &tip);
    pinBlock.Settle();
    macBlock.Settle();
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_TEXT_SIZE);
    out.Write(MACBlock, macBlock.view(), KEYSTREL_TEXT_SIZE);
    out.Write(BankAccountType, accountType, KEYSTREL_ACCOUNT_TYPE_SIZE);
    out.Write(SerialNo, serialNo, KEYSTREL_SHORT_SIZE);
    *TipAmount = tip;
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitResponeValidation(
    uint32_t hHandle, int32_t Language, const char* MACBlock, const char* MSGKey,
    const char* PINKey, const char* MACKey, const char* ISOResponseCode,
    const char* BankResponseCode, const char* Balance, const char* MID, const char* TranDate,
    const char* TranTime, int32_t TransactionType, const char* ApprovalCode,
    const char* POSSequenceNo, char* MACResult) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(MACBlock, MSGKey, PINKey, MACKey, ISOResponseCode, BankResponseCode, Balance, MID,
                  TranDate, TranTime, ApprovalCode, POSSequenceNo, MACResult))
      return kFailed;
    std::string iso, bank, balance, mid, date, time, approval, sequence, macResult;
    SecureText macBlock, msgKey, pinKey, macKey;
    bool ok = ReadSecret(MACBlock, KEYSTREL_KEY_SIZE, macBlock) &&
              ReadSecret(MSGKey, KEYSTREL_KEY_SIZE, msgKey) &&
              ReadSecret(PINKey, KEYSTREL_KEY_SIZE, pinKey) &&
              ReadSecret(MACKey, KEYSTREL_KEY_SIZE, macKey) &&
              ReadText(ISOResponseCode, KEYSTREL_SHORT_SIZE, iso) &&
              ReadText(BankResponseCode, KEYSTREL_SHORT_SIZE, bank) &&
              ReadText(Balance, KEYSTREL_KEY_SIZE, balance) &&
              ReadText(MID, KEYSTREL_KEY_SIZE, mid) &&
              ReadText(TranDate, KEYSTREL_SHORT_SIZE, date) &&
              ReadText(TranTime, KEYSTREL_SHORT_SIZE, time) &&
              ReadText(ApprovalCode, KEYSTREL_SHORT_SIZE, approval) &&
              ReadText(POSSequenceNo, KEYSTREL_KEY_SIZE, sequence);
    int32_t result = kFailed;
    if (ok) {
      result = dispatch::GetCanadianDebitResponseValidation(
          hHandle, Language, macBlock.str(), msgKey.str(), pinKey.str(), macKey.str(), iso, bank,
          balance, mid, date, time, TransactionType, approval, sequence, &macResult);
      out.Write(MACResult, macResult, KEYSTREL_SHORT_SIZE);
    }
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitMACData(uint32_t hHandle, const char* MID,
                                          int32_t TransactionType, const char* Amount,
                                          const char* AccountType, const char* POSSequenceNo,
                                          const char* Track2, char* MACData) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(MID, Amount, AccountType, POSSequenceNo, Track2, MACData)) return kFailed;
    std::string mid, amount, accountType, sequence, macData;
    SecureText track2;
    bool ok = ReadText(MID, KEYSTREL_MAC_MID_SIZE, mid) &&
              ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount) &&
              ReadText(AccountType, KEYSTREL_SHORT_SIZE, accountType) &&
              ReadText(POSSequenceNo, KEYSTREL_KEY_SIZE, sequence) &&
              ReadSecret(Track2, KEYSTREL_MAC_TRACK2_SIZE, track2);
    int32_t result = kFailed;
    if (ok) {
      result = dispatch::GetCanadianDebitMACData(hHandle, mid, TransactionType, amount, accountType,
                                                 sequence, track2.str(), &macData);
      out.Write(MACData, macData, KEYSTREL_SHORT_SIZE);
    }
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitSerialNo(uint32_t hHandle, char* SerialNo) {
  return Boundary([&] {
    OutputTexts out;
    if (!SerialNo) return kFailed;
    std::string serialNo;
    int32_t result = dispatch::GetCanadianDebitSerialNo(hHandle, &serialNo);
    out.Write(SerialNo, serialNo, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

}  // namespace pinpad::exports
