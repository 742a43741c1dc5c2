// The prompt exports: card swipe and manual entry, debit or credit, yes/no, the PIN prompts,
// signature, the combined prompt, tips, fleet, display text and logo.
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/export_template.h"
#include "platform/ui_services.h"

namespace pinpad::dispatch {
namespace {

using namespace detail;

// PromptPINEx hands this to the pad when the working text is not all digits: a ccNum of "ABC" ends
// up as 2000000000000000.
constexpr const char* kPlaceholderCardNumber = "2000000000000000";

// Shared body of the swipe and manual exports: an empty manualOption means a swipe, a value means
// manual entry. The device fills card, and the fields are then protected before they go back
// unless the caller asked for raw data.
int32_t PromptCardCore(HWND hHandle, CardOutputs& card,
                       const std::optional<uint8_t>& manualOption) {
  // Tested before Prepare, so an option of 4 returns at once with card and the slide show
  // untouched; 0 to 3 go on.
  if (manualOption && *manualOption > 3) return kFunctionFailed;
  int32_t type;
  if (int32_t r = Prepare(hHandle, &type)) return r;
  // The marker arrives in Name, which is also an output, so it has to be read before Clear empties
  // the fields.
  const bool rawForCaller = IsCallerMarker(card.Name.view());
  card.Clear();
  // No return stands between this stop and the start at the end, so a missing device object or an
  // unsupported manual entry also reaches the restart.
  StopSlideShowFor(type);

  int32_t result;
  switch (RowOf(type).path) {
    case ExportPath::SecondGeneration:
      // The pad object is called directly here, without the window rule. The pad declared in the
      // condition stays in scope through both else branches.
      if (TPINPad* pad = DeviceObject(); !pad)
        result = kDeviceInitializationError;
      else if (manualOption)
        result =
            pad->PromptManualCardData(*manualOption, card.TrackData.Out(), card.Track1.Out(),
                                      card.Track2.Out(), card.Track3.Out(), card.CCNum.Out(),
                                      card.ExpMonth.Out(), card.ExpYear.Out(), card.Name.Out());
      else
        result = pad->PromptCardSwipe(card.TrackData.Out(), card.Track1.Out(), card.Track2.Out(),
                                      card.Track3.Out(), card.CCNum.Out(), card.ExpMonth.Out(),
                                      card.ExpYear.Out(), card.Name.Out());
      break;
    case ExportPath::StatusWindow:
      // Only the presence of the device object is tested; the work itself goes through the generic
      // driver's entries.
      if (!DeviceObject())
        result = kDeviceInitializationError;
      else if (manualOption)
        result = UnderWindowRule(hHandle, [&] {
          return CallDriver(Generic().PromptManualCardData, hHandle, *manualOption, card);
        });
      else
        result = UnderWindowRule(
            hHandle, [&] { return CallDriver(Generic().CardSwipe, hHandle, std::string(), card); });
      break;
    case ExportPath::Family:
      // Family pads are offered the swipe only, so manual entry is refused before any driver entry
      // is looked up.
      result = manualOption ? kFunctionNotSupported : UnderWindowRule(hHandle, [&] {
        return CallDriver(FamilyOf(type)->CardSwipe, hHandle, std::string(), card);
      });
      break;
    default: result = manualOption ? kFunctionNotSupported : kNoDeviceConfiguredResult;
  }
  // Runs after whichever branch was taken and before the fields are protected or cleared below.
  card.Settle();

  // A caller that sent the marker skips this block and gets the fields as the device call left
  // them, after a failure too. For the others the result can still change here, because
  // ProtectCardOutputs returns its own code.
  if (!rawForCaller) {
    if (result == kSuccess)
      result = ProtectCardOutputs(card);  // temporary id and masked number in place of the card
    else
      card.Clear();  // whatever a failed device call left, raw data never reaches this caller
  }
  StartSlideShowFor(type, kFromSettings);
  return result;
}

// The PIN prompt of both PIN exports once the working card number is settled.
int32_t PromptPINRoute(HWND hHandle, int32_t type, const std::string* title,
                       const std::string& cardNumber, const std::string& amount,
                       std::string* pinBlock, std::string* pinKey) {
  // A null title means that the caller gave none and each path picks its own default. An empty
  // title from PromptPINEx is not null, so it is passed on as empty.
  const DeviceTypeRow& row = RowOf(type);
  switch (row.path) {
    case ExportPath::SecondGeneration: {
      TPINPad* pad = DeviceObject();
      if (!pad) return kDeviceInitializationError;
      return pad->PromptDebitPIN(title ? *title : std::string(), cardNumber, amount, pinBlock,
                                 pinKey);
    }
    case ExportPath::StatusWindow: {
      if (!DeviceObject()) return kDeviceInitializationError;
      std::string t = title ? *title : std::string("Please enter your PIN");
      return UnderWindowRule(hHandle, [&] {
        return CallDriver(Generic().PromptDebitPIN, hHandle, t, cardNumber, amount, pinBlock,
                          pinKey);
      });
    }
    case ExportPath::Family: {
      // This flag is tested on the family path alone, and before the driver entry is fetched.
      if (row.noPIN) return kFunctionNotSupported;
      std::string t = title ? *title : std::string("Enter PIN");
      return UnderWindowRule(hHandle, [&] {
        return CallDriver(FamilyOf(type)->PromptDebitPIN, hHandle, t, cardNumber, amount, pinBlock,
                          pinKey);
      });
    }
    case ExportPath::None: break;
  }
  // A type without a path ends here with kDeviceNotConfigured, whereas the card prompts answer
  // kNoDeviceConfiguredResult in the same case.
  return kDeviceNotConfigured;
}

// Asks on the pad when its configured capabilities include the yes/no prompt, otherwise on the PC
// through the generic driver. PromptYesNo uses it for the route that has a pad object.
int32_t AskYesNo(TPINPad& pad, const std::string& text, bool* yesNo) {
  DeviceCaps caps;
  // The call takes an output pointer for each capability, though PromptYesNo is the one that
  // decides here.
  pad.GetConfiguredDeviceCapsEx2(
      &caps.DeviceType, &caps.DeviceName, &caps.DebitPIN, &caps.CardSwipe, &caps.Signature,
      &caps.PromptDebitCredit, &caps.PromptYesNo, &caps.DisplayText, &caps.ShowLogo,
      &caps.CanadianDebit, &caps.PromptTip, &caps.Future1, &caps.PromptManualCardData);
  if (caps.PromptYesNo) return pad.PromptYesNo(text, yesNo);
  return CallDriver(Generic().AskYesNoOnPC, text, yesNo);
}

}  // namespace

int32_t PromptCardSwipe(HWND hHandle, CardOutputs& card) noexcept {
  return RunExport("PINDevice_PromptCardSwipe", hHandle,
                   [&]() -> int32_t { return PromptCardCore(hHandle, card, std::nullopt); });
}

// The option is wrapped in an optional that holds a value, so option 0 still means manual entry
// and is not mistaken for a swipe.
int32_t PromptManualCardData(HWND hHandle, uint8_t promptOption, CardOutputs& card) noexcept {
  return RunExport("PINDevice_PromptManualCardData", hHandle,
                   [&]() -> int32_t { return PromptCardCore(hHandle, card, promptOption); });
}

// cardType is set to 0 before anything can fail, and PromptAll treats 0 as the PIN branch. The
// result must therefore be checked before cardType is used.
int32_t PromptDebitOrCredit(HWND hHandle, int32_t* cardType) noexcept {
  return RunExport("PINDevice_PromptDebitOrCredit", hHandle, [&]() -> int32_t {
    *cardType = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    return WithSlideShowStopped(type, [&] {
      return Route(
          hHandle, type, false, [&](TPINPad& pad) { return pad.PromptDebitOrCredit(cardType); },
          [&](const DriverEntries& d) {
            return CallDriver(d.PromptDebitOrCredit, hHandle, cardType);
          },
          FamilyOf(type), kDeviceNotConfigured);
    });
  });
}

int32_t PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) noexcept {
  return RunExport("PINDevice_PromptYesNo", hHandle, [&]() -> int32_t {
    *yesNo = false;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    return WithSlideShowStopped(type, [&]() -> int32_t {
      // Decided from the type's row before Route, so for these types neither the pad object nor a
      // driver entry is asked.
      if (RowOf(type).yesNoOnPC) {
        // The pad cannot ask: the question goes to the PC, owned by the window the rule gives.
        EnsureApplicationObject();
        // ApplicationWindow is read inside the lambda, while the window rule is in force; read
        // earlier, it could name a different owner.
        return UnderWindowRule(hHandle, [&]() -> int32_t {
          int answer =
              platform::ui().messageBoxOwned(Library().ApplicationWindow, text, "Question",
                                             platform::kMbYesNo | platform::kMbIconQuestion);
          *yesNo = answer == platform::kIdYes;
          // Yes and No both count as success; only *yesNo tells them apart.
          return kSuccess;
        });
      }
      return Route(
          hHandle, type, false, [&](TPINPad& pad) { return AskYesNo(pad, text, yesNo); },
          [&](const DriverEntries& d) { return CallDriver(d.PromptYesNo, hHandle, text, yesNo); },
          FamilyOf(type), kDeviceNotConfigured);
    });
  });
}

