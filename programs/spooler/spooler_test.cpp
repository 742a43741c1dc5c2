#include "programs/spooler/spooler.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "common/store_folder.h"

#include "platform/files.h"
#include "platform/process.h"
#include "programs/spooler/tresk_test_fixture.h"
#include "testing/helpers.h"

namespace {

using testing_support::readHostFile;

namespace fs = std::filesystem;
using tresk::PollOutcome;

using tresk::Spooler;
using tresk_test::kStore;

class SpoolerTest : public tresk_test::Workstation {
 protected:
  // A spooler on the store that records every command line it runs through the process layer.
  Spooler spooler() {
    Spooler s([this](std::string_view commandLine) {
      commandLines.emplace_back(commandLine);
      return platform::runProcess(commandLine);
    });
    s.setStoreFolder(kStore);
    s.setReporter([this](const std::string& text) { reports.push_back(text); });
    return s;
  }

  std::vector<std::string> commandLines;
  std::vector<std::string> reports;  // what the spooler reported, without waiting for anyone
};

TEST_F(SpoolerTest, HandsTheRequestToThePrintProgramWithItsBareName) {
  drop("SHOP R 2.txt");
  drop("INV_1.TXT");
  Spooler s = spooler();

  auto r = s.pollOnce();
  EXPECT_EQ(r.outcome, PollOutcome::Printed);
  EXPECT_EQ(r.name, "INV_1.TXT");
  r = s.pollOnce();
  EXPECT_EQ(r.outcome, PollOutcome::Printed);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);

  EXPECT_EQ(commandLines, (std::vector<std::string>{"C:\\KEL\\Melvane.exe INV_1.TXT",
                                                    "C:\\KEL\\Melvane.exe SHOP R 2.txt"}));
  auto runs = this->runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].argumentCount, 1);
  EXPECT_EQ(runs[0].argument, "INV_1.TXT");
  EXPECT_EQ(runs[1].argument, "SHOP R 2.txt");
  EXPECT_EQ(whereIs("INV_1.TXT"), "out");
  EXPECT_EQ(whereIs("SHOP R 2.txt"), "out");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpoolerTest, FilesTheRequestByThePrintProgramsExitCode) {
  struct Case {
    const char* mode;  // nullptr: no print program installed
    PollOutcome outcome;
    int retVal;
    const char* place;
  } cases[] = {
      {"ok", PollOutcome::Printed, 0, "out"},
      {"exit:2", PollOutcome::Rejected, 2, "reject"},
      {"exit:1", PollOutcome::Rejected, 1, "reject"},
      {"fail", PollOutcome::Rejected, 2, "reject"},
      {"kill-before", PollOutcome::Rejected, -1, "reject"},
      // Killed after it filed the request: nothing is left to reject.
      {"kill-after", PollOutcome::Gone, -1, "out"},
      {nullptr, PollOutcome::Rejected, -1, "reject"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "INV_" + std::to_string(++n) + ".TXT";
    if (c.mode) {
      setPrintMode(c.mode);
    } else {
      fs::remove(prefix.root() / "drives/c/KEL/Melvane");
    }
    drop(name);
    Spooler s = spooler();
    auto r = s.pollOnce();
    EXPECT_EQ(r.outcome, c.outcome) << name;
    EXPECT_EQ(s.retVal(), c.retVal) << name;
    EXPECT_EQ(whereIs(name), c.place) << name;
  }
  // The print program's own error log is kept; where it left none, the spooler writes the reason.
  EXPECT_EQ(prefix.readFile(at("reject", "INV_4.log")), "fake report error\r\n");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_2.log")),
            std::string(tresk::kPrintProgramFailed) + "2\r\n");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_5.log")),
            std::string(tresk::kPrintProgramStopped) + "\r\n");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_7.log")),
            std::string(tresk::kPrintProgramStopped) + "\r\n");
  EXPECT_FALSE(fs::exists(prefix.host(at("reject", "INV_6.log"))));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpoolerTest, RejectsRequestsOfNoKnownKindWithoutPrinting) {
  const std::vector<std::string> names{"inv_1.txt", "TICK2.TXT", "ab.txt",
                                       "INV.txt",   "Shop3.TXT", "SHOP.TXT.bak.txt"};
  for (const auto& name : names) drop(name);
  Spooler s = spooler();
  std::vector<std::string> rejected;
  for (size_t i = 0; i < names.size(); ++i) {
    auto r = s.pollOnce();
    if (r.outcome == PollOutcome::Rejected && r.name != "SHOP.TXT.bak.txt")
      rejected.push_back(r.name);
  }
  EXPECT_EQ(rejected.size(), names.size() - 1);
  for (const auto& name : names)
    if (name != "SHOP.TXT.bak.txt") {
      EXPECT_EQ(whereIs(name), "reject") << name;
    }
  EXPECT_EQ(prefix.readFile(at("reject", "TICK2.log")), std::string(tresk::kUnknownKind) + "\r\n");
  // "SHOP" is a known kind whatever follows it.
  EXPECT_EQ(whereIs("SHOP.TXT.bak.txt"), "out");
  EXPECT_EQ(commandLines, std::vector<std::string>{"C:\\KEL\\Melvane.exe SHOP.TXT.bak.txt"});
}

