/*
 * Shows a modal dialog that takes a signature from a tablet, writes it as an image file and hands
 * the outcome over through the clipboard. Form_Load() comes first: it works out the image path
 * from the command line and settings and puts up the signing screen. Pen events then arrive at
 * PadHotSpotEvent(), while the buttons save, start again or decline. Saving, declining and closing
 * all end in Unload(), which gives the answer once. Tablet work runs inside guarded(), so a
 * platform::Error becomes a message box.
 */
#include "programs/tabletsign/frm_topaz.h"

#include "components/tablet/signing_screen.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "common/settings.h"
#include "platform/clipboard.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace stilloe {

using tablet::Variant;

// The window flags leave a title bar without a close button. Both pictures are kept as members
// because their handles are passed to the tablet again on later touches.
FrmTopaz::FrmTopaz(std::unique_ptr<tablet::TabletControl> tablet, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      tablet_(std::move(tablet)),
      image1_(tablet::SignScreenPicture(true)),
      image2_(tablet::SignScreenPicture(false)) {
  setWindowTitle("Signature Entry");
  setModal(true);

  label1_ = new QLabel(this);
  label1_->setFrameStyle(QFrame::Box | QFrame::Plain);
  label1_->setMinimumHeight(8);
  label2_ = new QLabel("Enter Signature", this);
  QFont font = label2_->font();
  font.setPointSize(12);
  label2_->setFont(font);
  label2_->setAlignment(Qt::AlignCenter);

  // The grey area holding the tablet. The capture widget is the pen's surface here, so it is
  // shown from the start (a tablet with its own screen would stay hidden until its first event).
  shape1_ = new QFrame(this);
  shape1_->setAutoFillBackground(true);
  QPalette grey = shape1_->palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  shape1_->setPalette(grey);
  auto* area = new QVBoxLayout(shape1_);
  area->setContentsMargins(8, 8, 8, 8);
  if (QWidget* pad = tablet_->widget()) {
    pad->setParent(shape1_);
    area->addWidget(pad, 0, Qt::AlignCenter);
  }

  btnOkay_ = new QPushButton("&OK", this);
  btnClear_ = new QPushButton("&Retry", this);
  btnCancel_ = new QPushButton("&Decline", this);
  // With auto-default off, Enter does not press a button, even one that has the focus.
  btnOkay_->setAutoDefault(false);
  btnClear_->setAutoDefault(false);
  btnCancel_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOkay_);
  buttons->addWidget(btnClear_);
  buttons->addWidget(btnCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1_);
  layout->addWidget(label2_);
  layout->addWidget(shape1_, 1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnOkay_, &QPushButton::clicked, this, [this] { OkayClick(); });
  connect(btnClear_, &QPushButton::clicked, this, [this] { btnClear_Click(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
  tablet_->setEventHandler([this](int32_t event) {
    if (event == tablet::kPenEvent) guarded([this] { PadHotSpotEvent(); });
  });
}

// The handler goes first, so an event raised while the control is being released cannot call into
// this dialog.
FrmTopaz::~FrmTopaz() {
  tablet_->setEventHandler(nullptr);
  tablet_.reset();
}

// A throw ends the step at that point and is not passed on, so callers that need to know use a
// flag set inside the step. Exceptions other than platform::Error do pass through.
template <class F>
void FrmTopaz::guarded(F&& step) {
  try {
    step();
  } catch (const platform::Error& e) {
    platform::ui().messageBox(std::to_string(e.number()) + " - " + e.description(), kProgramTitle,
                              platform::kMbOk | platform::kMbIconError);
  }
}

// Returns false, after a message, for a refused number, a missing link root or a tablet error. The
// number is checked before it becomes part of the image path.
bool FrmTopaz::Form_Load(std::string_view commandLine) {
  command_ = common::ParseSignatureCommand(commandLine);
  if (!common::IsSignatureNumber(command_.number)) {
    platform::ui().messageBox(common::RefusedNumberMessage(command_), kProgramTitle,
                              platform::kMbOk | platform::kMbIconError);
    return false;
  }
  const std::string linkRoot = common::ReadLinkRootSettings();
  if (linkRoot.empty()) return false;  // the settings reader showed its message
  imagePath_ = common::SignatureImagePath(linkRoot, command_);
  bool ok = true;
  guarded([&] {
    // Stays false if InitRoutine() throws, because guarded() swallows the error and the line after
    // the call is skipped.
    ok = false;
    InitRoutine();
    ok = true;
  });
  return ok;
}

void FrmTopaz::InitRoutine() {
  tablet::ShowSigningScreen(*tablet_, {.signingLeft = 18, .switchOffFirst = true},
                            image2_.handle());
}

// Touch area 0 counts only with 6 or more points: 5 fall through to the check of area 1. An
// accepted touch changes the picture and moves the focus to OK but saves nothing; it also returns
// before kArmEvents. Area 1 clears the ink when there are no strokes, otherwise it sets up the
// whole signing screen again.
void FrmTopaz::PadHotSpotEvent() {
  tablet::TabletControl& t = *tablet_;
  if (QWidget* pad = t.widget()) pad->show();
  if (t.callMethod(tablet::kTouchAreaTouched, {0}) > 0 &&
      t.callMethod(tablet::kPointCount, {}) >= 6) {
    t.callMethod(tablet::kClearScreenArea, {0, 0, 0, 240, 128});
    t.callMethod(tablet::kShowPicture, {0, 2, 0, 0, 240, 128, image1_.handle()});
    btnOkay_->setFocus();
    return;
  }
  if (t.callMethod(tablet::kTouchAreaTouched, {1}) > 0) {
    if (t.callMethod(tablet::kStrokeCount, {}) <= 0)
      t.callMethod(tablet::kClearInk, {1});
    else
      InitRoutine();
  }
  t.callMethod(tablet::kArmEvents, {1});
}

// OkayClick() arrives with the tablet state at 0, so it is set to 1 before the screen is cleared
// and back to 0 at the end.
void FrmTopaz::closingSequence() {
  tablet::TabletControl& t = *tablet_;
  t.putProperty(tablet::kTabletState, 1);
  t.callMethod(tablet::kClearScreenArea, {0, 0, 0, 240, 128});
  t.putProperty(tablet::kCaptureMode, 1);
  t.putProperty(tablet::kTabletState, 0);
}

// With no points the dialog stays open for another try. Any other outcome, a failed save included,
// closes it.
void FrmTopaz::OkayClick() {
  if (unloaded_) return;
  bool saved = false;
  bool refused = false;
  guarded([&] {
    tablet::TabletControl& t = *tablet_;
    if (t.callMethod(tablet::kPointCount, {}) <= 0) {
      platform::ui().messageBox(kNoSignature, kProgramTitle, platform::kMbOk);
      refused = true;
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
    // An older image of this name must never pass as the new one: it goes first.
    const bool cleared = !platform::fileExists(imagePath_) || platform::deleteFile(imagePath_);
    // The order matters: nothing is written if the old file could not be deleted, and the tablet's
    // own success value counts only if the file is then found.
    saved = cleared && t.callMethod(tablet::kWriteImageFile, {imagePath_}) > 0 &&
            platform::fileExists(imagePath_);
    closingSequence();
  });
  if (refused) return;
  // A tablet error before the assignment to saved leaves it false, so it is reported as a failed
  // save too.
  saveFailed_ = !saved;
  if (!saved)
    platform::ui().messageBox("Signature Not Saved!  Cannot write " + imagePath_, kProgramTitle,
                              platform::kMbOk | platform::kMbIconError);
  resultText_ = saved ? kResultOkay : "";
  Unload();
}

void FrmTopaz::btnCancel_Click() {
  if (unloaded_) return;
  // Guarded by itself, so a tablet error cannot keep the decline from being answered.
  guarded([this] { closingSequence(); });
  resultText_ = kResultCancel;
  Unload();
}

void FrmTopaz::btnClear_Click() {
  guarded([this] { InitRoutine(); });
}

void FrmTopaz::Unload() {
  if (unloaded_) return;
  // Set before the other steps, so a further call through closeEvent() or reject() returns at once
  // and the clipboard is written only once.
  unloaded_ = true;
  guarded([this] {
    tablet_->callMethod(tablet::kClearSignature, {});
    tablet_->putProperty(tablet::kTabletState, 0);
  });
  answered_ = platform::HandOverClipboardText(resultText_);
  if (!answered_) std::fprintf(stderr, "Stilloe: the clipboard answer could not be handed over\n");
  // Accepted is used for every outcome, so the dialog code does not tell a saved signature from a
  // declined one; resultText_ does.
  done(QDialog::Accepted);
}

void FrmTopaz::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void FrmTopaz::keyPressEvent(QKeyEvent* event) {
  // QDialog would turn Escape into reject(), which ends the dialog here; the key is swallowed so
  // that it cannot dismiss the signature.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The QDialog version would only close the dialog, without handing over an answer.
void FrmTopaz::reject() { Unload(); }

}  // namespace stilloe
