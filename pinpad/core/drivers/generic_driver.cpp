/*
 * Runs single operations of the current device object, in most cases inside a modal status window
 * made for that one call. A GENERIC_ function describes its request and hands RunRequest two
 * callables: one lays the window out, the other runs the device operation and yields the result.
 * The device object lives in Library() and outlasts the calls: initialisation, the capability
 * queries and a few others make it when missing, and the close functions destroy it. The
 * second-generation functions at the end call the device directly and open a window only for a
 * yes/no question the device cannot ask.
 */
#include "pinpad/core/drivers/generic_driver.h"

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/window_rule.h"

namespace pinpad {
namespace {

using platform::HWND;

// Indexed by prompt number. The bound in FleetPromptText is written out as 4 and must change
// together with this list.
constexpr std::string_view kFleetPromptTexts[] = {"Driver Id", "Odometer", "Vehicle Id", "Id"};

using WindowVariant = ApplicationWindowScope::Variant;

// Leaves an existing object alone. With no factory installed nothing is made and nothing is
// reported, so callers go on to DeviceObject, which raises when the object is still missing.
void EnsureDeviceObject() {
  LibraryState& lib = Library();
  if (!lib.CurrentPINPad && lib.CreateDeviceObject) lib.CreateDeviceObject();
}

// Turns a missing object into an exception instead of a result code. `function` serves only to
// name the caller in the message.
TPINPad& DeviceObject(std::string_view function) {
  TPINPad* pad = Library().CurrentPINPad.get();
  if (!pad) throw KeystrelError(std::string(function) + ": no device object");
  return *pad;
}

// The status window of one request: made owned by the application window, entered as
// frmPINPadStatus and as the device's StatusForm; destroyed and both references cleared when the
// request ends, also by failure.
class RequestWindow {
 public:
  // Enters the form in the library state only. Whoever makes the RequestWindow sets pad.StatusForm
  // itself, before asking the device for a layout. The owner window is read from
  // Library().ApplicationWindow here, so that must already hold the value meant for this request.
  explicit RequestWindow(TPINPad& pad) : pad_(&pad) {
    EnsureApplicationObject();
    form_ = std::make_unique<TfrmPINPadStatus>(platform::widgetOf(Library().ApplicationWindow));
    Library().frmPINPadStatus = form_.get();
  }
  // form_ is the sole owner of the window; frmPINPadStatus and StatusForm merely refer to it and
  // must not outlive it. Running this from a destructor covers the exception path as well.
  ~RequestWindow() {
    form_.reset();
    Library().frmPINPadStatus = nullptr;
    // The device object may be gone by now (a failed initialisation destroys it).
    if (Library().CurrentPINPad.get() == pad_) pad_->StatusForm = nullptr;
  }
  RequestWindow(const RequestWindow&) = delete;
  RequestWindow& operator=(const RequestWindow&) = delete;

  TfrmPINPadStatus& form() { return *form_; }