TEST_F(SpoolerTest, TakesOneRequestPerPollInNameOrderAndLeavesOtherFilesAlone) {
  drop("INV_b.txt");
  drop("inv_A.TXT");
  drop("INV_c.TXT.old");
  drop(".INV_hidden.txt");
  fs::create_directories(prefix.host(at("in", "INV_dir.txt")));
  Spooler s = spooler();
  EXPECT_EQ(s.pollOnce().name, "inv_A.TXT");
  EXPECT_EQ(whereIs("INV_b.txt"), "in");
  EXPECT_EQ(s.pollOnce().name, "INV_b.txt");
  // A folder named like a request is no request: rejected with its reason, not left forever.
  EXPECT_EQ(s.pollOnce().name, "INV_dir.txt");
  EXPECT_TRUE(fs::is_directory(prefix.host(at("reject", "INV_dir.txt"))));
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);
  EXPECT_EQ(whereIs("INV_c.TXT.old"), "in");
  EXPECT_EQ(whereIs(".INV_hidden.txt"), "in");
}

// A twin of the request in "temp\" that a live spooler serves is locked: the request waits and
// the queue goes on. An unlocked twin was left by a spooler that stopped: it goes to "reject\"
// with that reason and the request is served.
TEST_F(SpoolerTest, ATwinInTempWaitsWhileLockedAndIsRecoveredWhenLeftBehind) {
  prefix.writeFile(at("temp", "INV_2.TXT"), "being printed");
  drop("INV_2.TXT", "the reprint");
  drop("INV_3.TXT");
  Spooler s = spooler();
  {
    platform::FileLock live = platform::FileLock::tryLock(at("temp", "INV_2.TXT"));
    ASSERT_TRUE(live.held());
    auto r = s.pollOnce();
    EXPECT_EQ(r.outcome, PollOutcome::Printed);
    EXPECT_EQ(r.name, "INV_3.TXT");
    EXPECT_EQ(s.pollOnce().outcome, PollOutcome::TakenElsewhere);
    EXPECT_EQ(whereIs("INV_2.TXT"), "in+temp");
  }
  auto r = s.pollOnce();
  EXPECT_EQ(r.outcome, PollOutcome::Printed);
  EXPECT_EQ(r.name, "INV_2.TXT");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_2.TXT")), "being printed");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_2.log")), std::string(tresk::kLeftInTemp) + "\r\n");
  EXPECT_EQ(prefix.readFile(at("out", "INV_2.TXT")), "the reprint");
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(ui.messages.empty());
}

