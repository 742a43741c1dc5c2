#pragma once
// Making sure the local payment server program runs in the caller's login session before a
// command is sent to it: a server program older than the minimum version is stopped and set
// aside under its version, a missing one is downloaded and installed (light installer, then the
// device mover), and the installed program is started with its port and waited for until it
// answers. Every program runs only after its detached signature names the expected signer; one
// that fails is deleted and not run. Every step's result is examined: a failed step is an error
// whose message the proxy reports in ResultMessage.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "paymentcontrol/typelib/veltrix32.h"

namespace paymentcontrol {

// Programs of the payment server installation, in the control's UserPath.
inline constexpr const char* kServerProgramName = "TollbrookLWServer.exe";
inline constexpr const char* kLightInstallerName = "LWServerUpdater.exe";
inline constexpr const char* kDeviceMoverName = "MoveDevices.bat";
inline constexpr const char* kUpdaterProgramName = "TollbrookUpdater2.exe";

// A server program older than this is retired and installed anew.
inline constexpr const char* kMinimumServerVersion = "5.1.1.0";

// How long one wait on a running installer lasts before the host's events run.
inline constexpr int kInstallerWaitSliceMs = 60000;
// The pause after a retired server was ended, before its program file is renamed.
inline constexpr uint32_t kRetiredServerPauseMs = 500;

// Messages of the failures (each is also the error's text).
inline constexpr const char* kInstallerFailed = "An error occurred executing installer.";
inline constexpr const char* kDotNetMissing =
    ".Net Framework is not installed. Try again after installing.";
inline constexpr const char* kServerStartFailed =
    "The local payment server program could not be started: ";
inline constexpr const char* kNoUserPath =
    "The folder of the local payment server (UserPath) is not set.";

// A step of the server start that failed; what() is the message for the user.
class ServerStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a server program that is not signed as expected: its path, then the support
// telephone number.
std::string NotSignedMessage(const std::string& serverPath);

// True when `version` is lower than `minimum`, both "a.b.c.d": the four fields are compared as
// numbers (the digits of each field, other characters dropped), first to fourth. A text with
// fewer than four fields (the empty text of unreadable version data among them) is not older.
bool IsVersionOlder(const std::string& version, const std::string& minimum);

class TUpdateOldTollbrookLWServer {
 public:
  // `path`: the server program (UserPath + kServerProgramName). Every operation reads UserPath
  // and the port anew from the control, so the object keeps nothing between calls.
  explicit TUpdateOldTollbrookLWServer(std::string path) : path_(std::move(path)) {}

  // Makes sure the server runs in the caller's session, installing or starting it as needed.
  // A server of this session that runs a program file since replaced (by its installer or
  // updater) is ended first, so that the signed file now in place is started. False when the
  // server was started and the wait for its answer was cancelled. Raises ServerStartError for
  // every failed step; sets `showException` when the server program is not signed as expected.
  //
  // The server found or started is remembered: while the same process (held by a process
  // handle) runs the same, unchanged program file, the next call looks at no other process and
  // no version data.
  bool executeServer(ILinkwell& control, IProxy& proxy, bool& showException);
  // Whether the last executeServer started the server (or installed it).
  bool startedServer() const { return started_; }
  // Whether the last executeServer found the server it remembered still running, unchanged,
  // and did nothing else.
  bool foundRunning() const { return foundRunning_; }
  // Ends every server of login session `sessionID` that runs an earlier file of this path
  // (replaced since it started); true when one was ended.
  bool endReplacedServers(int sessionID) const;
  // True when an installation is needed: the server program is missing, or it was older than
  // the minimum and has been stopped and renamed.
  bool checkLWServerVersion(ILinkwell& control, IProxy& proxy, bool showException);
  // Starts the installed server after the .NET and signer tests and waits for its answer;
  // false when the wait was cancelled.
  bool executeLWServer(ILinkwell& control, IProxy& proxy, bool& showException);
  // Runs a program of the installation (a ".bat" through /bin/sh) with `installerArgs` and waits
  // for it to end, running the host's events between waits. True when it ended with exit code
  // 0, false when it ended otherwise; raises ServerStartError when it cannot be started.
  static bool executeInstaller(const std::string& installerPath,
                               const std::vector<std::string>& installerArgs);
  // Whether a program of that name (without regard to case) runs in login session `sessionID`;
  // with `killIt` the first one found is also ended. Processes of other sessions, or whose
  // session cannot be read, are passed over.
  static bool processExists(const std::string& exeFileName, int sessionID, bool killIt);

  const std::string& path() const { return path_; }

 private:
  bool StartServer(ILinkwell& control, IProxy& proxy, bool& showException, int session,
                   const std::filesystem::path& serverHost);
  std::string path_;
  bool started_ = false;
  bool foundRunning_ = false;
};

}  // namespace paymentcontrol