 private:
  // Compared with the current object's address before it is used in the destructor, because it
  // does not keep the device object alive.
  TPINPad* pad_;
  std::unique_ptr<TfrmPINPadStatus> form_;
};

// What differs between one request and the next, apart from the two callables. `name` goes into
// the trace and the missing-object message, `variant` tells ApplicationWindowScope how to treat
// hHandle, and `message` is the number the request is posted under.
struct Request {
  const char* name;
  HWND hHandle;
  WindowVariant variant;
  // When false, the operation relies on an object made by an earlier call, and RunRequest raises
  // if there is none.
  bool createObject;
  int message;
  // The result when the window was closed before its operation ran.
  int32_t notRun = kFunctionFailed;
};

// The call frame shared by every GENERIC_ function but GENERIC_DisplayText: the window laid
// out by `layout`, then `operation` run in it as its one request.
int32_t RunRequest(const Request& rq, const std::function<void(TPINPad&)>& layout,
                   TfrmPINPadStatus::Operation operation) {
  WriteDebugLog("< " + std::string(rq.name) + " > " + std::to_string(rq.hHandle));
  // Declared before `window` for two reasons: the form takes its owner from the application window
  // set up here, and destruction in reverse order removes the form before this scope ends.
  ApplicationWindowScope appWindow(rq.hHandle, rq.variant);
  if (rq.createObject) EnsureDeviceObject();
  // Checked before the window is made, so a missing device raises without anything appearing on
  // screen.
  TPINPad& pad = DeviceObject(rq.name);
  RequestWindow window(pad);
  TfrmPINPadStatus& form = window.form();
  // Must precede layout(): a layout may reach the form through the device, as GENERIC_Fleet does
  // when it stores the prompt text.
  pad.StatusForm = &form;
  layout(pad);
  // Posted before RunModal because that call blocks until the window closes; the operation is
  // carried out while the window is running.
  form.PostRequest(rq.message, std::move(operation));
  form.RunModal();
  // A window closed early has no device result to hand back, so the request's own notRun value is
  // returned: an initialisation error for GENERIC_Init, kFunctionFailed for the others.
  if (!form.OperationRan) {
    WriteDebugLog("< " + std::string(rq.name) +
                  " > the status window closed before its operation ran");
    return rq.notRun;
  }
  return form.OperationResult;
}

// Layout for requests that have no window text of their own.
void Busy(TPINPad& pad) { pad.ShowBusyStatus(); }

}  // namespace

// Both ends are checked because the number indexes the array directly: 3 gives "Id", while 4 and
// -1 give an empty view, which the callers take as a refusal.
std::string_view FleetPromptText(int number) {
  return number >= 0 && number < 4 ? kFleetPromptTexts[number] : std::string_view();
}

// Makes the device object when missing and initialises it in the window. A window closed before
// the operation ran counts as a failed initialisation through notRun, so it also discards the
// object. The reset comes after RunRequest has returned, when the window and its references to the
// device are gone.
int32_t GENERIC_Init(HWND hHandle) {
  const int32_t result = RunRequest(
      {"GENERIC_Init", hHandle, ApplicationWindowScope::kCallerWindowOrNone, true, kMsgInitPINPad,
       kDeviceInitializationError},
      [](TPINPad& pad) { pad.ShowInitializingStatus(); },
      [](TPINPad& pad) { return pad.InitPINPad(0); });
  // The next initialisation starts with a new object.
  if (result != kSuccess) Library().CurrentPINPad.reset();
  return result;
}

// Catches exceptions itself, unlike the other functions here, so that the clean-up at the end runs
// whatever the device does. The object is dropped even when closing fails; Keystrel2Close keeps it
// in that case. Without an object there is nothing to close and no window is shown.
int32_t GENERIC_Close(HWND hHandle) {
  if (!Library().CurrentPINPad) return kSuccess;
  int32_t result = kFunctionFailed;
  try {
    result = RunRequest(
        {"GENERIC_Close", hHandle, ApplicationWindowScope::kNoWindow, false, kMsgClosePINPad}, Busy,
        [](TPINPad& pad) { return pad.ClosePINPad(); });
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("GENERIC_Close Exception: ") + e.what());
    result = kFunctionFailed;
  } catch (...) {
    WriteDebugLog("GENERIC_Close Exception: unknown failure");
    result = kFunctionFailed;
  }
  // Reached after success, failure and exception alike, so the next use has to start from a new
  // object.
  Library().DeviceInitialized = false;
  Library().CurrentPINPad.reset();
  return result;
}

// Can be called before any initialisation, since the object is made when missing. The lambda
// copies the pointers, not the values, so the device writes directly to the caller's variables.
int32_t GENERIC_GetConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                        bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                        bool* PromptDebitCredit, bool* PromptYesNo,
                                        bool* DisplayText, bool* ShowLogo, bool* CanadianDebit,
                                        bool* PromptTip, bool* Future1,
                                        bool* PromptManualCardData) {
  return RunRequest({"GENERIC_GetConfiguredDeviceCaps", 0, ApplicationWindowScope::kNoWindow, true,
                     kMsgGetConfiguredDeviceCaps},
                    Busy, [=](TPINPad& pad) {
                      return pad.GetConfiguredDeviceCapsEx2(
                          DeviceType, DeviceName, DebitPIN, CardSwipe, Signature, PromptDebitCredit,
                          PromptYesNo, DisplayText, ShowLogo, CanadianDebit, PromptTip, Future1,
                          PromptManualCardData);
                    });
}

