/*
 * Starts, watches, lists and ends host processes, and describes the current one. A Windows command
 * line is split into program and tail, the program is resolved to an executable host file, and
 * that file is spawned; a timed wait first watches for the end without reaping, then a blocking
 * wait collects the exit code. The recorded command line is shared state behind one mutex.
 * Listings and other processes' sessions are read from /proc, while handles and termination use
 * process descriptors, which stay tied to one process.
 */
#include "platform/process.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cstdio>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"

// Both spawn calls hand this on, so a child sees the variables as they are at the moment of the
// call, including earlier setenv changes.
extern char** environ;

namespace fs = std::filesystem;

namespace platform {
namespace {
// Guards the tail and the words together, so that a reader cannot meet a half-finished update of
// either. Readers get copies.
std::mutex g_argsMutex;
std::string g_tail;
// Without a value until setCommandLine runs. That differs from a recorded empty list, which is
// returned as it is and causes no look into /proc.
std::optional<std::vector<std::string>> g_words;

// Links are followed, so a link to a program passes. The regular-file test is needed because a
// folder usually has execute permission as well.
bool isExecutableFile(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The host program of a Windows program path: the path itself, else for "X.exe" the host
// program "X" (the programs are built without the extension).
std::optional<fs::path> resolveProgram(const std::string& program) {
  if (program.empty()) return std::nullopt;
  // The exact name comes first, so a runnable "X.exe" wins over a bare "X".
  if (auto host = toHostPath(program); host && isExecutableFile(*host)) return host;
  constexpr std::string_view kExe = ".exe";
  // The name must be longer than the extension, or nothing would remain to look up. "C:\KEL\.exe"
  // passes this test but shrinks to "C:\KEL\", a folder, which isExecutableFile refuses.
  if (program.size() > kExe.size() &&
      equalsNoCase(std::string_view(program).substr(program.size() - kExe.size()), kExe)) {
    auto bare = toHostPath(program.substr(0, program.size() - kExe.size()));
    if (bare && isExecutableFile(*bare)) return bare;
  }
  return std::nullopt;
}

// Exit codes lie between 0 and 255, so -1 cannot be confused with one.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Reaps the child, so a second call for the same id fails and gives -1. Only an interrupted wait
// is tried again.
int waitBlocking(int pid) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, 0);
    if (r == pid) return exitCodeOf(status);
    if (r < 0 && errno != EINTR) return -1;
  }
}

// Waits until the process has ended (it stays unreaped) or the time is up.
bool waitForEnd(int pid, int timeoutMs) {
  // One fixed deadline on the steady clock: neither interruptions nor changes of the wall clock
  // lengthen the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto remaining = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never below 0, because poll takes a negative timeout as "wait without limit".
    return static_cast<int>(std::max<long long>(0, left.count()));
  };
  // Opening fails on a kernel without this call, but also for an id that has already been reaped.
  // Either way the waitid loop below decides.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    int r;
    do {
      struct pollfd p = {pidfd, POLLIN, 0};
      r = ::poll(&p, 1, remaining());
    } while (r < 0 && errno == EINTR);
    ::close(pidfd);
    // A positive result means the descriptor became readable, so the process ended; 0 means the
    // time ran out. Another poll error falls through to the loop.
    if (r >= 0) return r > 0;
  }
  // No process descriptor (an older kernel): look every few milliseconds.
  for (;;) {
    // Cleared on each turn, so that si_pid stays 0 when waitid succeeds without finding an ended
    // child.
    siginfo_t info{};
    // WNOWAIT leaves the ended child in place, so that waitBlocking can still collect its exit
    // code.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      // With no such child there is nothing to wait for here. waitProcess then goes on to
      // waitBlocking, which gives -1.
      return true;
    }
    if (info.si_pid == pid) return true;
    int left = remaining();
    if (left == 0) return false;
    // Sleeps 5 ms, or less near the deadline: with 3 ms left it sleeps 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
  }
}

}  // namespace

void setCommandLine(int argc, char** argv) {
  std::string tail;
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) {
    words.emplace_back(argv[i]);
    if (i == 0) continue;
    // A separator goes in from the second argument on, so the tail has no blank added at either
    // end. Arguments are joined without quoting: "/StayOnTop:1" and "two words" become
    // "/StayOnTop:1 two words".
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Both values are built beforehand, so the lock covers only the two assignments and readers see
  // them change together.
  std::lock_guard lock(g_argsMutex);
  g_tail = tail;
  g_words = std::move(words);
}

