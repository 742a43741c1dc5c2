/*
 * Runs one pad operation inside a modal dialog, so that a caller gets a plain result code from an
 * exchange that depends on events. A posted message reaches HandleMessage through frame_ once
 * RunModal's loop runs; Handle picks the handler, and done() ends the loop with the handler's
 * number. Handlers talk to the pad through ComPort by way of Send and the wait helpers, which give
 * up once Cancelled is set. cancelAsked_ and cancelSent_ record separately whether the pad's
 * prompt must be ended and whether that was done. The constructor loads the port settings, so a
 * caller's own values must be written after it and before RunModal.
 */
#include "pinpad/verifone/sc5000/sc5000_status_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <exception>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/customer_wait.h"
#include "pinpad/verifone/sc5000/sc5000_protocol.h"
#include "platform/pumping_wait.h"

namespace pinpad::sc5000 {
namespace {

// 2750 ms, given to the port after InitPINPad opens it; the test on a port waits 5 ticks, 275 ms.
constexpr uint32_t kOpenSettleMs = 50 * 55;  // 50 ticks of the port's 55-ms clock
constexpr uint32_t kTestSettleMs = 5 * 55;
constexpr uint32_t kErrorPauseMs = 1000;
constexpr uint32_t kIdlePauseMs = 10;
constexpr uint32_t kPauseStepMs = 5;

// Returns a reference to the pointer, so the constructor and destructor can assign through the
// call.
TfrmSC5000Status*& currentWindow() {
  static TfrmSC5000Status* window = nullptr;
  return window;
}

}  // namespace

TfrmSC5000Status::TfrmSC5000Status(QWidget* owner)
    : QDialog(owner), frame_(*this, [this](int message) { HandleMessage(message); }) {
  setObjectName(QStringLiteral("frmSC5000Status"));
  setWindowTitle(QStringLiteral("SC5000 Status"));
  // Dialog border without border icons, above the other windows.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(362, 90);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(181, 45));
  }

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 345, 37);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);

  lblStatus = new QLabel(Panel1);
  lblStatus->setGeometry(8, 10, 329, 17);
  lblStatus->setAlignment(Qt::AlignCenter);
  lblStatus->setWordWrap(true);
  QPalette black = lblStatus->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  lblStatus->setPalette(black);

  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setGeometry(136, 56, 89, 25);
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSC5000Status::btnCancelClick);

  // FormCreate: the port of the settings; every output empty.
  LoadPortSettings();
  // Sets the number without opening the port; the handlers that need the line open it.
  ComPort.SetComNumber(ComPortNumber);
  currentWindow() = this;
}

TfrmSC5000Status::~TfrmSC5000Status() {
  ComPort.Close();
  busyCursor(false);
  // The check keeps a window freed late from erasing the entry of a newer one.
  if (currentWindow() == this) currentWindow() = nullptr;
}

TfrmSC5000Status* TfrmSC5000Status::Current() { return currentWindow(); }

// --- Call frame ------------------------------------------------------------------------------

void TfrmSC5000Status::PostRequest(int message) { frame_.Post(message); }

int TfrmSC5000Status::RunModal() {
  if (HasCommandLineSwitch("/STAYONTOP")) {
    raise();
    activateWindow();
  }
  return frame_.RunModal();
}

// The frame sees each event first, because the posted request arrives here as an event; what it
// does not take goes on to QDialog.
bool TfrmSC5000Status::event(QEvent* e) { return frame_.Event(e) || QDialog::event(e); }

void TfrmSC5000Status::HandleMessage(int message) {
  running_ = true;
  int result = kFailure;
  // Nothing crosses the event loop: a failure inside a handler ends it with 2.
  try {
    result = Handle(message);
    // A cancel asked while the handler was not waiting ends the pad's prompt all the same.
    if (cancelAsked_) {
      // WaitForCustomer may have ended the prompt already, and cancelSent_ keeps the cancel from
      // going out twice. The result becomes 2 even if the handler had succeeded. A communication
      // error sets Cancelled but not cancelAsked_, so the test's result 3 passes through
      // unchanged.
      if (!cancelSent_) CancelOnPad();
      result = kFailure;
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! SC5000 window message ") + std::to_string(message) + " - " +
                  e.what());
    result = kFailure;
  }
  running_ = false;
  done(result);
}

