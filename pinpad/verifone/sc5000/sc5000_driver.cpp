/*
 * Drives the SC5000 pad for the library's calls, turning each into a request to a status window
 * and the outcome into a numeric result. RunWindow is the common path: it fills a window's fields,
 * posts one message, runs the window and reads the outputs before the window is freed.
 * Library().DeviceInitialized is the state shared between calls: Init and Close write it, and
 * EnsureInitialized reads it to open the pad on first need. Calls that check the configured device
 * do so before initialising, so another device's settings are refused without a window being
 * opened.
 */
#include "pinpad/verifone/sc5000/sc5000_driver.h"

#include <QLabel>
#include <QPushButton>
#include <exception>
#include <functional>
#include <memory>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/card_dialogs.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "pinpad/verifone/sc5000/sc5000_status_form.h"

namespace pinpad {
namespace {

using sc5000::TfrmSC5000Status;
using Window = TfrmSC5000Status;
namespace cd = canadian_debit;

// Reads the stored name afresh at each call, so a device change in the settings takes effect at
// once.
int32_t ConfiguredType() {
  std::string name;
  ReadConfiguredDeviceName(name);
  return DeviceTypeFromDisplayName(name);
}

// 5 when no device is configured, 6 for another one, else 0.
int32_t CheckConfigured(bool noDeviceIsFive) {
  const int32_t type = ConfiguredType();
  if (type == kVeriFoneSC5000) return kSuccess;
  return noDeviceIsFive && type == kNoDeviceConfigured ? kNoDeviceConfiguredResult
                                                       : kDeviceNotConfigured;
}

// The initialised step: initialises the pad first when the library has not; 7 when that fails.
int32_t EnsureInitialized(HWND hHandle) {
  if (Library().DeviceInitialized) return kSuccess;
  // Any failure of SC5000_Init becomes 7, even its 6 for another device. Callers that want 5 or 6
  // told apart must call CheckConfigured first.
  return SC5000_Init(hHandle) == kSuccess ? kSuccess : kDeviceInitializationError;
}

// One window for the call, under the window rule: `fill` writes the fields (and may lay the
// window out), the message runs, `read` takes the outputs; the window result. The window is
// freed on every path.
int RunWindow(HWND hHandle, int message, const std::function<void(Window&)>& fill,
              const std::function<void(Window&, int)>& read = {}) {
  // Set up before the window is made, because the window takes its parent from
  // Library().ApplicationWindow.
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  EnsureApplicationObject();
  auto window = std::make_unique<Window>(platform::widgetOf(Library().ApplicationWindow));
  if (fill) fill(*window);
  window->PostRequest(message);
  const int result = window->RunModal();
  // Runs whatever the result, so a callback must test the result itself before it takes outputs
  // that are valid only on success.
  if (read) read(*window, result);
  return result;
}

// The function's body; an error inside gives `onError`, traced with the function's name.
template <class Body>
int32_t Guarded(const char* function, int32_t onError, Body&& body) {
  // Result codes returned by the body pass through unchanged; only a thrown std::exception becomes
  // onError.
  try {
    return body();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string(function) + ": " + e.what());
    return onError;
  }
}

// Keeps 1 and 2 and turns any other value into 1, so 0 and 3 both give 1.
int32_t LanguageOrEnglish(int32_t language) {
  return language == 1 || language == 2 ? language : 1;
}

}  // namespace

// --- Opening and closing -----------------------------------------------------------------------

int32_t SC5000_Init(HWND hHandle) {
  // With false, a missing device gives 6 just as another device does.
  if (int32_t r = CheckConfigured(false)) return r;
  const int result = RunWindow(hHandle, Window::kMsgInitPINPad, {});
  // Written on failure too, so a failed second initialisation clears the flag and the next call
  // tries again.
  Library().DeviceInitialized = result == Window::kSuccess;
  return Library().DeviceInitialized ? kSuccess : kDeviceInitializationError;
}

int32_t SC5000_Close(HWND hHandle) {
  if (int32_t r = CheckConfigured(false)) return r;
  {
    // Closing needs the window object but no modal run, so it bypasses RunWindow. The block frees
    // the window and ends the scope before the flag is cleared.
    ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
    EnsureApplicationObject();
    Window window(platform::widgetOf(Library().ApplicationWindow));
    window.ClosePINPad();
  }
  Library().DeviceInitialized = false;
  return kSuccess;
}

