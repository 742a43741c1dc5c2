#pragma once
// TfrmOPOSStatus: the Ingenico family's status window, a modal dialog used as a call frame. A
// driver function writes the call's inputs into its fields, posts one message, runs it modally and
// reads the outputs once the message's handler has closed it: 1 success, 2 failure or cancel
// (`FailureResult` tells which: 3 cancelled, 4 failed). Unlike the other families' windows it is
// made once and kept until OPOS_Close, and it makes and owns the one pad object
// (`CurrentOPOSPad`), so the controls stay open between calls.
//
// A handler waits for the pad's answer, which the pad object's callback (OnOposDeviceEvent)
// stores in `Key`, or for a PC button; every wait ends at the device's customer limit
// ("Customer Timeout") as a cancel. A cancel or an error from the pad ends a prompt as such,
// never as an answer, and a prompt the pad refuses ends at once as failed. Card data and PIN data
// of a call are wiped once the call has copied them out.
//
// Everything here runs on the thread that made the window, the controls' thread.
#include <QDialog>
#include <QEvent>
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>

#include "components/opos/opos_controls.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/status_form_frame.h"
#include "pinpad/ingenico/ingenico_device.h"
#include "platform/com/com.h"

class QFrame;
class QLabel;
class QPushButton;

namespace pinpad {

class TfrmOPOSStatus;

// The one window and the one pad object of the library, or none.
extern TfrmOPOSStatus* frmOPOSStatus;
extern TPLOPOSPINPad* CurrentOPOSPad;

// What the family holds when the library unloads or the process exits, whether or not the host
// closed the device: the window goes with its pad object, and the controls are released without
// a call (_ClosingApplication set). Armed (core/device/library_release.h) when the window has made
// its controls and again once the pad's services are open, so that it runs before the statics of
// the controls' and the services' libraries go; run last, finding nothing, by the family's own
// static. Only while the application object exists.
void ReleaseOposWindowAtUnload();

class TfrmOPOSStatus : public QDialog {
  Q_OBJECT

 public:
  // The window messages: WM_USER (1024) + offset.
  enum Message : int {
    kMsgSignature = 1165,
    kMsgCardSwipe = 1166,
    kMsgDebitPIN = 1167,
    kMsgDebitOrCredit = 1172,
    kMsgInit = 1175,
    kMsgYesNo = 1178,
    kMsgTestInit = 1180,
  };
  enum Result : int { kSuccess = 1, kFailure = 2 };
  // Key codes: the PC buttons', and the pad's statuses.
  enum KeyCode : int32_t {
    kKeyNone = 0,
    kKeyYes = 3,
    kKeyNo = 4,
    kKeyCredit = 5,
    kKeyDebit = 6,
    kKeyRetry = 7,
    kKeyDecline = 8,
    kKeyError = 9,
    kKeyOK = 10,
    kKeyDone = 58,
    kKeyCancel = 59,
  };

  // Makes the pad object of the configured model (and the signature display). A control that
  // cannot be made raises KeystrelError.
  explicit TfrmOPOSStatus(QWidget* owner = nullptr);
  ~TfrmOPOSStatus() override;

  // --- Call frame ----------------------------------------------------------------------------
  // Posts the message; it is handled once RunModal's loop runs.
  void PostRequest(int message);
  // Shows the window modally until the message's handler ends the run, then hides it (the
  // window is kept); the run's result.
  int RunModal();

  // --- Fields --------------------------------------------------------------------------------
  bool Waiting = true;
  int32_t Key = kKeyNone;
  bool IgnoreErrorTracks = false;
  std::string Title;
  std::string FileName;
  SecureText TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name;
  std::string Amount;
  SecureText PINBlock, PINKey;
  int32_t CardType = 0;
  uint8_t YesNo = 0;
  uint8_t DisplayCapturedSignature = 0;
  std::string Question;
  // What a failed run means: kFunctionCanceled (3) or kFunctionFailed (4).
  int32_t FailureResult = 3;

  // Forgets every card and PIN datum of the last call.
  void WipeCallData();

  // --- Called by the driver functions directly ------------------------------------------------
  bool ClosePad();
  bool ResetPad();
  bool DisplayText(const std::string& text);
  bool ShowLogo();

  void ShowStatusLayout();
  void ShowSignatureLayout();
  void ShowDebitCreditLayout();
  void ShowYesNoLayout();

  // The pad object's callback.
  static void OnOposDeviceEvent(void* window, const TEventResults& results);

  // Controls, named as the window's design names them.
  QFrame* Panel2 = nullptr;
  QLabel* lblStatus = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* ImageSignature = nullptr;
  QWidget* SigDisplay = nullptr;  // the signature display control's surface
  QPushButton* btnCancel = nullptr;
  QPushButton* btnCredit = nullptr;
  QPushButton* btnDebit = nullptr;
  QPushButton* btnAccept = nullptr;
  QPushButton* btnRetry = nullptr;
  QPushButton* btnDecline = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;
  QPixmap ImageBlank;
  QPixmap ImageCanceled;

  // True while a message's handler runs.
  bool RequestRunning() const { return frame_.HandlerRunning(); }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void HandleMessage(int message);
  int Handle(int message);
  // The handlers (ingenico_requests.cpp).
  int InitRequest();
  int SignatureRequest();
  int CardSwipeRequest();
  int DebitPINRequest();
  int DebitOrCreditRequest();
  int YesNoRequest();
  bool SaveSignatureToBMP();
  int EndWithSuccess();
  int EndWithFailure(int32_t result);

  // A wait for the customer begins: the device's limit read, Waiting set, Key cleared.
  void BeginWait();
  // One step of a wait: events processed, a 1-ms pause; true while the customer's limit has not
  // passed since `start`.
  bool WaitStep(uint32_t start);
  // The first key of the wait (a PC button or the pad's status); Cancel at the limit.
  int32_t AwaitKey();
  // The Cancel button shown and enabled under its own caption.
  void OfferCancel();
  uint32_t waitLimitMs_ = 0;

  void SwipeReceived(const TEventResults& results);
  void SignatureReceived(const TEventResults& results);
  void ShowCanceledSignature();
  void setClientHeight(int buttonTop, bool centre);
  void press(int32_t key);

  std::unique_ptr<TPLOPOSPINPad> pad_;
  platform::com::ComPtr<ISigDisplay> sigDisplay_;
  StatusFormFrame frame_;
};

}  // namespace pinpad