// A request in "temp\" that no spooler holds was left by one that stopped with its print program:
// seen unlocked and unchanged on two polls, it goes to "reject\" on the third, without a request
// of its name arriving. One that a live spooler holds stays however long it takes.
TEST_F(SpoolerTest, ALeftoverInTempGoesToRejectOnTheThirdPollThatSeesItUnlocked) {
  prefix.writeFile(at("temp", "INV_1.TXT"), "left behind");
  prefix.writeFile(at("temp", "INV_2.TXT"), "being printed");
  Spooler s = spooler();
  platform::FileLock live = platform::FileLock::tryLock(at("temp", "INV_2.TXT"));
  ASSERT_TRUE(live.held());
  for (int poll = 1; poll <= 2; ++poll) {
    EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);
    EXPECT_EQ(whereIs("INV_1.TXT"), "temp") << poll;
  }
  s.pollOnce();
  EXPECT_EQ(whereIs("INV_1.TXT"), "reject");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_1.log")), std::string(tresk::kLeftInTemp) + "\r\n");
  for (int poll = 0; poll < 5; ++poll) s.pollOnce();
  EXPECT_EQ(whereIs("INV_2.TXT"), "temp");

  // Released, it is counted from then on.
  live.release();
  s.pollOnce();
  s.pollOnce();
  EXPECT_EQ(whereIs("INV_2.TXT"), "temp");
  s.pollOnce();
  EXPECT_EQ(whereIs("INV_2.TXT"), "reject");
  EXPECT_TRUE(commandLines.empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(ui.messages.empty());
}

// What no spooler can hold in "temp\" (a link, even one to nothing, a FIFO, a folder) goes to
// "reject\" on the first poll with what it is as its reason, unopened and unfollowed; the queue
// is served in the same poll and nothing is reported.
TEST_F(SpoolerTest, ALinkFifoOrFolderInTempGoesToRejectAtOnceWithItsReason) {
  const fs::path temp = prefix.host(std::string(kStore) + "temp");
  const fs::path outside = prefix.root() / "outside.txt";
  std::ofstream(outside) << "not the store's";
  fs::create_directory(prefix.root() / "outside");
  ASSERT_EQ(::mkfifo((temp / "INV_1.TXT").c_str(), 0600), 0);
  fs::create_symlink(outside, temp / "INV_2.TXT");
  fs::create_directory_symlink(prefix.root() / "outside", temp / "INV_3.TXT");
  fs::create_directory(temp / "INV_4.TXT");
  fs::create_symlink(prefix.root() / "nowhere.txt", temp / "INV_6.txt");
  drop("INV_5.TXT");
  Spooler s = spooler();
  const auto r = s.pollOnce();
  EXPECT_EQ(r.outcome, PollOutcome::Printed);
  EXPECT_EQ(r.name, "INV_5.TXT");

  const fs::path reject = prefix.host(std::string(kStore) + "reject");
  const std::pair<const char*, const char*> filed[] = {
      {"INV_1.TXT", "Not a regular file: a FIFO, device or socket"},
      {"INV_2.TXT", "Not a regular file: a symbolic link"},
      {"INV_3.TXT", "Not a regular file: a symbolic link"},
      {"INV_4.TXT", "Not a regular file: a folder"},
      {"INV_6.txt", "Not a regular file: a symbolic link"},
  };
  for (const auto& [name, reason] : filed) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / name)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(reject / name)));
    EXPECT_EQ(prefix.readFile(at("reject", common::RejectLogName(name))),
              std::string(reason) + "\r\n");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(reject / "INV_1.TXT")));
  EXPECT_EQ(fs::read_symlink(reject / "INV_2.TXT"), outside);
  EXPECT_EQ(readHostFile(outside), "not the store's");
  EXPECT_TRUE(fs::is_empty(prefix.root() / "outside"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(prefix.root() / "nowhere.txt")));
  EXPECT_EQ(commandLines.size(), 1u);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(ui.messages.empty());
}

