/*
 * Turns each driver call into the run of one status window and maps the outcome to a result code.
 * Most calls first check the configured device, then open a scope for the caller's window, create
 * the status window through frmHHP3100Status, fill in its fields, post a request and run it
 * modally. Connect, reset, signature and yes/no leave that sequence to shared helpers, while
 * display text and show logo call the window directly with no modal run. The functions that take a
 * port skip the device check, and the test prompt and logo loading also close the pad when they
 * end.
 */
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"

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
#include "pinpad/hhp/hhp3100/hhp3100_status_form.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/hhp/hhp3100/penware_calls.h"
#include "pinpad/hhp/status/hhp_call.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace pinpad::hhp {
namespace {

constexpr int32_t kType = kWelchAllynHHP3100;
constexpr const char* kInitializing = "Initializing HHP 3100...";
using Window = CallWindow<TfrmHHP3100Status>;

// The rule of the pad's logo: a 320 x 240 monochrome bitmap.
constexpr SlidePictureRule kLogoRule{
    .width = 320, .height = 240, .monochrome = true, .format = "bmp"};

// Gives 0 when the operation may go on; callers return any other value unchanged. HHP3100_Init is
// passed along so that a prompt can open a pad that no earlier call has opened.
int32_t Checks(HWND hHandle) { return CheckConfiguredDevice(kType, hHandle, HHP3100_Init); }

// The set-up functions end with the close, whatever their outcome.
class CloseWhenDone {
 public:
  explicit CloseWhenDone(HWND hHandle) : hHandle_(hHandle) {}
  // A destructor must not let an exception out, least of all while another one unwinds the stack,
  // since that would end the process; a failed close is therefore only logged.
  ~CloseWhenDone() {
    try {
      HHP3100_Close(hHandle_);
    } catch (const std::exception& e) {
      WriteDebugLog(std::string("HHP3100_Close: ") + e.what());
    }
  }
  // A copy would close the pad a second time from its own destructor.
  CloseWhenDone(const CloseWhenDone&) = delete;
  CloseWhenDone& operator=(const CloseWhenDone&) = delete;

 private:
  HWND hHandle_;
};

// Both checks of the logo run, each refusal in its own box; KeystrelError for a file that is no
// picture.
bool LogoPictureAccepted(const std::string& fileName) {
  const auto host = platform::toHostPath(fileName);
  QImageReader reader(host ? ToQString(host->string()) : QString());
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid())
    throw KeystrelError("Unable to load the picture " + fileName);
  const QImage::Format format = reader.imageFormat();
  // Both tests are evaluated before any box is shown: a 640 x 480 colour picture gets two boxes, a
  // 320 x 200 monochrome one only the box about its size.
  const bool sizeOk = size.width() == kLogoRule.width && size.height() == kLogoRule.height;
  // Qt has two one-bit formats that differ only in bit order; either counts as monochrome.
  const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
  const uint32_t style = platform::kMbOk | platform::kMbIconWarning;
  const uint32_t owner = Library().ApplicationWindow;
  if (!sizeOk)
    platform::ui().messageBoxOwned(
        owner, SlidePictureMessage(kLogoRule, SlidePictureCheck::WrongResolution), "PIN Pad Setup",
        style);
  if (!mono)
    platform::ui().messageBoxOwned(owner,
                                   SlidePictureMessage(kLogoRule, SlidePictureCheck::NotMonochrome),
                                   "PIN Pad Setup", style);
  return sizeOk && mono;
}

}  // namespace

int32_t HHP3100_Init(HWND hHandle) {
  WriteDebugLog("HHP3100_Init");
  // Refused before any window is made, so a set-up that names another device leaves this pad
  // alone.
  if (ConfiguredDeviceType() != kType) return kDeviceNotConfigured;
  return RunConnect(hHandle, frmHHP3100Status, kType, kMsgInitRequest3100, kInitializing, 0);
}

int32_t HHP3100_InitOnPort(HWND hHandle, int32_t port) {
  WriteDebugLog("HHP3100_InitOnPort " + std::to_string(port));
  return RunConnect(hHandle, frmHHP3100Status, kType, kMsgInitOnPortRequest, kInitializing, port);
}

// The handle is not used. Closing again gives 0 while this device is configured; with another
// device configured and nothing open, the result is 6.
int32_t HHP3100_Close(HWND) {
  WriteDebugLog("HHP3100_Close");
  return ClosePenWarePad(kType, true);
}

int32_t HHP3100_Reset(HWND hHandle) {
  if (int32_t r = Checks(hHandle)) return r;
  return RunReset(hHandle, frmHHP3100Status);
}

int32_t HHP3100_TestPrompt(HWND hHandle, const std::string& prompt, std::string* text,
                           int32_t port) {
  text->clear();
  // Declared before the window, so it is destroyed after it: the pad is closed once the window is
  // gone, on every return path, a failed opening included.
  CloseWhenDone close(hHandle);
  // Whatever the reason for the failure, the caller sees the one initialization error.
  if (HHP3100_InitOnPort(hHandle, port) != kSuccess) return kDeviceInitializationError;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  w->ShowProgressLayout();
  w->Prompt = prompt;
  w->lblStatus->setText(ToQString(prompt));
  w->Post(kMsgEntryRequest);
  // Only a modal result of 1 is success; any other leaves the text empty, as cleared at the start.
  if (w->RunModal() != 1) return kFunctionCanceled;
  *text = w->TextResult;
  return kSuccess;
}

