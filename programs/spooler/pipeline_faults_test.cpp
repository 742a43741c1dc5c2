// The document pipeline under real use and abuse: the built Tresk serving a store with the real
// print program (printing to a private print scheduler) or the stand-in, one fault at a time.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mount.h>
#include <thread>

#include "common/store_folder.h"
#include "platform/registry.h"
#include "programs/spooler/pipeline_harness.h"
#include "programs/spooler/spooler.h"
#include "programs/spooler/tresk_test_fixture.h"
#include "testing/print_harness.h"
#include "testing/helpers.h"

namespace {

using testing_support::readHostFile;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sample invoice (terminal 5) moved to data set 1, the harness's link root.
std::string sampleInvoice() {
  std::string body = readHostFile(fs::path(KEL_SOURCE_DIR) / "samples/store/VOXHUB/INV_100234.TXT");
  const size_t end = body.find('\r');
  const size_t tab = body.rfind('\t', end);
  return body.replace(tab + 1, end - tab - 1, "1");
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// One workstation with the real print program; `printers` false leaves KELPRINTERS out.
struct RealPipeline {
  static tresk_test::PipelineHarness::Options withMelvane(tresk_test::PipelineHarness::Options o) {
    o.printProgram = KEL_MELVANE;
    o.workstations = 1;
    return o;
  }
  explicit RealPipeline(tresk_test::PipelineHarness::Options options, bool printers = true)
      : harness(withMelvane(std::move(options))) {
    links = harness.addShare("KELLINK");
    for (const char* sub : {"KEL1/tresk/invoice", "KEL1/tresk/shoprec"})
      fs::create_directories(links / sub);
    if (printers)
      std::ofstream(links / "KEL1" / "KELPRINTERS", std::ios::binary)
          << "5|Invoices|Receipts|ShopReceipts|PicTickets|\r\n";
    harness.env()["KEL_TRESK_POLL_MS"] = "100";
  }
  std::string reason(const std::string& name) const {
    return readHostFile(harness.store("reject") / common::RejectLogName(name));
  }
  tresk_test::PipelineHarness harness;
  fs::path links;
};

// A missing printer assignment file: the print program ends at once with 2 and no window, its
// message is the reason in "reject\", and the spooler goes on with the next request.
TEST(PipelineFaults, MissingPrinterTableRejectsAtOnceAndThePollGoesOn) {
  RealPipeline p({}, /*printers=*/false);
  ASSERT_TRUE(p.harness.startSpoolers());
  p.harness.drop("INV_1.TXT", sampleInvoice());
  p.harness.drop("INV_2.TXT", sampleInvoice());
  ASSERT_TRUE(p.harness.waitUntilServed({"INV_1.TXT", "INV_2.TXT"}, 60s));
  EXPECT_TRUE(p.harness.spoolersRunning());
  for (const char* name : {"INV_1.TXT", "INV_2.TXT"}) {
    EXPECT_EQ(p.harness.placeOf(name), "reject") << name;
    EXPECT_EQ(p.reason(name), "Printer Assignment File Not Found!  Run Dorrin.exe \r\n") << name;
  }
}

// The store the spooler's store box saved, on a catalog share other than "VOXHUB": the print
// program finds each request where the spooler claimed it; the same name three times gives three
// prints and three files in "out\".
TEST(PipelineFaults, AnotherStoreAndShareAndThreeReprintsPrintAndFile) {
  if (!testing_support::PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  testing_support::PrivateCups cups;
  cups.addQueue("Invoices");
  tresk_test::PipelineHarness::Options options;
  options.catalogShare = "VOXSHOP";
  options.storeNumber = "3";
  RealPipeline p(options);
  p.harness.env()["CUPS_SERVER"] = cups.server();
  // The store box's choice, saved for the workstation's user (Directory alone would give "1").
  platform::SaveSetting("Tresk", "Tresk\\Settings", "Directory", "3");
  ASSERT_TRUE(p.harness.startSpoolers());
  for (int i = 0; i < 3; ++i) {
    p.harness.drop("INV_7.TXT", sampleInvoice());
    ASSERT_TRUE(p.harness.waitUntilServed({"INV_7.TXT"}, 60s)) << i;
  }
  EXPECT_EQ(cups.waitForJobs("Invoices", 6).size(), 6u);  // two named copies each
  for (const char* name : {"INV_7.TXT", "INV_7_1.TXT", "INV_7_2.TXT"})
    EXPECT_TRUE(fs::exists(p.harness.store("out") / name)) << name;
  EXPECT_TRUE(fs::is_empty(p.harness.store("reject")));
}

// A spooler killed with its print program: the leftover in "temp\" is unlocked, so the next
// request of that name is served and the leftover is in "reject\" with its reason.
TEST(PipelineFaults, ARequestLeftByAKilledSpoolerIsRecovered) {
  tresk_test::PipelineHarness::Options options;
  options.printProgram = KEL_FAKE_PRINT;
  options.workstations = 1;
  options.env = {{"KEL_TRESK_POLL_MS", "100"}, {"KEL_FAKE_PRINT_SLEEP_MS", "60000"}};
  tresk_test::PipelineHarness harness(options);
  ASSERT_TRUE(harness.startSpoolers());
  harness.drop("INV_1.TXT", "first");
  ASSERT_TRUE(waitFor([&] { return harness.placeOf("INV_1.TXT") == "temp"; }, 30s));
  harness.spooler(0).killHard();
  harness.stopSpoolers();

  harness.env()["KEL_FAKE_PRINT_SLEEP_MS"] = "0";
  ASSERT_TRUE(harness.startSpoolers());
  harness.drop("INV_1.TXT", "second");
  ASSERT_TRUE(waitFor([&] { return harness.placeOf("INV_1.TXT") == "out+reject"; }, 30s))
      << harness.placeOf("INV_1.TXT");
  EXPECT_EQ(readHostFile(harness.store("out") / "INV_1.TXT"), "second");
  EXPECT_EQ(readHostFile(harness.store("reject") / "INV_1.TXT"), "first");
  EXPECT_EQ(readHostFile(harness.store("reject") / "INV_1.log"),
            std::string(tresk::kLeftInTemp) + "\r\n");
}

// One of two workstations dies with its print program in the middle of a request. The request
// is left in "temp\" with nobody holding it: the other workstation's spooler files it in
// "reject\" with its reason by itself, and every other request is printed once.
TEST(PipelineFaults, ARequestLeftByASpoolerKilledWithItsPrintProgramIsRejectedByTheOther) {
  tresk_test::PipelineHarness::Options options;
  options.printProgram = KEL_FAKE_PRINT;
  tresk_test::PipelineHarness harness(options);
  const fs::path log = harness.prefixRoot(0) / "print.log";
  harness.env() = {{"KEL_TRESK_POLL_MS", "100"},
                   {"KEL_FAKE_PRINT_LOG", log.string()},
                   {"KEL_FAKE_PRINT_SLEEP_MS", "60000"}};
  ASSERT_TRUE(harness.startSpooler(0));
  harness.drop("INV_1.TXT", "first");
  ASSERT_TRUE(waitFor([&] { return harness.placeOf("INV_1.TXT") == "temp"; }, 30s));

  harness.env()["KEL_FAKE_PRINT_SLEEP_MS"] = "0";
  ASSERT_TRUE(harness.startSpooler(1));
  std::vector<std::string> names{"INV_1.TXT"};
  for (int i = 2; i <= 6; ++i) {
    names.push_back("INV_" + std::to_string(i) + ".TXT");
    harness.drop(names.back(), "request");
  }
  ASSERT_TRUE(waitFor([&] { return harness.placeOf("INV_6.TXT") == "out"; }, 30s));
  EXPECT_EQ(harness.placeOf("INV_1.TXT"), "temp");  // still held by the first workstation

  harness.spooler(0).killHard();
  ASSERT_TRUE(harness.waitUntilServed(names, 30s)) << harness.placeOf("INV_1.TXT");
  EXPECT_TRUE(harness.spooler(1).running());
  harness.stopSpoolers();

  EXPECT_EQ(harness.placeOf("INV_1.TXT"), "reject");
  EXPECT_EQ(readHostFile(harness.store("reject") / "INV_1.TXT"), "first");
  EXPECT_EQ(readHostFile(harness.store("reject") / "INV_1.log"),
            std::string(tresk::kLeftInTemp) + "\r\n");
  std::map<std::string, int> runsOf;
  for (const auto& run : tresk_test::readPrintLog(log)) ++runsOf[run.argument];
  for (const auto& name : names) {
    EXPECT_EQ(runsOf[name], 1) << name;
    if (name != "INV_1.TXT") {
      EXPECT_EQ(harness.placeOf(name), "out") << name;
    }
  }
}

// Names that no Windows path can carry, dropped among requests: each is in "reject\" under its
// exact name with its reason, none is printed, and the requests around them are.
TEST(PipelineFaults, NamesThatAreNoPlainFileNamesAreRejectedWithTheirReason) {
  tresk_test::PipelineHarness::Options options;
  options.printProgram = KEL_FAKE_PRINT;
  tresk_test::PipelineHarness harness(options);
  const fs::path log = harness.prefixRoot(0) / "print.log";
  harness.env() = {{"KEL_TRESK_POLL_MS", "20"}, {"KEL_FAKE_PRINT_LOG", log.string()}};
  const std::vector<std::string> odd{" INV_1.TXT", "INV_2.TXT ",  "INV_*.TXT",
                                     "INV_?.TXT",  "INV_3:4.TXT", "INV_a\\b.TXT"};
  for (const auto& name : odd) harness.drop(name, name);
  harness.drop("INV_5.TXT", "request");
  ASSERT_TRUE(harness.startSpoolers());
  std::vector<std::string> all = odd;
  all.push_back("INV_5.TXT");
  ASSERT_TRUE(harness.waitUntilServed(all, 30s));
  harness.stopSpoolers();

  for (const auto& name : odd) {
    EXPECT_EQ(harness.placeOf(name), "reject") << name;
    EXPECT_EQ(readHostFile(harness.store("reject") / name), name);
    EXPECT_EQ(readHostFile(harness.store("reject") / common::RejectLogName(name)),
              std::string(tresk::kNotPlainName) + "\r\n")
        << name;
  }
  EXPECT_EQ(harness.placeOf("INV_5.TXT"), "out");
  const auto runs = tresk_test::readPrintLog(log);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argument, "INV_5.TXT");
}

long peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// What is no request is rejected with its reason, unopened: nothing outside the store is read,
// copied or changed, and a huge sparse file costs no memory.
TEST(PipelineFaults, FifoLinkFolderAndHugeFileAreRejectedUnopened) {
  tresk_test::PipelineHarness::Options options;
  options.printProgram = KEL_FAKE_PRINT;
  options.workstations = 1;
  options.env = {{"KEL_TRESK_POLL_MS", "100"}};
  tresk_test::PipelineHarness harness(options);
  const fs::path outside = harness.prefixRoot(0) / "outside.txt";
  std::ofstream(outside) << "not the store's";
  const fs::path in = harness.store("in");
  ASSERT_EQ(::mkfifo((in / "INV_fifo.TXT").c_str(), 0600), 0);
  fs::create_symlink(outside, in / "INV_link.TXT");
  fs::create_directory(in / "INV_folder.TXT");
  {
    std::ofstream(in / "INV_huge.TXT");
    fs::resize_file(in / "INV_huge.TXT", 2ull << 30);
  }
  ASSERT_TRUE(harness.startSpoolers());
  const std::vector<std::string> names{"INV_fifo.TXT", "INV_link.TXT", "INV_folder.TXT",
                                       "INV_huge.TXT"};
  ASSERT_TRUE(harness.waitUntilServed(names, 30s));
  const long peak = peakMemoryKb(harness.spooler(0).pid());
  harness.stopSpoolers();

  const std::string reasons[] = {"Not a regular file: a FIFO, device or socket",
                                 "Not a regular file: a symbolic link",
                                 "Not a regular file: a folder", tresk::kTooLarge};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(harness.placeOf(names[i]), "reject") << names[i];
    EXPECT_EQ(readHostFile(harness.store("reject") / common::RejectLogName(names[i])),
              reasons[i] + "\r\n");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(harness.store("reject") / "INV_fifo.TXT")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(harness.store("reject") / "INV_link.TXT")));
  EXPECT_EQ(readHostFile(outside), "not the store's");
  EXPECT_TRUE(tresk_test::readPrintLog(harness.prefixRoot(0) / "print.log").empty());
  EXPECT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak, 200 * 1024) << "kB";  // the sanitizer's own bookkeeping would not fit
