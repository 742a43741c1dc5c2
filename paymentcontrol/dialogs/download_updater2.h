#pragma once
// TDownloadUpdater2: downloads the updater program TollbrookUpdater2.exe with its hash file and
// the hash file's signature into UserPath, and keeps the program only when its SHA-1 digest
// equals the first line of a hash file signed by whom the control expects.
#include <QDialog>
#include <string>
#include <string_view>

#include "paymentcontrol/typelib/veltrix32.h"

class QTimer;

namespace paymentcontrol {

inline constexpr const char* kUpdaterName = "TollbrookUpdater2";
inline constexpr const char* kHashName = "hash";
inline constexpr int kDigestMatched = 6;
inline constexpr int kDigestFailed = 7;
inline constexpr const char* kCheckSumFailure =
    "CAUTION! - Check Sum Failure.\r\n"
    "The file may have been compromised during download and has been deleted.\r\n"
    "Please try again and contact support if the problem continues.";

// True when `digest` (lower-case hexadecimal, not empty) equals the first line of `hashText`,
// ignoring letter case. The line ends at LF, CR LF or CR.
bool DigestMatchesHashText(std::string_view digest, std::string_view hashText);

class TDownloadUpdater2 : public QDialog {
  Q_OBJECT
 public:
  explicit TDownloadUpdater2(ILinkwell* control);

  // 6 when the digest matched, 7 when the check failed, 0 when there was nothing to check.
  int result() const { return result_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  void Tick();
  void Download();
  void CheckDigest();

  ILinkwell* control_;
  std::string exeFile_;
  std::string hexFile_;
  std::string urlPath_;
  bool first_ = true;
  bool downloading_ = false;
  int result_ = 0;
  QTimer* timer_;
};

// Shows the window modally; it downloads 3000 ms after it shows and closes by itself. 6 digest
// matched, 7 failed, 0 nothing checked (a download failed).
int ShowDownloadUpdater2(ILinkwell* control);

}  // namespace paymentcontrol
