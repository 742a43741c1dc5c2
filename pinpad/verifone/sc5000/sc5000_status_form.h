#pragma once
// TfrmSC5000Status: the window of one SC 5000 operation, a modal dialog used as a call frame. A
// driver function creates it, writes the operation's inputs into its fields, posts one message
// (TfrmSC5000Status::Message), runs it modally and reads the outputs once the handler has closed
// it with its result: 1 success, 2 failure, 3 (the test on a port) no communication. The window
// holds the pad's line (SC5000Link) for its lifetime; freeing it closes the port.
//
// Every wait for the pad processes events, so the Cancel button works during it. Cancel (and a
// customer who lets the device's limit pass) ends the wait: the window cancels the prompt on the
// pad ("03"), puts the pad back to its idle prompt and closes with 2. The PIN entry and the swipe
// wait for the customer up to the device's "Customer Timeout"; the other replies up to 3000 ms.
// A PIN entry the pad does not acknowledge waits for no customer: it closes with 2 at once.
//
// Everything here runs on the UI thread; only one window exists at a time (Current()).
#include <QDialog>
#include <QEvent>
#include <cstdint>
#include <string>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/status_form_frame.h"
#include "pinpad/verifone/sc5000/sc5000_link.h"

class QFrame;
class QLabel;
class QPushButton;

namespace pinpad::sc5000 {

// The display name of the SC 5000: its registry sub-key.
inline constexpr std::string_view kDeviceName = "VeriFone SC 5000 (Canadian Debit)";
// The card the set-up test sends: a public test track.
inline constexpr std::string_view kTestTrack2 = ";4111111111111111=30121010000000000000?";

class TfrmSC5000Status : public QDialog {
  Q_OBJECT

 public:
  // The window messages: WM_USER (1024) + offset.
  enum Message : int {
    kMsgTestPINPad = 1113,
    kMsgPINEntry = 1114,
    kMsgInitPINPad = 1115,
    kMsgResetPad = 1116,
    kMsgClosePINPad = 1117,
    kMsgCardSwipe = 1118,
    kMsgResponseValidation = 1119,
    kMsgIdlePrompt = 1120,
    kMsgDisplayResponse = 1121,
    kMsgPrinterDown = 1122,
    kMsgTwoPrompts = 1216,
    kMsgMacData = 1217,
    kMsgSerialNo = 1218,
  };
  enum Result : int { kSuccess = 1, kFailure = 2, kNoCommunication = 3 };

  // Reads the port settings (FormCreate). `owner`: the library's application window, or none.
  explicit TfrmSC5000Status(QWidget* owner = nullptr);
  ~TfrmSC5000Status() override;  // the port closed, the busy cursor given back

  // The SC 5000 window alive now, or none.
  static TfrmSC5000Status* Current();

  // --- Call frame ----------------------------------------------------------------------------
  // Posts the message; it is handled once RunModal's loop runs.
  void PostRequest(int message);
  // Shows the window modally until its handler (or a close) ends it; its result.
  int RunModal();

  // --- Fields --------------------------------------------------------------------------------
  bool IgnoreErrorTracks = false;
  bool Cancelled = false;
  uint16_t ComPortNumber = 0;
  std::string DeviceName;
  // Inputs.
  SecureText Track2;
  std::string Amount, MID, Text1, Text2, BankResponseCode, ISOResponseCode;
  int32_t TransactionType = 0;
  std::string AccountType;
  int32_t TipSupport = 0;
  int32_t Language = 1;
  SecureText MACBlock, MSGKey, PINKey, MACKey;
  std::string POSSequenceNo, TranDate, TranTime, ApprovalCode;
  // Outputs.
  std::string ResponseStatus;
  std::string BankAccountType, SerialNo, TipText;
  SecureText SwipeData, MACValue, PINBlock;
  SecureText CCNum, Track1Out, Track2Out, ExpMonth, ExpYear, Name;
  SecureText MACData;

  // --- Operations ----------------------------------------------------------------------------
  // "S01" after a 10-ms pause; true when acknowledged.
  bool SetToIdlePrompt();
  // Cancel disabled, "Resetting PIN Pad" unless a status shows, "03", the idle prompt.
  bool ResetPad();
  // The idle prompt and the port closed, when it is open.
  bool ClosePINPad();
  // DeviceName and ComPortNumber from the settings; cleared again.
  void LoadPortSettings();
  void ClearPortSettings();
  // No border and no width, the busy cursor: the exchanges without a customer run unseen.
  void HideForExchange();

  // Controls, named as the window's design names them.
  QFrame* Panel1 = nullptr;
  QLabel* lblStatus = nullptr;
  QPushButton* btnCancel = nullptr;
  SC5000Link ComPort;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void btnCancelClick();
  // Runs the handler of a message and closes the window with its result.
  void HandleMessage(int message);
  int Handle(int message);

  // The handlers (sc5000_exchanges.cpp for the exchanges).
  int InitPINPad();
  int TestPINPad();
  int PINEntry();
  int CardSwipe();
  int ResponseValidation();
  int MacData();
  int SerialNumber();
  int DisplayResponse();
  int PrinterDown();
  int TwoPrompts();

  // A framed command, its sends ending once Cancelled is set.
  bool Send(std::string_view text, bool waitForAck);
  // The reply wait of an exchange without a customer (3000 ms), or with one (the device's
  // limit). Cancel, or the customer's limit passing, cancels the prompt on the pad and leaves
  // Cancelled set.
  bool WaitForReply();
  bool WaitForCustomer();
  // "03" and the idle prompt, whatever Cancelled says.
  void CancelOnPad();
  // The PIN reply into the output fields; false for a cancel or a failure.
  bool WaitForPINReply(bool accountAsReceived);
  // The four lines of a failed validation, without keys, into the Canadian-debit error log.
  void LogFailedValidation(std::string_view received);

  void Show(const std::string& status);
  // Waits `ms` while processing events.
  void pause(uint32_t ms);
  void busyCursor(bool on);

  StatusFormFrame frame_;
  bool cursorSet_ = false;
  bool cancelAsked_ = false;  // Cancel or the customer's limit: the pad's prompt is to be ended
  bool cancelSent_ = false;   // ... and it was
};

}  // namespace pinpad::sc5000
