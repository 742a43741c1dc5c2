#pragma once
// Runs the real Tresk program for a test: offscreen, on a given prefix, with a short poll
// interval, and stops it again.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tresk_test {

class TreskProcess {
 public:
  // `env` adds to or replaces variables of this process's environment.
  TreskProcess(const std::filesystem::path& prefixRoot,
               std::map<std::string, std::string> env = {}) {
    env["KEL_PREFIX"] = prefixRoot.string();
    env["QT_QPA_PLATFORM"] = "offscreen";
    if (!env.count("KEL_TRESK_POLL_MS")) env["KEL_TRESK_POLL_MS"] = "10";
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string var = *e;
      if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = KEL_TRESK_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  ~TreskProcess() { stop(); }
  TreskProcess(const TreskProcess&) = delete;
  TreskProcess& operator=(const TreskProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // True while the program runs (it has not ended by itself).
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  // Ends the program and the programs it started at once, as a crash or a power cut would.
  void killHard() {
    if (pid_ <= 0) return;
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                           "/children");
    for (pid_t child; children >> child;) kill(child, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace tresk_test
