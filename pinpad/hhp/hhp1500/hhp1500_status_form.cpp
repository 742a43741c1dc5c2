/*
 * Fits the shared PenWare status window to the HHP 1500 by handing it this pad's messages, jobs,
 * yes/no screen and ways to reset, cancel and accept.
 */
#include "pinpad/hhp/hhp1500/hhp1500_status_form.h"

#include "pinpad/hhp/hhp1500/hhp1500_screens.h"
#include "pinpad/hhp/hhp3100/hhp_jobs.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/display/pw_display.h"

namespace pinpad::hhp {
namespace {

constexpr PenWareWindowTraits kTraits{kHHP1500Name,
                                      kMsgSignatureRequest1500,
                                      kMsgPadInput1500,
                                      kMsgInitRequest1500,
                                      kMsgYesNoRequest1500,
                                      kMsgYesNoAnswered1500,
                                      false,
                                      false};

}  // namespace

TfrmHHP1500Status* frmHHP1500Status = nullptr;

TfrmHHP1500Status::TfrmHHP1500Status(QWidget* owner)
    : TPenWareStatusForm(kHHP1500Design, kTraits, owner) {}

HHPJobRunner TfrmHHP1500Status::JobRunner() const { return HHP1500Jobs(); }

PadScreen TfrmHHP1500Status::YesNoScreen(const std::vector<std::string>& lines) const {
  return YesNoScreen1500(lines);
}

// The same two constants that YesNoScreen1500 draws, so the boxes reported here match those on the
// display.
std::vector<AnswerBox> TfrmHHP1500Status::YesNoBoxes() const { return {kYesBox1500, kNoBox1500}; }

// The result is the echo's alone: false when the pad has not answered within Limits.echoMs.
bool TfrmHHP1500Status::ResetPad() {
  penware::PwStopPenInput();
  return WaitPadEchoWithin(Limits.echoMs);
}

// The argument is ignored: either value just clears the display.
void TfrmHHP1500Status::PadCancel(bool) { penware::PwClearDisplay(); }
void TfrmHHP1500Status::PadAccept() { penware::PwClearDisplay(); }

}  // namespace pinpad::hhp
