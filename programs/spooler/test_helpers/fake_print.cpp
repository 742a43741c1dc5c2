// A stand-in for the print program in the spooler tests; never part of a deliverable. It takes
// the request name as its one argument, as the print program does, and files the request the
// way the print program does: moved from the store's "temp\" to "out\" with exit code 0, or left
// in "temp\" with an error log in "reject\" and exit code 2.
//
// Environment:
//   KEL_FAKE_PRINT_LOG   host file; each run appends one line before it acts:
//                        "<KEL_PREFIX>\t<number of arguments>\t<argument>\t<plan>"
//   KEL_FAKE_PRINT_MODE  "ok" (default), "exit:N" (end with N, filing nothing), or "random":
//                        ok, fail (error log, 2), kill-before (killed before filing) or
//                        kill-after (killed after filing), chosen from the seed and the name
//   KEL_FAKE_PRINT_SEED  seed for "random"
//   KEL_FAKE_PRINT_DELAY_MS  most milliseconds to sleep before filing (random below it)
//   KEL_FAKE_PRINT_SLEEP_MS  milliseconds to sleep before filing, exactly
//   KEL_FAKE_PRINT_WRAP  host path of the real print program: "random" then runs it (run), runs
//                        it and kills it after a random moment (kill-during), or ends with 3
//                        without running it (exit:3); a killed run ends this program by the
//                        same signal, so the spooler sees what it would have seen
// Without an argument it only logs its run (the tests start it as the editor, too).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "common/settings.h"
#include "common/store_folder.h"
#include "platform/files.h"

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void logRun(const std::string& line) {
  std::string path = env("KEL_FAKE_PRINT_LOG");
  if (path.empty()) return;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = line + "\n";
  // One write with O_APPEND: lines of concurrent runs never interleave.
  [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "";
  const std::string mode = env("KEL_FAKE_PRINT_MODE").empty() ? "ok" : env("KEL_FAKE_PRINT_MODE");

  std::string plan = mode;
  std::mt19937 random(
      static_cast<uint32_t>(std::strtoul(env("KEL_FAKE_PRINT_SEED").c_str(), nullptr, 10) ^
                            std::hash<std::string>{}(name)));
  const std::string wrapped = env("KEL_FAKE_PRINT_WRAP");
  if (mode == "random" && !wrapped.empty()) {
    static const char* plans[] = {"run", "run", "run", "run", "kill-during", "exit:3"};
    plan = plans[random() % 6];
  } else if (mode == "random") {
    static const char* plans[] = {"ok", "ok", "ok", "fail", "kill-before", "kill-after"};
    plan = plans[random() % 6];
  }
  logRun(env("KEL_PREFIX") + "\t" + std::to_string(argc - 1) + "\t" + name + "\t" + plan);
  if (argc < 2) return 0;
  if (!wrapped.empty() && (plan == "run" || plan == "kill-during")) {
    pid_t child = ::fork();
    if (child == 0) {
      ::execv(wrapped.c_str(), argv);
      ::_exit(127);
    }
    if (child < 0) return 1;
    int status = 0;
    if (plan == "kill-during") {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
      ::kill(child, SIGKILL);
    }
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ::raise(WTERMSIG(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }
  if (plan.rfind("exit:", 0) == 0) return std::atoi(plan.c_str() + 5);

  if (int ms = std::atoi(env("KEL_FAKE_PRINT_SLEEP_MS").c_str()); ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (int most = std::atoi(env("KEL_FAKE_PRINT_DELAY_MS").c_str()); most > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % most));

  const auto settings = common::ReadSettings();
  const std::string& store = settings.storeFolder;
  const std::string temp = common::StorePath(store, common::kStoreTemp, name);
  if (plan == "kill-before") ::raise(SIGKILL);
  if (plan == "fail" ||
      !platform::moveFile(temp, common::StorePath(store, common::kStoreOut, name))) {
    platform::writeTextLines(common::RejectLogPath(store, name), {"fake report error"});
    return 2;
  }
  if (plan == "kill-after") ::raise(SIGKILL);
  return 0;
}
