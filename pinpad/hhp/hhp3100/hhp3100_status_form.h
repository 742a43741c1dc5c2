#pragma once
// TfrmHHP3100Status: the status window of the WelchAllyn HHP 3100 (320 x 240 display, pen, card
// reader), one per driver call. Besides the PenWare windows' shared work (penware_status_form.h)
// it runs the text entry, PIN, logo and connect-on-port jobs, the card-swipe screen and the
// credit/debit screen, and draws marked-up text and the logo without being shown.
#include <string>
#include <vector>

#include "pinpad/hhp/hhp3100/penware_status_form.h"

namespace pinpad::hhp {

// The window's messages (WM_USER + 12 ... WM_USER + 28).
enum HHP3100Message : int {
  kMsgEntryRequest = 1036,
  kMsgSignatureRequest3100 = 1038,
  kMsgCardSwipeRequest = 1039,
  kMsgDebitPINRequest = 1040,
  kMsgLogoRequest = 1042,
  kMsgPadInput3100 = 1044,
  kMsgDebitOrCreditRequest = 1045,
  kMsgCardTypeAnswered = 1046,
  kMsgInitRequest3100 = 1047,
  kMsgYesNoRequest3100 = 1050,
  kMsgYesNoAnswered3100 = 1051,
  kMsgInitOnPortRequest = 1052,
};

inline constexpr const char* kHHP3100Name = "WelchAllyn HHP 3100";

class TfrmHHP3100Status : public TPenWareStatusForm {
  Q_OBJECT

 public:
  explicit TfrmHHP3100Status(QWidget* owner = nullptr);

  // Called by the driver functions without showing the window.
  bool ResetPad() override;
  // Draws marked-up text; true.
  bool DisplayText(const std::string& markup);
  // The pad's idle screen; true whatever the pad answers.
  bool ShowLogo();

 protected:
  void HandleMessage(int message) override;
  HHPJobRunner JobRunner() const override;
  PadScreen YesNoScreen(const std::vector<std::string>& lines) const override;
  std::vector<AnswerBox> YesNoBoxes() const override;
  void PadCancel(bool answering = true) override;
  void PadAccept() override;

 private:
  enum class SwipeLook { None, Read, PadSilent };
  void CardSwipeRequest();
  SwipeLook ReadSwipe();
};

// The window of the HHP 3100 call under way; none between calls.
extern TfrmHHP3100Status* frmHHP3100Status;

}  // namespace pinpad::hhp
