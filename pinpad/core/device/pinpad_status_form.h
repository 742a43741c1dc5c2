#pragma once
// TfrmPINPadStatus: the generic status window, a modal dialog used as a call frame. A generic
// driver function lays the window out through the device object, posts one request message with
// its operation (a callable holding the call's inputs and outputs) and runs the window modally;
// the message's handler runs that one operation on the library's device object inside the modal
// loop, stores its result and closes the window. While the operation waits for the pad it processes
// events, so the buttons stay live: each stores its key code, which the operation reads through the
// device's status-window routines.
//
// Everything here runs on the UI thread.
#include <QDialog>
#include <QEvent>
#include <cstdint>
#include <functional>
#include <string>

#include "pinpad/core/device/status_form_frame.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pinpad {

class TPINPad;

// Key codes the buttons store in KeyCode.
enum StatusKey : int32_t {
  kKeyNone = 0,
  kKeyYes = 3,
  kKeyNo = 4,
  kKeyCredit = 5,
  kKeyDebit = 6,
  kKeyRetry = 7,
  kKeyDecline = 8,
  kKeyOK = 10,
  kKeyCancel = 59,
};

// Request messages: WM_USER (1024) + offset; each runs one device operation.
enum StatusMessage : int {
  kMsgInitPINPad = 1192,
  kMsgClosePINPad = 1193,
  kMsgGetConfiguredDeviceCaps = 1194,
  kMsgPromptCardSwipe = 1196,
  kMsgPromptDebitOrCredit = 1197,
  kMsgPromptYesNo = 1198,
  kMsgPromptDebitPIN = 1199,
  kMsgPromptSignature = 1200,
  kMsgDisplayText = 1201,
  kMsgShowLogo = 1202,
  kMsgLoadFormsToDevice = 1204,
  kMsgDownloadFile = 1206,
  kMsgPromptCanadianDebitPIN = 1208,
  kMsgCanadianDebitOperation = 1209,
  kMsgGetCanadianDebitDeviceCaps = 1210,
  kMsgGetCanadianDebitResponseValidation = 1211,
  kMsgGetCanadianDebitMACData = 1212,
  kMsgGetDeviceMID = 1213,
  kMsgGetCanadianDebitSerialNo = 1214,
  kMsgPromptTip = 1215,
  kMsgPromptTipEx = 1219,
  kMsgPromptFleet = 1220,
  kMsgPromptManualCardData = 1221,
};

class TfrmPINPadStatus : public QDialog {
  Q_OBJECT

 public:
  // `owner` is the library's application window (or none).
  explicit TfrmPINPadStatus(QWidget* owner = nullptr);
  ~TfrmPINPadStatus() override;  // gives back the busy cursor

  // The last button pressed (StatusKey); set by the buttons, read and cleared by the device.
  int32_t KeyCode = kKeyNone;
  // The result of the operation the window ran; 0 until a handler stores one.
  int32_t OperationResult = 0;
  // True once the posted request's handler started its operation. A window closed before (by
  // the user or the desktop) ran nothing, and its OperationResult means nothing.
  bool OperationRan = false;

  // The fleet prompt the fleet layout shows.
  std::string FleetPrompt;

  // --- Call frame ----------------------------------------------------------------------------
  // One device operation: it takes the library's device object, reads its inputs and writes
  // its outputs through what it captured, and returns the result.
  using Operation = std::function<int32_t(TPINPad&)>;
  // Posts the request message with its operation; it is handled once RunModal's loop runs.
  void PostRequest(int message, Operation operation);
  // Shows the window modally until it closes; returns its modal result (1 when a request
  // handler closed it, 2 when a button did, 0 for any other close).
  int RunModal();

  // --- What the device object uses --------------------------------------------------------------
  void SetStatusText(const std::string& text);
  void SetCaptionText(const std::string& text);
  // Shows the captured signature and enables OK and Retry; "0" disables those two instead.
  void ShowSignaturePicture(const std::string& fileName);
  // Gives the window the stay-on-top style. Applied while the window is hidden (the layouts run
  // before it shows); a shown window keeps its style, since changing it would end the modal loop.
  void SetStayOnTop();

  // Layouts (one per request; a layout never hides what an earlier one showed).
  void LayoutInitializing(const std::string& deviceName);
  void LayoutLoadingForms();
  void LayoutLoadingImage();
  void LayoutBusy();
  void LayoutCardSwipe();
  void LayoutManualEntry();
  void LayoutPIN();
  void LayoutDebitOrCredit();
  void LayoutYesNo(const std::string& question);
  void LayoutSignature(const std::string& title, bool showPicture);
  void LayoutPrinterDown();
  void LayoutTip();
  void LayoutFleet();

  // Controls, named as the window's design names them.
  QFrame* panelStatus = nullptr;
  QLabel* lblStatus = nullptr;
  QFrame* panelSignature = nullptr;
  QLabel* imageSignature = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnCredit = nullptr;
  QPushButton* btnDebit = nullptr;
  QPushButton* btnRetry = nullptr;
  QPushButton* btnDecline = nullptr;
  QPushButton* btnAccept = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;
  QPlainTextEdit* MemoText = nullptr;

  // The type of the event that carries a posted request.
  static QEvent::Type RequestEventType();

  // True while a request handler runs its operation.
  bool RequestRunning() const { return running_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void btnCancelClick();
  void btnCreditClick();
  void btnDebitClick();
  void btnDeclineClick();
  void btnRetryClick();
  void btnAcceptClick();
  void btnYesClick();
  void btnNoClick();
  // A button's close: modal result 2 (a running handler's 1 replaces it).
  void closeFromButton();

  void HandleRequest(int message);

  void showStatusRow();
  void showCancelRow(bool enabled);
  void setClientSize(int width, int height);
  void busyCursor();

  Operation operation_;  // the posted request's operation
  StatusFormFrame frame_;
  bool running_ = false;    // a request handler is running
  bool cursorSet_ = false;  // this window set the busy cursor
};

}  // namespace pinpad
