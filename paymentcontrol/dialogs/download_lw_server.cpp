/*
 * Asks whether to download the server installer and runs the whole sequence inside the click on
 * Yes. Yes fetches the .NET installer if version 4 is absent, then the server installer, and last
 * checks and starts the .NET one. The handlers work together through shared flags: No sets
 * downloadCanceled_, Progress passes it to the running download as a stop request, and closeEvent
 * and done hold the window open until closeIt_ is set and downloading_ is clear.
 */
#include "paymentcontrol/dialogs/download_lw_server.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <iostream>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/common/version_info.h"
#include "paymentcontrol/dialogs/dialog_support.h"
#include "paymentcontrol/dialogs/file_download.h"
#include "paymentcontrol/dialogs/message_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui_services.h"

namespace paymentcontrol {

TDownloadLWServer::TDownloadLWServer(ILinkwell* control, const std::string& controlFile)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      control_(control) {
  exeFile_ = ControlUserPath(control) + kServerInstallerName + ".exe";
  urlPath_ = ControlSettingValue(ControlSetting::ServerInstallerBase) +
             VersionFolder(FileVersionText(controlFile));

  setObjectName("TDownloadLWServer");
  setWindowTitle("Download");
  setFont(DialogFont("Arial", 13, false));

  auto* logo = new QLabel(this);
  logo->setObjectName("imgLogo");
  logo->setGeometry(0, 0, 105, 96);
  logo->setPixmap(LogoPicture());

  lblQuestion_ = new QLabel(QString::fromUtf8("Download Tollbrook\u00a9 LW Server?"), this);
  lblQuestion_->setObjectName("lblQuestion");
  lblQuestion_->setFont(DialogFont("Arial", 13, true));
  lblQuestion_->setGeometry(112, 8, 350, 20);

  memInfo_ = new QPlainTextEdit(this);
  memInfo_->setObjectName("memInfo");
  memInfo_->setReadOnly(true);
  memInfo_->setPlainText(
      "Failure to accept download will prevent credit card processing. Only \n"
      "decline this download if you are planning to manually install the \n"
      "Tollbrook LW Server.");
  QPalette tip = memInfo_->palette();
  tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
  memInfo_->setPalette(tip);
  memInfo_->setGeometry(112, 36, 350, 90);

  pbDownload_ = new QProgressBar(this);
  pbDownload_->setObjectName("pbDownload");
  pbDownload_->setGeometry(8, 134, 454, 20);
  pbDownload_->hide();

  memStatus_ = new QPlainTextEdit(this);
  memStatus_->setObjectName("memStatus");
  memStatus_->setReadOnly(true);
  memStatus_->setGeometry(8, 134, 240, 60);
  memStatus_->hide();

  btnYes_ = new QPushButton("Yes", this);
  btnYes_->setObjectName("btnYes");
  // Both buttons are placed from the right edge of the 470 by 203 client area: Yes spans x 256 to
  // 355 and No starts at 363, which leaves 8 pixels between them and 8 at the edge.
  btnYes_->setGeometry(470 - 2 * 99 - 16, 203 - 28 - 8, 99, 28);
  btnYes_->setDefault(true);
  connect(btnYes_, &QPushButton::clicked, this, &TDownloadLWServer::Yes);

  btnNo_ = new QPushButton("No", this);
  btnNo_->setObjectName("btnNo");
  btnNo_->setGeometry(470 - 99 - 8, 203 - 28 - 8, 99, 28);
  // An auto-default button takes over as the default when it gets the focus; switching that off
  // keeps Yes the default button.
  btnNo_->setAutoDefault(false);
  connect(btnNo_, &QPushButton::clicked, this, &TDownloadLWServer::No);

  PlaceDialog(*this, 470, 203);
}

// Called during each download with byte counts. A 3 GB file gives a maximum of 3145728, where the
// byte count would overflow an int. An unknown size gives a maximum of 0, which Qt shows as a busy
// bar without a percentage.
void TDownloadLWServer::Progress(int64_t progress, int64_t maximum, bool& stop) {
  // The bar counts in kilobytes, so files past 2 GB still fit its range.
  pbDownload_->setMaximum(maximum > 0 ? static_cast<int>(maximum / 1024) : 0);
  pbDownload_->setValue(static_cast<int>(progress / 1024));
  stop = downloadCanceled_;
}

void TDownloadLWServer::Yes() {
  // The Yes button stays visible while the .NET installer is fetched, so a second click can still
  // arrive here.
  if (started_) return;  // one download sequence per window
  started_ = true;
  auto progress = [this](int64_t p, int64_t m, bool& stop) { Progress(p, m, stop); };
  downloading_ = true;

  bool dotNetDownloaded = false;
  // The name carries no folder, so this path depends on the current folder, unlike exeFile_, which
  // lies in the control's user path.
  const std::string dotNetFile = platform::normalizeWindowsPath(kDotNetInstallerName);
  if (!IsDotNetInstalled("4"))
    dotNetDownloaded = DownloadSignedProgram(
        ControlSettingValue(ControlSetting::DotNetInstallerBase) + kDotNetInstallerName, dotNetFile,
        kInstallerMaxBytes, progress);

  btnYes_->hide();
  btnNo_->setText("Cancel");
  pbDownload_->show();

  // After a Cancel nothing more is fetched.
  if (!downloadCanceled_)
    DownloadSignedProgram(urlPath_ + kServerInstallerName + ".exe", exeFile_, kInstallerMaxBytes,
                          progress);
  // Must be cleared before close() below, since closeEvent and done both refuse while it is set.
  downloading_ = false;

  if (dotNetDownloaded) {
    move(10, 10);
    // A downloaded program is opened only when it is signed by whom the control expects.
    if (IsSignedBy(dotNetFile, ControlSettingValue(ControlSetting::ExpectedSigner))) {
      // Downloaded files are written without the right to run; a verified program gets it.
      if (const auto host = platform::toHostPath(dotNetFile)) {
        std::error_code ec;
        // The add option keeps the bits the file already has: 0644 becomes 0744.
        std::filesystem::permissions(*host, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add, ec);
      }
      platform::startProcess("\"" + dotNetFile + "\"");
    } else {
      // The signature goes together with the program it was fetched for, so neither stays behind
      // after a failed check.
      platform::deleteFile(dotNetFile);
      platform::deleteFile(dotNetFile + ".sig");
      ShowMessageBox(kInstallerError, this);
    }
  }
  closeIt_ = true;
  close();
}

// Serves as both No and Cancel. With no download running it closes the window at once. During one
// it only sets the flags: the next Progress call asks the download to stop, and Yes closes the
// window when the download has returned.
void TDownloadLWServer::No() {
  downloadCanceled_ = true;
  closeIt_ = true;
  if (!downloading_) close();
}

void TDownloadLWServer::closeEvent(QCloseEvent* event) {
  if (closeIt_ && !downloading_) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

void TDownloadLWServer::done(int result) {
  // Escape reaches done through reject without a close event, so the test in closeEvent alone
  // would let the key close the window.
  if (!closeIt_ || downloading_) return;
  QDialog::done(result);
}

void ShowDownloadLWServer(ILinkwell* control) {
  EnsureDialogApplication();
  // Built before the check for a screen, so an address that cannot be made throws ControlError
  // even where nobody can answer.
  TDownloadLWServer dialog(control, ControlModuleFile());
  if (platform::boxesAnswerAtOnce()) {
    std::cerr << "Download: nobody can answer on this screen; the download is declined"
              << std::endl;
    return;
  }
  dialog.exec();
}

}  // namespace paymentcontrol
