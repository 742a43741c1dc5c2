/*
 * Exercises process handling with real children. One fixture links a helper program into a
 * temporary prefix, runs it by Windows command lines and checks its exit code and the report it
 * writes; another puts a fake opener first on PATH. The session and termination tests start
 * /bin/sleep or /bin/sh. Children run on their own time, so the tests poll for a file or a state,
 * with a limit on the tries. PATH, XDG_SESSION_ID and the recorded command line are process-wide
 * and are put back after use.
 */
#include "platform/process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempPrefix;

TEST(CommandLine, SplitsProgramAndRawTail) {
  // One blank separates program and tail, and the others survive: "  x.exe  two  blanks " gives "
  // two  blanks ". An unclosed quote makes the whole rest the program.
  struct Case {
    const char* line;
    const char* program;
    const char* tail;
  } cases[] = {
      {"C:\\KEL\\Melvane.exe INV_1.TXT", "C:\\KEL\\Melvane.exe", "INV_1.TXT"},
      {"C:\\KEL\\Dorrin.exe ", "C:\\KEL\\Dorrin.exe", ""},
      {"C:\\KEL\\Dorrin.exe", "C:\\KEL\\Dorrin.exe", ""},
      {"  x.exe  two  blanks ", "x.exe", " two  blanks "},
      {"x.exe\ttab", "x.exe", "tab"},
      {"\"C:\\Program Files\\A B\\p.exe\" -q \"x\"", "C:\\Program Files\\A B\\p.exe", "-q \"x\""},
      {"\"C:\\open quote", "C:\\open quote", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    auto cl = splitCommandLine(c.line);
    EXPECT_EQ(cl.program, c.program) << c.line;
    EXPECT_EQ(cl.tail, c.tail) << c.line;
  }
}

// A prefix with the helper program linked in as "C:\KEL\Helper" and
// "C:\Program Files\Kel Tools\Helper".
class Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"KEL", "Program Files/Kel Tools"}) {
      fs::path d = p.root() / "drives" / "c" / dir;
      fs::create_directories(d);
      // The link has no extension, so a command naming "Helper.exe" also tests the step that falls
      // back to the bare name.
      fs::create_symlink(KEL_PROCESS_HELPER, d / "Helper");
    }
  }

  // What the helper wrote about its last run: "argc", "arg1", "cwd", "fds".
  std::map<std::string, std::string> report() {
    std::map<std::string, std::string> out;
    std::ifstream in(p.root() / "helper-report.txt");
    for (std::string line; std::getline(in, line);) {
      // Splits at the first "=", so a value may itself contain that sign.
      size_t eq = line.find('=');
      out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  }

  // The test framework builds a new fixture for each test, so each one gets its own prefix and
  // report.
  TempPrefix p;
};

TEST_F(Processes, TailArrivesAsOneUnchangedArgument) {
  // A shell would alter nearly every part of this: the double blanks, the quotes, the wildcard,
  // $HOME and the last blank. The leading "exit:3" sets the helper's exit code.
  const std::string tail = "exit:3  \"quoted words\"  caf\xc3\xa9 *.txt $HOME ";
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe " + tail), 3);
  auto r = report();
  EXPECT_EQ(r["argc"], "2");
  EXPECT_EQ(r["arg1"], tail);
  EXPECT_EQ(r["cwd"], fs::current_path().string());

  // The name is matched without regard to case. The single blank at the end is the separator, so
  // the tail is empty and no argument is passed.
  EXPECT_EQ(runProcess("c:\\kel\\HELPER.EXE "), 0);
  EXPECT_EQ(report()["argc"], "1");

  EXPECT_EQ(runProcess("\"C:\\Program Files\\Kel Tools\\Helper.exe\" exit:4"), 4);
  EXPECT_EQ(report()["arg1"], "exit:4");
}