// Needs an existing device object. The eight pointers are captured by value and still address the
// caller's strings.
int32_t GENERIC_CardSwipe(HWND hHandle, std::string* TrackData, std::string* Track1,
                          std::string* Track2, std::string* Track3, std::string* CCNum,
                          std::string* ExpMonth, std::string* ExpYear, std::string* Name) {
  return RunRequest(
      {"GENERIC_CardSwipe", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptCardSwipe},
      [](TPINPad& pad) { pad.ShowCardSwipeStatus(); },
      [=](TPINPad& pad) {
        return pad.PromptCardSwipe(TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear,
                                   Name);
      });
}

int32_t GENERIC_PromptDebitOrCredit(HWND hHandle, int32_t* CardType) {
  return RunRequest(
      {"GENERIC_PromptDebitOrCredit", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptDebitOrCredit},
      [](TPINPad& pad) { pad.ShowDebitOrCreditStatus(); },
      [=](TPINPad& pad) { return pad.PromptDebitOrCredit(CardType); });
}

// Capturing by reference works because RunRequest returns only after the modal window has closed
// and been destroyed, so Text outlives both callables. The same holds for the other functions that
// capture with [&].
int32_t GENERIC_PromptYesNo(HWND hHandle, const std::string& Text, bool* YesNo) {
  return RunRequest(
      {"GENERIC_PromptYesNo", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptYesNo},
      [&](TPINPad& pad) { pad.ShowYesNoStatus(Text); },
      [&](TPINPad& pad) { return pad.PromptYesNo(Text, YesNo); });
}

// The window shows only the general PIN layout; title, card number and amount go to the device
// alone.
int32_t GENERIC_PromptDebitPIN(HWND hHandle, const std::string& Title, const std::string& CCNum,
                               const std::string& Amount, std::string* PINBlock,
                               std::string* PINKey) {
  return RunRequest(
      {"GENERIC_PromptDebitPIN", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptDebitPIN},
      [](TPINPad& pad) { pad.ShowPINStatus(); },
      [&](TPINPad& pad) { return pad.PromptDebitPIN(Title, CCNum, Amount, PINBlock, PINKey); });
}

// Title and the display flag are used twice: once to lay out the PC window and once for the
// capture itself.
int32_t GENERIC_PromptSignature(HWND hHandle, const std::string& Title, std::string* FileName,
                                bool DisplayCapturedSignature) {
  return RunRequest(
      {"GENERIC_PromptSignature", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptSignature},
      [&](TPINPad& pad) { pad.ShowSignatureStatus(Title, DisplayCapturedSignature); },
      [&](TPINPad& pad) { return pad.PromptSignature(Title, FileName, DisplayCapturedSignature); });
}

int32_t GENERIC_ShowLogo(HWND hHandle) {
  return RunRequest(
      {"GENERIC_ShowLogo", hHandle, ApplicationWindowScope::kCallerWindow, false, kMsgShowLogo},
      Busy, [](TPINPad& pad) { return pad.ShowLogo(); });
}

int32_t GENERIC_LoadForms(HWND hHandle) {
  return RunRequest(
      {"GENERIC_LoadForms", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgLoadFormsToDevice},
      [](TPINPad& pad) { pad.ShowLoadingFormsStatus(); },
      [](TPINPad& pad) { return pad.LoadFormsToDevice(); });
}

// The operation keeps its own copies of both strings, so it does not depend on the caller's
// references.
int32_t GENERIC_LoadFile(HWND hHandle, const std::string& Folder, const std::string& FileName) {
  return RunRequest(
      {"GENERIC_LoadFile", hHandle, ApplicationWindowScope::kCallerWindow, false, kMsgDownloadFile},
      [](TPINPad& pad) { pad.ShowLoadingImageStatus(); },
      [folder = Folder, file = FileName](TPINPad& pad) { return pad.DownloadFile(folder, file); });
}