int32_t HHP3100_PromptSignature(HWND hHandle, const std::string& title, std::string* fileName,
                                bool displayCapturedSignature) {
  fileName->clear();
  if (int32_t r = Checks(hHandle)) return r;
  return RunSignature(hHandle, frmHHP3100Status, kMsgSignatureRequest3100, title, fileName,
                      displayCapturedSignature);
}

int32_t HHP3100_CardSwipe(HWND hHandle, const std::string&, CardOutputs& card) {
  card.Clear();
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  w->ShowProgressLayout();
  w->lblStatus->setText(QStringLiteral("Waiting for Card Swipe"));
  w->Post(kMsgCardSwipeRequest);
  if (w->RunModal() != 1) return kFunctionCanceled;
  // Both calls list pointers to the card fields in the same order, so equal indexes pair up. The
  // values are copied here because the window's card goes away with the window.
  const auto from = w->Card.Fields();
  const auto to = card.Fields();
  for (size_t i = 0; i < to.size(); ++i) *to[i] = *from[i];
  return kSuccess;
}

int32_t HHP3100_PromptDebitPIN(HWND hHandle, const std::string& title, const std::string& ccNum,
                               const std::string& amount, std::string* pinBlock,
                               std::string* pinKey) {
  pinBlock->clear();
  pinKey->clear();
  // The amount and the card number are refused before the pad is touched.
  std::string checkedAmount = amount;
  // The check works on a copy, which is what the window receives later. The amount is judged
  // before the card: card "1234" with "-1.00" gives the amount error, and with "1.00" the card
  // error.
  if (!FormatAmountText(checkedAmount)) return kInvalidPurchaseAmount;
  if (!IsValidCardNumber(ccNum)) return kInvalidCreditCardNumber;
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  w->ShowProgressLayout();
  // The window's fields are filled before the request is posted, so its handler finds them
  // complete.
  w->Card.CCNum.assign(ccNum);
  w->Amount = checkedAmount;
  w->Prompt = title;
  w->lblStatus->setText(QStringLiteral("Waiting for Debit PIN"));
  w->Post(kMsgDebitPINRequest);
  if (w->RunModal() != 1) return kFunctionCanceled;
  pinBlock->assign(w->PINBlock.view());
  pinKey->assign(w->PINKey.view());
  return kSuccess;
}

int32_t HHP3100_LoadLogo(HWND hHandle, const std::string& fileName, int32_t port) {
  CloseWhenDone close(hHandle);
  if (HHP3100_InitOnPort(hHandle, port) != kSuccess) return kDeviceInitializationError;
  // A refused picture returns here, and an unreadable one throws; in both cases the pad opened
  // above is closed by the guard.
  if (!LogoPictureAccepted(fileName)) return kFunctionFailed;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  w->ShowProgressLayout();
  w->lblStatus->setText(QStringLiteral("Loading Logo..."));
  w->FileName = fileName;
  if (auto host = platform::toHostPath(fileName))
    w->ImageSignature->setPixmap(QPixmap(ToQString(host->string())));
  w->Post(kMsgLogoRequest);
  // Unlike the prompts, a run that does not end in 1 is reported as a failure, not as a
  // cancellation.
  return w->RunModal() == 1 ? kSuccess : kFunctionFailed;
}

// The card type is written only on success; after a refusal or a cancellation the caller's
// variable keeps its old value.
int32_t HHP3100_PromptDebitOrCredit(HWND hHandle, int32_t* cardType) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  w->ShowCreditDebitLayout();
  w->lblStatus->setText(QStringLiteral("Debit or Credit?"));
  w->Post(kMsgDebitOrCreditRequest);
  if (w->RunModal() != 1) return kFunctionCanceled;
  *cardType = w->CardType;
  return kSuccess;
}

int32_t HHP3100_PromptYesNo(HWND hHandle, const std::string& text, bool* yesNo) {
  *yesNo = false;
  if (int32_t r = Checks(hHandle)) return r;
  return RunYesNo(hHandle, frmHHP3100Status, kMsgYesNoRequest3100, text, yesNo);
}

int32_t HHP3100_DisplayText(HWND hHandle, const std::string& text) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  // The window's method does the whole exchange before it returns, so its bool is the outcome.
  return w->DisplayText(text) ? kSuccess : kFunctionFailed;
}

int32_t HHP3100_ShowLogo(HWND hHandle) {
  if (int32_t r = Checks(hHandle)) return r;
  auto scope = CallerWindow(hHandle);
  Window w(frmHHP3100Status);
  return w->ShowLogo() ? kSuccess : kFunctionFailed;
}

// The functions that take a port are not in the table; set-up code has to call them by name.
DriverEntries HHP3100DriverEntries() {
  DriverEntries e;
  e.Init = HHP3100_Init;
  e.Close = HHP3100_Close;
  e.Reset = HHP3100_Reset;
  e.CardSwipe = HHP3100_CardSwipe;
  e.PromptDebitOrCredit = HHP3100_PromptDebitOrCredit;
  e.PromptYesNo = HHP3100_PromptYesNo;
  e.PromptDebitPIN = HHP3100_PromptDebitPIN;
  e.PromptSignature = HHP3100_PromptSignature;
  e.DisplayText = HHP3100_DisplayText;
  e.ShowLogo = HHP3100_ShowLogo;
  return e;
}

}  // namespace pinpad::hhp
