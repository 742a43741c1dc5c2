/*
 * Carries one driver operation at a time through a modal window. A posted message travels inside
 * RunModal through dispatch to the family's HandleMessage, which may use RunJob to do pad work on
 * a worker while clicks are still processed. Clicks and handlers meet in shared state: Waiting,
 * pcAnswered_, cancelRequested_ and worker_ tell what is under way, and Finish records the result.
 * Button captions are state too, since they decide whether Cancel and Accept end the run with 1 or
 * 2.
 */
#include "pinpad/hhp/status/hhp_status_form.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <exception>
#include <utility>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "platform/paths.h"
#include "platform/pumping_wait.h"
#include "platform/system_sound.h"

namespace pinpad::hhp {
namespace {

constexpr Bounds kImageSignature = kSignatureImageBounds;
constexpr Bounds kCanceledPicture{0, 0, 345, 55};

constexpr int kStatusPanelHeight = 35;
// Also the value applyLayout compares with to pick the taller label, so a layout that wants the
// normal label must not use this panel height.
constexpr int kYesNoPanelHeight = 151;
constexpr int kYesNoLabelHeight = 133;
// The layouts move their buttons to these tops and applyLayout derives the window height from
// them, so both must be given the same constant.
constexpr int kFirstRowTop = 52;
constexpr int kSignatureRowTop = 236;
constexpr int kYesNoRowTop = 172;
constexpr uint32_t kJobPollStepMs = 5;

}  // namespace

// A picture smaller than the box in both directions is only centred; otherwise one side is fitted
// and the result corrected if the other overflows. With a 300 x 150 box and the control at 0,0, a
// 345 x 55 picture becomes 300 x 47 with top 51. A 400 x 300 picture would be 225 high at full
// width, so it becomes 200 x 150 with left 50.
Bounds FitImageInBox(Bounds control, int boxWidth, int boxHeight, int pictureWidth,
                     int pictureHeight) {
  const float bw = static_cast<float>(boxWidth), bh = static_cast<float>(boxHeight);
  const float w = static_cast<float>(pictureWidth), h = static_cast<float>(pictureHeight);
  if (bw > w && bh > h) {
    control.width = pictureWidth;
    control.height = pictureHeight;
    control.left += (boxWidth - control.width) / 2;
    control.top += (boxHeight - control.height) / 2;
  } else if (w > h) {
    const float r = h / w;
    control.height = static_cast<int>(bw * r);
    if (control.height > boxHeight) {
      control.width = static_cast<int>(bh / r);
      control.height = boxHeight;
      control.left += (boxWidth - control.width) / 2;
    } else {
      control.width = boxWidth;
    }
    control.top += (boxHeight - control.height) / 2;
  } else {
    // Portrait and square pictures come here; the guard avoids dividing by a zero height. A 100 x
    // 400 picture in a 300 x 150 box has r = 0.25 and becomes 37 x 150, moved right by 131.
    const float r = h > 0 ? w / h : 0.0f;
    control.width = static_cast<int>(bh * r);
    if (control.width > boxWidth) {
      control.height = r > 0 ? static_cast<int>(bw / r) : boxHeight;
      control.width = boxWidth;
      control.top += (boxHeight - control.height) / 2;
    } else {
      control.height = boxHeight;
    }
    control.left += (boxWidth - control.width) / 2;
  }
  return control;
}

QImage SignatureCanceledPicture() {
  QImage image(kCanceledPicture.width, kCanceledPicture.height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  // Sized in pixels, not points, so the lettering does not grow with the screen's resolution
  // against the fixed picture size.
  font.setPixelSize(32);
  painter.setFont(font);
  painter.setPen(QColor(0x8B, 0, 0));
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Signature Canceled"));
  return image;
}

// frame_ only stores a way to reach dispatch. HandleMessage is pure virtual here, so no message
// may be handled until the family's constructor has run.
THHPStatusForm::THHPStatusForm(const HHPWindowDesign& design, QWidget* owner)
    : QDialog(owner), design_(design), frame_(*this, [this](int message) { dispatch(message); }) {
  StyleStatusWindow(*this, QStringLiteral("Signature Pad Status"));
  Panel2 = MakeStatusPanel(this);
  lblStatus = MakeStatusLabel(Panel2, 17);
  Panel1 = MakePicturePanel(this);
  Panel1->hide();
  ImageSignature = new QLabel(Panel1);
  PlaceWidget(ImageSignature, kImageSignature);
  ImageSignature->setScaledContents(true);  // stretched into its bounds
  ImageCanceled = SignatureCanceledPicture();

  // Created in tab order.
  btnCancel = MakeStatusButton(this, "&Cancel", kCancelButtonBounds);
  btnCredit = MakeStatusButton(this, "&Credit", kCreditButtonBounds);
  btnDebit = MakeStatusButton(this, "&Debit", kDebitButtonBounds);
  btnRetry = MakeStatusButton(this, "&Retry", kRetryButtonBounds);
  btnDecline = MakeStatusButton(this, "&Decline", kDeclineButtonBounds);
  btnAccept = MakeStatusButton(this, "&OK", kAcceptButtonBounds);
  btnYes = MakeStatusButton(this, "&Yes", kYesButtonBounds);
  btnNo = MakeStatusButton(this, "&No", kNoButtonBounds);
  btnCancel->show();

  MemoText = new QPlainTextEdit(this);
  PlaceWidget(MemoText, design.memo);
  MemoText->setReadOnly(true);
  QFont mf(QStringLiteral("Courier New"));
  mf.setPixelSize(14);
  MemoText->setFont(mf);
  MemoText->hide();

  // The click handlers are virtual, so a family's override runs without connecting anything again.
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnCredit, &QPushButton::clicked, this, [this] { btnCreditClick(); });
  connect(btnDebit, &QPushButton::clicked, this, [this] { btnDebitClick(); });
  connect(btnRetry, &QPushButton::clicked, this, [this] { btnRetryClick(); });
  connect(btnDecline, &QPushButton::clicked, this, [this] { btnDeclineClick(); });
  connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });

  setFixedSize(design.clientWidth, design.clientHeight);
}