TEST_F(Processes, ChildGetsNoInheritedDescriptors) {
  // Left inheritable on purpose: with close-on-exec the kernel would close it anyway and the test
  // would prove nothing.
  int leaked = ::open(p.root().c_str(), O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaked, 0);
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe"), 0);
  ::close(leaked);
  EXPECT_EQ(report()["fds"], "");
}

TEST_F(Processes, ProgramsThatCannotStart) {
  p.writeFile("C:\\KEL\\NotRunnable.exe", "text");
  // In order: no such file, a file without execute permission, a folder, a name that shrinks to
  // its folder once ".exe" is cut, an empty quoted program, and an empty line.
  for (const char* line : {"C:\\KEL\\Missing.exe x", "C:\\KEL\\NotRunnable.exe", "C:\\KEL",
                           "C:\\KEL\\.exe", "\"\" x", ""}) {
    EXPECT_FALSE(startProcess(line)) << line;
    EXPECT_EQ(runProcess(line), -1) << line;
  }
}

TEST_F(Processes, BoundedWaitTimesOutAndASignalGivesMinusOne) {
  auto pid = startProcess("C:\\KEL\\Helper.exe sleep:30000");
  ASSERT_TRUE(pid);
  // A timeout of 0 is a single look. Both timeouts leave the child unreaped, which is why the
  // later wait can still collect its end.
  EXPECT_EQ(waitProcess(*pid, 0), std::nullopt);
  EXPECT_EQ(waitProcess(*pid, 50), std::nullopt);
  ::kill(*pid, SIGKILL);
  EXPECT_EQ(waitProcess(*pid), -1);
  EXPECT_EQ(waitProcess(*pid, 10), -1);  // already waited for

  auto quick = startProcess("C:\\KEL\\Helper.exe exit:7");
  ASSERT_TRUE(quick);
  // The minute is only an upper limit; the wait returns as soon as the helper ends.
  EXPECT_EQ(waitProcess(*quick, 60000), 7);
}

TEST_F(Processes, SingleInstancePerNameAndPrefix) {
  ASSERT_TRUE(acquireSingleInstance("Tresk"));
  EXPECT_TRUE(acquireSingleInstance("Tresk"));  // the holder asking again
  // The helper tries for the lock in its own process and exits with 10 when it is refused, 0 when
  // it gets it. "TRESK" is lowered to the same file name as "Tresk".
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe lock:TRESK"), 10);
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe lock:Dorrin"), 0);
  // The helper's lock ended with it.
  EXPECT_TRUE(acquireSingleInstance("Dorrin"));
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe lock:Dorrin"), 10);

  // This prefix now takes over, so "C:\KEL" and the lock folder lie under its root. The first
  // prefix's lock on "Tresk" is still held but is a different file.
  TempPrefix other;
  fs::create_directories(other.root() / "drives" / "c" / "KEL");
  fs::create_symlink(KEL_PROCESS_HELPER, other.root() / "drives" / "c" / "KEL" / "Helper");
  EXPECT_EQ(runProcess("C:\\KEL\\Helper.exe lock:Tresk"), 0);
}

TEST(CommandLine, WordsAreTheRecordedArguments) {
  // Kept so that the real arguments can be recorded again at the end, for tests that run later.
  std::vector<std::string> saved = commandLineWords();
  ASSERT_FALSE(saved.empty());  // the test main recorded its own
  std::vector<std::string> words{"/opt/host/Host", "/StayOnTop:1", "two words"};
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so that vector must stay unchanged until the
  // call. setCommandLine makes its own copies.
  for (auto& w : words) argv.push_back(w.data());
  setCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(commandLineWords(), words);
  EXPECT_EQ(commandLineTail(), "/StayOnTop:1 two words");

  std::vector<char*> back;
  for (auto& w : saved) back.push_back(w.data());
  setCommandLine(static_cast<int>(back.size()), back.data());
}