std::vector<std::string> commandLineWords() {
  {
    // The inner block releases the lock before /proc is read.
    std::lock_guard lock(g_argsMutex);
    if (g_words) return *g_words;
  }
  // A library inside a host that recorded nothing: the kernel's copy of the arguments, each
  // ended by a NUL.
  std::vector<std::string> words;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // Empty arguments are kept: the bytes "a", NUL, NUL, "b", NUL give the three words "a", "" and
  // "b".
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

std::string programName() {
  const auto words = commandLineWords();
  if (words.empty() || words[0].empty()) return "program";
  const std::string name = std::filesystem::path(words[0]).filename().string();
  // A first word that ends in a slash has no file name part, so the fallback serves here too.
  return name.empty() ? "program" : name;
}

std::string runningProgramFile() {
  std::error_code ec;
  const fs::path file = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : file.string();
}

std::string programFolder() {
  // The path handed to exec names the file as the program was started, through any link to it;
  // /proc/self/exe would give the link's target instead.
  std::error_code ec;
  // Stays empty when the kernel supplied no start name; the checks below then turn to
  // /proc/self/exe.
  fs::path file;
  if (const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
      started && *started)
    file = fs::absolute(started, ec).lexically_normal();
  // A relative start name is resolved against the present working folder. If that has changed
  // since the start, the file may not be found there, and the kernel's link is used instead.
  if (file.empty() || !fs::is_regular_file(file, ec)) file = runningProgramFile();
  if (file.empty() || !file.has_parent_path()) return {};
  if (auto windows = hostToWindowsPath(file)) {
    // The backslash is kept, so "C:\KEL\Tresk" gives "C:\KEL\".
    const size_t slash = windows->rfind('\\');
    if (slash != std::string::npos) return windows->substr(0, slash + 1);
  }
  std::string folder = file.parent_path().string();
  // The root folder already ends in a slash and must not get a second one.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Has no fallback, unlike commandLineWords: the tail stays empty until setCommandLine has run.
std::string commandLineTail() {
  std::lock_guard lock(g_argsMutex);
  return g_tail;
}

// _exit runs no exit handlers or destructors and flushes no buffers, so the flushes must come
// first. They cover cout, cerr and the C streams; a std::ofstream still holding text has to be
// flushed or closed by the caller.
void exitNow(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  std::exit(code);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  std::exit(code);
#endif
#endif
  _exit(code);
}

// The tail is kept as raw text, with its quotes and inner blanks. For `"C:\A B\p.exe" -q "x"` the
// program is C:\A B\p.exe and the tail is `-q "x"`.
CommandLine splitCommandLine(std::string_view commandLine) {
  size_t i = 0;
  while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
  CommandLine out;
  size_t end;
  if (i < commandLine.size() && commandLine[i] == '"') {
    size_t close = commandLine.find('"', i + 1);
    // Without a closing quote the rest of the line is the program and the tail is empty.
    size_t stop = close == std::string_view::npos ? commandLine.size() : close;
    out.program = std::string(commandLine.substr(i + 1, stop - i - 1));
    end = close == std::string_view::npos ? commandLine.size() : close + 1;
  } else {
    end = i;
    while (end < commandLine.size() && !isBlank(commandLine[end])) ++end;
    out.program = std::string(commandLine.substr(i, end - i));
  }
  // Drops just one blank; further ones belong to the tail. "x.exe  two" gives the tail " two".
  if (end < commandLine.size() && isBlank(commandLine[end])) ++end;
  out.tail = std::string(commandLine.substr(end));
  return out;
}

std::optional<int> startProcess(std::string_view commandLine) {
  CommandLine cl = splitCommandLine(commandLine);
  auto program = resolveProgram(cl.program);
  if (!program) return std::nullopt;
  std::vector<std::string> args;
  // An empty argument would still count, so a program started without a tail must get none: argc
  // is then 1, otherwise 2.
  if (!cl.tail.empty()) args.push_back(cl.tail);
  return startHostProgram(program->string(), args);
}

std::optional<int> startHostProgram(const std::string& hostPath,
                                    const std::vector<std::string>& args) {
  // exec wants writable char pointers, hence the copies. argv points into them, so neither `path`
  // nor `words` may change or go away before the spawn call returns.
  std::string path = hostPath;
  std::vector<std::string> words = args;
  std::vector<char*> argv{path.data()};
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Only the standard streams pass on: an inherited descriptor (a lock file, a socket) would
  // otherwise live on in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A child inherits blocked and ignored signals across exec. Clearing the mask and restoring the
  // defaults lets a SIGTERM work on it whatever this process has set up. The two flags below are
  // required, or the sets are ignored.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // Takes the path as it stands, without a search through PATH. The error comes back as the
  // result, not in errno.
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  // The child stays as a zombie after its end until somebody waits for this id.
  return static_cast<int>(pid);
}

std::optional<int> waitProcess(int pid, int timeoutMs) {
  // For waitpid, 0 and negative ids mean a process group or any child, so they are turned away
  // here.
  if (pid <= 0) return -1;
  // Running out of time leaves the process unreaped, so the caller may wait for it again.
  if (timeoutMs >= 0 && !waitForEnd(pid, timeoutMs)) return std::nullopt;
  return waitBlocking(pid);
}

int runProcess(std::string_view commandLine) {
  auto pid = startProcess(commandLine);
  if (!pid) return -1;
  // Without a time limit waitProcess returns a number on each of its paths, so reading the result
  // is valid.
  return *waitProcess(*pid);
}

bool shellOpenDocument(std::string_view winPath) {
  auto host = toHostPath(winPath);
  if (!host) return false;
  const fs::path programFolder = fs::path(runningProgramFile()).parent_path();

  // A shell starts the opener in the background and ends at once, so the opener belongs to
  // nobody here (no zombie, no thread left waiting in a library that may be unloaded).
  std::string shell = "/bin/sh", dashC = "-c", name = "sh", file = host->string();
  // The shell ends with 127 when no opener is on PATH. Otherwise the ampersand sends the opener to
  // the background and the shell ends with 0, which is how the two outcomes are told apart below.
  std::string script =
      "command -v xdg-open >/dev/null 2>&1 || exit 127; "
      "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &";
  // The file is passed as "$1", with "sh" filling $0. It is never part of the script text, so
  // blanks, quotes or "$" in its name are not interpreted.
  std::vector<char*> argv{shell.data(), dashC.data(), script.data(),
                          name.data(),  file.data(),  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // When the program's folder cannot be told, the opener simply starts in the current one.
  if (!programFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, programFolder.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Waits only for the short-lived shell, which also reaps it.
  return waitBlocking(pid) == 0;
}

bool acquireSingleInstance(std::string_view name) {
  std::string file = "." + toLower(name) + ".instance";
  // Characters outside the plain set become "_", so a name cannot lead into another folder: "A/B"
  // gives ".a_b.instance". Names that differ only in such characters therefore share one lock.
  for (size_t i = 1; i < file.size(); ++i) {
    char c = file[i];
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) file[i] = '_';
  }
  auto folder = toHostPath(tempFolder());
  if (!folder) return true;
  std::string lockPath = (*folder / file).string();

  static std::mutex mutex;
  // A second open of the same file would conflict with this process's own lock, so a name already
  // held is answered from this map. Closing a stored descriptor would give up its lock.
  static std::map<std::string, int> held;  // lock file -> descriptor, kept open until exit
  std::lock_guard lock(mutex);
  if (held.count(lockPath)) return true;
  // O_CLOEXEC matters for the lock itself: a program started with this descriptor would share the
  // lock and keep it after this process has ended.
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may change errno. Only a lock held elsewhere gives false; any other
    // failure lets the program start.
    bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  held[lockPath] = fd;
  return true;
}

// ---- Running processes and login sessions

namespace {

// A file of /proc, read with the platform's bounded read: a process that ends while it is read
// gives a failed read, not an exception.
std::string readWholeFile(const fs::path& path, bool* ok = nullptr) {
  // Callers that leave out `ok` see a failed read as empty text. processSessionNumber passes it to
  // learn whether the read worked.
  ReadResult file = readHostFile(path, ReadLimits{4u << 20, true});
  if (ok) *ok = file.ok();
  return file.ok() ? std::move(file.bytes) : std::string();
}

std::string fileNamePart(std::string path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<ProcessEntry> processSnapshot() {
  std::vector<ProcessEntry> out;
  std::error_code ec;
  // With the error code, a /proc that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const fs::path dir = entry.path();
    // The state follows the short name, which is in parentheses and may itself hold them.
    const std::string stat = readWholeFile(dir / "stat");
    // The last parenthesis is the right one: in "42 (a) b) S 1" the name is "a) b", and the state
    // S stands two characters after its end.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) continue;  // ended meanwhile
    const char state = stat[close + 2];
    // Z is a process that has ended but is not yet waited for, X one that is dead.
    if (state == 'Z' || state == 'X') continue;
    ProcessEntry p;
    p.pid = std::atoi(name.c_str());
    std::error_code lec;
    std::string exe = fs::read_symlink(dir / "exe", lec).string();
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel adds this suffix when the program file was removed or replaced while running.
    // Without the cut, the name would no longer match.
    if (!lec && exe.size() > kDeleted.size() && exe.ends_with(kDeleted))
      exe.resize(exe.size() - kDeleted.size());
    if (!lec && !exe.empty()) {
      p.exeName = fileNamePart(exe);
    } else {
      // The link is unreadable for kernel threads and often for other users' processes. A kernel
      // thread has an empty command line as well, so its name comes from the parentheses in stat.
      std::string cmdline = readWholeFile(dir / "cmdline");
      std::string first = cmdline.substr(0, cmdline.find('\0'));
      if (!first.empty()) {
        p.exeName = fileNamePart(first);
      } else {
        const size_t open = stat.find('(');
        if (open != std::string::npos && open < close)
          p.exeName = stat.substr(open + 1, close - open - 1);
      }
    }
    out.push_back(std::move(p));
  }
  std::sort(out.begin(), out.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return out;
}

int sessionNumberFromText(const char* xdgSessionId) {
  if (!xdgSessionId || !*xdgSessionId) return 0;
  std::string_view text(xdgSessionId);
  if (text.size() > 4) return 0;  // at most 9999, so that a base port + session stays a port
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  // At most four digits remain, so the conversion cannot overflow. Leading zeros stay decimal:
  // "0042" is 42.
  return std::atoi(xdgSessionId);
}

int currentSessionNumber() { return sessionNumberFromText(std::getenv("XDG_SESSION_ID")); }

std::optional<int> processSessionNumber(int pid) {
  if (pid <= 0) return std::nullopt;
  bool ok = false;
  const std::string environment =
      readWholeFile(fs::path("/proc") / std::to_string(pid) / "environ", &ok);
  // No environment at all: a kernel thread, or a process not yet through its program's start.
  if (!ok || environment.empty()) return std::nullopt;
  return sessionNumberFromEnvironment(environment);
}

int sessionNumberFromEnvironment(std::string_view environment) {
  constexpr std::string_view kKey = "XDG_SESSION_ID=";
  size_t start = 0;
  while (start < environment.size()) {
    size_t end = environment.find('\0', start);
    // The last entry may lack its NUL and then runs to the end of the text.
    if (end == std::string_view::npos) end = environment.size();
    std::string_view item = environment.substr(start, end - start);
    // The key includes "=", so a longer variable name does not match. The first match decides even
    // when its value is no session number, which gives 0. The value is copied because the view has
    // no NUL at its own end.
    if (item.starts_with(kKey))
      return sessionNumberFromText(std::string(item.substr(kKey.size())).c_str());
    start = end + 1;
  }
  return 0;
}

ProcessHandle ProcessHandle::open(int pid) {
  ProcessHandle handle;
  if (pid <= 0) return handle;
  // A failed open leaves the handle empty, with pid 0.
  handle.fd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!handle.fd_.valid()) return handle;
  handle.pid_ = pid;
  return handle;
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::move(other.fd_)), pid_(std::exchange(other.pid_, 0)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    fd_ = std::move(other.fd_);
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

bool ProcessHandle::running() const {
  if (!fd_.valid()) return false;
  // A process descriptor becomes readable when its process ends.
  pollfd p{fd_.get(), POLLIN, 0};
  // A timeout of 0 only looks and does not wait. No event means still running; an event or an
  // error counts as not running.
  return ::poll(&p, 1, 0) == 0;
}

bool endProcess(int pid, int graceMs) {
  // Ids of 0 and below would address process groups, and a process may not end itself this way.
  if (pid <= 0 || pid == ::getpid()) return false;
  // Through a process descriptor, so a process id reused meanwhile is never signalled.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // A process that is already gone counts as signalled, so the wait that follows can confirm its
  // end. A refusal, such as missing permission, makes endProcess return false.
  auto signal = [&](int sig) {
    if (pidfd >= 0)
      return ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0 || errno == ESRCH;
    return ::kill(pid, sig) == 0 || errno == ESRCH;
  };
  bool ended = false;
  if (signal(SIGTERM)) {
    ended = waitForEnd(pid, std::max(0, graceMs));
    // SIGKILL cannot be ignored, but the end still takes a moment, so up to 5 more seconds are
    // allowed. The whole call may last the grace time plus that.
    if (!ended && signal(SIGKILL)) ended = waitForEnd(pid, 5000);
  }
  if (pidfd >= 0) ::close(pidfd);
  if (ended) {
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);  // our own child: reaped; anyone else's: nothing happens
  }
  return ended;
}

}  // namespace platform
