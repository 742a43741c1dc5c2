#pragma once
// THHPStatusForm: the status window the HHP pad families share (HHP 3100, HHP 1500, TT8810,
// TT8500, TT8501), a modal dialog used as the call frame of one driver operation. The family's
// window derives from it and adds its message handlers and pad commands; this class holds what
// the five windows have alike:
//
//  - the components at the design's pixel bounds ("Signature Pad Status"), with the status text,
//    the signature picture, the PC buttons and the hidden memo of the yes/no question;
//  - the fields of a call (the prompt, the card fields, the PIN results, the answers), with the
//    card and PIN data on excluded pages and wiped by WipeCallData;
//  - the four layouts (progress, signature, credit/debit, yes/no), whose client height always
//    leaves a bottom margin equal to the side margin;
//  - the call frame (core's StatusFormFrame): Post one message, RunModal; the message is handled
//    once the modal loop runs, by the family's HandleMessage, which ends the run with Finish (1
//    success, 2 failure or cancel). A PC button that ends the run while a handler still works
//    only records its result; the run ends when the handler returns, and the first result
//    recorded stands;
//  - RunJob: one worker job (hhp_worker.h) while the window keeps processing its messages, ended
//    early by the buttons (StopWorker) and joined within a bound before it returns;
//  - the signature result display (FitImageInBox, the picture or the cancel picture, the beep).
//
// Everything here runs on the thread of the library's caller.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/status_form_frame.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/device/status_window_parts.h"
#include "pinpad/hhp/status/hhp_worker.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pinpad {

// A text of the pad libraries (UTF-8) as Qt shows it.
inline QString ToQString(const std::string& s) { return QString::fromStdString(s); }

}  // namespace pinpad

namespace pinpad::hhp {

using Bounds = WindowBounds;

// What differs between the HHP windows' designs.
struct HHPWindowDesign {
  int clientWidth;    // 386 (HHP 3100 and 1500) or 388 (TT8810, TT8500, TT8501)
  int clientHeight;   // as first built
  Bounds memo;        // MemoText
  int memoLineWidth;  // characters per line of the yes/no question
};
inline constexpr HHPWindowDesign kHHP3100Design{386, 421, {108, 376, 217, 121}, 26};
inline constexpr HHPWindowDesign kHHP1500Design{386, 421, {16, 284, 169, 121}, 20};
inline constexpr HHPWindowDesign kTTDesign{388, 363, {108, 376, 217, 121}, 26};

// The captured picture's place: a picture smaller than the box keeps its size, a larger one is
// scaled to the box keeping its aspect; centred in the box. `control` is the picture control's
// place before (its left and top grow by the centring). Products and quotients truncate.
Bounds FitImageInBox(Bounds control, int boxWidth, int boxHeight, int pictureWidth,
                     int pictureHeight);

enum class HHPLayout { None, Progress, Signature, CreditDebit, YesNo };

// The modal result of a run whose pad answered with something that is no answer (a PIN reply
// without a PIN block, a yes/no the pad's script never sets): the call fails with 4.
inline constexpr int kModalBadReply = 3;

// The cancel picture: "Signature Canceled" in dark red bold letters on white, 345 x 55.
QImage SignatureCanceledPicture();

class THHPStatusForm : public QDialog {
  Q_OBJECT

 public:
  THHPStatusForm(const HHPWindowDesign& design, QWidget* owner);
  ~THHPStatusForm() override;

  // --- Components, named as the design names them -------------------------------------------
  QFrame* Panel2 = nullptr;  // holds lblStatus
  QLabel* lblStatus = nullptr;
  QFrame* Panel1 = nullptr;  // holds ImageSignature
  QLabel* ImageSignature = nullptr;
  QImage ImageCanceled;
  QImage ImageBlank;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnCredit = nullptr;
  QPushButton* btnDebit = nullptr;
  QPushButton* btnRetry = nullptr;
  QPushButton* btnDecline = nullptr;
  QPushButton* btnAccept = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;
  QPlainTextEdit* MemoText = nullptr;  // hidden: the question as the window wraps it

  // --- Fields of a call ----------------------------------------------------------------------
  int32_t ScreenMode = -1;  // 10 while the credit/debit screen runs, 11 the yes/no screen
  bool Waiting = true;      // the screen loops run while it is set; answers and Cancel clear it
  bool IgnoreErrorTracks = false;  // for the card-data parser; set for good once it answered 1
  std::string Prompt;              // title or prompt; the status text Retry puts back
  std::string TextResult;          // text entered on the pad
  std::string FileName;            // the signature file (out) or the logo file (in)
  CardOutputs Card;                // TrackData ... Name; Card.CCNum is the PIN prompt's card
  std::string Amount;
  SecureText PINBlock;
  SecureText PINKey;
  int32_t CardType = 0;  // 1 credit, 0 debit
  int32_t PortNumber = 0;
  uint8_t YesNo = 0;  // 1 yes, 0 no
  bool DisplayCapturedSignature = false;
  std::string Question;