// Shares the PIN layout with GENERIC_PromptDebitPIN. One request returns the PIN block, MAC block,
// account type, serial number and tip together.
int32_t GENERIC_PromptCanadianDebitPIN(HWND hHandle, const std::string& Track2,
                                       const std::string& Amount, int32_t Language,
                                       int32_t TransactionType, int32_t TipSupport,
                                       std::string* PINBlock, std::string* MACBlock,
                                       std::string* BankAccountType, std::string* SerialNo,
                                       int32_t* TipAmount) {
  return RunRequest(
      {"GENERIC_PromptCanadianDebitPIN", hHandle, ApplicationWindowScope::kCallerWindowOrNone,
       false, kMsgPromptCanadianDebitPIN},
      [](TPINPad& pad) { pad.ShowPINStatus(); },
      [&](TPINPad& pad) {
        return pad.PromptCanadianDebitPIN(Track2, Amount, Language, TransactionType, TipSupport,
                                          PINBlock, MACBlock, BankAccountType, SerialNo, TipAmount);
      });
}

// Operation 3 changes only what the window shows. Every number, 3 included, is passed on to the
// device unchanged.
int32_t GENERIC_CanadianDebitOperation(HWND hHandle, int32_t Operation, int32_t Language,
                                       const std::string& Value1, const std::string& Value2) {
  return RunRequest(
      {"GENERIC_CanadianDebitOperation", hHandle, ApplicationWindowScope::kCallerWindowOrNone,
       false, kMsgCanadianDebitOperation},
      [&](TPINPad& pad) {
        if (Operation == 3)
          pad.ShowPrinterDownStatus();
        else
          pad.ShowBusyStatus();
      },
      [&](TPINPad& pad) {
        return pad.CanadianDebitOperation(Operation, Language, Value1, Value2);
      });
}

// Like the other capability query it takes no caller window and makes the object when missing, so
// it can run before an initialisation.
int32_t GENERIC_GetCanadianDebitDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                           bool* CanadianDebitPIN, bool* Swipe,
                                           bool* ResponseValidation, bool* InitIdlePrompt,
                                           bool* DisplayResponse, bool* AdvisePrinterDown,
                                           bool* MACData, bool* GetMID, bool* Future2,
                                           bool* Future3, bool* Future4, bool* Future5) {
  return RunRequest({"GENERIC_GetCanadianDebitDeviceCaps", 0, ApplicationWindowScope::kNoWindow,
                     true, kMsgGetCanadianDebitDeviceCaps},
                    Busy, [=](TPINPad& pad) {
                      return pad.GetCanadianDebitDeviceCaps(
                          DeviceType, DeviceName, CanadianDebitPIN, Swipe, ResponseValidation,
                          InitIdlePrompt, DisplayResponse, AdvisePrinterDown, MACData, GetMID,
                          Future2, Future3, Future4, Future5);
                    });
}

// Forwards the response fields for the device to check; MACResult is the only output besides the
// returned result.
int32_t GENERIC_GetCanadianDebitResponseValidation(
    HWND hHandle, int32_t Language, const std::string& MACBlock, const std::string& MSGKey,
    const std::string& PINKey, const std::string& MACKey, const std::string& ISOResponseCode,
    const std::string& BankResponseCode, const std::string& Balance, const std::string& MID,
    const std::string& TranDate, const std::string& TranTime, int32_t TransactionType,
    const std::string& ApprovalCode, const std::string& POSSequenceNo, std::string* MACResult) {
  return RunRequest(
      {"GENERIC_GetCanadianDebitResponseValidation", hHandle,
       ApplicationWindowScope::kCallerWindowOrNone, false, kMsgGetCanadianDebitResponseValidation},
      Busy, [&](TPINPad& pad) {
        return pad.GetCanadianDebitResponseValidation(
            Language, MACBlock, MSGKey, PINKey, MACKey, ISOResponseCode, BankResponseCode, Balance,
            MID, TranDate, TranTime, TransactionType, ApprovalCode, POSSequenceNo, MACResult);
      });
}

