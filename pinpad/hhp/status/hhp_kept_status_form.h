#pragma once
// What the TT pads' kept status windows add to the HHP status window alike: the signature and
// swipe screens' opening layouts.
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
};

}  // namespace pinpad::hhp
