/*
 * Runs each operation of the two pads as a window message: HandleMessage picks a handler, which
 * sets up the layout, runs an exchange with the pad and ends with Finish. Finish gets 1 for
 * success, 2 for failure, cancel or time limit, and kModalBadReply for a reply that makes no
 * sense. While an exchange runs, Waiting is true and window messages keep flowing; clearing
 * Waiting stops it. The pad must have been connected first, or the handlers finish with 2. Connect
 * makes the shared script interface and ClosePad gives it up.
 */
#include "pinpad/hhp/tt8500/tt8500_status_form.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <future>

#include "pinpad/hhp/status/hhp_call_steps.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/hhp/tt8500/tt8500_exchanges.h"
#include "platform/pumping_wait.h"

namespace pinpad::tt8500 {
namespace {

constexpr uint32_t kConnectPollMs = 5;

}  // namespace

TfrmHHP8500Status* frmHHP8500Status = nullptr;
TfrmHHP8501Status* frmHHP8501Status = nullptr;

TScriptPadStatusForm::TScriptPadStatusForm(const TTScriptModel& model, QWidget* owner)
    : TKeptStatusForm(hhp::kTTDesign, owner),
      Limits(hhp::ReadWaitLimits(model.name)),
      model_(model) {}

// The exchange calls these functions while it polls, so `stopped` sees a button press that `pump`
// has just delivered.
ScriptLoop TScriptPadStatusForm::Loop() {
  return {.pump = ProcessPendingMessages,
          .stopped = [this] { return !Waiting; },
          .limitMs = Limits.customerMs};
}

void TScriptPadStatusForm::HandleMessage(int message) {
  // Both models share one switch by taking off the offset: the TT8501's signature request is 1127
  // + 19 = 1146 and becomes 1127 again here.
  const int m = message - model_.messageOffset;
  if (m == kMsgInitRequest) {
    int32_t port = 1;  // "COM Port", 1 when missing
    std::string comType;
    if (model_.type == kTT8500Model.type)
      ReadTT8500Settings(port, comType);
    else
      ReadTT8501Settings(port, comType);
    return Connect(ConnectionTypeOf(comType), port);
  }
  // Only the TT8500 takes this message. The same request with the TT8501's offset falls through to
  // the default and does nothing.
  if (m == kMsgInitOnPortRequest && model_.messageOffset == 0)
    return Connect(ConnectionTypeOf(ConnectionTypeText), PortNumber);
  switch (m) {
    case kMsgSignatureRequest: return SignatureRequest();
    case kMsgCardSwipeRequest: return CardSwipeRequest();
    case kMsgDebitPINRequest: return DebitPINRequest();
    case kMsgDebitOrCreditRequest: return AnswerScreen(false);
    case kMsgYesNoRequest: return AnswerScreen(true);
    case kMsgCardTypeAnswered:
    case kMsgYesNoAnswered: return Answered();
    default: return;
  }
}

// Connects and opens the port on the script client's thread, the window's messages flowing
// meanwhile; a connection that takes longer than kConnectLimitMs counts as failed.
void TScriptPadStatusForm::Connect(int32_t type, int32_t port) {
  ShowProgressLayout();
  btnCancel->setEnabled(false);
  ProcessPendingMessages();
  // An existing interface is used again; it is not replaced on a second connect.
  if (!CurrentScriptInterface())
    CurrentScriptInterface() = std::make_unique<THHPIScriptInterface>();
  std::future<bool> opened = CurrentScriptPad()->StartConnectAndOpen(type, port, kBaudRate);
  const bool ready = platform::pumpingWait(
      [&] { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      kConnectLimitMs, kConnectPollMs);
  // get() is reached only when the future is ready, so it can't block past the limit.
  Finish(ready && opened.get() ? 1 : 2);
}

void TScriptPadStatusForm::SignatureRequest() {
  StartSignatureLayout();
  if (!CurrentScriptPad()) return Finish(2);
  Waiting = true;
  const SignatureOutcome outcome = SignatureExchange(*CurrentScriptPad(), Prompt, Loop());
  Waiting = false;
  // Only a signature the pad accepted and the server wrote counts.
  const bool captured = outcome.dialogResult == 1 && outcome.written;
  // Cleared when nothing was captured, so the path of an earlier signature can't be taken for this
  // one.
  FileName = captured ? outcome.fileName : std::string();
  if (outcome.dialogResult > 0) ShowSignatureResult(captured);
  lblStatus->setText(QStringLiteral("Signature Capture Completed"));
  btnCancel->setEnabled(true);
  // The namespace is needed: inside the class the plain name finds the member ShowLogo, which
  // hides the free function.
  tt8500::ShowLogo(*CurrentScriptPad());
  if (Finished()) return;  // Decline during the capture
  // The run stays open for Accept or Retry. A result of 0 or less has nothing to show and finishes
  // at once.
  if (DisplayCapturedSignature && outcome.dialogResult > 0) return WaitForOperator();
  Finish(captured ? 1 : 2);
}

void TScriptPadStatusForm::CardSwipeRequest() {
  StartSwipeLayout();
  if (!CurrentScriptPad()) return Finish(2);
  Waiting = true;
  std::optional<SwipeRead> read = SwipeExchange(*CurrentScriptPad(), Loop());
  if (!read) {
    // Cancelled, or the limit passed: the pending swipe is cleared.
    Waiting = false;
    CurrentScriptPad()->GotoLabel(std::string(kLabelClearSwipe));
    tt8500::ShowLogo(*CurrentScriptPad());
    return Finish(2);
  }
  Waiting = false;
  Card.Track1 = std::move(read->track1);
  Card.Track2 = std::move(read->track2);
  Card.Track3 = std::move(read->track3);
  Card.CCNum = std::move(read->account);
  // The tracks and account must be in place first, as SettleSwipe works on the form. TrackData,
  // which decides the result below, is not set in this function.
  hhp::SettleSwipe(*this);
  tt8500::ShowLogo(*CurrentScriptPad());
  Finish(Card.TrackData.empty() ? 2 : 1);
}

void TScriptPadStatusForm::DebitPINRequest() {
  ShowProgressLayout();
  btnCancel->setText(QStringLiteral("&OK"));
  btnCancel->setEnabled(false);
  btnCancel->show();
  if (!CurrentScriptPad()) return Finish(2);
  Waiting = true;
  // Stays empty for the TT8501, whose PIN screen draws no title.
  std::optional<std::string> title;
  if (model_.pinTitle) title = Prompt;
  hhp::PinReply pin = PinExchange(*CurrentScriptPad(), Card.CCNum.view(), title, Loop());
  Waiting = false;
  using K = hhp::PinReply::Kind;
  if (pin.kind == K::kPin) {
    PINBlock = std::move(pin.entry.pinBlock);
    PINKey = std::move(pin.entry.pinKey);
  }
  // The PIN block and key are taken over only for a real PIN; the other outcomes leave those
  // fields untouched.
  Finish(pin.kind == K::kPin ? 1 : pin.kind == K::kNotAPin ? hhp::kModalBadReply : 2);
}

void TScriptPadStatusForm::AnswerScreen(bool yesNo) {
  ProcessPendingMessages();
  if (yesNo) {
    ShowYesNoLayout();
    MemoText->setPlainText(ToQString(Question));
    lblStatus->setText(ToQString(Question));
  } else {
    ShowCreditDebitLayout();
  }
  if (!CurrentScriptPad()) return Finish(2);
  Waiting = true;
  // Reset for each question, so an answer given at the PC during an earlier call can't count for
  // this one.
  pcAnswered_ = false;
  bool answered = false;
  if (yesNo) {
    const YesNoOutcome outcome = YesNoExchange(*CurrentScriptPad(), Question, Loop());
    if (outcome == YesNoOutcome::kNotAnAnswer) {
      Waiting = false;
      return Finish(hhp::kModalBadReply);
    }
    if (outcome != YesNoOutcome::kNone) {
      YesNo = outcome == YesNoOutcome::kYes ? 1 : 0;
      answered = true;
    }
  } else if (std::optional<int32_t> type = CreditDebitExchange(*CurrentScriptPad(), Loop())) {
    CardType = *type;
    answered = true;
  }
  Waiting = false;
  if (!answered && !pcAnswered_) return Finish(2);  // the limit passed
  // An answer from the pad or the PC ends through a posted message, and Answered then restores the
  // logo and finishes with 1.
  Post(Message(yesNo ? kMsgYesNoAnswered : kMsgCardTypeAnswered));
}

void TScriptPadStatusForm::Answered() {
  if (CurrentScriptPad()) tt8500::ShowLogo(*CurrentScriptPad());
  ProcessPendingMessages();
  Finish(1);
}

void TScriptPadStatusForm::btnCancelClick() {
  if (!btnCancel->isEnabled()) return;
  // Asked before the base class handles the click, so it tells whether an exchange was running
  // when the button was pressed.
  const bool working = HandlerRunning();
  TKeptStatusForm::btnCancelClick();
  // A running exchange clears the swipe once its poll has ended.
  if (!working && CurrentScriptPad()) CurrentScriptPad()->GotoLabel(std::string(kLabelClearSwipe));
}

void TScriptPadStatusForm::btnAcceptClick() {
  StopWaitingForOperator();
  TKeptStatusForm::btnAcceptClick();
}

void TScriptPadStatusForm::btnRetryClick() {
  StopWaitingForOperator();
  TKeptStatusForm::btnRetryClick();
  // Posted, not called, so the new capture starts as a fresh message after this click has
  // returned.
  Post(Message(kMsgSignatureRequest));
}

void TScriptPadStatusForm::ClosePad() {
  if (_ClosingApplication) return;
  if (!CurrentScriptPad()) return;
  // The logo needs the interface, so it is shown before the interface is let go.
  tt8500::ShowLogo(*CurrentScriptPad());
  // A server stuck in its connect is let go without a call or a wait.
  scriptiface::ScriptInterfaceClient::LetGo(CurrentScriptInterface());
  ProcessPendingMessages();
}

bool TScriptPadStatusForm::ResetPad() {
  return CurrentScriptPad() && tt8500::ResetPad(*CurrentScriptPad());
}

bool TScriptPadStatusForm::ShowLogo() {
  return CurrentScriptPad() && tt8500::ShowLogo(*CurrentScriptPad());
}

bool TScriptPadStatusForm::DisplayText(const std::string& markup) {
  if (!CurrentScriptPad()) return false;
  // The TT8501 gets the markup as sixteen fixed lines. True means that there was a connection and
  // the calls ran without an exception.
  RunScriptCalls(*CurrentScriptPad(),
                 model_.sixteenLines ? DisplayText8501(markup) : DisplayText8500(markup));
  return true;
}

}  // namespace pinpad::tt8500