int32_t GENERIC_GetCanadianDebitMACData(HWND hHandle, const std::string& MID,
                                        int32_t TransactionType, const std::string& Amount,
                                        const std::string& AccountType,
                                        const std::string& POSSequenceNo, const std::string& Track2,
                                        std::string* MACData) {
  return RunRequest(
      {"GENERIC_GetCanadianDebitMACData", hHandle, ApplicationWindowScope::kCallerWindowOrNone,
       false, kMsgGetCanadianDebitMACData},
      Busy, [&](TPINPad& pad) {
        return pad.GetCanadianDebitMACData(MID, TransactionType, Amount, AccountType, POSSequenceNo,
                                           Track2, MACData);
      });
}

// Makes the object when missing, unlike the Canadian PIN, operation, validation and MAC data
// calls, which need one already there.
int32_t GENERIC_CanadianGetDeviceMID(HWND hHandle, std::string* MID) {
  return RunRequest({"GENERIC_CanadianGetDeviceMID", hHandle,
                     ApplicationWindowScope::kCallerWindowOrNone, true, kMsgGetDeviceMID},
                    Busy, [=](TPINPad& pad) { return pad.GetDeviceMID(MID); });
}

int32_t GENERIC_GetCanadianDebitSerialNo(HWND hHandle, std::string* SerialNo) {
  return RunRequest(
      {"GENERIC_GetCanadianDebitSerialNo", hHandle, ApplicationWindowScope::kCallerWindowOrNone,
       true, kMsgGetCanadianDebitSerialNo},
      Busy, [=](TPINPad& pad) { return pad.GetCanadianDebitSerialNo(SerialNo); });
}

int32_t GENERIC_PromptTip(HWND hHandle, int32_t* TipAmount) {
  return RunRequest(
      {"GENERIC_PromptTip", hHandle, ApplicationWindowScope::kCallerWindow, false, kMsgPromptTip},
      [](TPINPad& pad) { pad.ShowTipStatus(); },
      [=](TPINPad& pad) { return pad.PromptTip(TipAmount); });
}

// Same window layout as GENERIC_PromptTip; language and amount are extra input for the device
// only.
int32_t GENERIC_PromptTipEx(HWND hHandle, int32_t Language, const std::string& Amount,
                            int32_t* TipAmount) {
  return RunRequest(
      {"GENERIC_PromptTipEx", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptTipEx},
      [](TPINPad& pad) { pad.ShowTipStatus(); },
      [&](TPINPad& pad) { return pad.PromptTipEx(Language, Amount, TipAmount); });
}

// The device is given the prompt's text, not its number: 1 becomes "Odometer". A number without a
// text, such as 7, is logged and returns kFunctionFailed before a window or a device object is
// needed.
int32_t GENERIC_Fleet(HWND hHandle, uint16_t PromptNumber, std::string* Value) {
  const std::string prompt(FleetPromptText(PromptNumber));
  if (prompt.empty()) {
    WriteDebugLog("< GENERIC_Fleet > no prompt number " + std::to_string(PromptNumber));
    return kFunctionFailed;
  }
  return RunRequest(
      {"GENERIC_Fleet", hHandle, ApplicationWindowScope::kCallerWindow, false, kMsgPromptFleet},
      [&](TPINPad& pad) {
        // StatusForm is valid here because RunRequest sets it before calling the layout. The text
        // is stored first so that the form already holds it when the fleet layout is made.
        pad.StatusForm->FleetPrompt = prompt;
        pad.ShowFleetStatus();
      },
      [&](TPINPad& pad) { return pad.PromptFleet(prompt, Value); });
}

int32_t GENERIC_PromptManualCardData(HWND hHandle, uint8_t PromptOption, std::string* TrackData,
                                     std::string* Track1, std::string* Track2, std::string* Track3,
                                     std::string* CCNum, std::string* ExpMonth,
                                     std::string* ExpYear, std::string* Name) {
  return RunRequest(
      {"GENERIC_PromptManualCardData", hHandle, ApplicationWindowScope::kCallerWindow, false,
       kMsgPromptManualCardData},
      [](TPINPad& pad) { pad.ShowManualEntryStatus(); },
      [=](TPINPad& pad) {
        return pad.PromptManualCardData(PromptOption, TrackData, Track1, Track2, Track3, CCNum,
                                        ExpMonth, ExpYear, Name);
      });
}

