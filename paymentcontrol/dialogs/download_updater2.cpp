/*
 * Downloads the updater program without asking and keeps it only if its digest matches a signed
 * hash file. Showing the window starts a timer, whose first tick runs Download and then closes the
 * window. Download fetches the program, the hash file and its signature, and hands over to
 * CheckDigest, which sets result_ and deletes a program that fails. While downloading_ is set,
 * closeEvent and done refuse to end the dialog.
 */
#include "paymentcontrol/dialogs/download_updater2.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <cctype>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/dialogs/dialog_support.h"
#include "paymentcontrol/dialogs/file_download.h"
#include "paymentcontrol/dialogs/hashes.h"
#include "paymentcontrol/dialogs/message_box.h"
#include "platform/files.h"

namespace paymentcontrol {

// Compares only the first line of the hash text, ignoring case. A digest "AB12" matches
// "ab12\r\nmore" but not "ab12 ", whose first line has five characters.
bool DigestMatchesHashText(std::string_view digest, std::string_view hashText) {
  const std::string_view line = hashText.substr(0, hashText.find_first_of("\r\n"));
  // The test for an empty digest is needed because an empty hash text has the same size, 0, and
  // the loop would then accept the pair without comparing anything.
  if (digest.empty() || line.size() != digest.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(digest[i])))
      return false;
  return true;
}

TDownloadUpdater2::TDownloadUpdater2(ILinkwell* control)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      control_(control) {
  const std::string userPath = ControlUserPath(control);
  exeFile_ = userPath + kUpdaterName + ".exe";
  hexFile_ = userPath + kHashName + ".txt";
  urlPath_ = ControlSettingValue(ControlSetting::UpdaterBase);

  setObjectName("TDownloadUpdater2");
  setWindowTitle("Downloading TollbrookUpdater2");

  auto* logo = new QLabel(this);
  logo->setObjectName("imgLogo");
  logo->setGeometry(0, 0, 105, 96);
  logo->setPixmap(LogoPicture());

  auto* title = new QLabel("Tollbrook Updater", this);
  title->setObjectName("lblTitle");
  title->setFont(DialogFont("MS Sans Serif", 19, true));
  title->setGeometry(112, 16, 300, 28);

  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName("memInfo");
  memo->setFrameShape(QFrame::NoFrame);
  memo->setReadOnly(true);
  memo->setFont(DialogFont("Microsoft Sans Serif", 15, false));
  memo->setPlainText("Downloading TollbrookUpdater2\nPlease Wait...");
  memo->setGeometry(112, 104, 300, 60);
  QPalette window = memo->palette();
  window.setColor(QPalette::Base, palette().color(QPalette::Window));
  memo->setPalette(window);

  timer_ = new QTimer(this);
  timer_->setObjectName("tmrDownload");
  timer_->setInterval(3000);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &TDownloadUpdater2::Tick);

  PlaceDialog(*this, 424, 262);
}

void TDownloadUpdater2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Started on show and not in the constructor, so the window is up for one interval of 3000 ms
  // before the download begins.
  timer_->start();
}

void TDownloadUpdater2::closeEvent(QCloseEvent* event) {
  if (downloading_) {
    event->ignore();  // the download runs to its end
    return;
  }
  QDialog::closeEvent(event);
}

void TDownloadUpdater2::done(int r) {
  // Covers Escape, which calls done through reject and sends no close event.
  if (downloading_) return;
  QDialog::done(r);
}

void TDownloadUpdater2::Tick() {
  // The timer repeats, so it is stopped before the download, which may last longer than one
  // interval. If the window is shown again, first_ is already false and the tick only closes it.
  timer_->stop();
  if (first_) {
    first_ = false;
    downloading_ = true;
    Download();
    // Cleared only after Download has returned, including any message box from CheckDigest, so the
    // box's parent window cannot close under it. It must come before close(), which would
    // otherwise be ignored.
    downloading_ = false;
  }
  close();
}

void TDownloadUpdater2::Download() {
  const std::string sigFile = hexFile_ + ".sig";
  // The first failure skips the remaining fetches. The program is then deleted, CheckDigest does
  // not run and result_ keeps its earlier value.
  const bool fetched = DownloadFile(urlPath_ + kUpdaterName + ".exe", exeFile_, kUpdaterMaxBytes) &&
                       DownloadFile(urlPath_ + kHashName + ".txt", hexFile_, kHashFileMaxBytes) &&
                       DownloadFile(urlPath_ + kHashName + ".txt.sig", sigFile, kSignatureMaxBytes);
  if (fetched) {
    CheckDigest();
  } else {
    platform::deleteFile(exeFile_);
  }
  // The hash file and its signature serve only the check, so they are removed whatever the
  // outcome.
  platform::deleteFile(hexFile_);
  platform::deleteFile(sigFile);
}

void TDownloadUpdater2::CheckDigest() {
  // The hash file counts only when it is signed by whom the control expects: a hash from the
  // same address alone proves nothing about the program.
  const bool signedHash = IsSignedBy(hexFile_, ControlSettingValue(ControlSetting::ExpectedSigner));
  const auto hashText =
      platform::readFileBytes(hexFile_, platform::ReadLimits{.maxBytes = kHashFileMaxBytes});
  // The order matters: the program is hashed only once the signature is accepted, and hashText is
  // tested before it is dereferenced. A bad signature, an unreadable hash file and a wrong digest
  // all end in the same failure below.
  if (signedHash && hashText && DigestMatchesHashText(HashFile(exeFile_, true), *hashText)) {
    result_ = kDigestMatched;
    return;
  }
  result_ = kDigestFailed;
  ShowMessageBox(kCheckSumFailure, this);
  platform::deleteFile(exeFile_);
}

int ShowDownloadUpdater2(ILinkwell* control) {
  EnsureDialogApplication();
  TDownloadUpdater2 dialog(control);
  dialog.exec();
  return dialog.result();
}

}  // namespace paymentcontrol