// Turns a masked number back into the stored one, then prompts with the type's default title. A
// number that is not masked is checked for length only.
int32_t PromptPIN(HWND hHandle, const std::string& ccNum, const std::string& amount,
                  std::string* pinBlock, std::string* pinKey) noexcept {
  return RunExport("PINDevice_PromptPIN", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    SecureText card(ccNum);
    // An overlong number is refused before the outputs are wiped and the slide show is stopped, so
    // this return changes neither.
    if (CharacterCount(card.view()) > kMaxCardNumberLength) return kInvalidCreditCardNumber;
    // Wiped before the prompt, so a refusal further down cannot hand back an earlier PIN block or
    // key.
    WipeText(*pinBlock);
    WipeText(*pinKey);
    StopSlideShowFor(type);
    if (IsMaskedCardNumber(card.view())) {
      std::optional<SecureText> stored = StoredCardNumber(card.view());
      if (!stored) return kInvalidCreditCardNumber;  // the slide show stays stopped
      card = *stored;
      // The first length check saw only the masked text, so the number from the store needs its
      // own.
      if (CharacterCount(card.view()) > kMaxCardNumberLength) return kInvalidCreditCardNumber;
    }
    // The temporary from PlainCopy lives until the end of this statement, so the text passed by
    // reference stays valid for the whole prompt.
    int32_t result =
        PromptPINRoute(hHandle, type, nullptr, PlainCopy(card).str(), amount, pinBlock, pinKey);
    // Reached whatever the prompt returned, so a failed PIN entry also gets here.
    StartSlideShowFor(type, kFromSettings);
    return result;
  });
}

