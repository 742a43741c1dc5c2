// A small program for the process tests. It writes what it received to
// $KEL_PREFIX/helper-report.txt (one "name=value" line each: argc, every argument, the working
// folder, the descriptors it holds beyond the standard streams, its own program folder), then acts
// on the blank-separated words of its first argument: "lock:NAME" ends with 10 unless it becomes
// the single instance of NAME, "sleep:MS" sleeps, "exit:N" sets the exit code.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/process.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const char* prefix = std::getenv("KEL_PREFIX");
  if (!prefix) return 99;
  // Descriptors first, before the report file itself is open.
  std::string fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    if (std::atoi(e.path().filename().c_str()) <= 2) continue;
    std::error_code lec;
    std::string target = fs::read_symlink(e.path(), lec).string();
    // The listing's own descriptor points at this process's fd folder.
    if (target.rfind("/proc/", 0) == 0 && target.find("/fd") != std::string::npos) continue;
    fds += (fds.empty() ? "" : ",") + target;
  }
  {
    std::ofstream out(fs::path(prefix) / "helper-report.txt", std::ios::trunc);
    out << "argc=" << argc << "\n";
    for (int i = 1; i < argc; ++i) out << "arg" << i << "=" << argv[i] << "\n";
    out << "cwd=" << fs::current_path().string() << "\n";
    out << "fds=" << fds << "\n";
    out << "programFolder=" << platform::programFolder() << "\n";
  }
  int code = 0;
  std::istringstream words(argc > 1 ? argv[1] : "");
  for (std::string w; words >> w;) {
    if (w.rfind("lock:", 0) == 0) {
      if (!platform::acquireSingleInstance(w.substr(5))) return 10;
    } else if (w.rfind("sleep:", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(w.c_str() + 6)));
    } else if (w.rfind("exit:", 0) == 0) {
      code = std::atoi(w.c_str() + 5);
    }
  }
  return code;
}
