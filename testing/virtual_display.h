#pragma once
// A virtual X display (Xvfb) for tests that need a clipboard shared between processes, and
// helpers to find and end the background processes such tests leave.
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display and waits (at most 10 s) until it accepts clients.
  VirtualDisplay();
  // Ends the server and waits for it.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool started() const { return pid_ > 0 && !name_.empty(); }
  // The DISPLAY value (":N").
  const std::string& name() const { return name_; }
  // Why it did not start.
  const std::string& failure() const { return failure_; }

 private:
  int pid_ = -1;
  std::string name_;
  std::string failure_;
};

// Makes this process the reaper of its orphaned descendants (a daemon that a started program
// leaves becomes this process's child), so a test can find and end them.
void becomeSubreaper();
// The ids of this process's children (ended ones not yet reaped included) whose command name
// (at most 15 characters) begins with `name`.
std::vector<int> childProcesses(std::string_view name);
// Waits (bounded) for a child to end and reaps it; false when it is still running.
bool waitChildEnd(int pid, int timeoutMs);
// Kills and reaps every child whose command name begins with `name`; how many there were.
int endChildProcesses(std::string_view name);

}  // namespace testing_support
