#pragma once
// TfrmHHP8810Status: the status window of the HHP TT8810, on the HHP status window
// (hhp_status_form.h). Unlike the HHP 3100's there is one for many calls: the first driver
// function that needs it makes it, and it keeps its pad library bound until the close frees it. The
// long pad calls (connect, text entry, signature, logo, PIN) run as worker jobs, and so do the
// card swipe, the yes/no and the credit/debit screens (tt8810_screen_loops.h) while the window
// processes its messages. Every pad call goes to the library's own thread.
//
// Every wait ends at its limit (the device's customer and echo limits, read when the window is
// made; kConnectLimitMs for the connection) or at a PC button; a wait that ends without an
// answer ends the call as failed. A library call cannot be ended from outside: a job still inside
// one at its limit is left to come back by itself, and until it has, every request fails at
// once without a pad call (the close hands its pad calls over to run after it).
//
// The library missing or incomplete is reported once for the window, when it is made; binding
// again at a later initialisation is silent.
#include <QTimer>
#include <memory>
#include <string>

#include "components/padcom8800/pad_library.h"
#include "pinpad/hhp/status/hhp_kept_status_form.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"
#include "pinpad/hhp/tt8810/tt8810_screen_loops.h"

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

// The longest wait for the pad's connection (Init); a connection not made by then fails with 7.
inline constexpr uint32_t kConnectLimitMs = 20000;

class TfrmHHP8810Status : public hhp::TKeptStatusForm {
  Q_OBJECT

 public:
  // Binds the pad library (connection type 0). A library that is missing or lacks entry points
  // has been reported in its message box, one that does not load in an error box; the window is
  // made all the same, without a library, and every pad request then fails.
  explicit TfrmHHP8810Status(QWidget* owner = nullptr);
  ~TfrmHHP8810Status() override;

  bool PadComLoaded() const { return PadCom && PadCom->Loaded(); }
  // The library's thread is still inside a call that was given up (Busy): a pad call now would
  // wait for it.
  bool PadBusy() const;
  // Binds the pad library again when the window holds none (a library installed since the
  // window was made); its absence is reported again.
  void BindPadComAgain();

  hhp::HHPWaitLimits Limits;
  std::shared_ptr<padcom::PadLibrary> PadCom;

  // Called by the driver functions without showing the window; each false without a library or
  // while the library is busy.
  // Stop, prompt reset, logo, off; then a pause of a second for the pad. While the library is
  // busy they are handed over to follow its call, and nothing is waited for.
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
  // A loaded library whose thread has nothing under way.
  bool PadFree() const;
  void JobRequest(int32_t job, bool okCaption, uint32_t limitMs);
  // A worker job whose pad calls run on the library's thread, waited for up to `limitMs`.
  hhp::HHPJobResult RunLibraryJob(hhp::HHPJob job, uint32_t limitMs);
  // The screen loops' limits and the window their pad input is reported to.
  ScreenLoop Loop();
  // Runs a screen loop's pad work on a worker while the window processes its messages, until it
  // returns, a PC button clears Waiting (the screen is then asked to stop) or the customer's
  // limit and an echo limit have passed. False when the screen was still inside the library
  // and was left to come back by itself: nothing it read counts.
  bool RunScreen(std::function<void(const ScreenLoop::Stop&)> screen);
  bool screenRunning_ = false;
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
