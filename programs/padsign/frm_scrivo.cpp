/*
 * Prompts for a signature on a COM pad object and stores the picture the pad leaves as a BMP at a
 * path built from the command line. Form_Load does the work in one call: it parses and checks the
 * command, reads the link root, then loops over prompting, loading and saving. pad() hands the
 * same object to that loop and to Form_Unload, which closes it once and also runs from the
 * destructor. Cancelling and failing both make Form_Load return false; only failed_ tells them
 * apart.
 */
#include "programs/padsign/frm_scrivo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

#include "common/settings.h"
#include "common/stay_on_top.h"
#include "common/version.h"
#include "platform/com/activation.h"
#include "platform/com/hresult.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "platform/window_handles.h"

namespace scrivo {
namespace {

// Form_Load does not return to the event loop while it works, so pending paint events are handled
// here to let a new label text appear before the next blocking call.
void pumpMessages() { QCoreApplication::processEvents(); }

// Loads the picture the pad left; error 53 when the file cannot be read, 481 when it holds no
// picture.
QImage loadPicture(const std::string& path) {
  std::optional<std::string> bytes = platform::readFileBytes(path);
  if (!bytes) throw platform::Error::runtime(53, kProgramTitle);
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                          static_cast<int>(bytes->size())))
    throw platform::Error::runtime(481, kProgramTitle);
  return image;
}

// Whether a Windows path lies in the temporary folder.
bool inTempFolder(const std::string& path) {
  // Both paths are brought to one form before the prefix test, and the comparison ignores case as
  // Windows paths do. The strict size test keeps the folder itself from counting as a file inside
  // it.
  const std::string temp = platform::normalizeWindowsPath(platform::tempFolder());
  const std::string file = platform::normalizeWindowsPath(path);
  return file.size() > temp.size() &&
         platform::toUpper(file.substr(0, temp.size())) == platform::toUpper(temp);
}

}  // namespace

// Version 1, 0, 0 gives " Rev 1.0.00"; with the eight blanks before it, nine stand between the
// caption and "Rev".
std::string RevCaption() {
  char version[48];
  std::snprintf(version, sizeof version, "%d.%d.%02d", common::kVersionMajor, common::kVersionMinor,
                common::kVersionRevision);
  return std::string(kDesignCaption) + "        " + " Rev " + version;
}

FrmScrivo::FrmScrivo(QWidget* parent) : QWidget(parent) {
  setWindowTitle(kDesignCaption);
  label1_ = new QLabel("Initializing...", this);
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setMinimumWidth(320);
  image1_ = new QLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1_);
  layout->addWidget(image1_);
}

FrmScrivo::~FrmScrivo() { Form_Unload(); }

pinpad::IPINPad10* FrmScrivo::pad(bool showFailure) {
  if (pad_) return pad_.get();
  HRESULT hr = CoCreateInstance(pinpad::CLSID_PINPad, pinpad::IPINPad10::iid, pad_.putVoid());
  if (FAILED(hr)) {
    pad_.reset();
    // Form_Unload passes false, so a pad that could not be created is reported during the run and
    // not a second time while closing.
    if (showFailure)
      platform::ui().messageBox("429 - ActiveX component can't create object (" +
                                    platform::com::hresultText(hr) + ").  Signature Not Captured!",
                                kProgramTitle, platform::kMbOk | platform::kMbIconError);
    return nullptr;
  }
  return pad_.get();
}

bool FrmScrivo::Form_Load(std::string_view commandLine) {
  setWindowTitle(QString::fromStdString(RevCaption()));
  image1_->hide();
  common::SetStayOnTop(this, true);
  command_ = common::ParseSignatureCommand(commandLine);
  show();
  label1_->setText(QString::fromStdString("Preparing " + command_.text + " Signature "));
  pumpMessages();
  // The number becomes part of a file name, so it is checked before a path is built or the pad is
  // prompted; "REF..\..\x" ends here.
  if (!common::IsSignatureNumber(command_.number)) {
    platform::ui().messageBox(common::RefusedNumberMessage(command_), kProgramTitle,
                              platform::kMbOk | platform::kMbIconError);
    failed_ = true;
    return false;
  }
  const std::string linkRoot = common::ReadLinkRootSettings();
  if (linkRoot.empty()) {  // the settings reader showed its message
    failed_ = true;
    return false;
  }
  imagePath_ = common::SignatureImagePath(linkRoot, command_);
  label1_->setText("Issuing Signature Capture Command");
  pumpMessages();

  const int32_t handle = static_cast<int32_t>(platform::handleOf(this));
  for (;;) {
    pinpad::IPINPad10* device = pad(true);
    if (!device) {
      failed_ = true;
      return false;
    }
    // Both results are reset on each pass, so a retry cannot pick up the file name or code of the
    // prompt before it.
    fileName_.clear();
    resultCode_ = 4;
    // Code 0 alone leads on to the picture. A call that fails yet leaves 0 is therefore turned
    // into 4 and takes the message branch.
    if (FAILED(device->PromptSignature(handle, kPromptTitle, &fileName_, &resultCode_)) &&
        resultCode_ == 0)
      resultCode_ = 4;
    if (resultCode_ != 0) {
      std::string message;
      if (FAILED(device->GetResultMessage(resultCode_, &message)))
        message = "Unknown error code:  " + std::to_string(resultCode_);
      if (platform::ui().messageBox(message, kProgramTitle, platform::kMbRetryCancel) ==
          platform::kIdRetry)
        continue;
      // Leaving without a retry is a cancel: failed_ stays false and Run returns 0.
      return false;
    }
    QImage picture;
    try {
      picture = loadPicture(fileName_);
    } catch (const platform::Error& e) {
      const std::string message =
          std::to_string(e.number()) + " - " + e.description() + ".  Signature Not Captured!";
      if (platform::ui().messageBox(message, kProgramTitle, platform::kMbRetryCancel) ==
          platform::kIdRetry)
        continue;
      return false;
    }
    image1_->setPixmap(QPixmap::fromImage(picture));
    // A failed save is not retried, and it returns before the clean-up below, so the pad's own
    // picture file stays.
    if (!saveSignature(picture)) {
      platform::ui().messageBox("Signature Not Saved!  Cannot write " + imagePath_, kProgramTitle,
                                platform::kMbOk | platform::kMbIconError);
      failed_ = true;
      return false;
    }
    // The pad's own file in the temporary folder has served its purpose.
    if (inTempFolder(fileName_)) platform::deleteFile(fileName_);
    return true;
  }
}

bool FrmScrivo::saveSignature(const QImage& picture) {
  // An older image of this name must never pass as the new one: it goes first.
  if (platform::fileExists(imagePath_) && !platform::deleteFile(imagePath_)) return false;
  // The picture is encoded in memory first, so an encoding error leaves no partial file at the
  // image path. The bytes are BMP whatever extension the path has, as with SR88.jpg.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(picture)) return false;
  return platform::writeFileBytes(imagePath_, buffer.data().toStdString()) &&
         platform::fileExists(imagePath_);
}

void FrmScrivo::Form_Unload() {
  if (unloaded_) return;
  // Set before the pad is used, so the destructor's call after an explicit unload returns at once
  // and Close is sent a single time.
  unloaded_ = true;
  if (pinpad::IPINPad10* device = pad(false)) {
    int32_t result = 0;
    device->Close(static_cast<int32_t>(platform::handleOf(this)), &result);
  }
  // The object is released only after Close has gone through it.
  pad_.reset();
  hide();
}

}  // namespace scrivo
