/*
 * Runs the pad's operations through one status window kept in frmOPOSStatus, which is made on
 * first need and lives until OPOS_Close. An operation other than initialising and closing first
 * passes Ready, which checks the configured device and initialises the pad if necessary. The
 * question, swipe, PIN and signature calls then fill the window's fields, post a message, run the
 * window modally and read the answer back from the same fields. Text, logo and reset call the
 * window directly. Library().DeviceInitialized records whether the pad is ready and is dropped
 * together with the window.
 */
#include "pinpad/ingenico/ingenico_driver.h"

#include <QLabel>
#include <chrono>
#include <thread>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/window_rule.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "pinpad/ingenico/ingenico_status_form.h"

namespace pinpad {
namespace {

using Window = TfrmOPOSStatus;

// Longest texts, in characters, handed to the caller. A longer value is cut, not refused: a track
// of 300 characters arrives as its first 254.
constexpr size_t kTrackRoom = 254, kCardNumberRoom = 49, kExpiryRoom = 9;

// Read again at each call, so a changed device setting counts from the next operation on.
int32_t ConfiguredType() {
  std::string name;
  ReadConfiguredDeviceName(name);
  return DeviceTypeFromDisplayName(name);
}

bool IsIngenico(int32_t type) {
  return type == kIngenico6780 || type == kIngenico6550 || type == kIngenico3070;
}

// The configured checks of every operation: 5 without a device, 6 for another family's, 7 when
// the initialisation the operation needs fails.
int32_t Ready(HWND hHandle) {
  const int32_t type = ConfiguredType();
  if (type == kNoDeviceConfigured) return kNoDeviceConfiguredResult;
  if (!IsIngenico(type)) return kDeviceNotConfigured;
  // The flag alone decides here; the pad itself is not asked. Whatever failure code OPOS_Init
  // returns becomes 7, while an exception from making the window passes through to the caller.
  if (Library().DeviceInitialized) return kSuccess;
  return OPOS_Init(hHandle) == kSuccess ? kSuccess : kDeviceInitializationError;
}

// The kept window, made on first need (which raises when its controls cannot be made).
Window& TheWindow() {
  if (!frmOPOSStatus) {
    // Qt needs its application object before a widget can be constructed.
    EnsureApplicationObject();
    // The pointer is set only after the constructor has finished, so a constructor that throws
    // leaves it null and the next call tries again.
    frmOPOSStatus = new Window(platform::widgetOf(Library().ApplicationWindow));
  }
  return *frmOPOSStatus;
}

// Posts the message and runs the window; true when the handler ended with success.
bool Run(Window& window, int message) {
  // Queued before the window runs, because RunModal returns only when the window has ended.
  window.PostRequest(message);
  return window.RunModal() == Window::kSuccess;
}

// Sleeps at least 25 x 10 ms = 250 ms and handles waiting messages after each step. OPOS_Close
// does this twice, so closing an open window takes half a second or more.
void PumpFor25Steps() {
  for (int i = 0; i < 25; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ProcessPendingMessages();
  }
}

// The window and the pad object given up, whatever the controls answered.
void FreeWindow() {
  Window* window = frmOPOSStatus;
  // Cleared before the delete, so code reached from the window's destructor no longer finds it.
  // With the flag down as well, the next operation initialises again.
  frmOPOSStatus = nullptr;
  Library().DeviceInitialized = false;
  delete window;
}

// Starting at position 0 never throws: a text shorter than room is taken whole, an empty one stays
// empty.
void CopyCut(const SecureText& from, SecureText& to, size_t room) {
  to.assign(from.view().substr(0, room));
}

// Runs the whole initialisation even when the flag is already set; only Ready skips it. The inner
// block ends the window scope before OPOS_Close opens its own and deletes the window.
int32_t Initialize(HWND hHandle, int message) {
  bool ok = false;
  {
    ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
    Window& window = TheWindow();
    window.ShowStatusLayout();
    window.Title = "Initializing PIN Device...";
    window.lblStatus->setText(QString::fromStdString(window.Title));
    ok = Run(window, message);
    Library().DeviceInitialized = ok;
  }
  if (ok) return kSuccess;
  // Nothing stays open after a failed initialisation: the next one starts afresh.
  OPOS_Close(hHandle);
  return kDeviceInitializationError;
}

}  // namespace

int32_t OPOS_Init(HWND hHandle) { return Initialize(hHandle, Window::kMsgInit); }

int32_t OPOS_TestInit(HWND hHandle) { return Initialize(hHandle, Window::kMsgTestInit); }

// Skips Ready, so it works whatever device is configured by now and can be called after a failed
// initialisation. With no window it returns at once, without the pauses.
int32_t OPOS_Close(HWND hHandle) {
  if (!frmOPOSStatus) return kSuccess;
  try {
    {
      ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
      frmOPOSStatus->ClosePad();
    }
    // Messages raised by closing the controls are handled while the window still exists.
    PumpFor25Steps();
    FreeWindow();
  } catch (...) {
    // After an exception the window goes first, so the state is clean before more messages are
    // handled. The exception is then passed on to the caller.
    FreeWindow();
    PumpFor25Steps();
    throw;
  }
  PumpFor25Steps();
  return kSuccess;
}

int32_t OPOS_Reset(HWND hHandle) {
  if (int32_t r = Ready(hHandle)) return r;
  bool reset = false;
  {
    ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
    Window& window = TheWindow();
    window.ShowStatusLayout();
    reset = window.ResetPad();
  }
  if (reset) return kSuccess;
  // Called after the scope has ended, since it frees the window that the scope was opened for. The
  // next operation then makes a new one.
  OPOS_Close(hHandle);
  return kDeviceInitializationError;
}

int32_t OPOS_TransactionSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                  bool displayCapturedSignature) {
  // Emptied before the checks, so the name stays empty on each failing path.
  fileName->clear();
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  Window& window = TheWindow();
  window.lblStatus->setText(QString::fromStdString(title));
  window.Title = title;
  window.DisplayCapturedSignature = displayCapturedSignature ? 1 : 0;
  if (!Run(window, Window::kMsgSignature)) return window.FailureResult;
  *fileName = window.FileName;
  return kSuccess;
}

