/*
 * Runs transfers through platform::UrlDownload and works out the version folder and user path
 * needed around them. DownloadSignedProgram calls DownloadFile twice, program first and signature
 * second, so the message for either failure comes from DownloadFile. No state is kept between
 * calls. A failed transfer comes back as false, while an unusable version or control is thrown as
 * ControlError.
 */
#include "paymentcontrol/dialogs/file_download.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/objects/object_support.h"
#include "platform/files.h"
#include "platform/ui_services.h"
#include "platform/version_resource.h"

namespace paymentcontrol {

bool DownloadFile(const std::string& url, const std::string& targetFile, int64_t maxBytes,
                  const platform::UrlDownload::ProgressReport& progress) {
  platform::UrlDownload download;
  download.url = url;
  download.targetFile = targetFile;
  download.maxBytes = maxBytes;
  download.totalLimitMs =
      static_cast<int>(ControlSettingLimitMs(ControlSetting::DownloadTimeLimit));
  download.allowAddress = [](const std::string& address) {
    return IsAllowedDownloadAddress(address);
  };
  download.onProgress = progress;
  if (download.execute()) return true;
  // Deleted before the message box opens, so a partial file does not stay on disk while the box
  // waits for the user.
  platform::deleteFile(targetFile);
  if (!download.stopped())
    platform::ui().messageBox(
        "Unable to Download " + targetFile + ".\r\n\r\nError: " + download.errorText(), "",
        platform::kMbOk);
  return false;
}

bool DownloadSignedProgram(const std::string& url, const std::string& targetFile, int64_t maxBytes,
                           const platform::UrlDownload::ProgressReport& progress) {
  if (!DownloadFile(url, targetFile, maxBytes, progress)) return false;
  if (DownloadFile(url + ".sig", targetFile + ".sig", kSignatureMaxBytes, progress)) return true;
  // The failed call removed only its own .sig target. The program from the first call is still
  // there and would otherwise stay behind without a signature.
  platform::deleteFile(targetFile);
  return false;
}

std::string VersionFolder(const std::string& versionText) {
  if (versionText.empty())
    throw ControlError("The download address cannot be made: the control's version cannot be read");
  const std::vector<std::string> fields = SplitString('.', versionText);
  // A fourth field is ignored, but "5.1" splits into two and throws here, before fields[2] is
  // read.
  if (fields.size() < 3)
    throw ControlError("The download address cannot be made: the control's version \"" +
                       versionText + "\" has fewer than three fields");
  return fields[0] + "-" + fields[1] + "-" + fields[2] + "/";
}

std::string ControlModuleFile() {
  return platform::modulePathOf(reinterpret_cast<const void*>(&ControlModuleFile));
}

std::string ControlUserPath(ILinkwell* control) {
  if (!control) throw ControlError("The download needs the Linkwell control");
  ComPtr<IConfigFields> config;
  if (FAILED(control->get_ConfigFields(&config)) || !config)
    throw ControlError("The Linkwell control has no configuration fields");
  std::string userPath;
  config->get_UserPath(&userPath);
  return userPath;
}

}  // namespace paymentcontrol
