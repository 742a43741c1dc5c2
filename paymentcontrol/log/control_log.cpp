#include "paymentcontrol/log/control_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "paymentcontrol/log/log_masking.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;

// Shared by every log of the process.
struct LogState {
  std::mutex lock;
  std::string folder;      // Windows path, with its trailing backslash
  std::string limitsPath;  // Windows path of the limits file
  int32_t fileNumber = 1;
  std::string currentFile;  // Windows path of the current log file
  // The host files of the two, found when they are chosen (not at every line).
  std::optional<fs::path> limitsHost;
  std::optional<fs::path> currentHost;
  // The current file kept open between lines, and which file that is.
  platform::UniqueFd fd;
  fs::path openPath;
  LogLimits limits;
  unsigned limitsGeneration = 1;  // counts the loads of the limits file
  std::optional<platform::FileStamp> limitsStamp;
  int session = 0;
  std::optional<std::string> preparedPath;  // the UserPath the log was last prepared for
  // The time stamp's text up to its milliseconds, and the second it was made for.
  std::time_t stampSecond = 0;
  std::string stampText;
};

LogState& State() {
  static LogState state;
  return state;
}

std::optional<fs::path> Host(const std::string& winPath) {
  if (winPath.empty()) return std::nullopt;
  return platform::toHostPath(winPath);
}

// Appends "yyyy-mm-dd hh:nn:ss.zzz", local time. The text of the last second is kept: every
// line of an exchange asks within it.
void AppendTimeStamp(LogState& s, std::string& out) {
  const auto now = platform::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  if (millis < 0) millis = 0;
  if (s.stampSecond != seconds || s.stampText.empty()) {
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    s.stampSecond = seconds;
    s.stampText = text;
  }
  out += s.stampText;
  out += static_cast<char>('0' + millis / 100);
  out += static_cast<char>('0' + millis / 10 % 10);
  out += static_cast<char>('0' + millis % 10);
}

std::string BuildLogFileName(const LogState& s) {
  return s.folder + "Vlx" + std::to_string(s.session) + "-" + std::to_string(s.fileNumber) +
         "OCX.log";
}

