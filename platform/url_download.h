#pragma once
// The platform's URL download action: fetches one address into one file, reporting progress and
// stopping when asked. The file appears whole or not at all: bytes go to a temporary file in the
// target's folder that replaces the target only when the download has ended well.
//
// Nothing is cached, so every download is fetched afresh from the server. Every address the
// download is sent to (the first and each redirect) must pass the caller's address check first;
// a refused address is never connected to.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class UrlDownload {
 public:
  // True when the download may connect to `url`. Empty: every address may be used.
  using AddressCheck = std::function<bool(const std::string& url)>;
  // Called as bytes arrive: how many so far and how many in all (-1 when the server did not
  // say). Setting `stop` stops the download (it then fails, stopped() true). The host's events
  // run between reports, as they do through the whole download.
  using ProgressReport = std::function<void(int64_t progress, int64_t maximum, bool& stop)>;

  std::string url;
  std::string targetFile;  // a Windows path; its folder must exist
  AddressCheck allowAddress;
  ProgressReport onProgress;
  // The download fails when no byte arrives for this long (connecting included) ...
  int inactivityLimitMs = 60000;
  // ... and when it has not ended this long after it started (0: no limit).
  int totalLimitMs = 0;
  // At most this many redirects are followed; each new address passes allowAddress first. One
  // more (a loop among them) fails the download with "too many redirects".
  int maxRedirects = 5;
  // A larger file fails the download. Each caller sets what its file may weigh: a download
  // without a limit (0) is refused before it connects.
  int64_t maxBytes = 0;

  // Runs the download to its end on the calling thread (which must be the thread of the Qt
  // application object): true when the whole file is at targetFile. On failure targetFile is as
  // it was before, and errorText() says why.
  bool execute();

  const std::string& errorText() const { return error_; }
  bool stopped() const { return stopped_; }

 private:
  std::string error_;
  bool stopped_ = false;
};

}  // namespace platform