// The prompt argument is unnamed and ignored: the label shows its own fixed text.
int32_t OPOS_TransactionCardSwipe(HWND hHandle, const std::string&, CardOutputs& card) {
  card.Clear();
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  Window& window = TheWindow();
  window.ShowStatusLayout();
  window.lblStatus->setText(QStringLiteral("Waiting for Card Swipe"));
  const bool swiped = Run(window, Window::kMsgCardSwipe);
  if (swiped) {
    CopyCut(window.TrackData, card.TrackData, kTrackRoom);
    CopyCut(window.Track1, card.Track1, kTrackRoom);
    CopyCut(window.Track2, card.Track2, kTrackRoom);
    CopyCut(window.Track3, card.Track3, kTrackRoom);
    CopyCut(window.Name, card.Name, kTrackRoom);
    CopyCut(window.CCNum, card.CCNum, kCardNumberRoom);
    CopyCut(window.ExpMonth, card.ExpMonth, kExpiryRoom);
    CopyCut(window.ExpYear, card.ExpYear, kExpiryRoom);
  }
  // Must come after the copies, which would otherwise be empty, and runs for a failed swipe too.
  // FailureResult is read afterwards, so the wipe has to leave it alone.
  window.WipeCallData();
  return swiped ? kSuccess : window.FailureResult;
}

int32_t OPOS_TransactionDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                                 const std::string& amount, std::string* pinBlock,
                                 std::string* pinKey) {
  WipeText(*pinBlock);
  WipeText(*pinKey);
  // FormatAmountText works on a copy that serves only as the check; the window receives the amount
  // as the caller wrote it.
  std::string checked = amount;
  if (!FormatAmountText(checked)) return kInvalidPurchaseAmount;
  // Both argument checks come before Ready, so a bad amount or card number is answered without
  // opening the pad.
  if (!IsValidCardNumber(ccNum)) return kInvalidCreditCardNumber;
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  Window& window = TheWindow();
  window.ShowStatusLayout();
  window.CCNum = ccNum;
  window.Amount = amount;
  window.Title = title;
  window.lblStatus->setText(QStringLiteral("Waiting for Debit PIN"));
  const bool entered = Run(window, Window::kMsgDebitPIN);
  if (entered) {
    pinBlock->assign(window.PINBlock.view());
    pinKey->assign(window.PINKey.view());
  }
  window.WipeCallData();
  return entered ? kSuccess : window.FailureResult;
}

// The caller's cardType is written only on success (0 debit, 1 credit); after a cancel it keeps
// its old value.
int32_t OPOS_TransactionDebitOrCredit(HWND hHandle, int32_t* cardType) {
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  Window& window = TheWindow();
  window.ShowDebitCreditLayout();
  window.lblStatus->setText(QStringLiteral("Debit or Credit?"));
  if (!Run(window, Window::kMsgDebitOrCredit)) return window.FailureResult;
  *cardType = window.CardType;
  return kSuccess;
}

int32_t OPOS_TransactionYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
  *yesNo = false;
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  Window& window = TheWindow();
  window.ShowYesNoLayout();
  window.Question = text;
  // A cancel leaves yesNo false just as No does, so only the result code tells them apart.
  if (!Run(window, Window::kMsgYesNo)) return window.FailureResult;
  *yesNo = window.YesNo != 0;
  return kSuccess;
}

int32_t OPOS_DisplayText(HWND hHandle, const std::string& text) {
  if (int32_t r = Ready(hHandle)) return r;
  // Covers only the display itself: an exception during the initialisation in Ready still reaches
  // the caller.
  try {
    ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
    return TheWindow().DisplayText(text) ? kSuccess : kFunctionFailed;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("OPOS_DisplayText: ") + e.what());
    return kFunctionFailed;
  }
}

int32_t OPOS_ShowLogo(HWND hHandle) {
  if (int32_t r = Ready(hHandle)) return r;
  ApplicationWindowScope scope(hHandle, ApplicationWindowScope::kCallerWindow);
  return TheWindow().ShowLogo() ? kSuccess : kFunctionFailed;
}

DriverEntries OposDriverEntries() {
  DriverEntries e;
  e.Init = OPOS_Init;
  e.Close = OPOS_Close;
  e.Reset = OPOS_Reset;
  // Answered from the configured type alone, so the capabilities can be asked without opening the
  // pad.
  e.GetConfiguredDeviceCaps = [](DeviceCaps& caps) {
    IngenicoGetDeviceCapsEx2(TIngenicoInfo(ConfiguredType()), caps);
    return kSuccess;
  };
  e.CardSwipe = OPOS_TransactionCardSwipe;
  e.PromptDebitOrCredit = OPOS_TransactionDebitOrCredit;
  e.PromptYesNo = OPOS_TransactionYesNo;
  e.PromptDebitPIN = OPOS_TransactionDebitPIN;
  e.PromptSignature = OPOS_TransactionSignature;
  e.DisplayText = OPOS_DisplayText;
  e.ShowLogo = OPOS_ShowLogo;
  return e;
}

}  // namespace pinpad
