/*
 * Runs the operations of the HHP 8810 pad through one status window, held in the global
 * frmHHP8810Status and shared by the functions here. RunConnect opens the pad and records the
 * outcome, later operations reuse that window and its connection, and HHP8810_Close frees it. An
 * ordinary operation passes Checks first, then puts the caller's window in place, and lets the
 * window do the work. The two set-up operations, HHP8810_TestPrompt and HHP8810_LoadLogo, instead
 * open the pad themselves on a given port and close it on the way out.
 */
#include "pinpad/hhp/tt8810/tt8810_driver.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/core/windows/slide_picture.h"
#include "pinpad/hhp/status/hhp_call.h"
#include "pinpad/hhp/status/hhp_call_steps.h"
#include "pinpad/hhp/status/hhp_kept_window.h"
#include "pinpad/hhp/tt8810/tt8810_status_form.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace pinpad::tt8810 {
namespace {

using hhp::CheckConfiguredDevice;
using hhp::ConfiguredDeviceType;
using Window = hhp::KeptWindowCall<TfrmHHP8810Status>;

constexpr int32_t kType = kHHPTT8810;
constexpr const char* kInitializing = "Initializing HHP 8810...";

// The result must be held in a named variable: the caller's window stays in place only while the
// scope object lives.
ApplicationWindowScope CallerWindow(HWND hHandle) {
  return ApplicationWindowScope(hHandle, ApplicationWindowScope::kCallerWindow);
}

// Zero lets the operation go on; any other value is returned unchanged as the operation's own
// result.
int32_t Checks(HWND hHandle) { return CheckConfiguredDevice(kType, hHandle, HHP8810_Init); }

// The pad's logo: any picture of its screen's size.
constexpr SlidePictureRule kLogoRule{.width = 320, .height = 240, .format = "bmp"};

// The set-up functions end with the close, whatever their outcome.
class CloseWhenDone {
 public:
  explicit CloseWhenDone(HWND hHandle) : hHandle_(hHandle) {}
  // A destructor may run while another exception unwinds, as after the throw in HHP8810_LoadLogo,
  // and an exception leaving it would end the process. A failed close is therefore logged and goes
  // no further.
  ~CloseWhenDone() {
    try {
      HHP8810_Close(hHandle_);
    } catch (const std::exception& e) {
      WriteDebugLog(std::string("HHP8810_Close: ") + e.what());
    }
  }
  // A copy would close the pad a second time.
  CloseWhenDone(const CloseWhenDone&) = delete;
  CloseWhenDone& operator=(const CloseWhenDone&) = delete;

 private:
  HWND hHandle_;
};

int32_t RunConnect(HWND hHandle, int message, int32_t port) {
  auto scope = CallerWindow(hHandle);
  // Read before Window is constructed, since afterwards the pointer is set and a new window could
  // not be told from a kept one.
  const bool kept = frmHHP8810Status != nullptr;
  Window w(frmHHP8810Status);
  // A window kept after its library was missing tries again: the core never closes a device
  // whose initialisation failed, so the window would otherwise stay without a library for good.
  if (kept) w->BindPadComAgain();
  w->ShowProgressLayout();
  w->Prompt = kInitializing;
  w->lblStatus->setText(ToQString(w->Prompt));
  w->PortNumber = port;
  // Posted before RunModal because that call blocks: the message waits in the queue until the
  // modal loop delivers it.
  w->Post(message);
  const bool opened = w->RunModal() == 1;
  // A failed attempt is recorded too, so an earlier success does not linger as the device's state.
  hhp::MarkInitialized(kType, opened);
  return opened ? kSuccess : kDeviceInitializationError;
}

}  // namespace

int32_t HHP8810_Init(HWND hHandle) {
  WriteDebugLog("HHP8810_Init");
  if (ConfiguredDeviceType() != kType) return kDeviceNotConfigured;
  // The 0 is no port to open: this message makes the window connect on the port saved in the
  // settings.
  return RunConnect(hHandle, kMsgInitRequest, 0);
}

int32_t HHP8810_InitOnPort(HWND hHandle, int32_t port) {
  WriteDebugLog("HHP8810_InitOnPort " + std::to_string(port));
  return RunConnect(hHandle, kMsgInitOnPortRequest, port);
}

int32_t HHP8810_Close(HWND hHandle) {
  WriteDebugLog("HHP8810_Close");
  if (!frmHHP8810Status) {
    if (ConfiguredDeviceType() != kType) return kDeviceNotConfigured;
    hhp::ClearInitializedFor(kType);
    return kSuccess;
  }
  auto scope = CallerWindow(hHandle);
  // Frees the window even if ClosePad throws. Being declared after scope it is destroyed first, so
  // the window goes while the caller's window is still in place.
  struct Free {
    ~Free() { hhp::FreeKeptWindow(frmHHP8810Status); }
  } free;
  if (!_ClosingApplication) frmHHP8810Status->ClosePad();
  hhp::ClearInitializedFor(kType);
  return kSuccess;
}

int32_t HHP8810_Reset(HWND hHandle) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP8810Status);
  w->ShowProgressLayout();
  return w->ResetPad() ? kSuccess : kDeviceInitializationError;
}

