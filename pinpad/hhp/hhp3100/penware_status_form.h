#pragma once
// TPenWareStatusForm: what the HHP 3100 and HHP 1500 status windows share over the PenWare pad
// library, on the HHP status window (hhp_status_form.h): the job requests and the signature
// request on the worker, the yes/no and credit/debit screens with their pen loop, the answer's
// end, the pad reader's notice, the PC buttons' pad commands, and closing and resetting the pad.
// Each model fills in its messages, its screens and what its pad does on Cancel and reset.
//
// Every wait ends at its limit (the device's customer and echo limits, read when the window is
// made) or at a PC button; a wait that ends without an answer ends the call as failed.
#include <cstdint>
#include <string>
#include <vector>

#include "pinpad/hhp/hhp3100/hhp_screens.h"
#include "pinpad/hhp/status/hhp_status_form.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"

namespace pinpad::hhp {

// The messages and ways of one model's window.
struct PenWareWindowTraits {
  const char* deviceName;  // the display name: the key of the wait limits
  int signatureRequest;
  int padInput;
  int initRequest;
  int yesNoRequest;
  int yesNoAnswered;
  // The HHP 3100's ways: command 0x3034 with 0 before pen input is switched on, and only the
  // first point of a touch counts. The HHP 1500 takes every pen-down point.
  bool penOptionBeforeInput;
  bool firstTouchOnly;
};

class TPenWareStatusForm : public THHPStatusForm {
  Q_OBJECT

 public:
  TPenWareStatusForm(const HHPWindowDesign& design, const PenWareWindowTraits& traits,
                     QWidget* owner);
  ~TPenWareStatusForm() override;

  HHPWaitLimits Limits;
  // The last signature capture failed on the pad's side (a spoiled answer), not the customer's.
  bool SignatureSpoiled = false;

  // Resets the pad from the caller's thread; false when the pad's echo did not come in time.
  virtual bool ResetPad() = 0;

 protected:
  void HandleMessage(int message) override;
  std::function<void()> JobInterrupt() const override;

  // One worker job (the progress layout); `customerWaits`: the job waits for the customer, so
  // Cancel stays enabled and gives up the job.
  void JobRequest(int32_t job, bool customerWaits);
  void SignatureRequest();
  // The yes/no screen (`yesNo`) or the credit/debit screen, and the pen loop until an answer.
  void AnswerScreen(bool yesNo, int answeredMessage);
  void Answered();
  void PadInput();

  // The model's screens.
  virtual PadScreen YesNoScreen(const std::vector<std::string>& lines) const = 0;
  virtual std::vector<AnswerBox> YesNoBoxes() const = 0;
  // What the pad does when the operation is given up (after any job has ended); `answering`
  // false: the pad stopped answering, so nothing is asked of it that waits for a reply.
  virtual void PadCancel(bool answering = true) = 0;
  // The pad back to its idle screen when the operator accepts.
  virtual void PadAccept() = 0;

  void btnCancelClick() override;
  void btnAcceptClick() override;
  void btnRetryClick() override;

  // Ends a screen that was given up (Cancel, a limit, a pad that stopped answering): pen input
  // off, the pad's cancel, failure.
  void GiveUpScreen();
  // Switches pen input on for the answer screens, the notice going to this window.
  void StartPenInput();

  PenWareWindowTraits traits_;
};

}  // namespace pinpad::hhp
