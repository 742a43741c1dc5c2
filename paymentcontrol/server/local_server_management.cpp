#include "paymentcontrol/server/local_server_management.h"

#include <QCoreApplication>
#include <filesystem>
#include <mutex>
#include <optional>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/common/signed_programs.h"
#include "paymentcontrol/common/version_info.h"
#include "paymentcontrol/dialogs/communication_attempt.h"
#include "paymentcontrol/dialogs/download_lw_server.h"
#include "paymentcontrol/dialogs/download_updater2.h"
#include "paymentcontrol/dialogs/message_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/pumping_wait.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace paymentcontrol {
namespace {

std::string UserPathOf(ILinkwell& control) {
  ComPtr<IConfigFields> config;
  std::string userPath;
  if (FAILED(control.get_ConfigFields(&config)) || !config ||
      FAILED(config->get_UserPath(&userPath)))
    throw ServerStartError(kNoUserPath);
  if (userPath.empty()) throw ServerStartError(kNoUserPath);
  return userPath;
}

int32_t PortOf(ILinkwell& control, int session) {
  ComPtr<ICommunicationFields> communication;
  int32_t base = 0;
  if (SUCCEEDED(control.get_CommunicationFields(&communication)) && communication)
    communication->get_LWPort(&base);
  return base + session;
}

// The host file of a Windows path of the installation; an error when it has none.
fs::path HostFile(const std::string& winPath) {
  auto host = platform::toHostPath(winPath);
  if (!host) throw ServerStartError(kServerStartFailed + winPath);
  return *host;
}

bool FileExists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// A program that failed its signature test: it and its signature are removed, so it can never
// run and the next start installs it anew.
void DeleteProgram(const fs::path& program) {
  std::error_code ec;
  fs::remove(program, ec);
  fs::remove(program.string() + ".sig", ec);
}

// Runs the signature test on a program of the installation; a program that fails is deleted.
// One that passes gets the right to run (downloads are written without it).
bool SignedOrDeleted(const fs::path& program) {
  if (FileExists(program) &&
      IsSignedBy(program.string(), ControlSettingValue(ControlSetting::ExpectedSigner))) {
    std::error_code ec;
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add, ec);
    return true;
  }
  DeleteProgram(program);
  return false;
}

[[noreturn]] void ShowAndRaise(const std::string& message) {
  ShowMessageText(message);
  throw ServerStartError(message);
}

void RequireDotNet() {
  if (!IsDotNetInstalled("4")) ShowAndRaise(kDotNetMissing);
}

// Starts the server program with its port as the only argument, without waiting for it.
void StartServerProgram(const std::string& winPath, const fs::path& host, int32_t port) {
  if (!platform::startHostProgram(host.string(), {std::to_string(port)}))
    throw ServerStartError(kServerStartFailed + winPath);
}

// The server of a session found running by the last start (held by a handle, so that its id
// names no other process), and the program file it runs.
struct RunningServer {
  std::string path;  // the Windows path it was found for
  fs::path program;  // and its host file
  int session = 0;
  platform::ProcessHandle process;
  platform::FileStamp file;
};

std::mutex& RunningMutex() {
  static std::mutex m;
  return m;
}
std::optional<RunningServer>& Running() {
  static std::optional<RunningServer> running;
  return running;
}

fs::path ProcessExe(int pid) { return "/proc/" + std::to_string(pid) + "/exe"; }

// The program file a process was started from, also when that file has since been deleted or
// replaced.
fs::path StartedFrom(int pid) {
  std::error_code ec;
  std::string target = fs::read_symlink(ProcessExe(pid), ec).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.ends_with(kDeleted))
    target.resize(target.size() - kDeleted.size());
  return target;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The servers of a session started from `program` (by name first, as processExists finds them).
std::vector<int> ServersOf(const fs::path& program, int session) {
  std::vector<int> pids;
  for (const platform::ProcessEntry& process : platform::processSnapshot()) {
    if (!platform::equalsNoCase(process.exeName, kServerProgramName)) continue;
    if (platform::processSessionNumber(process.pid) != session) continue;
    if (SameFile(StartedFrom(process.pid), program)) pids.push_back(process.pid);
  }
  return pids;
}

