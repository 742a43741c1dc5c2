/*
 * Supplies what a device class gets without overriding: card entry through a dialog on the PC,
 * two-way questions answered by keys of the status window, and "not supported" for the remaining
 * optional operations. The status-window routines share one field, the window's KeyCode, as a
 * mailbox that holds a single key. A layout routine empties it and draws, event processing lets a
 * press fill it, and the poll takes it out again. StatusForm is borrowed and may be null, so each
 * routine that uses it tests it first.
 */
#include "pinpad/core/device/pinpad_device.h"

#include <chrono>
#include <thread>

#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "platform/clock.h"

namespace pinpad {
namespace {

// Bounds how late a press is noticed: a key is seen at the latest about 100 ms after it arrives,
// plus the time spent on events.
constexpr uint32_t kPollStepMs = 100;

}  // namespace

// --- Defaults of the operations a device may lack -------------------------------------------

PCCardSwipeDialog& CardSwipeDialog() {
  // A function-local static is built on first use, so registering a dialog during static
  // initialisation finds it ready.
  static PCCardSwipeDialog dialog;
  return dialog;
}

// Replaces the earlier dialog; an empty function removes it, and card swipes then answer
// kFunctionCanceled.
void SetPCCardSwipeDialog(PCCardSwipeDialog dialog) { CardSwipeDialog() = std::move(dialog); }

// The card taken on the PC: 0 when the dialog closed with a card, 3 when it was cancelled (or
// the library has no dialog).
int32_t TPINPad::PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                                 std::string* track3, std::string* ccNum, std::string* expMonth,
                                 std::string* expYear, std::string* name) {
  const PCCardSwipeDialog& dialog = CardSwipeDialog();
  if (!dialog) {
    WriteDebugLog("PromptCardSwipe: no PC card-swipe dialog");
    return kFunctionCanceled;
  }
  return dialog(OwnerWindow, trackData, track1, track2, track3, ccNum, expMonth, expYear, name)
             ? kSuccess
             : kFunctionCanceled;
}

// As in the other unsupported defaults below, the outputs are not written, so a caller must not
// read them as results.
int32_t TPINPad::PromptManualCardData(uint8_t, std::string*, std::string*, std::string*,
                                      std::string*, std::string*, std::string*, std::string*,
                                      std::string*) {
  return kFunctionNotSupported;
}

int32_t TPINPad::PromptDebitOrCredit(int32_t* cardType) {
  // A credit key gives *cardType = 1 and a debit key 0. A null cardType is allowed: the key still
  // ends the wait with success.
  return PollStatusFormAnswer(kKeyCredit, kKeyDebit, [&](int32_t key) {
    if (cardType) *cardType = key == kKeyCredit ? 1 : 0;
  });
}

int32_t TPINPad::PromptYesNo(const std::string&, bool* yesNo) {
  // The generic driver has already shown the question in the window.
  return PollStatusFormAnswer(kKeyYes, kKeyNo, [&](int32_t key) {
    if (yesNo) *yesNo = key == kKeyYes;
  });
}

// The callback runs at most once, on this thread and before the return, which is why callers may
// capture their locals by reference. On failure it never runs and the caller's output keeps its
// old value.
int32_t TPINPad::PollStatusFormAnswer(int32_t firstKey, int32_t secondKey,
                                      const std::function<void(int32_t)>& answer) {
  const uint32_t start = platform::tickCount();
  for (;;) {
    // Sleeping comes first, so even a key that is already waiting is answered only after one step,
    // and a missing window fails after one step too.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
    // The press arrives as a window event, so without this call KeyCode would not change while
    // this loop occupies the UI thread.
    ProcessPendingMessages();
    const int32_t key = TakeStatusFormKey();  // any other key is taken and dropped
    if (key == firstKey || key == secondKey) {
      answer(key);
      return kSuccess;
    }
    // Tested after the key, so a press that also hides the window still counts as an answer.
    if (!StatusForm || !StatusForm->isVisible()) return kFunctionFailed;
    // The limit is 10 * 60 * 1000 = 600000 ms, so at 100 ms a step the loop makes at most about
    // 6000 rounds.
    if (platform::tickCount() - start >= kLongestWaitMs) {
      WriteDebugLog("No answer on the status window in time");
      return kFunctionFailed;
    }
  }
}

