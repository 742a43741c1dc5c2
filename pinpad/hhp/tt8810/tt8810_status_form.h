#pragma once
// TfrmHHP8810Status: the status window of the HHP TT8810, on the HHP status window
// (hhp_status_form.h). Unlike the HHP 3100's, one window serves the whole session: made when a
// driver function first asks for it, it keeps the pad library loaded until the close. The long pad
// calls (connect, text entry, signature, logo, PIN) run as worker jobs; the card swipe, the yes/no
// and the credit/debit screens run on the window's thread (tt8810_screen_loops.h). Every pad call
// goes to the library's own thread.
//
// Every wait ends at its limit (the device's customer and echo limits, read when the window is
// made) or at a PC button; a wait that ends without an answer ends the call as failed.
#include <QTimer>
#include <memory>
#include <string>

#include "components/padcom8800/pad_library.h"
#include "pinpad/hhp/status/hhp_kept_status_form.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"

namespace pinpad::tt8810 {

// The window's messages (WM_USER + 72 ... WM_USER + 88).
enum HHP8810Message : int {
  kMsgEntryRequest = 1096,
  kMsgSignatureRequest = 1098,
  kMsgCardSwipeRequest = 1099,
  kMsgDebitPINRequest = 1100,
  kMsgLogoRequest = 1102,
  kMsgPadInput = 1104,
  kMsgDebitOrCreditRequest = 1105,
  kMsgCardTypeAnswered = 1106,
  kMsgInitRequest = 1107,
  kMsgYesNoRequest = 1110,
  kMsgYesNoAnswered = 1111,
  kMsgInitOnPortRequest = 1112,
};

inline constexpr const char* kTT8810Name = "HHP TT8810";

class TfrmHHP8810Status : public hhp::TKeptStatusForm {
  Q_OBJECT

 public:
  // Binds the pad library (connection type 0). A library that is missing or lacks entry points
  // has been reported in its message box, one that does not load in an error box; the window is
  // made all the same, without a library, and every pad request then fails.
  explicit TfrmHHP8810Status(QWidget* owner = nullptr);
  ~TfrmHHP8810Status() override;

  bool PadComLoaded() const { return PadCom && PadCom->Loaded(); }
  // Binds the pad library again when the window holds none (a library installed since the
  // window was made); its absence is reported again.
  void BindPadComAgain();

  hhp::HHPWaitLimits Limits;
  std::shared_ptr<padcom::PadLibrary> PadCom;

  // Called by the driver functions without showing the window; each false without a library.
  // Stop, prompt reset, logo, off; then a pause of a second for the pad.
  void ClosePad();
  // False when the pad did not echo within its limit.
  bool ResetPad();
  bool DisplayText(const std::string& markup);
  bool ShowLogo();

 protected:
  void HandleMessage(int message) override;
  hhp::HHPJobRunner JobRunner() const override;

  void btnCancelClick() override;
  void btnAcceptClick() override;
  void btnRetryClick() override;

 private:
  void JobRequest(int32_t job, bool okCaption);
  void SignatureRequest();
  void CardSwipeRequest();
  // The yes/no screen (`yesNo`) or the credit/debit screen and its poll until an answer.
  void BoxScreen(bool yesNo);
  void Answered();
  void PadInput();
  // The pad back to its logo after the operation was given up (reads pending tracks away).
  void PadCancel();
};

// The TT8810 window, kept between calls; none before the first call and after the close.
extern TfrmHHP8810Status* frmHHP8810Status;

}  // namespace pinpad::tt8810
