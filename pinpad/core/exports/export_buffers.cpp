/*
 * Translates calls made with raw char buffers, byte flags and integers into calls on the dispatch
 * layer, which works with std::string, bool and small structs. Where pointers are involved the
 * work runs inside Boundary in a fixed order: null checks, input texts, the dispatch call, then
 * the outputs, so a refused call reaches no driver. Output texts pass through one OutputTexts per
 * call, and its Result has the last word: a text that did not fit turns the dispatch result into
 * 4. Calls without pointers go straight to dispatch. The only state kept between calls is the
 * message text in PINDevice_GetResultMessage.
 */
#include "pinpad/core/exports/export_buffers.h"

#include "pinpad/core/exports/export_boundary.h"

namespace pinpad::exports {

using namespace boundary;

// ---- Opening, closing, configuration ----

void PINDevice_EditSetup(uint32_t hHandle) { dispatch::EditSetup(hHandle); }

// Forwards without Boundary, since there is no pointer to check and no text to convert; the caller
// gets the dispatch result unchanged.
int32_t PINDevice_Init(uint32_t hHandle) { return dispatch::Init(hHandle); }

int32_t PINDevice_Close(uint32_t hHandle) { return dispatch::Close(hHandle); }

int32_t PINDevice_Reset(uint32_t hHandle) { return dispatch::Reset(hHandle); }

int32_t PINDevice_GetConfiguredDevice() { return dispatch::GetConfiguredDevice(); }

// Parks the converted message in a static string so that a plain pointer can be returned and the
// caller has nothing to free. The next call overwrites that string, so a caller who still needs an
// earlier message must copy it first.
const char* PINDevice_GetResultMessage(int32_t ResultCode) {
  // Held by the library until the next call.
  static std::mutex mutex;
  static std::string text;
  std::lock_guard lock(mutex);
  try {
    text = platform::utf8ToAnsi(dispatch::GetResultMessage(ResultCode));
  } catch (...) {
    // A failed lookup or conversion ends as an empty string, so the caller gets neither a null
    // pointer nor an exception.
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
  // The widest of the three capability queries; the two shorter ones end up here. All seventeen
  // pointers must be given, the Future ones included, or the call is refused before dispatch is
  // asked.
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit,
                  PromptYesNo, DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1,
                  PromptManualCardData, Future2, Future3, Future4, Future5))
      return kFailed;
    DeviceCaps caps;
    // The result is not tested before the copying below, so even a failing call fills the outputs
    // with what caps holds.
    int32_t result = dispatch::GetConfiguredDeviceCapsEx2(caps);
    *DeviceType = caps.DeviceType;
    // DeviceName is the only output that goes through out. If it does not fit, Result gives 4 and
    // wipes that text, while DeviceType and the flags keep the values written here.
    out.Write(DeviceName, caps.DeviceName, KEYSTREL_TEXT_SIZE);
    // The flag parameters share one type, so the compiler cannot notice a swapped pair:
    // destination and field must carry the same name. Future1 comes before PromptManualCardData in
    // the parameter list, which is easy to miss.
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
  // Twelve pointers from the caller and these five make the seventeen the wider query insists on.
  // They have to be real addresses, as a null would be refused; the values that arrive in them are
  // dropped.
  uint8_t manual = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
  return PINDevice_GetConfiguredDeviceCapsEx2(
      DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo,
      DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1, &manual, &f2, &f3, &f4, &f5);
}

int32_t PINDevice_GetConfiguredDeviceCaps(int32_t* DeviceType, char* DeviceName, uint8_t* DebitPIN,
                                          uint8_t* CardSwipe, uint8_t* Signature,
                                          uint8_t* PromptDebitCredit) {
  // Six pointers from the caller and six locals give the twelve of the next wider query, which
  // adds five more. A null DeviceName passed here travels down both steps and comes back as 4.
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
  // Same scheme as PINDevice_GetConfiguredDeviceCapsEx2 with its own struct and fourteen pointers.
  // The spare flags start at Future2; there is no Future1 here.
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
    // CardPrompt does the work shared by both card prompts: it takes the eight destinations and a
    // callback that fills a CardOutputs. A null destination gives 4 without the callback running.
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
          // PromptOption goes on as the raw byte, neither range-checked nor reduced to a bool
          // here, unlike the flags of PINDevice_PromptAll.
          return dispatch::PromptManualCardData(hHandle, PromptOption, card);
        });
  });
}

