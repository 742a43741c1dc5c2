#include "pinpad/ingenico/ingenico_status_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "components/opos/opos_constants.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/card_swipe.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "platform/com/control_site.h"
#include "platform/text.h"

namespace pinpad {

TfrmOPOSStatus* frmOPOSStatus = nullptr;
TPLOPOSPINPad* CurrentOPOSPad = nullptr;

namespace {

struct Bounds {
  int left, top, width, height;
};
constexpr Bounds kPanel2{8, 10, 369, 35};
constexpr Bounds kLblStatus{12, 8, 345, 21};
constexpr Bounds kPanel1{8, 55, 370, 174};
constexpr Bounds kImageSignature{2, 2, 366, 170};
constexpr Bounds kSigDisplay{12, 12, 345, 149};
constexpr int kClientWidth = 385;
constexpr int kSideMargin = (kClientWidth - kPanel2.width) / 2;  // 8
constexpr int kRowTop = 52;
constexpr int kSignatureRowTop = 236;
constexpr int kYesNoRowTop = 172;
constexpr int kButtonHeight = 25;
// Below the answer buttons, the PC's Cancel of the yes/no and debit-or-credit waits.
constexpr int kAnswerCancelGap = 33;

const QEvent::Type kRequestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class RequestEvent : public QEvent {
 public:
  explicit RequestEvent(int message) : QEvent(kRequestEvent), message_(message) {}
  int message() const { return message_; }

 private:
  int message_;
};

QPushButton* MakeButton(QWidget* parent, const char* caption, Bounds b, bool visible) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setGeometry(b.left, b.top, b.width, b.height);
  button->setAutoDefault(false);
  button->setVisible(visible);
  return button;
}

void Place(QWidget* w, int top) { w->move(w->x(), top); }

// The 345 x 55 picture of a cancelled signature: dark red bold words on white.
QPixmap CanceledPicture() {
  QPixmap picture(345, 55);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x80, 0, 0));
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Signature Canceled"));
  return picture;
}

}  // namespace