int32_t SC5000_Reset(HWND hHandle) {
  if (int32_t r = CheckConfigured(true)) return r;
  // Comes after the device check, so a missing device is reported as 5 and another one as 6, not
  // as the 7 of a failed initialisation.
  if (int32_t r = EnsureInitialized(hHandle)) return r;
  RunWindow(hHandle, Window::kMsgResetPad, {});
  return kSuccess;
}

// Asks only the operator, so it needs neither a configured pad nor an initialised one. On cancel,
// cardType keeps the value it had.
int32_t SC5000_PromptDebitOrCredit(HWND hHandle, int32_t* cardType) {
  const int32_t chosen = RunCardTypeDialog(hHandle);
  if (chosen == kCardTypeCanceled) return kFunctionCanceled;
  *cardType = chosen;
  return kSuccess;
}

int32_t SC5000_GetCanadianDebitDeviceCaps(CanadianDebitCaps& caps) {
  // Cleared first, so a refused call leaves the defaults and not the caller's earlier contents.
  caps = CanadianDebitCaps{};
  try {
    // Here another device also gives 5, not 6, and so does an error while reading the settings.
    if (ConfiguredType() != kVeriFoneSC5000) return kNoDeviceConfiguredResult;
  } catch (const std::exception&) {
    return kNoDeviceConfiguredResult;
  }
  caps.DeviceType = kVeriFoneSC5000;
  caps.DeviceName = std::string(sc5000::kDeviceName);
  caps.CanadianDebitPIN = caps.Swipe = caps.ResponseValidation = caps.InitIdlePrompt =
      caps.DisplayResponse = caps.AdvisePrinterDown = caps.MACData = caps.GetMID = true;
  return kSuccess;
}

// --- Prompts -----------------------------------------------------------------------------------

int32_t SC5000_PromptCanadianDebitPIN(HWND hHandle, const std::string& track2,
                                      const std::string& amount, int32_t language,
                                      int32_t transactionType, int32_t tipSupport,
                                      std::string* pinBlock, std::string* macBlock,
                                      std::string* bankAccountType, std::string* serialNo,
                                      int32_t* tipAmount) {
  // Wiped before any check, so no refusal or error can leave an earlier PIN block or MAC in the
  // caller's strings.
  for (std::string* out : {pinBlock, macBlock, bankAccountType, serialNo}) WipeText(*out);
  *tipAmount = 0;
  return Guarded("SC5000_PromptCanadianDebitPIN", kFunctionFailed, [&]() -> int32_t {
    // The check works on a copy; the window receives the amount exactly as the caller passed it.
    std::string checked = amount;
    if (int32_t refused = cd::CheckDebitAmount(checked)) return refused;
    // Blank means that no character lies above the space, so "" and " \r\n" are both refused. The
    // cast matters where char is signed: a byte such as 0xE9 would otherwise be negative and count
    // as blank.
    bool blank = true;
    for (char c : track2) blank = blank && static_cast<unsigned char>(c) <= ' ';
    if (blank) return kInvalidTrack2;
    if (int32_t r = CheckConfigured(true)) return r;
    if (int32_t r = EnsureInitialized(hHandle)) return r;

    // The result stays at this value unless the callback below recognises the outcome, so an
    // unlisted response status is a plain failure.
    int32_t result = kFunctionFailed;
    RunWindow(
        hHandle, Window::kMsgPINEntry,
        [&](Window& w) {
          w.Track2 = track2;
          w.Amount = amount;
          w.Language = language;
          w.TransactionType = transactionType;
          w.TipSupport = tipSupport;
        },
        [&](Window& w, int windowResult) {
          if (windowResult == Window::kSuccess) {
            // Copied here because the views point into the window, which is freed when RunWindow
            // returns.
            pinBlock->assign(w.PINBlock.view());
            macBlock->assign(w.MACValue.view());
            *bankAccountType = w.BankAccountType;
            *serialNo = w.SerialNo;
            *tipAmount = StrToIntDef(w.TipText, 0);
            result = kSuccess;
          } else if (w.Cancelled || w.ResponseStatus == "03" || w.ResponseStatus == "02") {
            result = kFunctionCanceled;
          } else if (w.ResponseStatus == "06") {
            // Reached only if the window was not cancelled, since cancellation is tested first and
            // wins over status "06".
            result = kInvalidTrack2;
          }
        });
    return result;
  });
}