  // Wipes the card and PIN data the window holds (after each call).
  void WipeCallData();
  // The question in the lines of the memo (at most the design's characters a line).
  std::vector<std::string> QuestionLines() const;
  const HHPWindowDesign& Design() const { return design_; }

  // --- Layouts -------------------------------------------------------------------------------
  void ShowProgressLayout();
  void ShowSignatureLayout();
  void ShowCreditDebitLayout();
  void ShowYesNoLayout();
  HHPLayout Layout() const { return layout_; }

  // --- Call frame ----------------------------------------------------------------------------
  void Post(int message);
  // A message that only counts while the window runs (the pad reader's notice): handled at once
  // inside the modal run, dropped outside it.
  void Deliver(int message);
  // Shows the window modally until a handler or a button finishes it; its modal result (0 when
  // the window closed any other way). An error raised by a handler ends the run and is raised
  // again here.
  int RunModal();
  // Ends the run with `modalResult` (first call of a run wins); while a handler runs, when it
  // returns.
  void Finish(int modalResult);
  bool Finished() const { return frame_.Finished(); }
  bool HandlerRunning() const { return frame_.HandlerRunning(); }
  // A PC button asked to give up the operation under way (Cancel, or Decline during a capture).
  bool CancelRequested() const { return cancelRequested_; }

  // --- Worker --------------------------------------------------------------------------------
  // Runs one job on a worker while processing messages, until it is done or a button stops it
  // (at the latest after `limitMs`); the worker is joined within `stopBoundMs` before this
  // returns, or left to end by itself. The job's result, or a failed one when the job was
  // stopped or left running.
  HHPJobResult RunJob(HHPJob job, uint32_t limitMs = kLongestWaitMs,
                      uint32_t stopBoundMs = kWorkerStopBoundMs);
  bool JobRunning() const { return worker_ != nullptr; }
  // Asks the running job to stop (its family's interrupt ends the pad exchange).
  void StopWorker();

  // --- Signature result ----------------------------------------------------------------------
  // After a capture: the buttons of the signature layout enabled, and the captured picture (read
  // from FileName) or the cancel picture placed in the frame, with the matching beep and the
  // caption of btnAccept ("&OK" or "&Cancel").
  void ShowSignatureResult(bool captured);
  // Waits for the operator's OK, Retry or Decline on the shown signature; no answer within the
  // operator's limit (kLongestWaitMs unless a test set another) ends the call as declined.
  void WaitForOperator();
  // Ends the wait for the operator (OK and Retry do).
  void StopWaitingForOperator();
  // For tests: the operator's limit of the next waits, and the time left of the one under way
  // (-1 when none runs).
  void SetOperatorWaitLimitMs(uint32_t ms) { operatorLimitMs_ = ms; }
  int OperatorWaitRemainingMs() const;

 protected:
  // The family's message handlers.
  virtual void HandleMessage(int message) = 0;
  // The family's jobs, and what ends the pad exchange a job waits for.
  virtual HHPJobRunner JobRunner() const = 0;
  virtual std::function<void()> JobInterrupt() const { return {}; }

  // The PC buttons; the family adds its pad commands.
  virtual void btnCancelClick();
  virtual void btnAcceptClick();
  virtual void btnDeclineClick();
  virtual void btnRetryClick();
  virtual void btnCreditClick();
  virtual void btnDebitClick();
  virtual void btnYesClick();
  virtual void btnNoClick();
  // Records a PC answer for the answer screens: ignored once no screen waits.
  void AnswerFromPC(int32_t* field, int32_t value);
  void AnswerFromPC(uint8_t* field, uint8_t value);
  // The answer screens' PC answer was given and not yet taken by the screen.
  bool pcAnswered_ = false;

  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void dispatch(int message);
  void hideAll();
  void applyLayout(HHPLayout layout, int panel2Height, int firstButtonTop, bool centred);
  void setClientHeight(int height, bool centred);

  HHPWindowDesign design_;
  HHPLayout layout_ = HHPLayout::None;
  StatusFormFrame frame_;
  std::unique_ptr<THHPWorker> worker_;
  bool cancelRequested_ = false;
  std::exception_ptr handlerError_;
  QTimer* operatorLimit_ = nullptr;
  uint32_t operatorLimitMs_ = kLongestWaitMs;
};

}  // namespace pinpad::hhp
