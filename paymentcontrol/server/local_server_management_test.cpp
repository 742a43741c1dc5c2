// Server management's own routines: version order, finding and ending the server of a session,
// running the installation's programs.
#include "paymentcontrol/server/local_server_management.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "paymentcontrol/common/version_info.h"
#include "paymentcontrol/exchange/proxy.h"
#include "platform/process.h"
#include "testing/own_session.h"
#include "testing/temp_prefix.h"
#include "testing/version_stamp.h"

namespace paymentcontrol {
namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

TEST(IsVersionOlder, ComparesAllFourFieldsAsNumbers) {
  struct Case {
    const char* version;
    const char* minimum;
    bool older;
  } cases[] = {
      {"5.1.0.9", "5.1.1.0", true},  // the third field counts
      {"5.0.9.9", "5.1.1.0", true},
      {"4.9.9.9", "5.1.1.0", true},
      {"0.0.0.0", "5.1.1.0", true},  // a program without version data
      {"5.1.1.0", "5.1.1.0", false},
      {"5.1.1.1", "5.1.1.0", false},
      {"5.1.12.0", "5.1.1.0", false},  // numbers, not texts: 12 > 1
      {"6.0.0.0", "5.1.1.0", false},
      {"2.1.0.3", "2.1.0.4", true},  // the fourth field alone
      {"2.1.0.4", "2.1.0.3", false},
      {"05.1.1.0", "5.1.1.0", false},  // equal as numbers: on to the next field
      {"5.1.1.0b", "5.1.1.1", true},   // the digits of a field
      {"", "5.1.1.0", false},          // unreadable version data
      {"5.1", "5.1.1.0", false},       // fewer than four fields
      {"5.1.0.9", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsVersionOlder(c.version, c.minimum), c.older) << c.version << " < " << c.minimum;
}

// Programs in a temporary prefix and processes started from them, ended when the test ends.
struct Installation : ::testing::Test {
  TempPrefix prefix;
  std::vector<int> started;
  fs::path folder = prefix.host("C:\\Tollbrook\\");

  // Login sessions of this test's own, so tests run side by side, in this run or another, do not
  // see each other's servers.
  testing_support::OwnLoginSession mine_, other_;
  const int mySession = mine_.number();
  const int otherSession = other_.number();
  std::vector<std::unique_ptr<testing_support::HeldLoopbackPort>> ports;  // of the programs

  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override {
    for (int pid : started) platform::endProcess(pid);
  }
  // Waits until the program of `pid` is under way (its environment can be read); the bound only
  // keeps a broken test from hanging.
  static void WaitUntilStarted(int pid) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!platform::processSessionNumber(pid) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A copy of /bin/sleep named `name`, started in login session `session`.
  int StartNamed(const std::string& name, int session) {
    fs::copy_file("/bin/sleep", folder / name, fs::copy_options::overwrite_existing);
    const char* saved = std::getenv("XDG_SESSION_ID");
    std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_SESSION_ID", std::to_string(session).c_str(), 1);
    auto pid = platform::startHostProgram((folder / name).string(), {"30"});
    if (keep)
      setenv("XDG_SESSION_ID", keep->c_str(), 1);
    else
      unsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(pid);
    if (!pid) return -1;
    started.push_back(*pid);
    WaitUntilStarted(*pid);
    return *pid;
  }
  // Starts `program` (the simulator) on a free port in login session `session`.
  int StartProgram(const fs::path& program, int session) {
    ports.push_back(std::make_unique<testing_support::HeldLoopbackPort>());
    const int port = ports.back()->port();
    const char* saved = std::getenv("XDG_SESSION_ID");
    std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_SESSION_ID", std::to_string(session).c_str(), 1);
    auto pid = platform::startHostProgram(program.string(), {std::to_string(port)});
    if (keep)
      setenv("XDG_SESSION_ID", keep->c_str(), 1);
    else
      unsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(pid);
    if (!pid) return -1;
    started.push_back(*pid);
    WaitUntilStarted(*pid);
    return *pid;
  }
  static bool Running(int pid) {
    for (const auto& p : platform::processSnapshot())
      if (p.pid == pid) return true;
    return false;
  }
  void WriteScript(const std::string& name, const std::string& body, bool executable = true) {
    std::ofstream(folder / name) << "#!/bin/sh\n" << body << "\n";
    if (executable) fs::permissions(folder / name, fs::perms::owner_all);
  }
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Installation, TheServerOfTheSessionIsFoundWhateverTheLetterCase) {
  const int other = StartNamed("TollbrookLWServer.exe", otherSession);
  EXPECT_FALSE(TUpdateOldTollbrookLWServer::processExists(kServerProgramName, mySession, false));
  const int mine = StartNamed("tollbrooklwserver.EXE", mySession);
  EXPECT_TRUE(TUpdateOldTollbrookLWServer::processExists(kServerProgramName, mySession, false));
  EXPECT_TRUE(TUpdateOldTollbrookLWServer::processExists(kServerProgramName, otherSession, false));
  EXPECT_FALSE(TUpdateOldTollbrookLWServer::processExists("TollbrookLWServer", mySession, false));

  // Ending it ends only the one of the session asked for.
  EXPECT_TRUE(TUpdateOldTollbrookLWServer::processExists(kServerProgramName, mySession, true));
  EXPECT_FALSE(Running(mine));
  EXPECT_TRUE(Running(other));
  EXPECT_FALSE(TUpdateOldTollbrookLWServer::processExists(kServerProgramName, mySession, false));
}

TEST_F(Installation, AnInstallerIsWaitedForAndItsExitCodeCounts) {
  WriteScript("LWServerUpdater.exe",
              "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"; sleep 0.2; exit 0");
  EXPECT_TRUE(TUpdateOldTollbrookLWServer::executeInstaller("C:\\Tollbrook\\LWServerUpdater.exe",
                                                            {"/q:a", "/t:C:\\Tollbrook\\"}));
  EXPECT_EQ(Read("args.txt"), "/q:a|/t:C:\\Tollbrook\\|");  // written before it ended

  WriteScript("LWServerUpdater.exe", "exit 4");
  EXPECT_FALSE(
      TUpdateOldTollbrookLWServer::executeInstaller("C:\\Tollbrook\\LWServerUpdater.exe", {}));
}

TEST_F(Installation, ABatchFileRunsThroughTheShellWithItsArgument) {
  // Not executable, no interpreter line: only the shell can run it.
  std::ofstream(folder / "MoveDevices.bat")
      << "printf '%s' \"$1\" > \"$(dirname \"$0\")/moved.txt\"\n";
  EXPECT_TRUE(TUpdateOldTollbrookLWServer::executeInstaller("C:\\Tollbrook\\MoveDevices.bat",
                                                            {"C:\\Tollbrook\\"}));
  EXPECT_EQ(Read("moved.txt"), "C:\\Tollbrook\\");
}

TEST_F(Installation, AProgramThatCannotStartIsAnError) {
  WriteScript("LWServerUpdater.exe", "exit 0", /*executable=*/false);
  for (const char* path : {"C:\\Tollbrook\\LWServerUpdater.exe", "C:\\Tollbrook\\Missing.exe"}) {
    try {
      TUpdateOldTollbrookLWServer::executeInstaller(path, {});
      ADD_FAILURE() << path << " ran";
    } catch (const ServerStartError& e) {
      EXPECT_STREQ(e.what(), kInstallerFailed);
    }
  }
}

// The server program of the installation by its version data, with a running copy in the
// caller's session 3 and one in session 8.
TEST_F(Installation, AnOlderServerProgramIsEndedInThisSessionAndSetAsideUnderItsVersion) {
  struct Case {
    const char* label;
    std::optional<std::string> version;  // nothing: version data that cannot be read
    bool older;
    const char* retiredAs;
  } cases[] = {
      {"third field", "5.1.0.9", true, "TollbrookLWServer.exe5.1.0.9"},
      {"second field", "5.0.9.9", true, "TollbrookLWServer.exe5.0.9.9"},
      {"no version data", "", true, "TollbrookLWServer.exe0.0.0.0"},
      {"unreadable version data", std::nullopt, false, nullptr},
      {"the minimum", "5.1.1.0", false, nullptr},
      {"newer", "5.2.0.0", false, nullptr},
  };
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = platform::com::makeObject<TProxy>(lw->Link());
  lw->Config().put_UserPath("C:\\Tollbrook\\");
  const fs::path program = folder / kServerProgramName;
  TUpdateOldTollbrookLWServer server("C:\\Tollbrook\\TollbrookLWServer.exe");
  setenv("XDG_SESSION_ID", std::to_string(mySession).c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool copied = c.version ? testing_support::CopyWithFileVersion(
                                        KEL_PAYMENT_SERVER_SIM, program.string(), *c.version)
                                  : testing_support::CopyWithVersionBlock(
                                        KEL_PAYMENT_SERVER_SIM, program.string(), "\x01\x02junk");
    ASSERT_TRUE(copied);
    std::ofstream(program.string() + ".sig") << "signature";
    if (c.retiredAs) std::ofstream(folder / c.retiredAs) << "an earlier one";
    const int mine = StartProgram(program, mySession);
    const int other = StartProgram(program, otherSession);

    EXPECT_EQ(server.checkLWServerVersion(*lw, *proxy, false), c.older);
    EXPECT_EQ(Running(mine), !c.older);
    EXPECT_TRUE(Running(other));
    EXPECT_EQ(fs::exists(program), !c.older);
    if (c.retiredAs) {
      // The program itself, in place of the earlier one of that name.
      EXPECT_EQ(FileVersionText((folder / c.retiredAs).string()),
                c.version->empty() ? "0.0.0.0" : *c.version);
      EXPECT_EQ(Read(std::string(c.retiredAs) + ".sig"), "signature");
    }
    platform::endProcess(mine);
    platform::endProcess(other);
    fs::remove(program);
  }
  // No program at all: an installation is needed.
  EXPECT_TRUE(server.checkLWServerVersion(*lw, *proxy, false));
  unsetenv("XDG_SESSION_ID");
}

}  // namespace
}  // namespace paymentcontrol