TfrmOPOSStatus::TfrmOPOSStatus(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmOPOSStatus"));
  setWindowTitle(QStringLiteral("Signature Pad Status"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  font.setPointSize(std::max(1, 8 * 96 / dpi));
  setFont(font);
  setFixedSize(kClientWidth, 359);

  Panel2 = new QFrame(this);
  Panel2->setGeometry(kPanel2.left, kPanel2.top, kPanel2.width, kPanel2.height);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setAutoFillBackground(true);
  QPalette white = Panel2->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel2->setPalette(white);
  lblStatus = new QLabel(Panel2);
  lblStatus->setGeometry(kLblStatus.left, kLblStatus.top, kLblStatus.width, kLblStatus.height);
  lblStatus->setAlignment(Qt::AlignCenter);
  lblStatus->setWordWrap(true);
  QFont labelFont(QStringLiteral("MS Sans Serif"));
  labelFont.setPixelSize(17);
  lblStatus->setFont(labelFont);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(kPanel1.left, kPanel1.top, kPanel1.width, kPanel1.height);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setAutoFillBackground(true);
  QPalette workspace = Panel1->palette();
  workspace.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
  Panel1->setPalette(workspace);
  ImageSignature = new QLabel(Panel1);
  ImageSignature->setGeometry(kImageSignature.left, kImageSignature.top, kImageSignature.width,
                              kImageSignature.height);
  ImageSignature->setAlignment(Qt::AlignCenter);

  btnCancel = MakeButton(this, "&Cancel", {140, 236, 105, 25}, true);
  btnCredit = MakeButton(this, "&Credit", {84, 269, 105, 25}, false);
  btnDebit = MakeButton(this, "&Debit", {196, 269, 105, 25}, false);
  btnAccept = MakeButton(this, "&OK", {26, 300, 105, 25}, false);
  btnRetry = MakeButton(this, "&Retry", {138, 300, 106, 25}, false);
  btnDecline = MakeButton(this, "&Decline", {254, 300, 106, 25}, false);
  btnYes = MakeButton(this, "&Yes", {84, 328, 105, 25}, true);
  btnNo = MakeButton(this, "&No", {196, 328, 105, 25}, true);
  btnCancel->setDefault(true);
  connect(btnYes, &QPushButton::clicked, this, [this] { press(kKeyYes); });
  connect(btnNo, &QPushButton::clicked, this, [this] { press(kKeyNo); });
  connect(btnCredit, &QPushButton::clicked, this, [this] { press(kKeyCredit); });
  connect(btnDebit, &QPushButton::clicked, this, [this] { press(kKeyDebit); });
  connect(btnRetry, &QPushButton::clicked, this, [this] { press(kKeyRetry); });
  connect(btnDecline, &QPushButton::clicked, this, [this] { press(kKeyDecline); });
  connect(btnAccept, &QPushButton::clicked, this, [this] { press(kKeyOK); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { press(kKeyCancel); });

  ImageBlank = QPixmap(97, 57);
  ImageBlank.fill(Qt::transparent);
  ImageCanceled = CanceledPicture();

  // The signature display, an outside control placed on the signature panel.
  if (FAILED(platform::com::createInstance(opos::kProgIdSigDisplay, sigDisplay_)) || !sigDisplay_)
    throw KeystrelError("Cannot create the signature display");
  platform::com::ComPtr<IControlSite> site = sigDisplay_.as<IControlSite>();
  if (!site || FAILED(site->SetParentWidget(Panel1)) || FAILED(site->GetWidget(&SigDisplay)))
    throw KeystrelError("Cannot place the signature display");
  SigDisplay->setGeometry(kSigDisplay.left, kSigDisplay.top, kSigDisplay.width, kSigDisplay.height);

  // The pad object of the configured model.
  if (!CurrentOPOSPad) {
    std::string name;
    ReadConfiguredDeviceName(name);
    const int32_t type = DeviceTypeFromDisplayName(name);
    if (type == kIngenico6780 || type == kIngenico6550 || type == kIngenico3070) {
      pad_ = std::make_unique<TIngenico>(type);
      CurrentOPOSPad = pad_.get();
    }
  }
  if (CurrentOPOSPad) CurrentOPOSPad->SetResultsCallback(&TfrmOPOSStatus::OnOposDeviceEvent, this);
  IgnoreErrorTracks = false;
}

TfrmOPOSStatus::~TfrmOPOSStatus() {
  WipeCallData();
  if (_ClosingApplication) {
    // The library unloads: no call to an outside control any more.
    if (pad_) pad_->AbandonControls();
    sigDisplay_.detach();
  }
  if (pad_ && CurrentOPOSPad == pad_.get()) CurrentOPOSPad = nullptr;
  pad_.reset();
  // The display's widget is a child of this window and goes with it; the control lets it go.
  sigDisplay_.reset();
  if (frmOPOSStatus == this) frmOPOSStatus = nullptr;
}

void TfrmOPOSStatus::WipeCallData() {
  for (SecureText* t : {&TrackData, &Track1, &Track2, &Track3, &CCNum, &ExpMonth, &ExpYear, &Name,
                        &PINBlock, &PINKey})
    t->clear();
  WipeText(Amount);
}

// --- Call frame ------------------------------------------------------------------------------

void TfrmOPOSStatus::PostRequest(int message) {
  QCoreApplication::postEvent(this, new RequestEvent(message));
}

int TfrmOPOSStatus::RunModal() {
  modalLoop_ = true;
  const int result = exec();
  modalLoop_ = false;
  hide();
  return result;
}

bool TfrmOPOSStatus::event(QEvent* e) {
  if (e->type() == kRequestEvent) {
    const int message = static_cast<RequestEvent*>(e)->message();
    if (!modalLoop_) {
      // Events were processed before the window went modal: the message waits for its loop.
      QCoreApplication::postEvent(this, new RequestEvent(message));
      return true;
    }
    HandleMessage(message);
    return true;
  }
  return QDialog::event(e);
}

void TfrmOPOSStatus::HandleMessage(int message) {
  running_ = true;
  FailureResult = kFunctionCanceled;
  int result = kFailure;
  // Nothing crosses the event loop: a failure inside a handler ends the run as failed.
  try {
    result = Handle(message);
  } catch (const std::exception& e) {
    WriteDebugLog("OPOS window message " + std::to_string(message) + ": " + e.what());
    FailureResult = kFunctionFailed;
    result = kFailure;
  }
  running_ = false;
  done(result);
}

int TfrmOPOSStatus::Handle(int message) {
  switch (message) {
    case kMsgSignature: return SignatureRequest();
    case kMsgCardSwipe: return CardSwipeRequest();
    case kMsgDebitPIN: return DebitPINRequest();
    case kMsgDebitOrCredit: return DebitOrCreditRequest();
    case kMsgInit:
    case kMsgTestInit: return InitRequest();
    case kMsgYesNo: return YesNoRequest();
    default: return kFailure;
  }
}

// --- Buttons ---------------------------------------------------------------------------------

void TfrmOPOSStatus::press(int32_t key) { Key = key; }

void TfrmOPOSStatus::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Escape is the Cancel button's while that button can be pressed.
    if (btnCancel->isVisible() && btnCancel->isEnabled() &&
        btnCancel->text() == QStringLiteral("&Cancel"))
      press(kKeyCancel);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmOPOSStatus::closeEvent(QCloseEvent* e) {
  // A close asked while a handler waits would leave it without its window.
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// --- Layouts ---------------------------------------------------------------------------------

void TfrmOPOSStatus::setClientHeight(int buttonTop, bool centre) {
  setFixedSize(kClientWidth, kSideMargin + buttonTop + kButtonHeight);
  if (!centre) return;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(x(), screen->geometry().height() / 2 - height() / 2);
}

void TfrmOPOSStatus::ShowStatusLayout() {
  Place(btnCancel, kRowTop);
  Panel2->resize(kPanel2.width, kPanel2.height);
  for (QWidget* w : {static_cast<QWidget*>(btnAccept), static_cast<QWidget*>(btnRetry),
                     static_cast<QWidget*>(btnDecline), static_cast<QWidget*>(btnCredit),
                     static_cast<QWidget*>(btnDebit), static_cast<QWidget*>(btnYes),
                     static_cast<QWidget*>(btnNo), static_cast<QWidget*>(Panel1)})
    w->hide();
  setClientHeight(kRowTop, true);
}

void TfrmOPOSStatus::ShowSignatureLayout() {
  for (QPushButton* b : {btnAccept, btnRetry, btnDecline}) {
    Place(b, kSignatureRowTop);
    b->show();
  }
  Panel1->resize(kPanel1.width, kPanel1.height);
  Panel1->show();
  Panel2->resize(kPanel2.width, kPanel2.height);
  for (QPushButton* b : {btnCancel, btnCredit, btnDebit, btnYes, btnNo}) b->hide();
  setClientHeight(kSignatureRowTop, true);
}

// The answer buttons of the two question layouts, with the PC's Cancel in a row below them.
static void ShowAnswerRow(QPushButton* first, QPushButton* second, QPushButton* cancel, int top) {
  for (QPushButton* b : {first, second}) {
    Place(b, top);
    b->setEnabled(true);
    b->show();
  }
  Place(cancel, top + kAnswerCancelGap);
  cancel->setText(QStringLiteral("&Cancel"));
  cancel->setEnabled(true);
  cancel->show();
}

void TfrmOPOSStatus::ShowDebitCreditLayout() {
  ShowAnswerRow(btnCredit, btnDebit, btnCancel, kRowTop);
  Panel2->resize(kPanel2.width, kPanel2.height);
  lblStatus->resize(kLblStatus.width, kLblStatus.height);
  for (QWidget* w : {static_cast<QWidget*>(btnAccept), static_cast<QWidget*>(btnRetry),
                     static_cast<QWidget*>(btnDecline), static_cast<QWidget*>(btnYes),
                     static_cast<QWidget*>(btnNo), static_cast<QWidget*>(Panel1)})
    w->hide();
  setClientHeight(kRowTop + kAnswerCancelGap, false);
}

void TfrmOPOSStatus::ShowYesNoLayout() {
  ShowAnswerRow(btnYes, btnNo, btnCancel, kYesNoRowTop);
  Panel2->resize(kPanel2.width, 151);
  lblStatus->resize(kLblStatus.width, 133);
  for (QWidget* w : {static_cast<QWidget*>(btnAccept), static_cast<QWidget*>(btnRetry),
                     static_cast<QWidget*>(btnDecline), static_cast<QWidget*>(btnDebit),
                     static_cast<QWidget*>(btnCredit), static_cast<QWidget*>(Panel1)})
    w->hide();
  setClientHeight(kYesNoRowTop + kAnswerCancelGap, false);
}

// --- The pad's events ------------------------------------------------------------------------

void TfrmOPOSStatus::OnOposDeviceEvent(void* window, const TEventResults& results) {
  auto* w = static_cast<TfrmOPOSStatus*>(window);
  switch (results.FormIndex) {
    case kFormYesNo:
    case kFormDebitOrCredit: w->Key = results.Status; break;
    case kFormPIN:
      w->PINBlock = results.PINBlock;
      w->PINKey = results.PINKey;
      w->Key = results.Status;
      break;
    case kFormSwipe: w->SwipeReceived(results); break;
    case kFormSignature: w->SignatureReceived(results); break;
    default: break;  // the logo, the slides: nothing waits for them
  }
}

void TfrmOPOSStatus::SwipeReceived(const TEventResults& results) {
  for (SecureText* t : {&Track1, &Track2, &Track3, &TrackData, &CCNum, &ExpMonth, &ExpYear, &Name})
    t->clear();
  if (results.Status != kKeyDone) {
    Key = results.Status;
    return;
  }
  std::optional<IngenicoSwipe> swipe =
      ReadIngenicoSwipe(results.Track1.view(), results.Track2.view());
  if (!swipe) {
    Key = kKeyError;
    return;
  }
  Track1 = swipe->track1;
  Track2 = swipe->track2;
  TrackData = swipe->trackData;
  WipeText(swipe->track1);
  WipeText(swipe->track2);
  WipeText(swipe->trackData);
  ParseCardSwipe(TrackData.view(), IgnoreErrorTracks,
                 {.ccNum = CCNum.Out(),
                  .expMonth = ExpMonth.Out(),
                  .expYear = ExpYear.Out(),
                  .name = Name.Out()});
  for (SecureText* t : {&CCNum, &ExpMonth, &ExpYear, &Name}) t->Settle();
  Key = kKeyDone;
}

void TfrmOPOSStatus::SignatureReceived(const TEventResults& results) {
  if (results.Status == kKeyCancel) {
    ShowCanceledSignature();
    Key = kKeyCancel;
    return;
  }
  if (results.Status == kKeyError) {
    Key = kKeyError;
    return;
  }
  if (results.Status != kKeyDone) return;
  int32_t rc = opos::OPOS_E_FAILURE;
  std::string points;
  int32_t shown = opos::OPOS_E_FAILURE;
  if (results.FormControl && SUCCEEDED(results.FormControl->QuerySignatureBoxData(&rc)) &&
      rc == opos::OPOS_SUCCESS && SUCCEEDED(results.FormControl->get_PointArray(&points)) &&
      SUCCEEDED(sigDisplay_->SetOPOSBCNIBBLESignatureData(points, &shown)) &&
      shown == opos::OPOS_SUCCESS) {
    SigDisplay->show();
    ImageSignature->setPixmap(ImageBlank);
    Key = kKeyDone;
    return;
  }
  // The pad said it has a signature but gave none that can be shown: a failure of the pad.
  ShowCanceledSignature();
  Key = kKeyError;
}

void TfrmOPOSStatus::ShowCanceledSignature() {
  SigDisplay->hide();
  ImageSignature->setPixmap(ImageCanceled);
}

// --- Called by the driver functions ----------------------------------------------------------

bool TfrmOPOSStatus::ClosePad() {
  if (_ClosingApplication || !CurrentOPOSPad) return true;
  CurrentOPOSPad->ShowLogo();
  const bool closed = CurrentOPOSPad->Close();
  ProcessPendingMessages();
  return closed;
}

bool TfrmOPOSStatus::ResetPad() {
  if (!CurrentOPOSPad) return false;
  const bool reset = CurrentOPOSPad->Reset();
  CurrentOPOSPad->ShowLogo();
  return reset;
}

bool TfrmOPOSStatus::DisplayText(const std::string& text) {
  if (platform::trimmed(text, platform::Blanks::kControls).empty()) return true;
  if (!CurrentOPOSPad) return false;
  CurrentOPOSPad->DisplayText(text);
  Waiting = false;
  return true;
}

bool TfrmOPOSStatus::ShowLogo() { return CurrentOPOSPad && CurrentOPOSPad->ShowLogo(); }

}  // namespace pinpad
