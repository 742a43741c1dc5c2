/*
 * Builds a fixed-size dialog whose controls start out hidden, and runs one device operation at a
 * time inside its modal loop. A layout first turns on the controls a request needs and sizes the
 * window around them; PostRequest then stores the operation, and RunModal lets HandleRequest run
 * it on the library's current device and close the window. Button handlers share KeyCode with that
 * operation: they store a key while it is still running, and it reads the key from there. The
 * running flag refuses close events in the meantime, and the cursor flag pairs the busy cursor
 * with its restore in the destructor.
 */
#include "pinpad/core/device/pinpad_status_form.h"

#include "pinpad/core/device/message_pump.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <thread>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/base/trace.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace pinpad {
namespace {

// Design bounds: left, top, width, height in pixels.
struct Bounds {
  int left, top, width, height;
  int bottom() const { return top + height; }
};
constexpr Bounds kPanelStatus{8, 10, 369, 35};
constexpr Bounds kLblStatus{12, 8, 345, 21};  // inside panelStatus
constexpr Bounds kPanelSignature{8, 55, 370, 174};
constexpr Bounds kImageSignature{8, 8, 353, 158};  // inside panelSignature
// For the buttons only left, width and height last: each layout moves the ones it shows to its own
// row. Cancel, for example, goes from top 236 to 52.
constexpr Bounds kBtnCancel{140, 236, 105, 25};
constexpr Bounds kBtnCredit{84, 269, 105, 25};
constexpr Bounds kBtnDebit{196, 269, 105, 25};
constexpr Bounds kBtnRetry{140, 300, 106, 25};
constexpr Bounds kBtnDecline{254, 300, 106, 25};
constexpr Bounds kBtnAccept{26, 300, 106, 25};
constexpr Bounds kBtnYes{84, 328, 105, 25};
constexpr Bounds kBtnNo{196, 328, 105, 25};
constexpr Bounds kMemoText{12, 345, 365, 121};

// The status panel ends at 10 + 35 = 45, so this leaves a gap of 7 pixels below it.
constexpr int kRowTop = 52;  // the Cancel row and the Credit/Debit row
constexpr int kStatusWidth = kPanelStatus.width + 2 * kPanelStatus.left;  // 385
constexpr uint32_t kYesNoClosePauseMs = 300;

// Hidden and disabled until a layout needs the button, so neither the mouse nor a shortcut can
// reach it before. Without auto-default, a focused button does not become the one Enter presses;
// that stays with btnAccept.
QPushButton* makeButton(QWidget* parent, const char* caption, const Bounds& b) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setGeometry(b.left, b.top, b.width, b.height);
  button->setAutoDefault(false);
  button->hide();
  button->setEnabled(false);
  return button;
}

void place(QWidget* w, int top) { w->move(w->x(), top); }

}  // namespace