THHPStatusForm::~THHPStatusForm() {
  // A job still running here is stopped and joined (within its bound) before anything goes.
  worker_.reset();
  WipeCallData();
}

// Only the card data, PIN results and amount are emptied; the prompt, file name and answers keep
// the last call's values in a kept window.
void THHPStatusForm::WipeCallData() {
  Card.Clear();
  PINBlock.clear();
  PINKey.clear();
  WipeText(Amount);
}

std::vector<std::string> THHPStatusForm::QuestionLines() const {
  return WrapQuestionLines(Question, static_cast<size_t>(design_.memoLineWidth));
}

// --- Layouts -----------------------------------------------------------------------------------

void THHPStatusForm::hideAll() {
  for (QPushButton* b :
       {btnCancel, btnCredit, btnDebit, btnRetry, btnDecline, btnAccept, btnYes, btnNo})
    b->hide();
  Panel1->hide();
}

void THHPStatusForm::setClientHeight(int height, bool centred) {
  setFixedSize(design_.clientWidth, height);
  if (!centred) return;
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Title bar and borders plus the new client height. With 30 pixels of frame, a height of 100 and
  // 1000 available, the top becomes 500 - 65 = 435; the left edge stays.
  const int frameHeight = frameGeometry().height() - geometry().height() + height;
  move(x(), screen->availableGeometry().height() / 2 - frameHeight / 2);
}

// Hides the buttons and the picture panel first, so each layout shows just what it needs
// afterwards. The window ends one side margin below the button row.
void THHPStatusForm::applyLayout(HHPLayout layout, int panel2Height, int firstButtonTop,
                                 bool centred) {
  layout_ = layout;
  hideAll();
  Panel2->resize(kStatusPanelBounds.width, panel2Height);
  lblStatus->resize(kStatusLabelBounds.width, panel2Height == kYesNoPanelHeight
                                                  ? kYesNoLabelHeight
                                                  : kStatusLabelBounds.height);
  const int margin = (design_.clientWidth - kStatusPanelBounds.width) / 2;
  setClientHeight(margin + firstButtonTop + kCancelButtonBounds.height, centred);
}

void THHPStatusForm::ShowProgressLayout() {
  applyLayout(HHPLayout::Progress, kStatusPanelHeight, kFirstRowTop, true);
  btnCancel->move(kCancelButtonBounds.left, kFirstRowTop);
  btnCancel->show();
}