// A stand-in for the desktop's opener, first on PATH: it records its argument and its folder.
class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path bin = p.root() / "bin";
    fs::create_directories(bin);
    std::ofstream script(bin / "xdg-open");
    // Writes under a temporary name and then renames, so that "opened" appears only once both
    // lines are complete.
    script << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" \"$(pwd)\" > \""
           << (p.root() / "opened.tmp").string() << "\"\nmv \""
           << (p.root() / "opened.tmp").string() << "\" \"" << (p.root() / "opened").string()
           << "\"\n";
    // Closed before use, so that the text is on disk and the file is not still open for writing
    // when it is run.
    script.close();
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH follows, because the script itself needs mv.
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  // The opener's record, once it has run (it runs in the background).
  std::vector<std::string> opened() {
    // Up to 3000 tries of 10 ms, about 30 seconds; a missing record then shows up as an empty
    // list.
    for (int i = 0; i < 3000 && !fs::exists(p.root() / "opened"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(p.root() / "opened");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempPrefix p;
  std::string oldPath_;
};

TEST_F(ShellOpen, HandsTheHostPathToTheOpenerInTheProgramFolder) {
  p.writeFile("C:\\ProgramData\\Logo Files\\Logo.bmp", "BM");
  // The case differs from the disk and the names hold blanks, so this checks both the mapping and
  // that the path arrives as one argument.
  ASSERT_TRUE(shellOpenDocument("c:\\programdata\\logo files\\LOGO.BMP"));
  auto lines = opened();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            (p.root() / "drives" / "c" / "ProgramData" / "Logo Files" / "Logo.bmp").string());
  EXPECT_EQ(lines[1], fs::read_symlink("/proc/self/exe").parent_path().string());
}

TEST_F(ShellOpen, WithoutAnOpenerNothingStarts) {
  // The folder does not exist, so the lookup of xdg-open fails and the shell ends with 127. The
  // shell itself still starts, since it is called by its full path.
  setenv("PATH", (p.root() / "empty").string().c_str(), 1);
  EXPECT_FALSE(shellOpenDocument("C:\\ProgramData\\x.bmp"));
}

}  // namespace

// ---- Running processes and login sessions

TEST(LoginSession, OnlyASmallDecimalIsASessionNumber) {
  // Signs and blanks are refused although atoi would take them: " 3" gives 0, not 3. Five digits
  // are too many, so "10000" gives 0 while "9999" passes.
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"3", 3},  {"0042", 42}, {"9999", 9999}, {"10000", 0}, {"c2", 0},
               {"-1", 0}, {" 3", 0},    {"", 0},        {nullptr, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(sessionNumberFromText(c.text), c.expected) << (c.text ? c.text : "(none)");
}