// A file that changed between polls is another file: its count starts again.
TEST_F(SpoolerTest, ALeftoverThatChangesIsCountedAnew) {
  prefix.writeFile(at("temp", "INV_1.TXT"), "first");
  Spooler s = spooler();
  s.pollOnce();
  s.pollOnce();
  // Another spooler's claim of a new request of that name, finished in between.
  prefix.writeFile(at("in", "INV_1.TXT"), "second");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(platform::moveFileReplacing(at("in", "INV_1.TXT"), at("temp", "INV_1.TXT")));
  s.pollOnce();
  s.pollOnce();
  EXPECT_EQ(whereIs("INV_1.TXT"), "temp");
  s.pollOnce();
  EXPECT_EQ(prefix.readFile(at("reject", "INV_1.TXT")), "second");
}

// A request whose move to "reject\" failed stays reported once; each later poll tries again
// quietly and files it with its own reason once "reject\" takes it.
TEST_F(SpoolerTest, ARequestLeftInTempByAFailedRejectKeepsItsReason) {
  const fs::path reject = prefix.host(std::string(kStore) + "reject");
  fs::remove(reject);
  setPrintMode("exit:2");
  drop("INV_1.TXT");
  Spooler s = spooler();
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Failed);
  for (int poll = 0; poll < 4; ++poll) s.pollOnce();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(whereIs("INV_1.TXT"), "temp");
  fs::create_directory(reject);
  s.pollOnce();
  EXPECT_EQ(whereIs("INV_1.TXT"), "reject");
  EXPECT_EQ(prefix.readFile(at("reject", "INV_1.log")),
            std::string(tresk::kPrintProgramFailed) + "2\r\n");
  EXPECT_EQ(reports.size(), 1u);
}

// Names no Windows path can carry are never printed: each goes to "reject\" under its exact name
// with its reason beside it, and the queue goes on.
TEST_F(SpoolerTest, NamesThatAreNoPlainFileNamesGoToRejectWithTheirReason) {
  const std::vector<std::string> names{" INV_1.TXT",  "INV_2.TXT ",   "INV_*.TXT",      "INV_?.TXT",
                                       "INV_3:4.TXT", "INV_a\\b.TXT", "SHOP\\..\\x.txt"};
  const fs::path in = prefix.host(std::string(kStore) + "in");
  const fs::path reject = prefix.host(std::string(kStore) + "reject");
  for (const auto& name : names) std::ofstream(in / name) << name;
  drop("INV_9.TXT");
  Spooler s = spooler();
  std::vector<std::string> handled;
  for (size_t i = 0; i <= names.size(); ++i) handled.push_back(s.pollOnce().name);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);

  for (const auto& name : names) {
    EXPECT_EQ(std::count(handled.begin(), handled.end(), name), 1) << name;
    EXPECT_FALSE(fs::exists(in / name)) << name;
    EXPECT_EQ(readHostFile(reject / name), name);
    EXPECT_EQ(readHostFile(reject / common::RejectLogName(name)),
              std::string(tresk::kNotPlainName) + "\r\n")
        << name;
  }
  EXPECT_EQ(commandLines, std::vector<std::string>{"C:\\KEL\\Melvane.exe INV_9.TXT"});
  EXPECT_EQ(whereIs("INV_9.TXT"), "out");
  // Nothing half-written is left.
  for (const auto& e : fs::directory_iterator(reject))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  EXPECT_TRUE(reports.empty());
}

// Failures are reported (status, tray, log file) without a box that waits, once per request,
// and the queue goes on.
TEST_F(SpoolerTest, ARequestThatCannotBeClaimedIsReportedOnceAndDoesNotBlockTheQueue) {
  fs::remove(prefix.host(std::string(kStore) + "temp"));
  drop("INV_1.TXT");
  drop("TICK2.TXT");
  Spooler s = spooler();
  auto r = s.pollOnce();
  EXPECT_EQ(r.outcome, PollOutcome::Failed);
  EXPECT_EQ(r.name, "INV_1.TXT");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "Attempt to Delete File \\\\SRV\\VOXHUB\\tresk1\\in\\INV_1.TXT Failed\r\n"
            "Error: 76 - Path not found");
  EXPECT_EQ(s.pollOnce().name, "TICK2.TXT");
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(whereIs("INV_1.TXT"), "in");
  EXPECT_TRUE(ui.messages.empty());
  // The spooler's own log file holds it too, on one line.
  const std::string log = prefix.readFile(s.logPath());
  EXPECT_NE(
      log.find("Attempt to Delete File \\\\SRV\\VOXHUB\\tresk1\\in\\INV_1.TXT Failed  Error: 76"),
      std::string::npos)
      << log;
}