// Differs from PromptPIN in taking a title, in reading a caller marker from pinKey, and in
// accepting a temporary id or other text in place of a card number.
int32_t PromptPINEx(HWND hHandle, const std::string& title, const std::string& ccNum,
                    const std::string& amount, std::string* pinBlock,
                    std::string* pinKey) noexcept {
  return RunExport("PINDevice_PromptPINEx", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    SecureText card(ccNum);
    // Has to be worked out before pinKey is wiped, since the marker arrives in that output. When
    // it is true the store is not consulted.
    const bool keepAsGiven = IsCallerMarker(*pinKey) || StartsWithText(card.view(), kTempIDPrefix);
    WipeText(*pinBlock);
    WipeText(*pinKey);
    StopSlideShowFor(type);
    if (!keepAsGiven && IsMaskedCardNumber(card.view())) {
      std::optional<SecureText> stored = StoredCardNumber(card.view());
      if (!stored) return kInvalidCreditCardNumber;  // the slide show stays stopped
      card = *stored;
    }
    // The pad needs digits: a temporary id or any other text becomes a placeholder number.
    if (!AllDigits(card.view())) card.assign(kPlaceholderCardNumber);
    // Placed after the lookup and the replacement, so it measures the text the pad would really
    // get. Unlike the first check in PromptPIN, a refusal here comes after the outputs were wiped
    // and the slide show stopped.
    if (CharacterCount(card.view()) > kMaxCardNumberLength) return kInvalidCreditCardNumber;
    int32_t result =
        PromptPINRoute(hHandle, type, &title, PlainCopy(card).str(), amount, pinBlock, pinKey);
    StartSlideShowFor(type, kFromSettings);
    return result;
  });
}

int32_t PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                        bool displayCapturedSignature) noexcept {
  return RunExport("PINDevice_PromptSignature", hHandle, [&]() -> int32_t {
    // Cleared before Prepare, so a call refused there or for noSignature returns an empty name.
    fileName->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    return WithSlideShowStopped(type, [&]() -> int32_t {
      if (RowOf(type).noSignature) return kFunctionNotSupported;
      return Route(
          hHandle, type, false,
          [&](TPINPad& pad) {
            return pad.PromptSignature(title, fileName, displayCapturedSignature);
          },
          [&](const DriverEntries& d) {
            return CallDriver(d.PromptSignature, hHandle, title, fileName,
                              displayCapturedSignature);
          },
          FamilyOf(type), kNoDeviceConfiguredResult);
    });
  });
}