TfrmPINPadStatus::TfrmPINPadStatus(QWidget* owner)
    : QDialog(owner), frame_(*this, [this](int message) { HandleRequest(message); }) {
  setWindowTitle(QStringLiteral("PINPad Status"));
  // Dialog border without border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  QFont f(QStringLiteral("MS Sans Serif"));
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
  // Scales the point size against the screen's dpi so that the text keeps about the same pixel
  // height inside the fixed pixel bounds: 8 points at 96 dpi, 5 at 144. The lower limit of 1 keeps
  // the size valid at very high dpi.
  f.setPointSize(std::max(1, static_cast<int>(8.0 * 96.0 / dpi + 0.5)));
  setFont(f);

  panelStatus = new QFrame(this);
  panelStatus->setGeometry(kPanelStatus.left, kPanelStatus.top, kPanelStatus.width,
                           kPanelStatus.height);
  panelStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panelStatus->setAutoFillBackground(true);
  QPalette white = panelStatus->palette();
  white.setColor(QPalette::Window, Qt::white);
  panelStatus->setPalette(white);
  panelStatus->hide();
  panelStatus->setEnabled(false);

  // A child of the panel, so its position counts from the panel's corner and hiding the panel
  // hides the label too.
  lblStatus = new QLabel(panelStatus);
  lblStatus->setGeometry(kLblStatus.left, kLblStatus.top, kLblStatus.width, kLblStatus.height);
  lblStatus->setAlignment(Qt::AlignCenter);
  lblStatus->setWordWrap(true);
  QFont lf(QStringLiteral("MS Sans Serif"));
  lf.setPixelSize(16);
  lblStatus->setFont(lf);
  QPalette black = lblStatus->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  lblStatus->setPalette(black);

  panelSignature = new QFrame(this);
  panelSignature->setGeometry(kPanelSignature.left, kPanelSignature.top, kPanelSignature.width,
                              kPanelSignature.height);
  panelSignature->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panelSignature->setLineWidth(1);
  panelSignature->setAutoFillBackground(true);
  QPalette workspace = panelSignature->palette();
  workspace.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));  // application workspace
  panelSignature->setPalette(workspace);
  panelSignature->setFocusPolicy(Qt::StrongFocus);
  panelSignature->hide();
  panelSignature->setEnabled(false);

  imageSignature = new QLabel(panelSignature);
  imageSignature->setGeometry(kImageSignature.left, kImageSignature.top, kImageSignature.width,
                              kImageSignature.height);
  imageSignature->setAlignment(Qt::AlignCenter);

  // Created in tab order.
  btnCancel = makeButton(this, "&Cancel", kBtnCancel);
  btnCredit = makeButton(this, "&Credit", kBtnCredit);
  btnDebit = makeButton(this, "&Debit", kBtnDebit);
  btnAccept = makeButton(this, "&OK", kBtnAccept);
  btnRetry = makeButton(this, "&Retry", kBtnRetry);
  btnDecline = makeButton(this, "&Decline", kBtnDecline);
  btnYes = makeButton(this, "&Yes", kBtnYes);
  btnNo = makeButton(this, "&No", kBtnNo);
  btnAccept->setDefault(true);  // Enter

  MemoText = new QPlainTextEdit(this);
  MemoText->setGeometry(kMemoText.left, kMemoText.top, kMemoText.width, kMemoText.height);
  MemoText->setReadOnly(true);
  MemoText->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  QFont mf(QStringLiteral("Courier New"));
  mf.setPixelSize(15);
  MemoText->setFont(mf);
  MemoText->hide();
  MemoText->setEnabled(false);

  connect(btnCancel, &QPushButton::clicked, this, &TfrmPINPadStatus::btnCancelClick);
  connect(btnCredit, &QPushButton::clicked, this, &TfrmPINPadStatus::btnCreditClick);
  connect(btnDebit, &QPushButton::clicked, this, &TfrmPINPadStatus::btnDebitClick);
  connect(btnDecline, &QPushButton::clicked, this, &TfrmPINPadStatus::btnDeclineClick);
  connect(btnRetry, &QPushButton::clicked, this, &TfrmPINPadStatus::btnRetryClick);
  connect(btnAccept, &QPushButton::clicked, this, &TfrmPINPadStatus::btnAcceptClick);
  connect(btnYes, &QPushButton::clicked, this, &TfrmPINPadStatus::btnYesClick);
  connect(btnNo, &QPushButton::clicked, this, &TfrmPINPadStatus::btnNoClick);

  // Gives 385 by 87 pixels (52 + 25 + 10), the size of the layouts made of a status row and one
  // button row.
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
}

TfrmPINPadStatus::~TfrmPINPadStatus() {
  // The override cursor is an application-wide stack, so the window pops it only if it pushed one
  // itself; otherwise it would remove somebody else's cursor.
  if (cursorSet_) QApplication::restoreOverrideCursor();
}

// --- Call frame ------------------------------------------------------------------------------

void TfrmPINPadStatus::PostRequest(int message, Operation operation) {
  // There is one slot for the operation: a second post before the first was handled would replace
  // it. It is filled before the message goes out, so the handler finds it in place.
  operation_ = std::move(operation);
  frame_.Post(message);
}

int TfrmPINPadStatus::RunModal() { return frame_.RunModal(); }