int32_t SC5000_TestOnPort(HWND hHandle, int32_t comPort) {
  // Refused before a window is opened; the range also lets the port fit the 16-bit field below.
  if (comPort < 1 || comPort > 9) return kFunctionFailed;
  // Works before any device is configured or initialised: the port comes from the caller and
  // neither check is made.
  const int result = RunWindow(hHandle, Window::kMsgTestPINPad, [&](Window& w) {
    w.ComPortNumber = static_cast<uint16_t>(comPort);
  });
  if (result == Window::kSuccess) {
    SC5000_Close(hHandle);  // 6 without touching anything when another device is configured
    return kSuccess;
  }
  // Silence on the port gives 7; every other unsuccessful end counts as cancelled.
  return result == Window::kNoCommunication ? kDeviceInitializationError : kFunctionCanceled;
}

int32_t SC5000_CardSwipe(HWND hHandle, const std::string&, CardOutputs& card) {
  card.Clear();
  if (int32_t r = CheckConfigured(true)) return r;
  if (int32_t r = EnsureInitialized(hHandle)) return r;
  // The checks above stay outside the guard, so their 5, 6 or 7 is returned before the card
  // outputs are touched again.
  const int32_t result = Guarded("SC5000_CardSwipe", kFunctionCanceled, [&]() -> int32_t {
    const int ended = RunWindow(
        hHandle, Window::kMsgCardSwipe,
        [](Window& w) { w.lblStatus->setText(QStringLiteral("Waiting for Card Swipe")); },
        [&](Window& w, int windowResult) {
          if (windowResult != Window::kSuccess) return;
          // Moving is fine because the window is not used again after this callback.
          card.TrackData = std::move(w.SwipeData);
          card.Track1 = std::move(w.Track1Out);
          card.Track2 = std::move(w.Track2Out);
          card.CCNum = std::move(w.CCNum);
          card.ExpMonth = std::move(w.ExpMonth);
          card.ExpYear = std::move(w.ExpYear);
          card.Name = std::move(w.Name);
        });
    return ended == Window::kSuccess ? kSuccess : kFunctionCanceled;
  });
  // Clears a second time because an error after the callback began could leave the outputs partly
  // filled.
  if (result != kSuccess) card.Clear();
  return result;
}

// --- Host exchanges ----------------------------------------------------------------------------

int32_t SC5000_GetCanadianDebitResponeValidation(
    HWND hHandle, int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string&, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo, std::string* macResult) {
  // Emptied before the checks, so a refused call leaves no earlier status to be mistaken for a new
  // one.
  macResult->clear();
  if (int32_t r = CheckConfigured(false)) return r;
  if (int32_t r = EnsureInitialized(hHandle)) return r;
  return Guarded("SC5000_GetCanadianDebitResponeValidation", kFunctionFailed, [&]() -> int32_t {
    const int result = RunWindow(
        hHandle, Window::kMsgResponseValidation,
        [&](Window& w) {
          w.Language = language;
          w.MACBlock = macBlock;
          w.MSGKey = msgKey;
          w.PINKey = pinKey;
          w.MACKey = macKey;
          w.ISOResponseCode = isoResponseCode;
          w.BankResponseCode = bankResponseCode;
          w.MID = mid;
          w.TranDate = tranDate;
          w.TranTime = tranTime;
          w.TransactionType = transactionType;
          w.ApprovalCode = approvalCode;
          w.POSSequenceNo = posSequenceNo;
          // Called once the fields are filled, before the request is posted and the window run.
          w.HideForExchange();
        },
        [&](Window& w, int) { *macResult = w.ResponseStatus; });
    // macResult has been given the response status on either outcome, so a caller can read it
    // after a failure as well.
    return result == Window::kSuccess ? kSuccess : kFunctionFailed;
  });
}