int32_t PINDevice_PromptDebitOrCredit(uint32_t hHandle, int32_t* CardType) {
  return Boundary([&] {
    // The lambda declares no return type, so its returns must agree exactly: kFailed has to be an
    // int32_t like the dispatch result.
    if (!CardType) return kFailed;
    // Dispatch writes to a local that starts at 0, so the value the caller had in *CardType is not
    // read. It is replaced even when the result reports a failure.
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
    // The limit counts the terminator: KEYSTREL_TEXT_SIZE - 1 characters pass and one more is
    // refused, with *YesNo left as it was.
    if (!ReadText(Text, KEYSTREL_TEXT_SIZE, text)) return kFailed;
    bool yesNo = false;
    int32_t result = dispatch::PromptYesNo(hHandle, text, &yesNo);
    // An unanswered prompt also yields 0 here, because yesNo starts false. Only the result tells a
    // "no" from a failure.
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
    // The card number has no refusal branch of its own: one longer than 24 characters makes the
    // call end with 9, not with the 4 of an over-long text.
    SecureText card(ReadCardNumber(CCNum));
    SecureText pinBlock, pinKey;
    // The PlainCopy temporary lives until the end of this full expression, so the string it lends
    // stays valid throughout the dispatch call.
    int32_t result =
        dispatch::PromptPIN(hHandle, PlainCopy(card).str(), amount, pinBlock.Out(KEYSTREL_PIN_SIZE),
                            pinKey.Out(KEYSTREL_PIN_SIZE));
    // Settle belongs after the last write through the Out pointers and before view() reads the
    // texts for copying.
    pinBlock.Settle();
    pinKey.Settle();
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_PIN_SIZE);
    out.Write(PINKey, pinKey.view(), KEYSTREL_PIN_SIZE);
    return out.Result(result);
  });
}

// Differs from PINDevice_PromptPIN in the title and in PINKey, which is both input and output
// here. The buffer must hold a terminated string on entry; a caller with nothing to pass puts an
// empty one there.
int32_t PINDevice_PromptPINEx(uint32_t hHandle, const char* Title, const char* CCNum,
                              const char* Amount, char* PINBlock, char* PINKey) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Title, CCNum, Amount, PINBlock, PINKey)) return kFailed;
    std::string title, amount;
    SecureText pinBlock, pinKey;  // PINKey is read: it may carry the caller marker
    // The title is limited by KEYSTREL_PIN_SIZE, not by the KEYSTREL_TEXT_SIZE that applies to the
    // signature titles.
    if (!ReadText(Title, KEYSTREL_PIN_SIZE, title) ||
        !ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount) ||
        !ReadSecret(PINKey, KEYSTREL_PIN_SIZE, pinKey))
      return kFailed;
    SecureText card(ReadCardNumber(CCNum));
    // pinKey serves both directions: ReadSecret loaded it above, and Out lends the same object to
    // dispatch for the answer.
    int32_t result =
        dispatch::PromptPINEx(hHandle, title, PlainCopy(card).str(), amount,
                              pinBlock.Out(KEYSTREL_PIN_SIZE), pinKey.Out(KEYSTREL_PIN_SIZE));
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
    // Any non-zero byte counts as true, so 1 and 255 both ask for the captured signature to be
    // shown.
    int32_t result =
        dispatch::PromptSignature(hHandle, title, &fileName, DisplayCapturedSignature != 0);
    out.Write(FileName, fileName, KEYSTREL_FILE_NAME_SIZE);
    return out.Result(result);
  });
}

// Runs the card, PIN and signature prompts as one call. CCNum, CardType and PINKey are read as
// well as written, so they must be valid on entry. With PromptCardSwipe 0, CCNum
// "4111111111111111" and CardType 0, the PIN prompt runs for that number and CCNum comes back
// unchanged.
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
    // Seeds the number for a call that does not swipe; without it the PIN prompt would have no
    // card to work on.
    card.CCNum = ReadCardNumber(CCNum);
    // Starts from the caller's value, unlike PINDevice_PromptDebitOrCredit, since the type may
    // already be known.
    int32_t cardType = *CardType;
    bool sigAvailable = false;
    int32_t result =
        dispatch::PromptAll(hHandle, amount, PromptCardSwipe != 0, PromptDebitOrCredit != 0,
                            PromptSignature != 0, card, &cardType, pinBlock.Out(KEYSTREL_TEXT_SIZE),
                            pinKey.Out(KEYSTREL_TEXT_SIZE), sigTitle, &sigFileName, &sigAvailable);
    card.Settle();
    pinBlock.Settle();
    pinKey.Settle();
    // The order is positional: eight destinations, then the sizes for track data, single tracks,
    // card number, expiry and name. One expiry size covers month and year. It is four bytes, so
    // "12" fits, while "2031" needs five with its terminator and fails the call.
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
    // The prompts have already run by now, so a 4 from here means the answers could not be
    // delivered, not that nothing happened. One text that does not fit wipes all eleven; CardType
    // and SigAvailable keep their values.
    return out.Result(result);
  });
}

int32_t PINDevice_PromptTip(uint32_t hHandle, int32_t* TipAmount) {
  return Boundary([&] {
    if (!TipAmount) return kFailed;
    int32_t tip = 0;
    // As tip starts at 0, a prompt that sets nothing reports a tip of 0 instead of leaving the
    // caller's old amount in place.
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
    // Language is handed on without a range check; only the amount text is examined here.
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
    // PromptNumber is passed on unchecked. The answer arrives as UTF-8 and is converted on the way
    // out, so its length in the buffer can be smaller than value.size().
    int32_t result = dispatch::PromptFleet(hHandle, PromptNumber, &value);
    out.Write(Value, value, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

int32_t PINDevice_DisplayText(uint32_t hHandle, const char* Text) {
  return Boundary([&] {
    if (!Text) return kFailed;
    std::string text;
    // Display texts have a size limit of their own, separate from the one for questions and
    // titles.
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
    // Copied whatever the result is: after a failure that set nothing, the caller finds an empty
    // text.
    out.Write(MID, mid, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

}  // namespace pinpad::exports
