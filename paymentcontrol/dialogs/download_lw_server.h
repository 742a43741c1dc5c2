#pragma once
// TDownloadLWServer: offers to download the light installer of the local payment server when
// the server program is missing, and fetches the runtime installer when version 4 of the .NET
// runtime is absent. Each program comes with its detached signature (name + ".sig"); the
// .NET installer is opened only when that signature names the expected signer, and the light
// installer is checked the same way by whoever runs it.
#include <QDialog>
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace paymentcontrol {

inline constexpr const char* kServerInstallerName = "LWServerUpdater";
inline constexpr const char* kDotNetInstallerName = "TollbrookdotNetInstaller.exe";
// Shown when a downloaded installer fails its signature check and is deleted.
inline constexpr const char* kInstallerError = "An error occurred executing installer.";

class TDownloadLWServer : public QDialog {
  Q_OBJECT
 public:
  // `controlFile` is the file whose version names the installer's folder on the server (the
  // control's own library). Throws ControlError when no address can be made from it.
  explicit TDownloadLWServer(ILinkwell* control, const std::string& controlFile);

  // The window closes only once closeIt is set (after the download, or on No).
  void done(int result) override;

  const std::string& exeFile() const { return exeFile_; }
  const std::string& urlPath() const { return urlPath_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Yes();
  void No();
  void Progress(int64_t progress, int64_t maximum, bool& stop);

  ILinkwell* control_;
  bool downloading_ = false;  // a download action is running
  bool started_ = false;      // Yes was pressed
  bool closeIt_ = false;
  bool downloadCanceled_ = false;
  std::string exeFile_;
  std::string urlPath_;
  QLabel* lblQuestion_;
  QPlainTextEdit* memInfo_;
  QProgressBar* pbDownload_;
  QPlainTextEdit* memStatus_;
  QPushButton* btnYes_;
  QPushButton* btnNo_;
};

// Shows the offer modally and returns when it closes, whether or not the installer was
// downloaded. Throws ControlError when no address can be made (the control's version cannot be
// read). On the offscreen platform, where nobody can answer, it answers No at once (the rule of
// the platform's message boxes).
void ShowDownloadLWServer(ILinkwell* control);

}  // namespace paymentcontrol
