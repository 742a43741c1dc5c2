/*
 * Runs one pad operation for each message the window receives. HandleMessage picks the handler by
 * the model's message numbers: worker jobs and the signature go through RunJob, while the answer
 * screens draw on the pad and wait for the pen in the handler itself. An answer is stored first
 * and a second message then resets the pad, so the outcome no longer depends on the pad.
 * Operations end in Finish, with 1 for success and 2 for failure or cancel, or in the Accept and
 * Decline handlers after a signature.
 */
#include "pinpad/hhp/hhp3100/penware_status_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/hhp/hhp3100/hhp_jobs.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/display/pw_display.h"
#include "platform/pumping_wait.h"
#include "platform/window_handles.h"

namespace pinpad::hhp {
namespace {

using namespace penware;

// How long the marked box stays on the pad before Answered resets it.
constexpr uint32_t kAnsweredPauseMs = 250;
constexpr int kModeCreditDebit = 10;
constexpr int kModeYesNo = 11;

}  // namespace

// The limits are read once here, so a changed setting reaches only windows made later. They come
// from the parameter because traits_ is initialised after Limits.
TPenWareStatusForm::TPenWareStatusForm(const HHPWindowDesign& design,
                                       const PenWareWindowTraits& traits, QWidget* owner)
    : THHPStatusForm(design, owner), Limits(ReadWaitLimits(traits.deviceName)), traits_(traits) {}

TPenWareStatusForm::~TPenWareStatusForm() = default;

std::function<void()> TPenWareStatusForm::JobInterrupt() const { return InterruptPadJob; }

// The numbers are run-time values of the model, hence comparisons and no switch; a number that
// matches none is ignored.
void TPenWareStatusForm::HandleMessage(int message) {
  if (message == traits_.signatureRequest) return SignatureRequest();
  if (message == traits_.padInput) return PadInput();
  if (message == traits_.initRequest) return JobRequest(kJobConnect, false);
  if (message == traits_.yesNoRequest) return AnswerScreen(true, traits_.yesNoAnswered);
  if (message == traits_.yesNoAnswered) return Answered();
}

void TPenWareStatusForm::JobRequest(int32_t job, bool customerWaits) {
  ShowProgressLayout();
  btnCancel->setText(QStringLiteral("&Cancel"));
  btnCancel->setEnabled(customerWaits);
  HHPJob j;
  j.Job = job;
  j.Prompt = Prompt;
  j.FileName = FileName;
  j.Account = Card.CCNum;
  j.PortNumber = PortNumber;
  // Whole seconds, rounded down: 2500 ms gives the job 2 s.
  j.CustomerWaitSeconds = Limits.customerMs / 1000;
  const HHPJobResult result = RunJob(std::move(j));
  btnCancel->setEnabled(false);
  // Cancel is tested before the result, so a job that succeeded just as Cancel was pressed still
  // ends as 2 and hands over no data.
  if (CancelRequested()) {
    PadCancel();
    return Finish(2);
  }
  if (result.Success) {
    TextResult = result.TextResult;
    PINBlock = result.PINBlock;
    PINKey = result.PINKey;
  }
  Finish(result.Success ? 1 : 2);
}

void TPenWareStatusForm::SignatureRequest() {
  if (DisplayCapturedSignature) {
    ShowSignatureLayout();
  } else {
    ShowProgressLayout();
    btnCancel->setText(QStringLiteral("&Cancel"));  // the customer's capture can be given up
    btnCancel->setEnabled(true);
  }
  btnAccept->setEnabled(false);
  btnRetry->setEnabled(false);
  btnDecline->setEnabled(true);
  HHPJob j;
  j.Job = kJobSignature;
  j.Prompt = Prompt;
  j.CustomerWaitSeconds = Limits.customerMs / 1000;
  // Cleared before the job because the cancel path returns before the new value is stored; a retry
  // would otherwise keep the earlier capture's failure.
  SignatureSpoiled = false;
  const HHPJobResult result = RunJob(std::move(j));
  if (CancelRequested()) {
    PadCancel();
    return Finish(2);
  }
  if (result.Success) FileName = result.FileName;
  SignatureSpoiled = result.PadFailed;
  ShowSignatureResult(result.Success);
  lblStatus->setText(QStringLiteral("Signature Capture Completed"));
  btnCancel->setEnabled(true);
  // With the signature on display the operator decides by button; otherwise the result calls the
  // Accept or Decline handler directly, so PadAccept runs here too.
  if (DisplayCapturedSignature) return WaitForOperator();
  if (result.Success)
    btnAcceptClick();
  else
    btnDeclineClick();
}

void TPenWareStatusForm::StartPenInput() {
  InstallPadNotifier();
  PwStartPenInput(platform::handleOf(this), static_cast<uint32_t>(traits_.padInput), 0, 0);
}

void TPenWareStatusForm::AnswerScreen(bool yesNo, int answeredMessage) {
  ScreenMode = yesNo ? kModeYesNo : kModeCreditDebit;
  std::vector<AnswerBox> boxes;
  if (yesNo) {
    ShowYesNoLayout();
    MemoText->setPlainText(ToQString(Question));
    lblStatus->setText(ToQString(Question));
    DrawScreen(YesNoScreen(QuestionLines()));
    boxes = YesNoBoxes();
  } else {
    ShowCreditDebitLayout();
    DrawScreen(CreditDebitScreen());
    boxes = {kCreditBox, kDebitBox};
  }
  std::vector<PadBox> tabletBoxes;
  // Same order as boxes, so the index in the pen's answer fits both lists.
  for (const AnswerBox& b : boxes) tabletBoxes.push_back(TabletBoxOf(b.box));
  PwSetCaptureWindow(1, 1, 4000, 4000);
  if (traits_.penOptionBeforeInput) PwRunCommand(0x3034, Payload().u16(0));
  StartPenInput();
  // Both flags are set before the loop: clearing Waiting ends it, and pcAnswered_ then tells an
  // answer given on the PC from no answer at all.
  Waiting = true;
  pcAnswered_ = false;
  const PenAnswer answer = WaitForPenAnswer(
      tabletBoxes, !traits_.firstTouchOnly, [this] { return Waiting; }, Limits.customerMs);
  // A negative box means the pen chose nothing. On the yes/no screen box 0 stores YesNo 1 and box
  // 1 stores 0.
  if (answer.box >= 0) {
    DrawScreen(MarkBoxOps(boxes[static_cast<size_t>(answer.box)]));
    ProcessPendingMessages();
    // The first box of each screen is the positive answer (YES, Credit).
    if (yesNo)
      YesNo = answer.box == 0 ? 1 : 0;
    else
      CardType = answer.box == 0 ? 1 : 0;
  } else if (!pcAnswered_) {
    return GiveUpScreen();
  }
  Waiting = false;
  QuietPenInput(Limits.echoMs);
  Post(answeredMessage);
}

void TPenWareStatusForm::GiveUpScreen() {
  Waiting = false;
  // The quiet step's result tells PadCancel whether the pad still answers, so it must run first.
  PadCancel(QuietPenInput(Limits.echoMs));
  Finish(2);
}

void TPenWareStatusForm::Answered() {
  // The condition is never true, so this pumps messages for the full 250 ms.
  platform::pumpingWait([] { return false; }, kAnsweredPauseMs, kPauseStepMs);
  // The answer stands even when the pad does not echo any more: the reset and the quiet are
  // bounded by the echo limit.
  ResetPad();
  QuietPenInput(Limits.echoMs);
  Finish(1);
}

void TPenWareStatusForm::PadInput() {
  // The answer screens read their pen packets themselves; a worker's job owns the pad.
  if (ScreenMode == kModeCreditDebit || ScreenMode == kModeYesNo || JobRunning()) return;
  DrainPenPackets();
}

void TPenWareStatusForm::btnCancelClick() {
  if (!btnCancel->isEnabled()) return;
  // Read before the base handler runs, since that handler may change the state being tested.
  const bool working = HandlerRunning() || JobRunning();
  THHPStatusForm::btnCancelClick();
  // A running handler cancels on the pad once its job or loop has ended.
  if (!working) PadCancel();
}

void TPenWareStatusForm::btnAcceptClick() {
  PadAccept();
  THHPStatusForm::btnAcceptClick();
}

void TPenWareStatusForm::btnRetryClick() {
  // The operator's wait ends first; the new capture is then posted as a message of its own and
  // does not run inside this click.
  StopWaitingForOperator();
  THHPStatusForm::btnRetryClick();
  Post(traits_.signatureRequest);
}

}  // namespace pinpad::hhp