// Whether the remembered server still runs the unchanged program of `path` in `session`.
bool StillRunning(const std::string& path, int session) {
  std::lock_guard lock(RunningMutex());
  const std::optional<RunningServer>& r = Running();
  // The process runs the file it ran when it was remembered (a process's program never
  // changes); that file must still be the one in place.
  return r && r->session == session && r->path == path && r->process.running() &&
         ProgramFileStamp(r->program.string()) == r->file;
}

// Remembers the server that runs `program` (the host file of `path`) in `session` now, if one
// does.
void Remember(const std::string& path, const fs::path& program, int session) {
  std::optional<RunningServer> found;
  const std::optional<platform::FileStamp> file = platform::fileStamp(program);
  for (int pid : ServersOf(program, session)) {
    platform::ProcessHandle process = platform::ProcessHandle::open(pid);
    // Opened first and looked at after: the handle is of the process that runs the file.
    if (file && process.valid() && platform::fileStamp(ProcessExe(pid)) == file) {
      found = RunningServer{path, program, session, std::move(process), *file};
      break;
    }
  }
  std::lock_guard lock(RunningMutex());
  Running() = std::move(found);
}

}  // namespace

std::string NotSignedMessage(const std::string& serverPath) {
  return serverPath +
         " NOT verified as signed by Corvane.\r\n\r\nPlease contact Tollbrook support at: " +
         ControlSettingValue(ControlSetting::SupportTelephone);
}

bool IsVersionOlder(const std::string& version, const std::string& minimum) {
  const std::vector<std::string> a = SplitString('.', version);
  const std::vector<std::string> b = SplitString('.', minimum);
  if (a.size() < 4 || b.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const int32_t x = DigitsToInt(a[i], 0);
    const int32_t y = DigitsToInt(b[i], 0);
    if (x != y) return x < y;
  }
  return false;
}

bool TUpdateOldTollbrookLWServer::endReplacedServers(int sessionID) const {
  const auto host = platform::toHostPath(path_);
  if (!host) return false;
  const std::optional<platform::FileStamp> now = platform::fileStamp(*host);
  bool ended = false;
  for (int pid : ServersOf(*host, sessionID)) {
    if (platform::fileStamp(ProcessExe(pid)) == now) continue;  // it runs the file in place
    platform::endProcess(pid);
    ended = true;
  }
  return ended;
}

bool TUpdateOldTollbrookLWServer::executeServer(ILinkwell& control, IProxy& proxy,
                                                bool& showException) {
  started_ = false;
  foundRunning_ = false;
  const int session = platform::currentSessionNumber();
  if (StillRunning(path_, session)) return foundRunning_ = true;
  // A start or an installation may change the program files: what was looked at goes.
  ForgetProgramStamps();
  struct Forget {
    ~Forget() { ForgetProgramStamps(); }
  } forget;
  const std::string userPath = UserPathOf(control);
  const std::string serverPath = userPath + kServerProgramName;
  const fs::path serverHost = HostFile(serverPath);
  const bool result = StartServer(control, proxy, showException, session, serverHost);
  Remember(serverPath, serverHost, session);
  return result;
}

bool TUpdateOldTollbrookLWServer::StartServer(ILinkwell& control, IProxy& proxy,
                                              bool& showException, int session,
                                              const fs::path& serverHost) {
  const std::string userPath = UserPathOf(control);
  const std::string serverPath = userPath + kServerProgramName;
  // A server that runs a file replaced since it started is refused by the listener check for
  // good: it goes, and the file in place is checked and started.
  TUpdateOldTollbrookLWServer(serverPath).endReplacedServers(session);

  if (!checkLWServerVersion(control, proxy, showException)) {
    if (processExists(kServerProgramName, session, false)) return true;
    started_ = true;
    return executeLWServer(control, proxy, showException);
  }
  if (processExists(kServerProgramName, session, false)) return true;
  started_ = true;

  // Installation: the download is offered when the program is missing; the light installer runs
  // whether or not it was downloaded now, and fails when it is not there.
  if (!FileExists(serverHost)) ShowDownloadLWServer(&control);
  const std::string installerPath = userPath + kLightInstallerName;
  const fs::path installerHost = HostFile(installerPath);
  if (!SignedOrDeleted(installerHost)) ShowAndRaise(kInstallerFailed);
  if (!executeInstaller(installerPath, {"/q:a", "/t:" + userPath})) ShowAndRaise(kInstallerFailed);
  const std::string moverPath = userPath + kDeviceMoverName;
  if (!SignedOrDeleted(HostFile(moverPath))) ShowAndRaise(kInstallerFailed);
  if (!executeInstaller(moverPath, {userPath})) ShowAndRaise(kInstallerFailed);
  RequireDotNet();
  if (!SignedOrDeleted(serverHost)) {
    showException = true;
    throw ServerStartError(NotSignedMessage(serverPath));
  }
  StartServerProgram(serverPath, serverHost, PortOf(control, session));
  return ShowCommunicationAttempt(proxy) == 1;
}