#endif
}

// A store whose reject folder cannot take anything: a small full file system where this test may
// mount one, else a reject "folder" that is a file. Nothing is lost, and every reason is in a
// place a person reads: the spooler's log file on the workstation.
TEST(PipelineFaults, AFullStoreLosesNothingAndReportsEveryReason) {
  RealPipeline p({}, /*printers=*/false);
  const fs::path reject = p.harness.store("reject");
  bool mounted = ::mount("tmpfs", reject.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64") == 0;
  // Unmounted however the test ends, before the prefix is removed.
  struct Unmount {
    const fs::path& at;
    bool& mounted;
    ~Unmount() {
      if (mounted) ::umount2(at.c_str(), MNT_DETACH);
      mounted = false;
    }
  } unmount{reject, mounted};
  if (mounted) {
    std::ofstream filler(reject / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  } else {
    fs::remove(reject);
    std::ofstream(reject) << "in the way";
  }
  ASSERT_TRUE(p.harness.startSpoolers());
  p.harness.drop("INV_1.TXT", sampleInvoice());
  p.harness.drop("TICK1.TXT", "no known kind");
  const fs::path log = p.harness.spoolerLog(0);
  const bool reported = waitFor(
      [&] {
        const std::string text = readHostFile(log);
        return text.find("INV_1.TXT") != std::string::npos &&
               text.find("TICK1.TXT") != std::string::npos;
      },
      60s);
  EXPECT_TRUE(p.harness.spoolersRunning());
  p.harness.stopSpoolers();
  const std::string text = readHostFile(log);
  std::map<std::string, std::string> places;
  for (const char* name : {"INV_1.TXT", "TICK1.TXT"}) places[name] = p.harness.placeOf(name);
  const bool onTmpfs = mounted;
  if (mounted) ::umount2(reject.c_str(), MNT_DETACH);
  mounted = false;
  ASSERT_TRUE(reported) << text << (onTmpfs ? " (full tmpfs)" : " (reject is a file)");
  // The print program's own reason and the spooler's.
  EXPECT_NE(text.find("Printer Assignment File Not Found!"), std::string::npos) << text;
  EXPECT_NE(text.find(tresk::kUnknownKind), std::string::npos) << text;
  for (const auto& [name, at] : places)
    EXPECT_TRUE(at == "in" || at == "temp" || at == "reject") << name << " is in: " << at;
}

}  // namespace
