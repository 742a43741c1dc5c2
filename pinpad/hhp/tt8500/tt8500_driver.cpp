/*
 * Turns driver calls for two pad models into exchanges run by the model's kept window. Both models
 * share the Model template, where the window type selects the global window pointer, the traits
 * and the message numbers. A prompt clears its text or card outputs, checks the configured device,
 * makes the caller's window current and hands over to a shared helper that works on the kept
 * window. That window lives from call to call until Close frees it. The exported functions and
 * driver tables at the end are thin wrappers over the two instantiations.
 */
#include "pinpad/hhp/tt8500/tt8500_driver.h"

#include <QLabel>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/hhp/status/hhp_call.h"
#include "pinpad/hhp/status/hhp_call_steps.h"
#include "pinpad/hhp/status/hhp_kept_window.h"
#include "pinpad/hhp/tt8500/tt8500_status_form.h"

namespace pinpad::tt8500 {
namespace {

using hhp::ConfiguredDeviceType;

// The result must be held in a named local: the scope lasts as long as that object, and a
// discarded one would end before the exchange starts.
ApplicationWindowScope CallerWindow(HWND hHandle) {
  return ApplicationWindowScope(hHandle, ApplicationWindowScope::kCallerWindow);
}

// Gives the model's global window pointer by reference, so that the call frame and FreeKeptWindow
// act on the global itself and not on a copy.
template <class Window>
Window*& Current();
template <>
TfrmHHP8500Status*& Current<TfrmHHP8500Status>() {
  return frmHHP8500Status;
}
template <>
TfrmHHP8501Status*& Current<TfrmHHP8501Status>() {
  return frmHHP8501Status;
}

// The driver functions of one model over its window.
template <class Window>
struct Model {
  using Call = hhp::KeptWindowCall<Window>;

  static const TTScriptModel& Traits() {
    return std::is_same_v<Window, TfrmHHP8500Status> ? kTT8500Model : kTT8501Model;
  }
  static int32_t Type() { return Traits().type; }
  // Callers pass the TT8500's message number and the model's offset is added here. Connect applies
  // this itself, so its own callers must pass the number unshifted or the offset would be added
  // twice.
  static int Message(int tt8500Message) { return tt8500Message + Traits().messageOffset; }

  // Makes no check of the configured device, which lets InitOnPort use it for any set-up; Init
  // does that check first.
  static int32_t Connect(HWND hHandle, int message, const std::string& comType, int32_t port) {
    auto scope = CallerWindow(hHandle);
    Call w(Current<Window>());
    w->ShowProgressLayout();
    w->Prompt = Traits().initializing;
    w->lblStatus->setText(ToQString(w->Prompt));
    w->ConnectionTypeText = comType;
    w->PortNumber = port;
    // The message is only queued here and handled once the modal loop runs, so the fields above
    // have to be filled in by then.
    w->Post(Message(message));
    const bool opened = w->RunModal() == 1;
    // Recorded for failure as well as success, so a failed reconnect does not leave the device
    // marked as initialized.
    hhp::MarkInitialized(Type(), opened);
    return opened ? kSuccess : kDeviceInitializationError;
  }

  static int32_t Init(HWND hHandle) {
    WriteDebugLog(std::string("HHP TT Init ") + Traits().name);
    if (ConfiguredDeviceType() != Type()) return kDeviceNotConfigured;
    // The empty type and port 0 also replace what an earlier InitOnPort may have left in a window
    // that is still kept.
    return Connect(hHandle, kMsgInitRequest, {}, 0);
  }

  static int32_t Close(HWND hHandle) {
    // Without a window there is no pad to close, so only the flag is cleared. Closing twice
    // therefore succeeds while this model is configured.
    if (!Current<Window>()) {
      if (ConfiguredDeviceType() != Type()) return kDeviceNotConfigured;
      hhp::ClearInitializedFor(Type());
      return kSuccess;
    }
    auto scope = CallerWindow(hHandle);
    // Frees the window on every way out, even if ClosePad throws. Being declared after scope, it
    // is destroyed first, so the window goes while the caller's window is still current.
    struct Free {
      ~Free() { hhp::FreeKeptWindow(Current<Window>()); }
    } free;
    Current<Window>()->ClosePad();
    hhp::ClearInitializedFor(Type());
    return kSuccess;
  }

  // Zero means go on; any other value is a result code that callers return unchanged.
  static int32_t Checks(HWND hHandle) { return hhp::CheckConfiguredDevice(Type(), hHandle, Init); }

  static int32_t Reset(HWND hHandle) {
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    Call w(Current<Window>());
    w->ShowProgressLayout();
    return w->ResetPad() ? kSuccess : kDeviceInitializationError;
  }

  static int32_t PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                 bool displayCapturedSignature) {
    // Cleared before the checks, so a refused call leaves an empty name and not the caller's old
    // text.
    fileName->clear();
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    return hhp::KeptSignature(Current<Window>(), Message(kMsgSignatureRequest), title, fileName,
                              displayCapturedSignature);
  }