// The frame sees each event first and QDialog gets only those it does not claim.
bool TfrmPINPadStatus::event(QEvent* e) { return frame_.Event(e) || QDialog::event(e); }

QEvent::Type TfrmPINPadStatus::RequestEventType() { return StatusFormFrame::EventType(); }

void TfrmPINPadStatus::HandleRequest(int message) {
  // From here until the reset below, closeEvent refuses to close the window.
  running_ = true;
  OperationRan = true;
  // Nothing crosses the event loop: any failure of the operation ends the request with 4.
  try {
    // The device is looked up when the request is handled, not when it is posted. A missing device
    // still counts as a request that ran, with kFunctionFailed as its result.
    TPINPad* pad = Library().CurrentPINPad.get();
    if (!pad) throw std::runtime_error("no device object");
    if (!operation_)
      throw std::runtime_error("no operation for request " + std::to_string(message));
    OperationResult = operation_(*pad);
    if (message == kMsgPromptYesNo) {
      // The answer stays on screen a moment before the window closes.
      const uint32_t start = platform::tickCount();
      // Sleeps without processing events, so the window does not react for these 300 ms. An
      // operation that throws skips the pause.
      while (platform::tickCount() - start < kYesNoClosePauseMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("!! Status window request ") + std::to_string(message) + " - " +
                  e.what());
    OperationResult = kFunctionFailed;
  } catch (...) {
    WriteDebugLog("!! Status window request " + std::to_string(message) + " - unknown failure");
    OperationResult = kFunctionFailed;
  }
  // Reset before the close, so closeEvent no longer refuses once the window is on its way out.
  running_ = false;
  done(1);
}

// --- Buttons ---------------------------------------------------------------------------------

void TfrmPINPadStatus::closeFromButton() {
  // A running request keeps the window until its operation returns; its result 1 replaces this.
  done(2);
}

void TfrmPINPadStatus::btnCancelClick() {
  // Disabled before the messages are processed, so that a second click handled in there cannot
  // enter this handler again.
  btnCancel->setEnabled(false);
  ProcessPendingMessages();
  // Stored after the pending messages, so Cancel wins over any key set while they were handled.
  KeyCode = kKeyCancel;
  closeFromButton();
}
void TfrmPINPadStatus::btnCreditClick() {
  // The key is stored before the close, as in the handlers below, so an operation that notices the
  // closed window already finds the answer.
  KeyCode = kKeyCredit;
  closeFromButton();
}
void TfrmPINPadStatus::btnDebitClick() {
  KeyCode = kKeyDebit;
  closeFromButton();
}
void TfrmPINPadStatus::btnDeclineClick() {
  KeyCode = kKeyDecline;
  closeFromButton();
}
void TfrmPINPadStatus::btnAcceptClick() {
  KeyCode = kKeyOK;
  closeFromButton();
}
void TfrmPINPadStatus::btnYesClick() {
  KeyCode = kKeyYes;
  closeFromButton();
}
void TfrmPINPadStatus::btnNoClick() {
  KeyCode = kKeyNo;
  closeFromButton();
}
// The one button that leaves the window open: it clears the old picture so that another signature
// can be captured. OK and Retry stay enabled until ShowSignaturePicture is called with "0".
void TfrmPINPadStatus::btnRetryClick() {
  KeyCode = kKeyRetry;
  imageSignature->clear();
}

// QDialog would answer Escape by rejecting the dialog, which closes it without storing a key. Here
// Escape is always accepted, and does nothing while Cancel is hidden or disabled.
void TfrmPINPadStatus::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Escape is the Cancel button's, and only while that button can be pressed.
    if (btnCancel->isVisible() && btnCancel->isEnabled()) btnCancel->click();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmPINPadStatus::closeEvent(QCloseEvent* e) {
  // The window has no close box; a close asked of it while an operation runs would leave the
  // operation without its window, so it is refused then.
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// --- Device side -----------------------------------------------------------------------------

void TfrmPINPadStatus::SetStatusText(const std::string& text) {
  lblStatus->setText(QString::fromStdString(text));
}

void TfrmPINPadStatus::SetCaptionText(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

void TfrmPINPadStatus::ShowSignaturePicture(const std::string& fileName) {
  if (fileName == "0") {
    btnAccept->setEnabled(false);
    btnRetry->setEnabled(false);
    return;
  }
  // Stays null if the path has no host form or the file does not load, and setting a null pixmap
  // empties the label. The buttons are enabled either way.
  QPixmap picture;
  if (auto host = platform::toHostPath(fileName))
    picture.load(QString::fromStdString(host->string()));
  imageSignature->setPixmap(picture);
  btnAccept->setEnabled(true);
  btnRetry->setEnabled(true);
  // Must follow the enabling, since a disabled button cannot take the focus.
  btnAccept->setFocus();
}

void TfrmPINPadStatus::SetStayOnTop() {
  // Qt hides a widget when its window flags change, hence the check for a visible window. The
  // second check avoids a needless change when the flag is already there.
  if (isVisible() || windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// --- Layouts ---------------------------------------------------------------------------------

void TfrmPINPadStatus::busyCursor() {
  // Several layouts may run on one window, but only the first may push a cursor, because the
  // destructor pops just one.
  if (cursorSet_) return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  cursorSet_ = true;
}

// Puts the panel and label back to their design heights of 35 and 21 and leaves their widths
// alone.
void TfrmPINPadStatus::showStatusRow() {
  panelStatus->resize(panelStatus->width(), kPanelStatus.height);
  panelStatus->setEnabled(true);
  panelStatus->show();
  lblStatus->resize(lblStatus->width(), kLblStatus.height);
  lblStatus->show();
}

// Passing false shows the button greyed out, for requests the user cannot stop; that also turns
// off Escape, which goes through this button.
void TfrmPINPadStatus::showCancelRow(bool enabled) {
  place(btnCancel, kRowTop);
  btnCancel->setEnabled(enabled);
  btnCancel->show();
}

void TfrmPINPadStatus::setClientSize(int width, int height) {
  setFixedSize(width, height);
  // Centred on the screen: across, and down by half the full-screen client height.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // With an available area of 1920 by 1040 at the origin, a 385 by 87 window lands at 960 - 192
    // = 768 across and 520 - 43 = 477 down. Without a primary screen the window stays where it is.
    move(area.x() + area.width() / 2 - width / 2, area.y() + area.height() / 2 - height / 2);
  }
}

void TfrmPINPadStatus::LayoutInitializing(const std::string& deviceName) {
  showStatusRow();
  showCancelRow(false);
  SetStatusText("Initializing " + deviceName + "...");
  SetCaptionText("Initializing");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
  // Handlers of waiting events can run inside this call, as in the two loading layouts, so the
  // layout is complete before it is made.
  ProcessPendingMessages();
}

void TfrmPINPadStatus::LayoutLoadingForms() {
  showStatusRow();
  showCancelRow(false);
  SetStatusText("Loading forms to device...");
  SetCaptionText("Loading");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
  ProcessPendingMessages();
}

void TfrmPINPadStatus::LayoutLoadingImage() {
  showStatusRow();
  showCancelRow(false);
  SetStatusText("Loading image to device...");
  SetCaptionText("Loading");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
  ProcessPendingMessages();
}

void TfrmPINPadStatus::LayoutBusy() {
  // Nothing to see while the operation runs: no border, no width.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(0, height());
  busyCursor();
}

void TfrmPINPadStatus::LayoutCardSwipe() {
  showStatusRow();
  // Cancel is live here, so a press or Escape stores key 59 for the waiting operation. The cursor
  // is not changed.
  showCancelRow(true);
  SetStatusText("Waiting for card swipe...");
  SetCaptionText("Swipe Card");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
}

void TfrmPINPadStatus::LayoutManualEntry() {
  showStatusRow();
  showCancelRow(true);
  SetStatusText("Waiting for manual card input...");
  SetCaptionText("Enter Card Data");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
}

void TfrmPINPadStatus::LayoutPIN() {
  // Shows the panel at whatever height it has, without the reset in showStatusRow; the signature
  // and tip layouts do the same.
  panelStatus->setEnabled(true);
  panelStatus->show();
  showCancelRow(true);
  SetStatusText("Waiting for PIN entry...");
  SetCaptionText("Debit PIN");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
}

// Offers only the two answers. Unless an earlier layout left Cancel showing, Escape has no effect
// and the user must pick one.
void TfrmPINPadStatus::LayoutDebitOrCredit() {
  showStatusRow();
  for (QPushButton* b : {btnCredit, btnDebit}) {
    place(b, kRowTop);
    b->setEnabled(true);
    b->show();
  }
  SetStatusText("Credit or Debit?");
  SetCaptionText("Select Transaction Type");
  setClientSize(kStatusWidth, btnCredit->y() + btnCredit->height() + kPanelStatus.top);
}

void TfrmPINPadStatus::LayoutYesNo(const std::string& question) {
  MemoText->move(MemoText->x(), 21);
  MemoText->setPlainText(QString::fromStdString(question));
  MemoText->setEnabled(true);
  MemoText->show();
  // The memo now spans 21 to 142, so the buttons start at 152. The window becomes 365 + 16 = 381
  // wide and 152 + 25 + 21 = 198 high, with the same margin below as above.
  const int buttonsTop = MemoText->y() + MemoText->height() + 10;
  for (QPushButton* b : {btnYes, btnNo}) {
    place(b, buttonsTop);
    b->setEnabled(true);
    b->show();
  }
  SetCaptionText("User prompt");
  setClientSize(MemoText->width() + 2 * kPanelStatus.left,
                btnYes->y() + btnYes->height() + MemoText->y());
}

void TfrmPINPadStatus::LayoutSignature(const std::string& title, bool showPicture) {
  panelStatus->setEnabled(true);
  panelStatus->show();
  int buttonsTop = panelStatus->y() + panelStatus->height() + 10;
  if (showPicture) {
    // OK and Retry appear greyed out until ShowSignaturePicture has a signature to accept or
    // repeat, while Decline works at once.
    for (QPushButton* b : {btnAccept, btnRetry}) {
      b->setEnabled(false);
      b->show();
    }
    btnDecline->setEnabled(true);
    btnDecline->show();
    panelSignature->setEnabled(true);
    panelSignature->show();
    // With the focus on the panel instead of a button, the space bar presses nothing while the
    // signature is awaited.
    panelSignature->setFocus();
    buttonsTop = panelSignature->y() + panelSignature->height() + 10;
  }
  // Moved even when hidden, because the window height is taken from btnAccept. The row starts at
  // 55 + 174 + 10 = 239 with the picture and at 10 + 35 + 10 = 55 without it, giving heights of
  // 274 and 90.
  for (QPushButton* b : {btnAccept, btnRetry, btnDecline}) place(b, buttonsTop);
  SetStatusText(title);
  SetCaptionText("Signature Entry");
  setClientSize(kStatusWidth, btnAccept->y() + btnAccept->height() + kPanelStatus.top);
}

void TfrmPINPadStatus::LayoutPrinterDown() {
  panelStatus->setEnabled(true);
  panelStatus->show();
  showCancelRow(false);
  SetStatusText("Proceed without printing receipt?");
  SetCaptionText("Printer Down");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
}

void TfrmPINPadStatus::LayoutTip() {
  panelStatus->setEnabled(true);
  panelStatus->show();
  showCancelRow(true);
  SetStatusText("Waiting for Tip...");
  SetCaptionText("Tip");
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
}

void TfrmPINPadStatus::LayoutFleet() {
  panelStatus->setEnabled(true);
  panelStatus->show();
  showCancelRow(true);
  // FleetPrompt must be set before this layout runs, as it is read only here. "Id" gives "Waiting
  // for Id..." and the caption "Id"; an empty prompt leaves the caption empty.
  SetStatusText("Waiting for " + FleetPrompt + "...");
  SetCaptionText(FleetPrompt);
  setClientSize(kStatusWidth, kRowTop + kBtnCancel.height + kPanelStatus.top);
  busyCursor();
}

}  // namespace pinpad