int TfrmSC5000Status::Handle(int message) {
  switch (message) {
    case kMsgTestPINPad: return TestPINPad();
    case kMsgPINEntry: return PINEntry();
    case kMsgInitPINPad: return InitPINPad();
    // The outcome of the reset, close and idle steps is not reported: these messages answer 1 even
    // when the pad stays silent.
    case kMsgResetPad: ResetPad(); return kSuccess;
    case kMsgClosePINPad: ClosePINPad(); return kSuccess;
    case kMsgCardSwipe: return CardSwipe();
    case kMsgResponseValidation: return ResponseValidation();
    case kMsgIdlePrompt: SetToIdlePrompt(); return kSuccess;
    case kMsgDisplayResponse: return DisplayResponse();
    case kMsgPrinterDown: return PrinterDown();
    case kMsgTwoPrompts: return TwoPrompts();
    case kMsgMacData: return MacData();
    case kMsgSerialNo: return SerialNumber();
    default: return kFailure;
  }
}

// --- Buttons and closing ---------------------------------------------------------------------

void TfrmSC5000Status::btnCancelClick() {
  // Disabling the button first makes a second click or Escape do nothing. The handler is still on
  // the stack here, so the click just sets flags; the running wait sees Cancelled and returns, and
  // HandleMessage closes the window.
  btnCancel->setEnabled(false);
  Cancelled = true;
  cancelAsked_ = true;
  Show("Cancelling transaction...");
}

void TfrmSC5000Status::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Escape is the Cancel button's, while that button can be pressed.
    if (btnCancel->isEnabled()) btnCancel->click();
    // Accepted even while Cancel is disabled, since QDialog would otherwise reject the dialog on
    // Escape under a running handler.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmSC5000Status::closeEvent(QCloseEvent* e) {
  // A close asked while a handler runs would leave it without its window.
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// --- Helpers ---------------------------------------------------------------------------------

void TfrmSC5000Status::Show(const std::string& status) {
  lblStatus->setText(QString::fromStdString(status));
  // The handler holds up the event loop, so the new text would not be painted before the next wait
  // without this.
  ProcessPendingMessages();
}

void TfrmSC5000Status::pause(uint32_t ms) {
  // The condition is constantly false, so the full time passes; a cancel does not shorten it.
  platform::pumpingWait([] { return false; }, ms, kPauseStepMs);
}

void TfrmSC5000Status::busyCursor(bool on) {
  // Qt stacks override cursors, so each set needs exactly one restore. The guard makes repeated
  // calls harmless, including the destructor's.
  if (on == cursorSet_) return;
  if (on)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
  cursorSet_ = on;
}

bool TfrmSC5000Status::Send(std::string_view text, bool waitForAck) {
  return ComPort.SendFrameWithRetry(text, waitForAck, [this] { return Cancelled; });
}

bool TfrmSC5000Status::WaitForReply() {
  return ComPort.WaitForFrame(kReplyWaitMs, [this] { return Cancelled; });
}

bool TfrmSC5000Status::WaitForCustomer() {
  if (ComPort.WaitForFrame(ReadCustomerWaitMs(kDeviceName), [this] { return Cancelled; }))
    return true;
  // Neither a cancel nor a lost line, so the time ran out. A lost line alone leaves cancelAsked_
  // unset, and no cancel is sent to a pad that is gone.
  if (!Cancelled && !ComPort.LinkDown()) {
    // The customer's limit passed: the prompt ends as if cancelled.
    WriteDebugLog("SC5000: no answer from the customer in time");
    Cancelled = true;
    cancelAsked_ = true;
  }
  if (cancelAsked_ && !cancelSent_) CancelOnPad();
  return false;
}

void TfrmSC5000Status::CancelOnPad() {
  // Set before the sends, so that the check in HandleMessage finds it. Send cannot be used here:
  // Cancelled is normally set by now and would stop the very commands that end the prompt.
  cancelSent_ = true;
  const auto never = [] { return false; };
  ComPort.SendFrameWithRetry(CancelCommand(), true, never);
  pause(kIdlePauseMs);
  ComPort.SendFrameWithRetry(IdleCommand(), true, never);
}

