#include "platform/clipboard.h"
#include "platform/process.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr char kReady[] = "ready\n";

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads what the owner reports until "ready\n", end of file or the deadline.
bool awaitReady(int fd, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string got;
  while (got.find('\n') == std::string::npos && got.size() < 64) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return got == kReady;
}

bool handOverToOwner(const std::string& text, int timeoutMs) {
  const std::string program = ClipboardOwnerProgram();
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    closeFd(in[0]);
    closeFd(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in[0]);
  closeFd(out[1]);
  bool ok = false;
  if (rc == 0) {
    // A closed pipe must not end this program when the owner could not start.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    const bool sent = writeAll(in[1], text);
    ::sigaction(SIGPIPE, &old, nullptr);
    closeFd(in[1]);
    ok = sent && awaitReady(out[0], timeoutMs);
    // The started process leaves at once; the owner it forked lives on by itself.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid || (w < 0 && errno != EINTR)) break;
      if (i == 199) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ok = false;
      }
      ::usleep(10000);
    }
  }
  closeFd(in[1]);
  closeFd(out[0]);
  return ok;
}

}  // namespace

std::string ClipboardOwnerProgram() {
  if (const char* env = std::getenv("KEL_CLIPBOARD_OWNER"); env && *env) return env;
  return (std::filesystem::path(runningProgramFile()).parent_path() / "KelClipboardOwner").string();
}

bool HandOverClipboardText(const std::string& text, int timeoutMs) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    clipboard->clear();
    clipboard->setText(QString::fromUtf8(text));
    return true;
  }
  if (text.size() <= kLongestClipboardText && handOverToOwner(text, timeoutMs)) return true;
  // No owner took it: this process takes the clipboard itself, so that an older answer served
  // by an earlier owner cannot pass as this one; the text then lasts as long as this process.
  clipboard->setText(QString::fromUtf8(text));
  return false;
}

}  // namespace platform