bool TUpdateOldTollbrookLWServer::checkLWServerVersion(ILinkwell& control, IProxy&, bool) {
  const int session = platform::currentSessionNumber();
  const std::string userPath = UserPathOf(control);
  const fs::path serverHost = HostFile(userPath + kServerProgramName);
  if (!FileExists(serverHost)) return true;

  const std::string version = FileVersionText(serverHost.string());
  if (!IsVersionOlder(version, kMinimumServerVersion)) return false;
  processExists(kServerProgramName, session, true);
  platform::pumpingWait([] { return false; }, kRetiredServerPauseMs, 50);
  // Set aside as the program's name followed by its version ("...LWServer.exe5.0.9.9"), with
  // its signature; a rename that fails leaves it for the installer to replace.
  const fs::path retired = serverHost.string() + version;
  std::error_code ec;
  fs::remove(retired, ec);
  fs::remove(retired.string() + ".sig", ec);
  fs::rename(serverHost, retired, ec);
  if (!ec && FileExists(serverHost.string() + ".sig"))
    fs::rename(serverHost.string() + ".sig", retired.string() + ".sig", ec);
  return true;
}

bool TUpdateOldTollbrookLWServer::executeLWServer(ILinkwell& control, IProxy& proxy,
                                                  bool& showException) {
  const int session = platform::currentSessionNumber();
  const std::string serverPath = UserPathOf(control) + kServerProgramName;
  const fs::path serverHost = HostFile(serverPath);
  RequireDotNet();
  if (!SignedOrDeleted(serverHost)) {
    showException = true;
    throw ServerStartError(NotSignedMessage(serverPath));
  }
  StartServerProgram(serverPath, serverHost, PortOf(control, session));
  return ShowCommunicationAttempt(proxy) == 1;
}

bool TUpdateOldTollbrookLWServer::executeInstaller(const std::string& installerPath,
                                                   const std::vector<std::string>& installerArgs) {
  std::optional<int> pid;
  if (auto host = platform::toHostPath(installerPath); host && FileExists(*host)) {
    const std::string file = host->string();
    if (file.size() > 4 &&
        platform::equalsNoCase(std::string_view(file).substr(file.size() - 4), ".bat")) {
      std::vector<std::string> args{file};
      args.insert(args.end(), installerArgs.begin(), installerArgs.end());
      pid = platform::startHostProgram("/bin/sh", args);
    } else {
      pid = platform::startHostProgram(file, installerArgs);
    }
  }
  if (!pid) ShowAndRaise(kInstallerFailed);
  for (;;) {
    // A process that cannot be waited for gives -1 at once, so the loop never spins.
    if (std::optional<int> code = platform::waitProcess(*pid, kInstallerWaitSliceMs))
      return *code == 0;
    if (platform::onUiThread()) QCoreApplication::processEvents();
  }
}

bool TUpdateOldTollbrookLWServer::processExists(const std::string& exeFileName, int sessionID,
                                                bool killIt) {
  for (const platform::ProcessEntry& process : platform::processSnapshot()) {
    if (!platform::equalsNoCase(process.exeName, exeFileName)) continue;
    std::optional<int> session = platform::processSessionNumber(process.pid);
    if (!session || *session != sessionID) continue;
    if (killIt) platform::endProcess(process.pid);
    return true;
  }
  return false;
}

}  // namespace paymentcontrol
