/*
 * Runs the capture of one signature on a tablet that the control owns. UserControl_Show starts the
 * record engine and puts up the signing screen; after that, pen events and the three buttons drive
 * the work. The host gives the number through setinvnumber, and both the label and the image path
 * are built from the stored text and the Shop flag. Tablet errors raised in a handler end in
 * guarded, which shows them in a message box. Decline, and OK once there is ink, finish by telling
 * the host through controlShutdown: 0 for a saved image, 1 otherwise.
 */
#include "sigcontrol/signature_control.h"

#include "components/tablet/signing_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "common/signature_command.h"
#include "common/version.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ui_services.h"
#include "recordengine/engine_module.h"
#include "recordengine/engine_startup.h"

namespace sigcontrol {

using tablet::Variant;

namespace {
// 6000 x 4800 twips at 15 twips a pixel.
constexpr int kWidthPixels = 400;
constexpr int kHeightPixels = 320;
}  // namespace

// Both pictures are loaded once and kept: image2_ is the signing screen that InitRoutine shows,
// image1_ the one shown after the pad's OKAY area is touched.
SignatureControl::SignatureControl(std::unique_ptr<tablet::TabletControl> tablet, QWidget* parent)
    : QWidget(parent),
      tablet_(std::move(tablet)),
      image1_(tablet::SignScreenPicture(true)),
      image2_(tablet::SignScreenPicture(false)) {
  xInvNumber = int32_t{0};
  xInvolRecord = int32_t{0};
  setMinimumSize(kWidthPixels, kHeightPixels);
  label1_ = new QLabel("Signature Entry", this);
  lblVersion_ = new QLabel(this);
  lblVersion_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* header = new QFrame(this);  // lblHeader
  header->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->addWidget(label1_);
  headerRow->addWidget(lblVersion_, 1);

  text1_ = new QTextEdit(this);
  text1_->setEnabled(false);
  text1_->setFrameStyle(QFrame::NoFrame);
  QFont big = text1_->font();
  big.setPointSize(12);
  text1_->setFont(big);
  text1_->setPlainText("Enter Signature\r\n");
  text1_->setAlignment(Qt::AlignCenter);
  text1_->setMaximumHeight(40);

  auto* pad = new QFrame(this);  // Label3: the frame around the tablet
  pad->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* padLayout = new QVBoxLayout(pad);
  // A tablet without a widget of its own is allowed; the frame then stays empty.
  if (QWidget* w = tablet_->widget()) {
    w->setParent(pad);
    padLayout->addWidget(w, 0, Qt::AlignCenter);
  }

  label2_ = new QLabel(this);
  label2_->setAlignment(Qt::AlignCenter);
  btnOkay_ = new QPushButton("&OK", this);
  btnClear_ = new QPushButton("&Retry", this);
  btnCancel_ = new QPushButton("&Decline", this);
  // Inside a QDialog push buttons are auto-default unless told otherwise, and Enter could then
  // press one of them.
  for (QPushButton* b : {btnOkay_, btnClear_, btnCancel_}) b->setAutoDefault(false);
  lblLCD_ = new QLabel("LCD Ready", this);
  QFont bold = lblLCD_->font();
  bold.setBold(true);
  lblLCD_->setFont(bold);
  QPalette red = lblLCD_->palette();
  red.setColor(QPalette::WindowText, QColor(128, 0, 0));
  lblLCD_->setPalette(red);
  lblHardware_ = new QLabel("Topaz", this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOkay_);
  buttons->addWidget(btnClear_);
  buttons->addWidget(btnCancel_);
  auto* status = new QHBoxLayout;
  status->addWidget(lblLCD_, 1);
  status->addWidget(lblHardware_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addWidget(text1_);
  layout->addWidget(pad, 1);
  layout->addWidget(label2_);
  layout->addLayout(buttons);
  layout->addLayout(status);

  connect(btnOkay_, &QPushButton::clicked, this, [this] { OkayClick(); });
  connect(btnClear_, &QPushButton::clicked, this, [this] { btnClear_Click(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
  // Events of other kinds are ignored. The step runs in guarded so that a platform::Error does not
  // travel back into the tablet that raised the event.
  tablet_->setEventHandler([this](int32_t event) {
    if (event == tablet::kPenEvent) guarded([this] { PadHotSpotEvent(); });
  });
}

SignatureControl::~SignatureControl() {
  UserControl_Terminate();
  // The handler holds this, so it is removed while the members still exist; a late event would
  // otherwise reach a control that is being destroyed.
  tablet_->setEventHandler(nullptr);
}

// Catches platform::Error and nothing else. The rest of the step is skipped after a throw, so a
// caller that needs the outcome must keep it in variables set outside the step, as OkayClick does.
template <class F>
void SignatureControl::guarded(F&& step) {
  try {
    step();
  } catch (const platform::Error& e) {
    platform::ui().messageBox(std::to_string(e.number()) + " - " + e.description(), kLibraryName,
                              platform::kMbOk | platform::kMbIconError);
  }
}

// Shop should be set first, since the caption is chosen here and does not follow a later change,
// while imagePath reads the flag again. A value that cannot be turned into text leaves the number
// empty.
void SignatureControl::setinvnumber() {
  std::string text;
  if (FAILED(xInvNumber.deref().toText(text))) text.clear();
  numberText_ = text;
  label2_->setText(
      QString::fromStdString((Shop != 0 ? "Shop Reference: " : "Invoice: ") + numberText_));
}

// With Shop set, 1001 gives sign\shop\SR1001.jpg under the link root; without it, 100234 gives
// sign\invoice\100234.jpg.
std::string SignatureControl::imagePath() const {
  return recordengine::Module().system->KELLINK() + "\\sign\\" + (Shop != 0 ? "shop" : "invoice") +
         "\\" + (Shop != 0 ? "SR" : "") + numberText_ + ".jpg";
}

void SignatureControl::UserControl_Show() {
  char version[32];
  std::snprintf(version, sizeof version, "Version %d.%02d.%04d", common::kVersionMajor,
                common::kVersionMinor, common::kVersionRevision);
  lblVersion_->setText(version);
  try {
    // Error 13 goes on to InitRoutine, while any other platform::Error reaches the outer catch and
    // the signing screen is not put up.
    try {
      recordengine::StartEngine();
    } catch (const platform::Error& e) {
      // A customer number that is no number leaves the engine unstarted; the signature does
      // not need it.
      if (e.number() != 13) throw;
    }
    InitRoutine();
    btnOkay_->setFocus();
  } catch (const platform::Error& e) {
    platform::ui().messageBox(" Error " + std::to_string(e.number()) + "  " + e.description() +
                                  "\r\n in Control Show routine \r\n\r\n",
                              "Quorra Error", platform::kMbOk | platform::kMbSystemModal);
  }
}

void SignatureControl::InitRoutine() {
  tablet::ShowSigningScreen(*tablet_, {.signingLeft = 32, .switchOnBeforeClear = true},
                            image2_.handle());
}

void SignatureControl::PadHotSpotEvent() {
  tablet::TabletControl& t = *tablet_;
  // Touch area 0 is OKAY and counts only from 6 points up; with 5, the touch is handled like
  // ordinary pen input. It does not save: it changes the pad's picture and moves the focus to the
  // form's OK button, whose click does.
  if (t.callMethod(tablet::kTouchAreaTouched, {0}) > 0 &&
      t.callMethod(tablet::kPointCount, {}) >= 6) {
    lblLCD_->setText("LCD clicked 'OKAY' ");
    t.callMethod(tablet::kClearScreenArea, {0, 0, 0, 240, 128});
    t.callMethod(tablet::kShowPicture, {0, 2, 0, 0, 240, 128, image1_.handle()});
    btnOkay_->setFocus();
    return;
  }
  if (t.callMethod(tablet::kTouchAreaTouched, {1}) > 0) {
    // Touch area 1 is CLEAR. With no strokes yet only the ink is cleared; otherwise the whole
    // signing screen is set up again.
    if (t.callMethod(tablet::kStrokeCount, {}) <= 0) {
      t.callMethod(tablet::kClearInk, {1});
    } else {
      InitRoutine();
      lblLCD_->setText("LCD clicked 'CLEAR' ");
    }
  }
  lblLCD_->setText(t.callMethod(tablet::kPointCount, {}) <= 0 ? "LCD Ready" : "LCD Signing...");
  t.callMethod(tablet::kArmEvents, {1});
}

// OkayClick arrives here with the tablet state already at 0, so it goes to 1 for clearing the
// screen and back to 0 last.
void SignatureControl::closingSequence() {
  tablet::TabletControl& t = *tablet_;
  t.putProperty(tablet::kTabletState, 1);
  t.callMethod(tablet::kClearScreenArea, {0, 0, 0, 240, 128});
  t.putProperty(tablet::kCaptureMode, 1);
  t.putProperty(tablet::kTabletState, 0);
}

// Without ink the host is not told and an empty result is returned, so the form stays open for
// another try. A refused number or a failed write is shown and reported to the host as 1.
SignatureControl::Acceptance SignatureControl::OkayClick() {
  bool saved = false;
  bool noSignature = false;
  std::string failure;
  std::string path;
  // A return inside this step leaves only the step, so the outcome is carried out in the variables
  // captured by reference.
  guarded([&] {
    tablet::TabletControl& t = *tablet_;
    if (t.callMethod(tablet::kPointCount, {}) <= 0) {
      noSignature = true;
      return;
    }
    // The number names a file: nothing is written for a missing number or one that could
    // reach outside the signature folder.
    if (!common::IsSignatureNumber(numberText_)) {
      const common::SignatureCommand refused{"", Shop != 0, numberText_};
      failure = common::RefusedNumberMessage(refused);
      return;
    }
    t.putProperty(tablet::kTabletState, 0);
    t.putProperty(tablet::kImageWidth, 1500);
    t.putProperty(tablet::kImageHeight, 500);
    t.putProperty(tablet::kImageBorderX, 10);
    t.putProperty(tablet::kImageBorderY, 10);
    t.putProperty(tablet::kImageFormat, 4);
    t.putProperty(tablet::kImageCompression, 8);
    t.putProperty(tablet::kImagePenWidth, 5);
    path = imagePath();
    // An older image of this name must never pass as the new one: it goes first.
    const bool cleared = !platform::fileExists(path) || platform::deleteFile(path);
    // If the old image cannot be deleted, the tablet is never asked to write. Otherwise success
    // needs both a result above 0 and a file that is really there.
    saved =
        cleared && t.callMethod(tablet::kWriteImageFile, {path}) > 0 && platform::fileExists(path);
    // The outcome is already stored, so an error while closing is shown but a written image still
    // counts as saved.
    closingSequence();
  });
  if (noSignature) {
    platform::ui().messageBox(kNoSignature, kLibraryName, platform::kMbOk);
    return {};
  }
  if (!saved && failure.empty()) failure = "Signature Not Saved!  Cannot write " + path;
  if (!saved)
    platform::ui().messageBox(failure, kLibraryName, platform::kMbOk | platform::kMbIconError);
  // The host hears of the outcome either way, and last: it may close the control in its handler.
  if (controlShutdown) controlShutdown(saved ? 0 : 1);
  // Only locals are used after the host's handler has run, because the control may be gone by
  // then.
  return {saved, failure};
}

void SignatureControl::btnCancel_Click() {
  // Guarded by itself, so the host hears of the decline even when the tablet fails.
  guarded([this] { closingSequence(); });
  if (controlShutdown) controlShutdown(1);
}

void SignatureControl::btnClear_Click() {
  guarded([this] {
    InitRoutine();
    lblLCD_->setText("LCD Ready");
  });
}

void SignatureControl::UserControl_Terminate() {
  if (terminated_) return;
  // Set before the work, so a second call, such as the destructor's, does not release the engine
  // twice.
  terminated_ = true;
  try {
    tablet_->callMethod(tablet::kClearSignature, {});
    tablet_->putProperty(tablet::kTabletState, 0);
  } catch (const platform::Error&) {
    // The control is going away; there is no one left to tell.
  }
  // Stands after the catch so that a failing tablet does not keep the engine from being released.
  recordengine::ReleaseEngine();
}

}  // namespace sigcontrol
