#pragma once
// TfrmHHP1500Status: the status window of the WelchAllyn HHP 1500 (a 160 x 65 display and a pen,
// no card reader), one per driver call: the signature and the yes/no question on the pad, the
// connect on the PenWare library's current port. Its memo wraps the question at 20 characters.
#include <string>
#include <vector>

#include "pinpad/hhp/hhp3100/penware_status_form.h"

namespace pinpad::hhp {

// The window's messages (WM_USER + 44 ... WM_USER + 56).
enum HHP1500Message : int {
  kMsgSignatureRequest1500 = 1068,
  kMsgPadInput1500 = 1073,
  kMsgInitRequest1500 = 1076,
  kMsgYesNoRequest1500 = 1079,
  kMsgYesNoAnswered1500 = 1080,
};

inline constexpr const char* kHHP1500Name = "WelchAllyn HHP 1500";

class TfrmHHP1500Status : public TPenWareStatusForm {
  Q_OBJECT

 public:
  explicit TfrmHHP1500Status(QWidget* owner = nullptr);

  // Pen input off and the pad's echo; the display is left as it is.
  bool ResetPad() override;

 protected:
  HHPJobRunner JobRunner() const override;
  PadScreen YesNoScreen(const std::vector<std::string>& lines) const override;
  std::vector<AnswerBox> YesNoBoxes() const override;
  void PadCancel(bool answering = true) override;
  void PadAccept() override;
};

// The window of the HHP 1500 call under way; none between calls.
extern TfrmHHP1500Status* frmHHP1500Status;

}  // namespace pinpad::hhp