// Sets places and visibility only; which of the three buttons are enabled is left to the caller,
// unlike in the two answer layouts.
void THHPStatusForm::ShowSignatureLayout() {
  applyLayout(HHPLayout::Signature, kStatusPanelHeight, kSignatureRowTop, true);
  Panel1->resize(kPicturePanelBounds.width, kPicturePanelBounds.height);
  Panel1->show();
  for (QPushButton* b : {btnAccept, btnRetry, btnDecline}) {
    b->move(b->x(), kSignatureRowTop);
    b->show();
  }
}

void THHPStatusForm::ShowCreditDebitLayout() {
  applyLayout(HHPLayout::CreditDebit, kStatusPanelHeight, kFirstRowTop, false);
  for (QPushButton* b : {btnCredit, btnDebit}) {
    b->move(b->x(), kFirstRowTop);
    b->setEnabled(true);
    b->show();
  }
}

void THHPStatusForm::ShowYesNoLayout() {
  applyLayout(HHPLayout::YesNo, kYesNoPanelHeight, kYesNoRowTop, false);
  for (QPushButton* b : {btnYes, btnNo}) {
    b->move(b->x(), kYesNoRowTop);
    b->setEnabled(true);
    b->show();
  }
}

// --- Call frame --------------------------------------------------------------------------------

void THHPStatusForm::Post(int message) { frame_.Post(message); }

// Resets only the cancel request and the stored error; Waiting and pcAnswered_ keep their values
// from one run to the next.
int THHPStatusForm::RunModal() {
  cancelRequested_ = false;
  handlerError_ = nullptr;
  const int result = frame_.RunModal();
  // However the run ended, its wait for the operator ends with it: a kept window's next call
  // must not be ended by this one's limit.
  StopWaitingForOperator();
  // The exchange empties handlerError_ before the throw, so the window does not hold on to an
  // error already passed to the caller.
  if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
  return result;
}

void THHPStatusForm::Finish(int modalResult) { frame_.Finish(modalResult); }

bool THHPStatusForm::event(QEvent* e) { return frame_.Event(e) || QDialog::event(e); }

void THHPStatusForm::Deliver(int message) { frame_.Deliver(message); }

void THHPStatusForm::dispatch(int message) {
  try {
    HandleMessage(message);
  } catch (...) {
    // Nothing crosses the event loop: the error ends the run and reaches the caller after it.
    if (!handlerError_) handlerError_ = std::current_exception();
    // If a result was recorded earlier in the run it stands, but RunModal still raises the error
    // instead of returning it.
    Finish(2);
  }
}

void THHPStatusForm::keyPressEvent(QKeyEvent* e) {
  // Enter and Esc press the visible one of the two default-and-cancel buttons.
  const int key = e->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Cancel is tried first. The signature layout hides it, so there both keys press btnAccept,
    // and Esc acts just like Enter.
    for (QPushButton* b : {btnCancel, btnAccept})
      if (b->isVisible() && b->isEnabled()) {
        b->click();
        break;
      }
    // Returns even when neither button could be pressed: passed on to QDialog, Esc would close the
    // window without a result from a button.
    return;
  }
  QDialog::keyPressEvent(e);
}

// --- Worker ------------------------------------------------------------------------------------

HHPJobResult THHPStatusForm::RunJob(HHPJob job, uint32_t limitMs, uint32_t stopBoundMs) {
  // JobRunning is true from here until the reset below, which is how Decline knows that a capture
  // is under way.
  worker_ = std::make_unique<THHPWorker>(std::move(job), JobRunner(), JobInterrupt());
  worker_->Start();
  // The wait below processes messages, and none of them may start a second job: that would replace
  // worker_ while w still refers to the old one.
  THHPWorker& w = *worker_;
  if (!platform::pumpingWait([&w] { return w.Done() || w.StopRequested(); }, limitMs,
                             kJobPollStepMs))
    w.RequestStop();
  HHPJobResult result;
  // A result counts only if the worker ended in time and nobody asked it to stop; a job that
  // finishes just as Cancel is clicked is still dropped.
  if (w.Join(stopBoundMs) && !w.StopRequested()) result = w.Result();
  worker_.reset();
  return result;
}

void THHPStatusForm::StopWorker() {
  if (worker_) worker_->RequestStop();
}

// --- Signature result --------------------------------------------------------------------------

