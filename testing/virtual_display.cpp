/*
 * Runs an Xvfb server as a child process, learns its display number through a pipe, and finds,
 * awaits and kills children of this process. The constructor reports trouble through failure_ and
 * an empty name_ instead of throwing. The destructor and endChildProcesses both signal first and
 * then reap through waitChildEnd. childProcesses matches on the parent id, so it sees orphaned
 * daemons only if becomeSubreaper ran before they were orphaned.
 */
#include "testing/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The display number arrives on descriptor 3; the server's chatter goes nowhere.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",    "-displayfd", "3",          "-nolisten", "tcp",
                        "-screen", "0",          "800x600x24", "-noreset",  nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    failure_ = "Xvfb is not installed (package xvfb)";
    return;
  }
  // Kept before the number arrives, so the destructor also ends a server that never reported a
  // display.
  pid_ = pid;
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The number may come in pieces, and only the newline shows it is complete: "1" and then "2\n"
  // give ":12".
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[16];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    // The write end was closed above, so a server that exits early shows up here as end of file
    // instead of using up the 10 s.
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    failure_ = "Xvfb did not report a display within 10 s";
    return;
  }
  number.erase(number.find('\n'));
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // Without this check, a pid_ of -1 would make kill signal every process this user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!waitChildEnd(pid_, 10000)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void becomeSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<int> childProcesses(std::string_view name) {
  std::vector<int> found;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const size_t open = line.find('('), close = line.rfind(')');
    // A command name may itself contain parentheses, hence the search for the last one: "12 (a) b)
    // S 7" gives the name "a) b", state S and parent 7.
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = line.substr(open + 1, close - open - 1);
    std::string state, ppid;
    std::istringstream rest(line.substr(close + 1));
    rest >> state >> ppid;
    if (ppid == self && comm.compare(0, name.size(), name) == 0) found.push_back(std::stoi(pid));
  }
  return found;
}

bool waitChildEnd(int pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, for example because it was already
    // reaped, and counts as ended.
    if (w == pid || (w < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int endChildProcesses(std::string_view name) {
  std::vector<int> pids = childProcesses(name);
  for (int pid : pids) {
    ::kill(pid, SIGKILL);
    // Until it is reaped, a killed child keeps its /proc entry and childProcesses would find it
    // again.
    waitChildEnd(pid, 5000);
  }
  return static_cast<int>(pids.size());
}

}  // namespace testing_support