// Bypasses RunRequest, so the handle is unused and the call goes straight to the device. An object
// made here has been created but not initialised by this function.
int32_t GENERIC_DisplayText(HWND, const std::string& Text) {
  EnsureDeviceObject();
  return DeviceObject("GENERIC_DisplayText").DisplayText(Text);
}

// --- Second generation -----------------------------------------------------------------------

int32_t Keystrel2Init() {
  EnsureDeviceObject();
  const int32_t result = DeviceObject("Keystrel2Init").InitPINPad(0);
  // Set on success only; a failure leaves the flag at its earlier value.
  if (result == kSuccess) Library().DeviceInitialized = true;
  return result;
}

int32_t Keystrel2Close() {
  LibraryState& lib = Library();
  if (!lib.CurrentPINPad) {
    lib.DeviceInitialized = false;
    return kSuccess;
  }
  const int32_t result = lib.CurrentPINPad->ClosePINPad();
  // Returning before the clean-up keeps the object, so the caller can try the close again.
  if (result != kSuccess) return result;
  lib.DeviceInitialized = false;
  lib.CurrentPINPad.reset();
  return kSuccess;
}

// Needs an existing object, even when the question ends up on the PC, because the device is asked
// for its capabilities and also lays the window out.
int32_t Keystrel2PromptYesNo(const std::string& Text, bool* YesNo) {
  TPINPad& pad = DeviceObject("Keystrel2PromptYesNo");
  int32_t deviceType = 0;
  std::string deviceName;
  // All flags start false, so a query that writes nothing leads to the question on the PC.
  bool caps[11] = {};
  pad.GetConfiguredDeviceCapsEx2(&deviceType, &deviceName, &caps[0], &caps[1], &caps[2], &caps[3],
                                 &caps[4], &caps[5], &caps[6], &caps[7], &caps[8], &caps[9],
                                 &caps[10]);
  // The flags follow the parameter order of GENERIC_GetConfiguredDeviceCaps after the name: 0
  // DebitPIN, 1 CardSwipe, 2 Signature, 3 PromptDebitCredit, 4 PromptYesNo. A change to that order
  // must be repeated here.
  if (caps[4]) return pad.PromptYesNo(Text, YesNo);

  // The question on the PC, in a status window with no request: the buttons answer it.
  struct RestoreApplicationWindow {
    // Declared before `window`, so the old value is put back after the form is destroyed, also
    // when an exception leaves the function.
    HWND remembered = Library().ApplicationWindow;
    ~RestoreApplicationWindow() { Library().ApplicationWindow = remembered; }
  } restore;
  RequestWindow window(pad);
  TfrmPINPadStatus& form = window.form();
  pad.StatusForm = &form;
  pad.ShowYesNoStatus(Text);
  form.RunModal();
  // Nothing was posted, so OperationRan says nothing here; the key code tells which button closed
  // the window.
  switch (form.KeyCode) {
    case kKeyYes:
      if (YesNo) *YesNo = true;
      return form.OperationResult;
    case kKeyNo:
      if (YesNo) *YesNo = false;
      return form.OperationResult;
    // YesNo is not written in this case and keeps the caller's value, so the result must be looked
    // at first.
    default: return kFunctionCanceled;  // closed without an answer
  }
}

// The number is checked before the device, so a bad one returns kFunctionFailed even without an
// object; a valid one without an object raises.
int32_t Keystrel2PromptFleet(uint16_t PromptNumber, std::string* Value) {
  const std::string_view prompt = FleetPromptText(PromptNumber);
  if (prompt.empty()) return kFunctionFailed;
  return DeviceObject("Keystrel2PromptFleet").PromptFleet(std::string(prompt), Value);
}

}  // namespace pinpad
