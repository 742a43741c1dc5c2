#pragma once
// What the TT pads' kept status windows add to the HHP status window alike: the signature and
// swipe screens' opening layouts, and the operator's answer to a shown signature, which ends as
// declined when none comes within kLongestWaitMs.
#include <QTimer>

#include "pinpad/hhp/status/hhp_status_form.h"

namespace pinpad::hhp {

// No meta-object of its own: it adds no signals or properties.
class TKeptStatusForm : public THHPStatusForm {
 public:
  using THHPStatusForm::THHPStatusForm;

 protected:
  // The signature layout (with DisplayCapturedSignature) or the progress layout with an
  // "&OK" Cancel that stays disabled; the picture blank, only Decline enabled.
  void StartSignatureLayout();
  // The progress layout with an enabled "&Cancel" and the card fields emptied.
  void StartSwipeLayout();
  // Waits for the operator's OK, Retry or Decline on the shown signature.
  void WaitForOperator();
  // Ends the wait for the operator (OK and Retry do).
  void StopWaitingForOperator();

 private:
  QTimer* operatorLimit_ = nullptr;
};

}  // namespace pinpad::hhp