  static int32_t CardSwipe(HWND hHandle, const std::string&, CardOutputs& card) {
    card.Clear();
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    return hhp::KeptCardSwipe(Current<Window>(), Message(kMsgCardSwipeRequest), card);
  }

  static int32_t PromptDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                                const std::string& amount, std::string* pinBlock,
                                std::string* pinKey) {
    pinBlock->clear();
    pinKey->clear();
    // The amount and the card number are refused before the pad is touched.
    std::string checkedAmount = amount;
    // The check gets a copy, and the window later receives the amount as the caller wrote it. The
    // amount is tested before the card: "-1.00" with card "1234" gives 10, while "1.00" with the
    // same card gives 9.
    if (!FormatAmountText(checkedAmount)) return kInvalidPurchaseAmount;
    if (!IsValidCardNumber(ccNum)) return kInvalidCreditCardNumber;
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    return hhp::KeptDebitPIN(Current<Window>(), Message(kMsgDebitPINRequest), title, ccNum, amount,
                             pinBlock, pinKey);
  }

  static int32_t PromptDebitOrCredit(HWND hHandle, int32_t* cardType) {
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    return hhp::KeptDebitOrCredit(Current<Window>(), Message(kMsgDebitOrCreditRequest), cardType);
  }

  // The question without the device check, for a pad that is already connected. TestYesNo needs
  // this because InitOnPort may have connected while another device is configured, which Checks
  // would refuse. Both callers set the answer to false beforehand.
  static int32_t AskYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
    auto scope = CallerWindow(hHandle);
    return hhp::KeptYesNo(Current<Window>(), Message(kMsgYesNoRequest), text, yesNo);
  }

  static int32_t PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
    *yesNo = false;
    if (int32_t r = Checks(hHandle)) return r;
    return AskYesNo(hHandle, text, yesNo);
  }

  static int32_t DisplayText(HWND hHandle, const std::string& text) {
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    // No message is posted and no modal loop runs: the window object is used directly and its bool
    // becomes the result.
    Call w(Current<Window>());
    return w->DisplayText(text) ? kSuccess : kFunctionFailed;
  }

  static int32_t ShowLogo(HWND hHandle) {
    if (int32_t r = Checks(hHandle)) return r;
    auto scope = CallerWindow(hHandle);
    Call w(Current<Window>());
    return w->ShowLogo() ? kSuccess : kFunctionFailed;
  }

  static DriverEntries Entries() {
    DriverEntries e;
    e.Init = Init;
    e.Close = Close;
    e.Reset = Reset;
    e.CardSwipe = CardSwipe;
    e.PromptDebitOrCredit = PromptDebitOrCredit;
    // The table gets the checked PromptYesNo; AskYesNo stays internal.
    e.PromptYesNo = PromptYesNo;
    e.PromptDebitPIN = PromptDebitPIN;
    e.PromptSignature = PromptSignature;
    e.DisplayText = DisplayText;
    e.ShowLogo = ShowLogo;
    return e;
  }
};

using TT8500 = Model<TfrmHHP8500Status>;
using TT8501 = Model<TfrmHHP8501Status>;

}  // namespace

int32_t HHP8500_Init(HWND hHandle) { return TT8500::Init(hHandle); }

// Goes straight to Connect, past Init's device check. With the TT8501 configured, "Serial" and 5
// still open port 5 through the TT8500's window.
int32_t HHP8500_InitOnPort(HWND hHandle, const std::string& comType, int32_t port) {
  WriteDebugLog("HHP8500_InitOnPort " + comType + " " + std::to_string(port));
  return TT8500::Connect(hHandle, kMsgInitOnPortRequest, comType, port);
}

int32_t HHP8500_Close(HWND hHandle) { return TT8500::Close(hHandle); }

int32_t HHP8500_TestYesNo(HWND hHandle, const std::string& question, bool* yesNo) {
  *yesNo = false;
  // The pad was connected by InitOnPort; without a connection there is nothing to ask.
  int32_t result = kDeviceInitializationError;
  if (CurrentScriptInterface()) result = TT8500::AskYesNo(hHandle, question, yesNo);
  // Runs whether or not the question was asked, and its own result is dropped so that the caller
  // sees the test's. A second test without a new InitOnPort finds no script interface and returns
  // 7.
  HHP8500_Close(hHandle);
  return result;
}

int32_t HHP8501_Init(HWND hHandle) { return TT8501::Init(hHandle); }
int32_t HHP8501_Close(HWND hHandle) { return TT8501::Close(hHandle); }

DriverEntries HHP8500DriverEntries() { return TT8500::Entries(); }
DriverEntries HHP8501DriverEntries() { return TT8501::Entries(); }

}  // namespace pinpad::tt8500