// Runs the single prompts in order: optional swipe, optional debit or credit question, then the
// PIN for cardType 0 or the signature for 1. The first failure ends the sequence with its code.
// The nested exports each call Prepare and handle the slide show themselves.
int32_t PromptAll(HWND hHandle, const std::string& amount, bool promptCardSwipe,
                  bool promptDebitOrCredit, bool promptSignature, CardOutputs& card,
                  int32_t* cardType, std::string* pinBlock, std::string* pinKey,
                  const std::string& sigTitle, std::string* sigFileName,
                  bool* sigAvailable) noexcept {
  return RunExport("PINDevice_PromptAll", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    const DeviceTypeRow& row = RowOf(type);
    // Refused before any output is cleared, so the caller's values are still intact.
    if (row.noCombined) return kFunctionNotSupported;

    std::optional<SecureText> marker;
    // Copied because the wipe below empties pinKey, while the marker is still needed for the later
    // steps.
    if (IsCallerMarker(*pinKey)) marker.emplace(*pinKey);
    // CCNum is left out on purpose: without a swipe it is the caller's input and is checked
    // further down. cardType is kept for the same reason.
    for (SecureText* field : {&card.TrackData, &card.Track1, &card.Track2, &card.Track3,
                              &card.ExpMonth, &card.ExpYear, &card.Name})
      field->clear();
    for (std::string* field : {pinBlock, pinKey, sigFileName}) WipeText(*field);
    *sigAvailable = false;
    StopSlideShowFor(type);

    if (row.path == ExportPath::None) return kNoDeviceConfiguredResult;
    // Checks of the caller's values; after them the slide show stays stopped.
    std::string formatted = amount;
    // The formatted copy serves this check only; PromptPIN later receives amount as the caller
    // wrote it.
    if (!FormatAmountText(formatted)) return kInvalidPurchaseAmount;
    if (!promptCardSwipe) {
      // A masked number is turned back through the store before it is checked.
      SecureText number(card.CCNum);
      // Only the local copy is turned back. card.CCNum keeps its masked text, and PromptPIN
      // repeats the lookup when it needs the number.
      if (IsMaskedCardNumber(number.view())) {
        std::optional<SecureText> stored = StoredCardNumber(number.view());
        if (!stored) return kInvalidCreditCardNumber;
        number = *stored;
      }
      // The length and validity tests apply to the stored number when the caller gave a masked
      // one.
      if (CharacterCount(number.view()) > kMaxCardNumberLength || !IsValidCardNumber(number.view()))
        return kInvalidCreditCardNumber;
    }
    // Without the question cardType is an input, so a value such as 2 is refused before the device
    // is used.
    if (!promptDebitOrCredit && *cardType != 0 && *cardType != 1) return kInvalidCardType;

    if (promptCardSwipe) {
      if (marker) card.Name = *marker;  // the swipe then gives raw data
      // Without the marker a successful swipe leaves a masked number in CCNum, which PromptPIN
      // then resolves through the store.
      if (int32_t r = PromptCardSwipe(hHandle, card)) return r;
    }
    // The answer replaces whatever cardType the caller passed in, which is why that value was not
    // checked in this case.
    if (promptDebitOrCredit)
      if (int32_t r = PromptDebitOrCredit(hHandle, cardType)) return r;

    if (*cardType == 0) {
      if (marker) *pinKey = marker->str();
      int32_t result = PromptPIN(hHandle, PlainCopy(card.CCNum).str(), amount, pinBlock, pinKey);
      if (result == kSuccess) {
        *sigAvailable = false;
        StartSlideShowFor(type, kFromSettings);
      }
      return result;
    }
    if (*cardType == 1) {
      // Credit without a signature step is still a success. The caller has to read sigAvailable,
      // not the result, to know whether a signature file exists.
      if (row.combinedSkipsSignature || !promptSignature) {
        *sigAvailable = false;
        return kSuccess;
      }
      int32_t result = PromptSignature(hHandle, sigTitle, sigFileName, true);
      if (result == kSuccess) {
        *sigAvailable = true;
        StartSlideShowFor(type, kFromSettings);
      }
      return result;
    }
    // Reached only when the debit or credit prompt itself stored something other than 0 or 1,
    // since a value from the caller was checked above.
    StartSlideShowFor(type, kFromSettings);
    return kSuccess;
  });
}