bool FileExists(const std::string& winPath) {
  auto host = Host(winPath);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

// Writes the limits file when it is missing; an administrator's file is never
// replaced.
void WriteLogLimitsIfMissing(LogState& s) {
  std::error_code ec;
  if (!s.limitsHost || fs::exists(*s.limitsHost, ec)) return;
  std::ofstream out(*s.limitsHost, std::ios::binary | std::ios::trunc);
  out << LogLimitsText(s.limits);
}

// Reads the limits file when it changed since it was last read (or was never
// read). A file that cannot be read leaves the limits as they were.
void RefreshLogLimits(LogState& s) {
  if (!s.limitsHost) return;
  const std::optional<platform::FileStamp> stamp = platform::fileStamp(*s.limitsHost);
  if (!stamp) {
    WriteLogLimitsIfMissing(s);
    return;
  }
  if (s.limitsStamp == stamp) return;
  s.limitsStamp = stamp;
  const platform::ReadResult file = platform::readHostFile(*s.limitsHost, {});
  if (file.ok() && ReadLogLimits(file.bytes, s.limits)) ++s.limitsGeneration;
}

void CloseLogFile(LogState& s) { s.fd.reset(); }

// The current log file open for appending (made when missing), and its size; -1 when it
// cannot be opened. The file stays open between lines while it is the chosen file and still
// has a name (nobody deleted it).
int LogFileFor(LogState& s, off_t& size) {
  if (!s.currentHost) return -1;
  struct stat st {};
  if (s.fd.valid() && s.openPath == *s.currentHost && ::fstat(s.fd.get(), &st) == 0 &&
      st.st_nlink > 0) {
    size = st.st_size;
    return s.fd.get();
  }
  s.fd.reset(
      ::open(s.currentHost->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!s.fd.valid() || ::fstat(s.fd.get(), &st) != 0) {
    CloseLogFile(s);
    return -1;
  }
  s.openPath = *s.currentHost;
  size = st.st_size;
  return s.fd.get();
}

void FindCurrentLogNumber(LogState& s) {
  const int32_t start = s.fileNumber;
  if (!FileExists(BuildLogFileName(s))) return;
  while (s.fileNumber < INT32_MAX) {
    ++s.fileNumber;
    if (!FileExists(BuildLogFileName(s))) {
      --s.fileNumber;
      return;
    }
  }
  if (s.fileNumber < start) s.fileNumber = start;
}

void RollLogFile(LogState& s, const std::string& firstLine) {
  s.fileNumber = s.fileNumber < s.limits.MaxFiles ? s.fileNumber + 1 : 1;
  WriteLogLimitsIfMissing(s);
  s.currentFile = BuildLogFileName(s);
  s.currentHost = Host(s.currentFile);
  if (s.currentHost) {
    std::ofstream out(*s.currentHost, std::ios::binary | std::ios::trunc);
    out << firstLine << "\r\n";
  }
}

}  // namespace

std::string SanitizeLogPath(const std::string& path) {
  const auto first = path.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::string p = path.substr(first, path.find_last_not_of(' ') - first + 1);
  if (p.size() > 3) {
    if (p.back() != '\\') p += '\\';
    for (size_t i = 0; i < p.size(); ++i) {
      if (i == 1) continue;
      const unsigned char c = static_cast<unsigned char>(p[i]);
      if (c < 32 || c == '"' || c == '*' || c == '/' || c == '<' || c == '>' || c == '?' ||
          c == '|')
        p[i] = '_';
    }
    return p;
  }
  if (p.size() >= 2 && p[1] == ':') return p;
  return "";
}

TLog::TLog() {
  try {
    State().session = SessionNumber();
  } catch (...) {
    FIsActive = false;
  }
}

HRESULT TLog::SetLW(ILinkwell* LW) {
  link_.reset();
  foreign_.reset();
  if (ComPtr<TLinkwell> own = ImplOf<TLinkwell>(static_cast<IUnknown*>(LW)))
    link_ = own->Link();
  else if (LW)
    foreign_ = ComPtr<ILinkwell>(LW);
  return S_OK;
}

std::string TLog::CurrentUserPath() {
  ILinkwell* control = nullptr;
  if (link_ && link_->alive())
    control = &link_->control();
  else if (foreign_)
    control = foreign_.get();
  if (!control) throw ControlError("The log has no control");
  // The control's own configuration gives its setting as it stands, without a look at the disk
  // (every line asks).
  if (ComPtr<TLinkwell> own = ImplOf<TLinkwell>(static_cast<IUnknown*>(control)))
    return own->Config().UserPathSetting();
  ComPtr<IConfigFields> config;
  std::string path;
  if (SUCCEEDED(control->get_ConfigFields(&config)) && config &&
      FAILED(config->get_UserPath(&path))) {
    path.clear();
    (void)GetErrorInfo();  // taken here, so no later caller reports it as its own
  }
  return path;
}

void TLog::ApplyLimits() {
  LogState& s = State();
  if (appliedLimits_ == s.limitsGeneration) return;
  appliedLimits_ = s.limitsGeneration;
  FIsActive = !s.limits.StopLogging;
}

bool TLog::PrepareLogFile() {
  std::string userPath;
  try {
    userPath = CurrentUserPath();
  } catch (const std::exception&) {
    FIsActive = false;
    return false;
  }
  LogState& s = State();
  // An unusable UserPath reads as empty; the log folder does not depend on it, so
  // the log is still prepared for it.
  if (s.preparedPath == userPath) return FIsActive;
  try {
    s.folder = SanitizeLogPath(platform::allUsersProfileFolder() + "\\Corvane\\Log\\OCX\\");
    auto host = Host(s.folder);
    if (!host) throw ControlError("No log folder");
    std::error_code ec;
    fs::create_directories(*host, ec);
    if (!fs::is_directory(*host, ec)) throw ControlError("The log folder cannot be made");
    s.limitsPath = s.folder + kLogLimitsFileName;
    s.limitsHost = Host(s.limitsPath);
    s.limitsStamp.reset();
    RefreshLogLimits(s);
    ApplyLimits();
    FindCurrentLogNumber(s);
    s.currentFile = BuildLogFileName(s);
    s.currentHost = Host(s.currentFile);
    if (s.currentHost && !fs::exists(*s.currentHost, ec))
      std::ofstream(*s.currentHost, std::ios::binary);
    s.preparedPath = userPath;
  } catch (const std::exception&) {
    FIsActive = false;
  }
  return FIsActive;
}

HRESULT TLog::writeLog(const std::string& line) {
  try {
    return WriteMasked({}, MaskSecrets(line), std::nullopt);
  } catch (...) {
    return S_OK;  // the line is lost; logging never fails its caller
  }
}

HRESULT TLog::WriteMasked(std::string_view prefix, std::string_view text,
                          std::optional<LogLineKind> exchange, bool sameExchange) {
  try {
    LogState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!PrepareLogFile()) return S_OK;
    if (!sameExchange) RefreshLogLimits(s);
    ApplyLimits();
    if (!FIsActive || s.currentFile.empty()) return S_OK;
    // The whole line in one buffer: time stamp, session, the text (masked as it is appended)
    // and the empty columns.
    std::string entry;
    entry.reserve(64 + prefix.size() + text.size());
    AppendTimeStamp(s, entry);
    const std::size_t stampSize = entry.size();
    entry += '\t';
    entry += std::to_string(s.session);
    entry += "\t1\t";
    entry += prefix;
    if (exchange)
      AppendExchangeLine(entry, text, *exchange);
    else
      entry += text;
    entry.append(10, '\t');
    if (!platform::isAscii(entry)) entry = platform::utf8ToAnsi(entry);
    entry += "\r\n";
    off_t size = 0;
    int fd = LogFileFor(s, size);
    if (fd >= 0 && size > s.limits.MaxSize) {
      CloseLogFile(s);
      RollLogFile(s, entry.substr(0, stampSize));
      fd = LogFileFor(s, size);
    }
    if (fd < 0) return S_OK;
    for (std::size_t done = 0; done < entry.size();) {
      const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  } catch (...) {
    // The line is lost; logging never fails its caller.
  }
  return S_OK;
}

HRESULT TLog::writeException(IUnknown*) { return S_OK; }

HRESULT TLog::get_isActive(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = FIsActive;
  return S_OK;
}

HRESULT TLog::put_isActive(bool Value) {
  FIsActive = Value;
  return S_OK;
}

HRESULT TLog::writeLogRequest(const std::string& line) {
  return WriteMasked("Request: ", line, LogLineKind::Request);
}

HRESULT TLog::writeLogReply(const std::string& line) {
  return WriteMasked("Reply: ", line, LogLineKind::Reply, true);
}

ComPtr<ILog> MakeControlLog() { return ComPtr<ILog>(platform::com::makeObject<TLog>().get()); }

std::string CurrentLogFileForTest() {
  std::lock_guard<std::mutex> hold(State().lock);
  return State().currentFile;
}

void ResetLogStateForTest() {
  LogState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  s.folder.clear();
  s.limitsPath.clear();
  s.fileNumber = 1;
  s.currentFile.clear();
  s.limitsHost.reset();
  s.currentHost.reset();
  CloseLogFile(s);
  s.limits = LogLimits();
  ++s.limitsGeneration;
  s.limitsStamp.reset();
  s.stampText.clear();
  s.preparedPath.reset();
}

const platform::com::DispatchTable<ILog>& LogDispatchTable() {
  using namespace platform::com;
  using I = ILog;
  static const DispatchTable<I> table{
      method("SetLW", 201, &I::SetLW, {in("LW")}),
      method("writeLog", 202, &I::writeLog, {in("line")}),
      method("writeException", 203, &I::writeException, {in("Param1")}),
      VLX_PROPERTY_ENTRIES(I, isActive, 204),
      method("writeLogRequest", 205, &I::writeLogRequest, {in("line")}),
      method("writeLogReply", 206, &I::writeLogReply, {in("line")}),
  };
  return table;
}

}  // namespace paymentcontrol