int32_t HHP8810_TestPrompt(HWND hHandle, const std::string& prompt, std::string* text,
                           int32_t port) {
  text->clear();
  // Declared before the open, so a failed open is closed as well, and destroyed last, after the
  // typed text has been copied out of the window that the close frees.
  CloseWhenDone close(hHandle);
  if (HHP8810_InitOnPort(hHandle, port) != kSuccess) return kDeviceInitializationError;
  // The scope inside HHP8810_InitOnPort ended when that call returned, so the caller's window is
  // put in place again.
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP8810Status);
  w->ShowProgressLayout();
  w->Prompt = prompt;
  w->lblStatus->setText(ToQString(prompt));
  w->Post(kMsgEntryRequest);
  if (w->RunModal() != 1) return kFunctionCanceled;
  *text = w->TextResult;
  return kSuccess;
}

int32_t HHP8810_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature) {
  // Emptied before the checks, so a refused or cancelled prompt never leaves an old path with the
  // caller.
  fileName->clear();
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  return hhp::KeptSignature(frmHHP8810Status, kMsgSignatureRequest, title, fileName,
                            displayCapturedSignature);
}

int32_t HHP8810_CardSwipe(HWND hHandle, const std::string&, CardOutputs& card) {
  card.Clear();
  if (int32_t r = Checks(hHandle)) return r;
  // A host started to stay on top keeps its own application window.
  std::optional<ApplicationWindowScope> scope;
  // The optional outlives the if, so an emplaced scope lasts until the swipe ends; with the switch
  // it stays empty and Library().ApplicationWindow is unchanged.
  if (!HasCommandLineSwitch("/STAYONTOP"))
    scope.emplace(hHandle, ApplicationWindowScope::kCallerWindow);
  return hhp::KeptCardSwipe(frmHHP8810Status, kMsgCardSwipeRequest, card);
}

int32_t HHP8810_PromptDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                               const std::string& amount, std::string* pinBlock,
                               std::string* pinKey) {
  pinBlock->clear();
  pinKey->clear();
  // The amount and the card number are refused before the pad is touched.
  std::string checkedAmount = amount;
  if (!FormatAmountText(checkedAmount)) return kInvalidPurchaseAmount;
  // The order decides the result when both are bad: card "1234" with amount "-1.00" gives 10, and
  // with "1.00" it gives 9.
  if (!IsValidCardNumber(ccNum)) return kInvalidCreditCardNumber;
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  return hhp::KeptDebitPIN(frmHHP8810Status, kMsgDebitPINRequest, title, ccNum, checkedAmount,
                           pinBlock, pinKey);
}

int32_t HHP8810_LoadLogo(HWND hHandle, const std::string& fileName, int32_t port) {
  CloseWhenDone close(hHandle);
  if (HHP8810_InitOnPort(hHandle, port) != kSuccess) return kDeviceInitializationError;
  const auto host = platform::toHostPath(fileName);
  QImageReader reader(host ? ToQString(host->string()) : QString());
  // Takes the size without decoding the whole picture; an unreadable file or unknown size ends in
  // the throw below, and the pad is still closed.
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid())
    throw KeystrelError("Unable to load the picture " + fileName);
  // Both sides must match exactly, so a 240 x 320 picture is refused.
  if (size.width() != kLogoRule.width || size.height() != kLogoRule.height) {
    platform::ui().messageBoxOwned(
        Library().ApplicationWindow,
        SlidePictureMessage(kLogoRule, SlidePictureCheck::WrongResolution), "PIN Pad Setup",
        platform::kMbOk | platform::kMbIconWarning);
    return kFunctionFailed;
  }
  // Set only now, so the message box above belongs to the application window that was in place
  // before.
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP8810Status);
  w->ShowProgressLayout();
  w->Prompt = "Loading Logo...";
  w->lblStatus->setText(ToQString(w->Prompt));
  w->FileName = fileName;
  w->Post(kMsgLogoRequest);
  return w->RunModal() == 1 ? kSuccess : kFunctionFailed;
}

int32_t HHP8810_PromptDebitOrCredit(HWND hHandle, int32_t* cardType) {
  // A refusal here leaves cardType as the caller set it; 0 is debit and 1 credit, so only the
  // result tells whether there was an answer.
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  return hhp::KeptDebitOrCredit(frmHHP8810Status, kMsgDebitOrCreditRequest, cardType);
}

int32_t HHP8810_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
  *yesNo = false;
  // A failure from here on can leave yesNo false, the same as a No, so callers must look at the
  // result first.
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  return hhp::KeptYesNo(frmHHP8810Status, kMsgYesNoRequest, text, yesNo);
}

int32_t HHP8810_DisplayText(HWND hHandle, const std::string& text) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP8810Status);
  // No message is posted and no modal loop runs: the window's method is called directly, and
  // false, for instance while an earlier library call is still under way, becomes 4.
  return w->DisplayText(text) ? kSuccess : kFunctionFailed;
}

int32_t HHP8810_ShowLogo(HWND hHandle) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP8810Status);
  return w->ShowLogo() ? kSuccess : kFunctionFailed;
}

// HHP8810_InitOnPort, HHP8810_TestPrompt and HHP8810_LoadLogo are not entered in the table; they
// take a port and are called directly.
DriverEntries HHP8810DriverEntries() {
  DriverEntries e;
  e.Init = HHP8810_Init;
  e.Close = HHP8810_Close;
  e.Reset = HHP8810_Reset;
  e.CardSwipe = HHP8810_CardSwipe;
  e.PromptDebitOrCredit = HHP8810_PromptDebitOrCredit;
  e.PromptYesNo = HHP8810_PromptYesNo;
  e.PromptDebitPIN = HHP8810_PromptDebitPIN;
  e.PromptSignature = HHP8810_PromptSignature;
  e.DisplayText = HHP8810_DisplayText;
  e.ShowLogo = HHP8810_ShowLogo;
  return e;
}

}  // namespace pinpad::tt8810