int32_t TPINPad::PromptDebitPIN(const std::string&, const std::string&, const std::string&,
                                std::string*, std::string*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::PromptSignature(const std::string&, std::string*, bool) {
  return kFunctionNotSupported;
}
int32_t TPINPad::PromptAll(const std::string&, bool, bool, bool, std::string*, std::string*,
                           std::string*, std::string*, std::string*, std::string*, std::string*,
                           std::string*, int32_t*, std::string*, std::string*, const std::string&,
                           std::string*, bool*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::DisplayText(const std::string&) { return kFunctionNotSupported; }
int32_t TPINPad::ShowLogo() { return kFunctionNotSupported; }
int32_t TPINPad::UpdateLogo() { return kFunctionNotSupported; }
int32_t TPINPad::SlideShowSetup() { return kFunctionNotSupported; }
// Returns at once, so the stop flag needs no look here; an override that waits has to watch it.
int32_t TPINPad::NextSlide(const std::atomic<bool>&) { return kFunctionNotSupported; }
int32_t TPINPad::LoadFormsToDevice() { return kFunctionNotSupported; }
int32_t TPINPad::ShowDeviceImage(const std::string&) { return kFunctionNotSupported; }
int32_t TPINPad::DownloadFile(const std::string&, const std::string&) {
  return kFunctionNotSupported;
}
int32_t TPINPad::PromptTip(int32_t*) { return kFunctionNotSupported; }
int32_t TPINPad::PromptTipEx(int32_t, const std::string&, int32_t*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::PromptFleet(const std::string&, std::string*) { return kFunctionNotSupported; }
int32_t TPINPad::PromptCanadianDebitPIN(const std::string&, const std::string&, int32_t, int32_t,
                                        int32_t, std::string*, std::string*, std::string*,
                                        std::string*, int32_t*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::CanadianDebitOperation(int32_t, int32_t, const std::string&, const std::string&) {
  return kFunctionNotSupported;
}
int32_t TPINPad::GetCanadianDebitDeviceCaps(int32_t*, std::string*, bool*, bool*, bool*, bool*,
                                            bool*, bool*, bool*, bool*, bool*, bool*, bool*,
                                            bool*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::GetCanadianDebitResponseValidation(int32_t, const std::string&, const std::string&,
                                                    const std::string&, const std::string&,
                                                    const std::string&, const std::string&,
                                                    const std::string&, const std::string&,
                                                    const std::string&, const std::string&, int32_t,
                                                    const std::string&, const std::string&,
                                                    std::string*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::GetCanadianDebitMACData(const std::string&, int32_t, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         std::string*) {
  return kFunctionNotSupported;
}
int32_t TPINPad::GetCanadianDebitSerialNo(std::string*) { return kFunctionNotSupported; }
int32_t TPINPad::GetDeviceMID(std::string*) { return kFunctionNotSupported; }

// --- Status-window routines ------------------------------------------------------------------

void TPINPad::ApplyStayOnTop() {
  // The window is tested first, so the command line is searched only when there is something to
  // apply it to.
  if (StatusForm && HasCommandLineSwitch("/STAYONTOP")) StatusForm->SetStayOnTop();
}

void TPINPad::HideStatusForm() {
  // KeyCode stays as it is, but a poll under way finds the window invisible and ends with
  // kFunctionFailed unless a matching key is pending.
  if (StatusForm) StatusForm->hide();
}

void TPINPad::ShowStatusText(const std::string& text) {
  ApplyStayOnTop();
  if (StatusForm) StatusForm->SetStatusText(text);
}

void TPINPad::ShowSignatureOnStatusForm(const std::string& fileName) {
  if (StatusForm) StatusForm->ShowSignaturePicture(fileName);
}

// Only looks at the key: it neither runs events nor clears it, so the answer stays true until the
// key is taken, replaced or cleared by a new layout.
bool TPINPad::StatusFormCancelled() {
  return StatusForm && (StatusForm->KeyCode == kKeyCancel || StatusForm->KeyCode == kKeyDecline);
}

// Runs events itself, unlike StatusFormCancelled, and leaves the key for TakeStatusFormKey.
// kKeyDecline satisfies both queries, so a caller that treats it as a cancel should ask
// StatusFormCancelled first.
bool TPINPad::StatusFormKeyPressed() {
  if (!StatusForm) return false;
  ProcessPendingMessages();
  // Processing events cannot end the window (its driver function destroys it), but check again.
  return StatusForm && StatusForm->KeyCode != kKeyNone && StatusForm->KeyCode != kKeyCancel;
}

// Reading empties the mailbox, so one press is used once: after a Yes the first call returns
// kKeyYes and the next kKeyNone.
int32_t TPINPad::TakeStatusFormKey() {
  if (!StatusForm) return kKeyNone;
  const int32_t key = StatusForm->KeyCode;
  StatusForm->KeyCode = kKeyNone;
  return key;
}

void TPINPad::ShowLayout(const std::function<void(TfrmPINPadStatus&)>& layout) {
  ApplyStayOnTop();
  if (!StatusForm) return;
  // Cleared before the new layout is drawn, so a press meant for the previous screen can't answer
  // this one.
  StatusForm->KeyCode = kKeyNone;
  layout(*StatusForm);
}

void TPINPad::ShowInitializingStatus() {
  // DeviceName is read when the layout runs, so the concrete class must have set it before this
  // call.
  ShowLayout([&](TfrmPINPadStatus& f) { f.LayoutInitializing(DeviceName); });
}
void TPINPad::ShowBusyStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutBusy(); });
}
void TPINPad::ShowLoadingFormsStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutLoadingForms(); });
}
void TPINPad::ShowLoadingImageStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutLoadingImage(); });
}
void TPINPad::ShowCardSwipeStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutCardSwipe(); });
}
void TPINPad::ShowManualEntryStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutManualEntry(); });
}
void TPINPad::ShowDebitOrCreditStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutDebitOrCredit(); });
}
void TPINPad::ShowYesNoStatus(const std::string& question) {
  // Capturing the question by reference is enough because ShowLayout runs the layout before it
  // returns and does not keep it.
  ShowLayout([&](TfrmPINPadStatus& f) { f.LayoutYesNo(question); });
}
void TPINPad::ShowPINStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutPIN(); });
}
void TPINPad::ShowSignatureStatus(const std::string& title, bool showPicture) {
  // The title and the picture flag are only passed through; the picture itself comes later through
  // ShowSignatureOnStatusForm.
  ShowLayout([&](TfrmPINPadStatus& f) { f.LayoutSignature(title, showPicture); });
}
void TPINPad::ShowPrinterDownStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutPrinterDown(); });
}
void TPINPad::ShowTipStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutTip(); });
}
// Like the other layouts, this drops a pending cancel, so test StatusFormCancelled before
// switching screens if the cancel still matters.
void TPINPad::ShowFleetStatus() {
  ShowLayout([](TfrmPINPadStatus& f) { f.LayoutFleet(); });
}

}  // namespace pinpad