// --- Settings and the common steps -----------------------------------------------------------

void TfrmSC5000Status::LoadPortSettings() {
  try {
    ReadConfiguredDeviceName(DeviceName);
    int32_t port = ComPortNumber;
    std::string mid;
    ReadSC5000Settings(port, mid);
    // The merchant id comes with the port from the same read and is not needed here.
    WipeText(mid);
    ComPortNumber = static_cast<uint16_t>(port);
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("SC5000 settings: ") + e.what());  // both stay as they were
  }
}

void TfrmSC5000Status::ClearPortSettings() {
  ComPortNumber = 0;
  DeviceName.clear();
}

void TfrmSC5000Status::HideForExchange() {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The height stays, as only the width has to vanish. The destructor gives the busy cursor back
  // if the handler did not.
  setFixedSize(0, height());
  busyCursor(true);
}

bool TfrmSC5000Status::SetToIdlePrompt() {
  ProcessPendingMessages();
  pause(kIdlePauseMs);
  return Send(IdleCommand(), true);
}

bool TfrmSC5000Status::ResetPad() {
  btnCancel->setEnabled(false);
  // A status already shown is kept, so during InitPINPad the operator goes on reading
  // "Initializing".
  if (lblStatus->text().isEmpty()) lblStatus->setText(QStringLiteral("Resetting PIN Pad"));
  ProcessPendingMessages();
  Send(CancelCommand(), true);
  SetToIdlePrompt();
  return true;
}

bool TfrmSC5000Status::ClosePINPad() {
  if (!ComPort.IsOpen()) return true;
  SetToIdlePrompt();
  ComPort.Close();
  ProcessPendingMessages();
  return true;
}

// --- Initialisation and the test on a port ---------------------------------------------------

int TfrmSC5000Status::InitPINPad() {
  busyCursor(true);
  LoadPortSettings();
  btnCancel->setEnabled(false);
  Show("Initializing " + DeviceName + "...");
  // Closed before the number changes, so that the open below uses the port just read from the
  // settings.
  ComPort.Close();
  ComPort.SetComNumber(ComPortNumber);
  bool ok = ComPort.Open();
  if (ok) pause(kOpenSettleMs);
  // An open port proves nothing about the pad; the acknowledged idle prompt does. Setting
  // Cancelled stops further sends in this window.
  if (ok && !SetToIdlePrompt()) {
    Show("Error communicating with PIN Pad");
    Cancelled = true;
    ok = false;
  }
  if (ok) ResetPad();
  busyCursor(false);
  return ok ? kSuccess : kFailure;
}

int TfrmSC5000Status::TestPINPad() {
  btnCancel->setEnabled(false);
  Show("Initializing SC5000...");
  ComPort.Close();
  // Unlike InitPINPad, the test does not reload the settings: it uses the number in the field,
  // which the caller may have set.
  ComPort.SetComNumber(ComPortNumber);
  if (!ComPort.Open()) {
    Show("Error communicating with PIN Pad");
    return kNoCommunication;
  }
  pause(kTestSettleMs);
  if (!SetToIdlePrompt()) {
    Show("Error communicating with PIN Pad");
    Cancelled = true;
    pause(kErrorPauseMs);
    ProcessPendingMessages();
    return kNoCommunication;
  }
  ResetPad();
  SecureText track(kTestTrack2);
  SecureText command(PinEntryCommand(1, 0, "12.34", TipFlag(1), track.view()));
  // A failed send does not return here. With Cancelled set the code runs on to the common ending,
  // so the port is closed and the settings cleared on this path too.
  if (Send(command.view(), true)) {
    Show("Waiting for PIN Entry...");
  } else {
    Show("Error communicating with PIN Pad");
    Cancelled = true;
    pause(kErrorPauseMs);
    ProcessPendingMessages();
  }
  // The command carries the track, so it is wiped before the long wait for the customer.
  command.clear();
  // The operator may end the test PIN entry, as any other wait for the customer.
  btnCancel->setEnabled(!Cancelled);
  const int result = WaitForPINReply(true) ? kSuccess : kFailure;
  btnCancel->setEnabled(false);
  ClosePINPad();
  ClearPortSettings();
  return result;
}

}  // namespace pinpad::sc5000