int32_t PromptTip(HWND hHandle, int32_t* tipAmount) noexcept {
  return RunExport("PINDevice_PromptTip", hHandle, [&]() -> int32_t {
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    return WithSlideShowStopped(
        type,
        [&] {
          // The family entries are passed as null and the last argument is kFunctionNotSupported,
          // unlike the debit or credit prompt, which passes FamilyOf(type) and
          // kDeviceNotConfigured. PromptTipEx and PromptFleet do the same.
          return Route(
              hHandle, type, false, [&](TPINPad& pad) { return pad.PromptTip(tipAmount); },
              [&](const DriverEntries& d) { return CallDriver(d.PromptTip, hHandle, tipAmount); },
              nullptr, kFunctionNotSupported);
        },
        0);
  });
}

int32_t PromptTipEx(HWND hHandle, int32_t language, const std::string& amount,
                    int32_t* tipAmount) noexcept {
  return RunExport("PINDevice_PromptTipEx", hHandle, [&]() -> int32_t {
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Comes after Prepare, so a device error is reported ahead of a bad language, and before the
    // slide show is stopped.
    if (!ValidLanguage(language)) return kFunctionFailed;
    return WithSlideShowStopped(
        type,
        [&] {
          return Route(
              hHandle, type, false,
              [&](TPINPad& pad) { return pad.PromptTipEx(language, amount, tipAmount); },
              [&](const DriverEntries& d) {
                return CallDriver(d.PromptTipEx, hHandle, language, amount, tipAmount);
              },
              nullptr, kFunctionNotSupported);
        },
        0);
  });
}

int32_t PromptFleet(HWND hHandle, uint16_t promptNumber, std::string* value) noexcept {
  return RunExport("PINDevice_PromptFleet", hHandle, [&]() -> int32_t {
    value->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Prompts 0 to 3 are accepted; 4 fails here without stopping the slide show.
    if (promptNumber > 3) return kFunctionFailed;
    return WithSlideShowStopped(
        type,
        [&] {
          // The pad object is not used on its own route: the lambda ignores it and calls the free
          // function Keystrel2PromptFleet.
          return Route(
              hHandle, type, false,
              [&](TPINPad&) { return Keystrel2PromptFleet(promptNumber, value); },
              [&](const DriverEntries& d) {
                return CallDriver(d.PromptFleet, hHandle, promptNumber, value);
              },
              nullptr, kFunctionNotSupported);
        },
        0);
  });
}

int32_t DisplayText(HWND hHandle, const std::string& text) noexcept {
  return RunExport("PINDevice_DisplayText", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    StopSlideShowFor(type);  // the pad keeps the text: no restart
    const DeviceTypeRow& row = RowOf(type);
    // The first two paths share the generic driver entry and need the device object to have been
    // made; family pads use their own entry under the window rule.
    switch (row.path) {
      case ExportPath::SecondGeneration:
      case ExportPath::StatusWindow:
        // Called directly, without a window and without changing the application window.
        if (!MadeDeviceObject(type)) return kDeviceInitializationError;
        return CallDriver(Generic().DisplayText, hHandle, text);
      case ExportPath::Family:
        // By now the slide show is already stopped, so it stays stopped even though nothing is
        // displayed.
        if (row.noDisplay) return kFunctionNotSupported;
        return UnderWindowRule(
            hHandle, [&] { return CallDriver(FamilyOf(type)->DisplayText, hHandle, text); });
      case ExportPath::None: break;
    }
    return kNoDeviceConfiguredResult;
  });
}

int32_t ShowLogo(HWND hHandle) noexcept {
  return RunExport("PINDevice_ShowLogo", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // The support checks sit inside the wrapper, so a type with noLogo or without a path is
    // refused only after the slide show was stopped.
    return WithSlideShowStopped(type, [&]() -> int32_t {
      const DeviceTypeRow& row = RowOf(type);
      switch (row.path) {
        case ExportPath::SecondGeneration:  // through the generic status window too
        case ExportPath::StatusWindow:
          // Uses StatusWindowCall where the family path uses the plain window rule, so the two
          // groups show the logo under different window handling.
          return StatusWindowCall(hHandle, type, false,
                                  [&] { return CallDriver(Generic().ShowLogo, hHandle); });
        case ExportPath::Family:
          if (row.noLogo) return kFunctionNotSupported;
          return UnderWindowRule(hHandle,
                                 [&] { return CallDriver(FamilyOf(type)->ShowLogo, hHandle); });
        case ExportPath::None: break;
      }
      return kNoDeviceConfiguredResult;
    });
  });
}

}  // namespace pinpad::dispatch