// A child started with XDG_SESSION_ID set to `session` (unset for nullptr), sleeping `ms`.
int startSleeper(const char* session, int ms = 30000) {
  const char* saved = std::getenv("XDG_SESSION_ID");
  // Copied before the variable changes, since the pointer from getenv may not survive that.
  std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  if (session)
    setenv("XDG_SESSION_ID", session, 1);
  else
    unsetenv("XDG_SESSION_ID");
  // The child takes the environment as it is at this call, so the variable can be put back right
  // after. The division drops fractions: 30000 becomes "30", and less than 1000 becomes "0".
  auto pid = startHostProgram("/bin/sleep", {std::to_string(ms / 1000)});
  if (keep)
    setenv("XDG_SESSION_ID", keep->c_str(), 1);
  else
    unsetenv("XDG_SESSION_ID");
  // Until the child runs its program, its environment cannot be read.
  for (int i = 0; pid && i < 500 && !processSessionNumber(*pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A failed start gives -1, which the callers catch by asking for an id above 0.
  return pid.value_or(-1);
}

bool inSnapshot(int pid, std::string* name = nullptr) {
  for (const auto& p : processSnapshot())
    if (p.pid == pid) {
      if (name) *name = p.exeName;
      return true;
    }
  return false;
}

TEST(RunningProcesses, ASnapshotNamesEachProgramAndDropsEndedOnes) {
  int pid = startSleeper("5");
  ASSERT_GT(pid, 0);
  std::string name;
  EXPECT_TRUE(inSnapshot(pid, &name));
  // /bin/sleep may be a link. The snapshot reads the program file the kernel runs, so the expected
  // name is that of the link's target.
  EXPECT_EQ(name, fs::path(fs::canonical("/bin/sleep")).filename().string());
  auto all = processSnapshot();
  EXPECT_TRUE(
      std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.pid < b.pid; }));
  EXPECT_TRUE(inSnapshot(::getpid()));

  // Ended but not yet waited for: no longer running.
  ::kill(pid, SIGKILL);
  siginfo_t info{};
  // Waits for the end but leaves the child unreaped, so it is still listed in /proc and the
  // snapshot has to drop it by its state.
  ASSERT_EQ(::waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(inSnapshot(pid));
  waitProcess(pid);
}

TEST(RunningProcesses, TheSessionOfAProcessIsTheOneItStartedIn) {
  struct Case {
    const char* session;
    // A value that is no session number gives 0, not an empty result; that is kept for an
    // environment that cannot be read.
    int expected;
  } cases[] = {{"7", 7}, {"12", 12}, {"c2", 0}, {"123456", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    int pid = startSleeper(c.session);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(processSessionNumber(pid), std::optional<int>(c.expected))
        << (c.session ? c.session : "(none)");
    EXPECT_TRUE(endProcess(pid));
  }
  EXPECT_EQ(processSessionNumber(0), std::nullopt);
  // No process has an id this large, so the read in /proc fails.
  EXPECT_EQ(processSessionNumber(std::numeric_limits<int>::max()), std::nullopt);
}

// A handle holds one process: it tells that process's end, also once the process has been
// waited for and its id could be given to another.
TEST(RunningProcesses, AHandleHoldsOneProcessForGood) {
  EXPECT_TRUE(ProcessHandle::open(::getpid()).running());
  int pid = startSleeper(nullptr);
  ASSERT_GT(pid, 0);
  ProcessHandle handle = ProcessHandle::open(pid);
  ASSERT_TRUE(handle.valid());
  EXPECT_EQ(handle.pid(), pid);
  EXPECT_TRUE(handle.running());
  ProcessHandle moved = std::move(handle);
  EXPECT_FALSE(handle.valid());
  EXPECT_TRUE(moved.running());
  EXPECT_TRUE(endProcess(pid));
  // endProcess has already reaped the child, yet the descriptor still reports the end of that same
  // process.
  EXPECT_FALSE(moved.running());
  EXPECT_FALSE(ProcessHandle::open(0).valid());
  EXPECT_FALSE(ProcessHandle().running());
}

TEST(RunningProcesses, EndingAProcessReapsOurChildAndOvercomesAnIgnoredRequest) {
  int pid = startSleeper(nullptr);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(endProcess(pid));
  EXPECT_FALSE(inSnapshot(pid));
  EXPECT_EQ(waitProcess(pid, 0), -1);  // already waited for by endProcess

  // A program that ignores the request to end is killed after the grace time.
  TempPrefix p;
  const fs::path ready = p.root() / "trap-set";
  // The path after the script becomes $0. The shell creates that file only once the trap is set; a
  // SIGTERM sent earlier would end it at once, and the kill after the grace time would go
  // untested.
  auto stubborn = startHostProgram(
      "/bin/sh", {"-c", "trap '' TERM; : > \"$0\"; while :; do sleep 1; done", ready.string()});
  ASSERT_TRUE(stubborn);
  for (int i = 0; i < 500 && !fs::exists(ready); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(ready));
  // The request is ignored for 300 ms, then SIGKILL ends the shell.
  EXPECT_TRUE(endProcess(*stubborn, 300));
  EXPECT_FALSE(inSnapshot(*stubborn));

  EXPECT_FALSE(endProcess(::getpid()));
}
