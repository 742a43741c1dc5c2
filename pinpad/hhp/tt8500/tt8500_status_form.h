#pragma once
// The status windows of the HHP TT8500 and TT8501 on the HHP status window (hhp_status_form.h):
// each made by the first driver function that needs it and kept until the model's close. Every
// operation is an exchange with the pad's device script through the library's one script
// interface (CurrentScriptInterface, made when the pad is connected and deleted when it is
// closed); connecting runs on the script client's own thread while the window keeps its
// messages flowing. The two models differ only in their TTScriptModel.
//
// Every wait ends at its limit (the device's customer limit, read when the window is made; the
// connect's kConnectLimitMs) or at a PC button; a wait that ends without an answer ends the call
// as failed. A script-server call that fails ends the run with failure and reaches the driver
// function as its error.
#include <QTimer>
#include <string>

#include "pinpad/hhp/status/hhp_kept_status_form.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_exchanges.h"

namespace pinpad::tt8500 {

inline constexpr uint32_t kConnectLimitMs = 20000;

// What tells the TT8500 and TT8501 apart.
struct TTScriptModel {
  int32_t type;
  const char* name;          // the display name: the settings key
  const char* initializing;  // the status text of the initialisation
  int messageOffset;         // added to the TT8500's message numbers
  bool pinTitle;             // the PIN screen draws the title
  bool sixteenLines;         // markup text as sixteen fixed lines ("padText2")
};
inline constexpr TTScriptModel kTT8500Model{6, "HHP TT8500", "Initializing HHP 8500...",
                                            0, true,         false};
inline constexpr TTScriptModel kTT8501Model{7,  "HHP TT8501", "Initializing Honeywell 8501...",
                                            19, false,        true};

// The TT8500's messages; the TT8501's are 19 higher (InitOnPort is the TT8500's only).
enum HHP8500Message : int {
  kMsgSignatureRequest = 1127,
  kMsgCardSwipeRequest = 1128,
  kMsgDebitPINRequest = 1129,
  kMsgDebitOrCreditRequest = 1134,
  kMsgCardTypeAnswered = 1135,
  kMsgInitRequest = 1136,
  kMsgYesNoRequest = 1139,
  kMsgYesNoAnswered = 1140,
  kMsgInitOnPortRequest = 1141,
};

class TScriptPadStatusForm : public hhp::TKeptStatusForm {
  Q_OBJECT

 public:
  TScriptPadStatusForm(const TTScriptModel& model, QWidget* owner);

  const TTScriptModel& Model() const { return model_; }
  // The model's number of a TT8500 message.
  int Message(int tt8500Message) const { return tt8500Message + model_.messageOffset; }

  hhp::HHPWaitLimits Limits;
  std::string ConnectionTypeText;  // InitOnPort: "Serial" or "USB"

  // Called by the driver functions without showing the window.
  // The logo shown and the script interface deleted; nothing while the library unloads.
  void ClosePad();
  // "padText", the port closed and opened again, the logo; false without a connection.
  bool ResetPad();
  // The server's answer to showing the logo; false without a connection.
  bool ShowLogo();
  bool DisplayText(const std::string& markup);

 protected:
  void HandleMessage(int message) override;
  hhp::HHPJobRunner JobRunner() const override { return {}; }

  void btnCancelClick() override;
  void btnAcceptClick() override;
  void btnRetryClick() override;

 private:
  void Connect(int32_t type, int32_t port);
  void SignatureRequest();
  void CardSwipeRequest();
  void DebitPINRequest();
  void AnswerScreen(bool yesNo);
  void Answered();
  ScriptLoop Loop();

  TTScriptModel model_;
};

class TfrmHHP8500Status : public TScriptPadStatusForm {
  Q_OBJECT
 public:
  explicit TfrmHHP8500Status(QWidget* owner = nullptr)
      : TScriptPadStatusForm(kTT8500Model, owner) {}
};

class TfrmHHP8501Status : public TScriptPadStatusForm {
  Q_OBJECT
 public:
  explicit TfrmHHP8501Status(QWidget* owner = nullptr)
      : TScriptPadStatusForm(kTT8501Model, owner) {}
};

// Each model's window, kept between calls; none before the first call and after the close.
extern TfrmHHP8500Status* frmHHP8500Status;
extern TfrmHHP8501Status* frmHHP8501Status;

}  // namespace pinpad::tt8500