TEST_F(SpoolerTest, ARequestThatCannotBeRejectedIsReportedOnce) {
  fs::remove(prefix.host(std::string(kStore) + "reject"));
  setPrintMode("exit:2");
  drop("INV_1.TXT");
  drop("TICK1.TXT");
  drop("ZZZ.TXT");
  Spooler s = spooler();

  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Failed);
  EXPECT_EQ(whereIs("INV_1.TXT"), "temp");
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Failed);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Failed);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], "\r\nError: 76 - Path not found\r\nRetVal = 2\r\nReason: INV_1.TXT: " +
                            std::string(tresk::kPrintProgramFailed) + "2");
  EXPECT_EQ(reports[1], "\r\nError: 76 - Path not found\r\nReason: TICK1.TXT: " +
                            std::string(tresk::kUnknownKind));
  EXPECT_EQ(whereIs("TICK1.TXT"), "in");
  EXPECT_EQ(whereIs("ZZZ.TXT"), "in");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpoolerTest, ReplacesAnEarlierRejectOfTheSameName) {
  prefix.writeFile(at("reject", "INV_1.TXT"), "old");
  prefix.writeFile(at("reject", "INV_1.log"), "an older reason\r\n");
  prefix.writeFile(at("reject", "x.TXT"), "old");
  setPrintMode("exit:2");
  drop("INV_1.TXT", "new");
  drop("x.TXT", "new");
  Spooler s = spooler();
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Rejected);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Rejected);
  EXPECT_EQ(prefix.readFile(at("reject", "INV_1.TXT")), "new");
  EXPECT_EQ(prefix.readFile(at("reject", "x.TXT")), "new");
  // The older log is no reason of this run: the new reason replaces it, and no hidden
  // half-written log is left behind.
  EXPECT_EQ(prefix.readFile(at("reject", "INV_1.log")),
            std::string(tresk::kPrintProgramFailed) + "2\r\n");
  EXPECT_EQ(prefix.readFile(at("reject", "x.log")), std::string(tresk::kUnknownKind) + "\r\n");
  for (const auto& e : fs::directory_iterator(prefix.host(std::string(kStore) + "reject")))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpoolerTest, PathsAreJoinedToTheStoreFolderEvenWhenItHoldsInOrTemp) {
  const std::string store = "\\\\SRV\\in\\temp\\in\\";
  for (const char* sub : {"in", "temp", "reject"}) fs::create_directories(prefix.host(store + sub));
  prefix.writeFile(store + "in\\INV_1.TXT", "a");
  prefix.writeFile(store + "in\\odd.txt", "b");
  Spooler s([](std::string_view) { return 2; });
  s.setStoreFolder(store);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Rejected);
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Rejected);
  EXPECT_EQ(prefix.readFile(store + "reject\\INV_1.TXT"), "a");
  EXPECT_EQ(prefix.readFile(store + "reject\\odd.txt"), "b");
}

TEST_F(SpoolerTest, WithoutAStoreFolderNothingIsTouched) {
  prefix.writeFile("C:\\in\\INV_1.TXT", "x");
  Spooler s = spooler();
  s.setStoreFolder("");
  EXPECT_EQ(s.pollOnce().outcome, PollOutcome::Idle);
  EXPECT_TRUE(platform::fileExists("C:\\in\\INV_1.TXT"));
  EXPECT_TRUE(commandLines.empty());
}

}  // namespace