void THHPStatusForm::ShowSignatureResult(bool captured) {
  // Enabled here because StartSignatureLayout left OK and Retry disabled until there was a result
  // to judge.
  for (QPushButton* b : {btnAccept, btnRetry, btnDecline}) b->setEnabled(true);
  PlaceWidget(ImageSignature, kImageSignature);
  ImageSignature->hide();
  QImage picture;
  if (captured) {
    if (auto host = platform::toHostPath(FileName))
      picture.load(QString::fromStdString(host->string()));
  } else {
    picture = ImageCanceled;
  }
  ImageSignature->setPixmap(QPixmap::fromImage(picture));
  // Fitting starts from the fixed bounds, not the label's present place, since the centring adds
  // to left and top and would drift with each retry. A file that cannot be read leaves a null
  // picture, which max turns into a 1 x 1 label.
  const Bounds placed = FitImageInBox(kImageSignature, Panel1->width() - 4, Panel1->height() - 4,
                                      std::max(1, picture.width()), std::max(1, picture.height()));
  PlaceWidget(ImageSignature, placed);
  ImageSignature->show();
  platform::playSystemSound(captured ? "SystemDefault" : "SystemExclamation");
  // btnAcceptClick compares this caption, so after a cancelled signature the same button ends the
  // run with 2.
  btnAccept->setText(captured ? QStringLiteral("&OK") : QStringLiteral("&Cancel"));
}

// --- PC buttons --------------------------------------------------------------------------------

void THHPStatusForm::btnCancelClick() {
  if (!btnCancel->isEnabled()) return;
  // Ends an answer screen's loop, while StopWorker ends a job; either may be what the handler is
  // waiting in when the click arrives.
  Waiting = false;
  cancelRequested_ = true;
  StopWorker();
  Finish(btnCancel->text() == QStringLiteral("&OK") ? 1 : 2);
}

void THHPStatusForm::btnAcceptClick() {
  StopWorker();
  Finish(btnAccept->text() == QStringLiteral("&OK") ? 1 : 2);
}

void THHPStatusForm::btnDeclineClick() {
  // Only a Decline during a job counts as a cancel request; on a signature already shown it just
  // ends the run with 2.
  if (worker_) cancelRequested_ = true;
  StopWorker();
  Finish(2);
}

// Restores the display only: the run goes on, and the family's override adds the pad's part.
void THHPStatusForm::btnRetryClick() {
  ImageSignature->setPixmap(QPixmap::fromImage(ImageBlank));
  lblStatus->setText(QString::fromStdString(Prompt));
}

// The first answer wins: after Credit sets CardType to 1, a quick click on Debit finds Waiting
// cleared and changes nothing. The overload below does the same for the one-byte YesNo.
void THHPStatusForm::AnswerFromPC(int32_t* field, int32_t value) {
  if (!Waiting || pcAnswered_) return;
  *field = value;
  pcAnswered_ = true;
  Waiting = false;
}

void THHPStatusForm::AnswerFromPC(uint8_t* field, uint8_t value) {
  if (!Waiting || pcAnswered_) return;
  *field = value;
  pcAnswered_ = true;
  Waiting = false;
}

void THHPStatusForm::btnCreditClick() { AnswerFromPC(&CardType, 1); }
void THHPStatusForm::btnDebitClick() { AnswerFromPC(&CardType, 0); }
void THHPStatusForm::btnYesClick() { AnswerFromPC(&YesNo, 1); }
void THHPStatusForm::btnNoClick() { AnswerFromPC(&YesNo, 0); }

// Arms the limit and returns at once; the modal loop does the waiting. Calling it again restarts
// the full time on the same timer, which the window owns.
void THHPStatusForm::WaitForOperator() {
  if (!operatorLimit_) {
    operatorLimit_ = new QTimer(this);
    operatorLimit_->setSingleShot(true);
    connect(operatorLimit_, &QTimer::timeout, this, [this] { Finish(2); });
  }
  operatorLimit_->start(static_cast<int>(operatorLimitMs_));
}

void THHPStatusForm::StopWaitingForOperator() {
  if (operatorLimit_) operatorLimit_->stop();
}

int THHPStatusForm::OperatorWaitRemainingMs() const {
  return operatorLimit_ && operatorLimit_->isActive() ? operatorLimit_->remainingTime() : -1;
}

}  // namespace pinpad::hhp
