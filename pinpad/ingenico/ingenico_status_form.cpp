/*
 * Carries out the Ingenico calls in one window: a posted message reaches HandleMessage through the
 * call frame, its handler picks a layout and waits, and the handler's result closes the modal run.
 * Answers meet in `Key`: the PC buttons store their codes there, and the pad's callback stores its
 * status after the data that belongs to it. The window also owns the pad object, which it
 * publishes through CurrentOPOSPad and withdraws on destruction. ClosePad, ResetPad, DisplayText
 * and ShowLogo bypass the messages and act on the pad at once.
 */
#include "pinpad/ingenico/ingenico_status_form.h"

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
#include "pinpad/core/device/library_release.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/status_window_parts.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "platform/com/control_site.h"
#include "platform/text.h"

namespace pinpad {

// The constructor sets CurrentOPOSPad but not this one: whoever makes the window assigns it. The
// destructor clears both.
TfrmOPOSStatus* frmOPOSStatus = nullptr;
TPLOPOSPINPad* CurrentOPOSPad = nullptr;

namespace {

using Bounds = WindowBounds;
constexpr Bounds kPanel2 = kStatusPanelBounds;
constexpr Bounds kSigDisplay{12, 12, 345, 149};
constexpr int kClientWidth = 385;
// Serves as the space below the lowest button too, see setClientHeight.
constexpr int kSideMargin = (kClientWidth - kPanel2.width) / 2;  // 8
constexpr int kRowTop = 52;
constexpr int kSignatureRowTop = 236;
constexpr int kYesNoRowTop = 172;
constexpr int kButtonHeight = 25;
// Below the answer buttons, the PC's Cancel of the yes/no and debit-or-credit waits.
constexpr int kAnswerCancelGap = 33;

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

TfrmOPOSStatus::TfrmOPOSStatus(QWidget* owner)
    : QDialog(owner), frame_(*this, [this](int message) { HandleMessage(message); }) {
  setObjectName(QStringLiteral("frmOPOSStatus"));
  StyleStatusWindow(*this, QStringLiteral("Signature Pad Status"));
  setFixedSize(kClientWidth, 359);

  Panel2 = MakeStatusPanel(this);
  lblStatus = MakeStatusLabel(Panel2, 17);
  Panel1 = MakePicturePanel(this);
  ImageSignature = new QLabel(Panel1);
  PlaceWidget(ImageSignature, kSignatureImageBounds);
  ImageSignature->setAlignment(Qt::AlignCenter);

  btnCancel = MakeStatusButton(this, "&Cancel", kCancelButtonBounds);
  btnCredit = MakeStatusButton(this, "&Credit", kCreditButtonBounds);
  btnDebit = MakeStatusButton(this, "&Debit", kDebitButtonBounds);
  btnAccept = MakeStatusButton(this, "&OK", kAcceptButtonBounds);
  btnRetry = MakeStatusButton(this, "&Retry", kRetryButtonBounds);
  btnDecline = MakeStatusButton(this, "&Decline", kDeclineButtonBounds);
  btnYes = MakeStatusButton(this, "&Yes", kYesButtonBounds);
  btnNo = MakeStatusButton(this, "&No", kNoButtonBounds);
  for (QPushButton* b : {btnCancel, btnYes, btnNo}) b->show();
  btnCancel->setDefault(true);
  // A click only stores its code. The handler that is waiting reads it and decides how the run
  // ends, so a button never closes the window itself.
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
  // Drawn once here and reused for each cancelled signature.
  ImageCanceled = CanceledPicture();

  // The signature display, an outside control placed on the signature panel.
  if (FAILED(platform::com::createInstance(opos::kProgIdSigDisplay, sigDisplay_)) || !sigDisplay_)
    throw KeystrelError("Cannot create the signature display");
  platform::com::ComPtr<IControlSite> site = sigDisplay_.as<IControlSite>();
  if (!site || FAILED(site->SetParentWidget(Panel1)) || FAILED(site->GetWidget(&SigDisplay)))
    throw KeystrelError("Cannot place the signature display");
  PlaceWidget(SigDisplay, kSigDisplay);

  // The pad object of the configured model.
  if (!CurrentOPOSPad) {
    // Any other configured model leaves the window without a pad object: ClosePad then reports
    // success, while ResetPad, ShowLogo and the display of a text report failure.
    std::string name;
    ReadConfiguredDeviceName(name);
    const int32_t type = DeviceTypeFromDisplayName(name);
    if (type == kIngenico6780 || type == kIngenico6550 || type == kIngenico3070) {
      pad_ = std::make_unique<TIngenico>(type);
      CurrentOPOSPad = pad_.get();
    }
  }
  // The window passes itself as the context, which the static callback casts back.
  if (CurrentOPOSPad) CurrentOPOSPad->SetResultsCallback(&TfrmOPOSStatus::OnOposDeviceEvent, this);
  IgnoreErrorTracks = false;
  ArmReleaseAtUnload(&ReleaseOposWindowAtUnload, "OPOS controls");
}

void ReleaseOposWindowAtUnload() {
  // Set before the delete, because the destructor reads it to choose the release without calls.
  _ClosingApplication = 1;
  // Widgets cannot be destroyed properly once the application object is gone. The destructor sets
  // the pointer to null, so a second run finds nothing to delete.
  if (frmOPOSStatus && QCoreApplication::instance()) delete frmOPOSStatus;
}

TfrmOPOSStatus::~TfrmOPOSStatus() {
  WipeCallData();
  // The library unloads: no call to an outside control any more, only their release.
  if (_ClosingApplication && pad_) pad_->ReleaseControlsWithoutCalls();
  // Withdrawn before the pad is destroyed, so that nothing reaches it through the global
  // meanwhile. A pad object this window did not make is left in place.
  if (pad_ && CurrentOPOSPad == pad_.get()) CurrentOPOSPad = nullptr;
  pad_.reset();
  // The display's widget is a child of this window and goes with it; the control lets it go.
  sigDisplay_.reset();
  if (frmOPOSStatus == this) frmOPOSStatus = nullptr;
}

// Covers the card, PIN and amount fields. Title, question, file name and card type stay, as does
// FailureResult.
void TfrmOPOSStatus::WipeCallData() {
  for (SecureText* t : {&TrackData, &Track1, &Track2, &Track3, &CCNum, &ExpMonth, &ExpYear, &Name,
                        &PINBlock, &PINKey})
    t->clear();
  WipeText(Amount);
}

// --- Call frame ------------------------------------------------------------------------------

void TfrmOPOSStatus::PostRequest(int message) { frame_.Post(message); }

int TfrmOPOSStatus::RunModal() {
  // The result is taken before the window is hidden, and the window stays alive for the next call.
  const int result = frame_.RunModal();
  hide();
  return result;
}

// The frame sees each event first; what it does not take goes on to the dialog.
bool TfrmOPOSStatus::event(QEvent* e) { return frame_.Event(e) || QDialog::event(e); }

void TfrmOPOSStatus::HandleMessage(int message) {
  // A failed run counts as cancelled unless the handler says otherwise. An exception says so here:
  // a std::runtime_error gives the result 2 with FailureResult 4, where a plain cancel gives 2
  // with 3.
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
  // Ends the modal loop on every path, or RunModal would not return.
  done(result);
}

int TfrmOPOSStatus::Handle(int message) {
  switch (message) {
    case kMsgSignature: return SignatureRequest();
    case kMsgCardSwipe: return CardSwipeRequest();
    case kMsgDebitPIN: return DebitPINRequest();
    case kMsgDebitOrCredit: return DebitOrCreditRequest();
    // Both opens share one handler.
    case kMsgInit:
    case kMsgTestInit: return InitRequest();
    case kMsgYesNo: return YesNoRequest();
    // An unknown message ends as failed, with FailureResult still at cancelled.
    default: return kFailure;
  }
}

// --- Buttons ---------------------------------------------------------------------------------

void TfrmOPOSStatus::press(int32_t key) { Key = key; }

void TfrmOPOSStatus::keyPressEvent(QKeyEvent* e) {
  // Escape is consumed here in either case. QDialog would answer it by closing the window, which
  // would end the modal run while the handler is still waiting.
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

// --- Layouts ---------------------------------------------------------------------------------

void TfrmOPOSStatus::setClientHeight(int buttonTop, bool centre) {
  // The height follows from the lowest row: the status layout has 8 + 52 + 25 = 85. It is set
  // before centring, which uses the new height: on a screen 1080 high the top is 540 - 42 = 498.
  // Only the vertical position changes.
  setFixedSize(kClientWidth, kSideMargin + buttonTop + kButtonHeight);
  if (!centre) return;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(x(), screen->geometry().height() / 2 - height() / 2);
}

void TfrmOPOSStatus::ShowStatusLayout() {
  // Cancel is moved but not shown. After the signature layout, which hides it, it stays hidden
  // until OfferCancel or a question layout shows it.
  Place(btnCancel, kRowTop);
  Panel2->resize(kPanel2.width, kPanel2.height);
  for (QWidget* w : {static_cast<QWidget*>(btnAccept), static_cast<QWidget*>(btnRetry),
                     static_cast<QWidget*>(btnDecline), static_cast<QWidget*>(btnCredit),
                     static_cast<QWidget*>(btnDebit), static_cast<QWidget*>(btnYes),
                     static_cast<QWidget*>(btnNo), static_cast<QWidget*>(Panel1)})
    w->hide();
  setClientHeight(kRowTop, true);
}

// The three answer buttons take the place of Cancel, below the picture panel; the height becomes 8
// + 236 + 25 = 269.
void TfrmOPOSStatus::ShowSignatureLayout() {
  for (QPushButton* b : {btnAccept, btnRetry, btnDecline}) {
    Place(b, kSignatureRowTop);
    b->show();
  }
  Panel1->resize(kPicturePanelBounds.width, kPicturePanelBounds.height);
  Panel1->show();
  Panel2->resize(kPanel2.width, kPanel2.height);
  for (QPushButton* b : {btnCancel, btnCredit, btnDebit, btnYes, btnNo}) b->hide();
  setClientHeight(kSignatureRowTop, true);
}

// The answer buttons of the two question layouts, with the PC's Cancel in a row below them.
static void ShowAnswerRow(QPushButton* first, QPushButton* second, QPushButton* cancel, int top) {
  // Buttons may come here disabled, moved or with another caption from an earlier call, so the
  // whole state is set again.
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
  // The yes/no layout makes the label taller, so its normal size is restored here.
  lblStatus->resize(kStatusLabelBounds.width, kStatusLabelBounds.height);
  for (QWidget* w : {static_cast<QWidget*>(btnAccept), static_cast<QWidget*>(btnRetry),
                     static_cast<QWidget*>(btnDecline), static_cast<QWidget*>(btnYes),
                     static_cast<QWidget*>(btnNo), static_cast<QWidget*>(Panel1)})
    w->hide();
  // Cancel is the lowest button, at 52 + 33 = 85, which gives a height of 8 + 85 + 25 = 118. The
  // window stays where it is.
  setClientHeight(kRowTop + kAnswerCancelGap, false);
}

void TfrmOPOSStatus::ShowYesNoLayout() {
  ShowAnswerRow(btnYes, btnNo, btnCancel, kYesNoRowTop);
  // Panel and label grow to hold a longer question, which is why the buttons of this layout start
  // at 172 instead of 52.
  Panel2->resize(kPanel2.width, 151);
  lblStatus->resize(kStatusLabelBounds.width, 133);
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
    // The pad's statuses use the KeyCode numbers, so they are stored unchanged: 3 is yes just as
    // if the PC's button had been pressed.
    case kFormDebitOrCredit: w->Key = results.Status; break;
    case kFormPIN:
      // Block and key are stored before Key, because a wait ends on Key and its handler then
      // expects both.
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
  // Cleared before the status is looked at, so a cancelled or unreadable swipe cannot leave the
  // previous card behind. Track3 is not filled again: the swipe is read from tracks 1 and 2.
  for (SecureText* t : {&Track1, &Track2, &Track3, &TrackData, &CCNum, &ExpMonth, &ExpYear, &Name})
    t->clear();
  // A cancel (59) or an error (9) passes through as the key of the wait.
  if (results.Status != kKeyDone) {
    Key = results.Status;
    return;
  }
  std::optional<IngenicoSwipe> swipe =
      ReadIngenicoSwipe(results.Track1.view(), results.Track2.view());
  // Tracks that give no usable swipe end the wait as a pad error, not as a cancel.
  if (!swipe) {
    Key = kKeyError;
    return;
  }
  Track1 = swipe->track1;
  Track2 = swipe->track2;
  TrackData = swipe->trackData;
  // The fields hold their own copies by now, so the plain strings of the swipe are wiped.
  WipeText(swipe->track1);
  WipeText(swipe->track2);
  WipeText(swipe->trackData);
  ParseCardSwipe(TrackData.view(), IgnoreErrorTracks,
                 {.ccNum = CCNum.Out(),
                  .expMonth = ExpMonth.Out(),
                  .expYear = ExpYear.Out(),
                  .name = Name.Out()});
  // Follows the parser, which has written into these four through Out(), and comes before Key ends
  // the wait.
  for (SecureText* t : {&CCNum, &ExpMonth, &ExpYear, &Name}) t->Settle();
  Key = kKeyDone;
}

void TfrmOPOSStatus::SignatureReceived(const TEventResults& results) {
  if (results.Status == kKeyCancel) {
    // The picture is changed before Key is set, so it is in place when the handler goes on.
    ShowCanceledSignature();
    Key = kKeyCancel;
    return;
  }
  if (results.Status == kKeyError) {
    Key = kKeyError;
    return;
  }
  // Any other status is ignored and the wait goes on.
  if (results.Status != kKeyDone) return;
  // Both codes start as failures, so a call that succeeds without filling in its code does not
  // count as a signature.
  int32_t rc = opos::OPOS_E_FAILURE;
  std::string points;
  int32_t shown = opos::OPOS_E_FAILURE;
  // Each step needs the one before it: the signature box must report its data, the points must be
  // read, and the display must accept them. The first that fails skips the rest and leads to the
  // cancelled picture.
  if (results.FormControl && SUCCEEDED(results.FormControl->QuerySignatureBoxData(&rc)) &&
      rc == opos::OPOS_SUCCESS && SUCCEEDED(results.FormControl->get_PointArray(&points)) &&
      SUCCEEDED(sigDisplay_->SetOPOSBCNIBBLESignatureData(points, &shown)) &&
      shown == opos::OPOS_SUCCESS) {
    SigDisplay->show();
    // Removes the "Signature Canceled" picture an earlier call may have left.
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
  // During the unload no call may reach the controls, so the pad counts as closed; so it does when
  // there is no pad object.
  if (_ClosingApplication || !CurrentOPOSPad) return true;
  // After a failed Init nothing is open: the pad gets no logo, and Close finds nothing to close.
  if (CurrentOPOSPad->Opened()) CurrentOPOSPad->ShowLogo();
  const bool closed = CurrentOPOSPad->Close();
  // Lets events still queued from the pad be handled before the caller goes on. The result of
  // Close was taken before that.
  ProcessPendingMessages();
  return closed;
}

bool TfrmOPOSStatus::ResetPad() {
  if (!CurrentOPOSPad) return false;
  const bool reset = CurrentOPOSPad->Reset();
  // The logo is shown whether or not the reset worked; only the reset decides the result.
  CurrentOPOSPad->ShowLogo();
  return reset;
}

bool TfrmOPOSStatus::DisplayText(const std::string& text) {
  // A blank text succeeds without touching the pad, even when there is none, because this test
  // comes first.
  if (platform::trimmed(text, platform::Blanks::kControls).empty()) return true;
  if (!CurrentOPOSPad) return false;
  CurrentOPOSPad->DisplayText(text);
  Waiting = false;
  return true;
}

bool TfrmOPOSStatus::ShowLogo() { return CurrentOPOSPad && CurrentOPOSPad->ShowLogo(); }

}  // namespace pinpad
