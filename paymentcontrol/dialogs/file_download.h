#pragma once
// One file fetched for the control's download windows, and what they need around it: the
// address check, the target removed on failure, the platform's plain message on an error, and
// the version folder of the server installer's address.
#include <string>

#include "paymentcontrol/typelib/veltrix32.h"
#include "platform/url_download.h"

namespace paymentcontrol {

// What each file the control downloads may weigh; a larger one fails its download.
inline constexpr int64_t kInstallerMaxBytes = int64_t{512} << 20;  // the server and .NET installers
inline constexpr int64_t kUpdaterMaxBytes = int64_t{64} << 20;
inline constexpr int64_t kHashFileMaxBytes = 4096;
inline constexpr int64_t kSignatureMaxBytes = int64_t{1} << 20;  // as the signature check reads

// Fetches `url` into `targetFile` (a Windows path) afresh from the server, a file of at most
// `maxBytes`, within the DownloadTimeLimitSeconds setting. Only an address
// IsAllowedDownloadAddress allows is used (redirects included, at most five). On failure the
// target file is deleted and false returned; unless the download was stopped by `progress` (the
// user asked for it), the platform's plain message box first says "Unable to Download " + target
// + "." + two line breaks + "Error: " + why.
bool DownloadFile(const std::string& url, const std::string& targetFile, int64_t maxBytes,
                  const platform::UrlDownload::ProgressReport& progress = {});

// A program of at most `maxBytes` and its detached signature: `url` into `targetFile`, then
// `url` + ".sig" into `targetFile` + ".sig", where the signature check looks for it. Both files
// or neither are left.
bool DownloadSignedProgram(const std::string& url, const std::string& targetFile, int64_t maxBytes,
                           const platform::UrlDownload::ProgressReport& progress = {});

// The version folder of the server installer's address: the first three fields of the
// control's version text as major + "-" + minor + "-" + release + "/" ("5-1-12/" for
// "5.1.12.19"). Throws ControlError when the version is empty (it could not be read) or has
// fewer than three fields.
std::string VersionFolder(const std::string& versionText);

// The control's own file: the library (or program) that holds this code, as a host path.
std::string ControlModuleFile();

// The configuration fields' UserPath of the control; throws ControlError without a control.
std::string ControlUserPath(ILinkwell* control);

}  // namespace paymentcontrol
