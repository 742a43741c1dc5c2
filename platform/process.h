#pragma once
// Processes started from Windows command lines, and the current process's own command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

// Records argv at program start so commandLineTail() can give the raw tail.
void setCommandLine(int argc, char** argv);
// VB's Command$: the command line after the program name ("" when none).
std::string commandLineTail();
// Ends this process with `code` at once, after flushing the standard streams: a one-shot
// program whose work is written need not take Qt and its static objects down one by one. A
// build with AddressSanitizer ends through exit() instead, so its leak check still runs.
[[noreturn]] void exitNow(int code);
// The words of this process's command line, the program first: those recorded by
// setCommandLine, else the process's own arguments (a library loaded by an outside host).
std::vector<std::string> commandLineWords();
// The running program's file name ("Tresk"), for messages; "program" when none is known.
std::string programName();

// The folder of the running program's file as the program was started (through a link, not the
// link's target), ending in its separator: a Windows path ("C:\KEL\") when the file lies in the
// prefix, else its host folder ("/opt/kel/"). Empty when it cannot be told.
std::string programFolder();

// The file of the running program as the kernel knows it (through any link to it, the target);
// empty when it cannot be read.
std::string runningProgramFile();

// Splits a Windows command line into its program (in double quotes, or up to the first blank)
// and the raw tail after the blank that separates them. Leading blanks are skipped.
struct CommandLine {
  std::string program;
  std::string tail;
};
CommandLine splitCommandLine(std::string_view commandLine);

// Starts the program of a Windows command line ("C:\KEL\Melvane.exe INV_1.TXT"). The program
// path is mapped through the prefix; "X.exe" runs the host program "X" when no "X.exe" exists.
// The tail is handed over as one argument, unchanged (no argument when it is empty). The child
// keeps the environment, the working folder and the standard streams; no other descriptor is
// passed on. Returns the process id, or nothing when the program cannot start.
std::optional<int> startProcess(std::string_view commandLine);
// Waits for a started process: its exit code, -1 when it ended by a signal or cannot be waited
// for (not a child, or already waited for), or nothing when `timeoutMs` (>= 0) passed first. A
// negative timeout waits without limit.
std::optional<int> waitProcess(int pid, int timeoutMs = -1);
// Starts and waits without limit: the exit code, or -1 when the program cannot start.
int runProcess(std::string_view commandLine);
// Starts a host program with the given arguments, each passed as it is, in the same way as
// startProcess (environment, folder and standard streams kept, no other descriptor passed on).
// The process id, or nothing when it cannot start.
std::optional<int> startHostProgram(const std::string& hostPath,
                                    const std::vector<std::string>& args);

// ---- Running processes and login sessions

// A running process as a snapshot gives it.
struct ProcessEntry {
  int pid = 0;
  // The file name of its program without folder: the program file it runs, else the first
  // word of its command line, else the kernel's short name.
  std::string exeName;
};
// Every running process (ended ones not yet waited for left out), by ascending process id.
std::vector<ProcessEntry> processSnapshot();
// The login session number in an XDG_SESSION_ID value: the number when it is 1 to 4 decimal
// digits, 0 otherwise (none, empty, longer or not decimal). One rule for this process and
// every other one.
int sessionNumberFromText(const char* xdgSessionId);
// The login session in a process's environment as the kernel gives it (NUL-separated
// "NAME=value" entries): sessionNumberFromText of its XDG_SESSION_ID, 0 when it has none.
int sessionNumberFromEnvironment(std::string_view environment);
// The login session of this process (its current XDG_SESSION_ID).
int currentSessionNumber();
// The login session of another process: from the XDG_SESSION_ID of the environment it started
// with. Nothing when that environment cannot be read (another user's process, one that has
// ended or is still starting its program).
std::optional<int> processSessionNumber(int pid);
// One process, held for good by a process descriptor: an id alone may name another process once
// this one has ended, the handle never does. Whether the process still runs is asked of the
// kernel directly (no look into /proc).
class ProcessHandle {
 public:
  ProcessHandle() = default;
  // A handle of the process that has id `pid` now; an empty one when there is none.
  static ProcessHandle open(int pid);
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  bool valid() const { return fd_.valid(); }
  int pid() const { return pid_; }
  // True while the process runs (false once it ended, and for an empty handle).
  bool running() const;

 private:
  UniqueFd fd_;
  int pid_ = 0;
};
// Ends a process at once, as the platform's termination of a process does: it is asked to end
// and, when it has not ended within `graceMs`, killed. A child of this process is also waited
// for, so no ended child stays behind. True when the process has ended.
bool endProcess(int pid, int graceMs = 2000);

// The shell's default action on a file: opens it with the desktop's default application
// (xdg-open), without waiting, in the folder of the running program. True when the opener
// started; what it then does is not followed.
bool shellOpenDocument(std::string_view winPath);

// One instance per user session and prefix: true for the first holder of `name` (compared
// without regard to case), until the process ends. The holder asking again gets true. The lock
// is an advisory lock on a hidden file in the temporary folder; when that file cannot be made,
// the answer is true, so a program is never kept from starting by a missing folder.
bool acquireSingleInstance(std::string_view name);

}  // namespace platform