int32_t SC5000_GetCanadianDebitMACData(HWND hHandle, const std::string& mid,
                                       int32_t transactionType, const std::string& amount,
                                       const std::string& accountType,
                                       const std::string& posSequenceNo, const std::string& track2,
                                       std::string* macData) {
  std::string checked = amount;
  // Only a negative amount is refused here; other outcomes of the format check go on. The
  // reformatted copy is dropped and the window gets the caller's text.
  if (cd::FormatDebitAmount(checked) == cd::AmountCheck::Negative) return kInvalidPurchaseAmount;
  return Guarded("SC5000_GetCanadianDebitMACData", kFunctionFailed, [&]() -> int32_t {
    const int result = RunWindow(
        hHandle, Window::kMsgMacData,
        [&](Window& w) {
          w.MID = mid;
          w.TransactionType = transactionType;
          w.Amount = amount;
          w.AccountType = accountType;
          w.POSSequenceNo = posSequenceNo;
          w.Track2 = track2;
          w.HideForExchange();
        },
        [&](Window& w, int windowResult) {
          // On failure macData is left as the caller passed it, unlike the PIN prompt's outputs,
          // which are wiped at the start.
          if (windowResult == Window::kSuccess) macData->assign(w.MACData.view());
        });
    return result == Window::kSuccess ? kSuccess : kFunctionFailed;
  });
}

// Makes no device or initialisation check of its own, so the caller sees to that first, as
// SC5000_GetDeviceMID does. serialNo changes only on success.
int32_t SC5000_GetCanadianDebitSerialNo(HWND hHandle, std::string* serialNo) {
  const int result = RunWindow(
      hHandle, Window::kMsgSerialNo, [](Window& w) { w.HideForExchange(); },
      [&](Window& w, int windowResult) {
        if (windowResult == Window::kSuccess) *serialNo = w.SerialNo;
      });
  return result == Window::kSuccess ? kSuccess : kFunctionFailed;
}

int32_t SC5000_GetDeviceMID(HWND hHandle, std::string* mid) {
  int32_t port = 0;
  // A configured id is returned without touching the pad; the port arrives from the same settings
  // read and plays no part.
  ReadSC5000Settings(port, *mid);
  if (!mid->empty()) return kSuccess;
  // No merchant id configured: "70" and the pad's serial number.
  if (int32_t r = EnsureInitialized(hHandle)) return r;
  std::string serial;
  // On failure *mid is still empty, because a configured id would have returned above. A serial
  // number of "123" would give "70123".
  if (int32_t r = SC5000_GetCanadianDebitSerialNo(hHandle, &serial)) return r;
  *mid = "70" + serial;
  return kSuccess;
}

// The meaning of value1 and value2 depends on the operation: 2 takes them as the bank and ISO
// response codes, in that order, 4 takes them as two texts, and 1 and 3 ignore them.
int32_t SC5000_CanadianDebitOperation(HWND hHandle, int32_t operation, int32_t language,
                                      const std::string& value1, const std::string& value2) {
  int message = 0;
  // Settles the message before any window exists, so an unknown operation returns without side
  // effects.
  switch (operation) {
    case 1: message = Window::kMsgIdlePrompt; break;
    case 2: message = Window::kMsgDisplayResponse; break;
    case 3: message = Window::kMsgPrinterDown; break;
    case 4: message = Window::kMsgTwoPrompts; break;
    default: return kFunctionCanceled;  // nothing is shown
  }
  const int result = RunWindow(hHandle, message, [&](Window& w) {
    w.Language = LanguageOrEnglish(language);
    if (operation == 2) {
      w.BankResponseCode = value1;
      w.ISOResponseCode = value2;
    } else if (operation == 3) {
      // With the cancel button disabled, the operator can't use it to dismiss this prompt.
      w.btnCancel->setEnabled(false);
      w.lblStatus->setText(QStringLiteral("Printer Down, proceed?"));
    } else if (operation == 4) {
      w.Text1 = value1;
      w.Text2 = value2;
    }
    // Applies to all four operations, after their own fields and labels are set.
    w.HideForExchange();
  });
  return result == Window::kSuccess ? kSuccess : kFunctionCanceled;
}

}  // namespace pinpad
