#include "programs/printer/modMelvane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "programs/printer/screen.h"
#include "programs/printer/unattended_ui.h"
#include "reports/report_output.h"
#include "testing/print_harness.h"
#include "testing/programs.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"
#include "testing/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PrivateCups;

constexpr const char* kStore = "\\\\KELSRV\\VOXHUB\\tresk2\\";

// The sample workstation with its store folder; requests are put into "temp\" as the spooler does.
class MelvaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::makeSamplePrefix(prefix)); }

  std::string store(const std::string& sub, const std::string& name) const {
    return kStore + sub + "\\" + name;
  }

  // Puts a sample request (from the VOXHUB share) or the given text into "temp\".
  void stageSample(const std::string& name, const std::string& share = "\\\\KELSRV\\VOXHUB\\") {
    ASSERT_TRUE(platform::copyFile(share + name, store("temp", name), false));
  }
  void stage(const std::string& name, const std::string& text) {
    prefix.writeFile(store("temp", name), text);
  }

  // Runs the built print program as the spooler does where there is no display at all; returns
  // its exit code. What it wrote to standard error is kept in `said`.
  int runMelvane(const std::string& name, const std::string& cupsServer = {},
                 std::map<std::string, std::string> env = {}, int timeoutMs = 120000,
                 const std::string& program = KEL_MELVANE) {
    env.try_emplace("QT_QPA_PLATFORM", "");
    env.try_emplace("DISPLAY", "");
    env.try_emplace("WAYLAND_DISPLAY", "");
    if (!cupsServer.empty()) env["CUPS_SERVER"] = cupsServer;
    return testing_support::runProgram(program, {name}, prefix, env, timeoutMs, &said);
  }

  // The sample invoice with the "H" record's terminal number (its 28th field) replaced.
  std::string invoiceForTerminal(const std::string& terminal) {
    std::string body = prefix.readFile("\\\\KELSRV\\VOXHUB\\INV_100234.TXT");
    const size_t h = body.find("\nH\t") + 1;
    size_t at = h;
    for (int field = 1; field < 28; ++field) at = body.find('\t', at) + 1;
    body.replace(at, body.find('\t', at) - at, terminal);
    return body;
  }

  std::string rejectLog(const std::string& name) const {
    auto lines = platform::readTextLines(store("reject", name.substr(0, name.size() - 4) + ".log"));
    return lines && !lines->empty() ? (*lines)[0] : std::string("<no log>");
  }

  testing_support::TempPrefix prefix;
  std::string said;  // standard error of the last run
};

// Each kind goes to the terminal's printer for it: invoices and cash receipts print one job per
// named copy, a shop receipt one job of all its copies. Without any display: printing needs none.
// Each job, and the PDF it carries, is named after the request and its copy; the export after
// the request.
TEST_F(MelvaneTest, PrintsEachKindOnTheTerminalsQueueAndFilesItInOut) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;
  for (const char* q : {"Invoices", "Receipts", "ShopReceipts"}) cups.addQueue(q);
  struct Case {
    const char* name;
    const char* sample;  // where the sample lies on the VOXHUB share
    const char* queue;
    std::vector<size_t> copiesPerJob;
    std::vector<const char*> copyNames;
    std::vector<const char*> jobNames;
    const char* pdf;  // the PDF export the request asks for, or nullptr
    const char* pdfTitle;
  } cases[] = {
      {"INV_100234.TXT",
       "\\\\KELSRV\\VOXHUB\\",
       "Invoices",
       {1, 1},
       {"CUSTOMER COPY", "STORE COPY"},
       {"INV_100234 CUSTOMER COPY", "INV_100234 STORE COPY"},
       "\\\\KELSRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_100234.PDF",
       "INV_100234"},
      {"INV_100240.TXT",
       "\\\\KELSRV\\VOXHUB\\",
       "Receipts",
       {1, 1, 1},
       {},
       {"INV_100240 CUSTOMER COPY", "INV_100240 STORE COPY", "INV_100240 FILE COPY"},
       nullptr,
       nullptr},
      {"SHOPR1001.TXT",
       nullptr,
       "ShopReceipts",
       {2},
       {},
       {"SHOPR1001"},
       "\\\\KELSRV\\KELLINK\\KEL2\\tresk\\shoprec\\SHOPR1001.PDF",
       "SHOPR1001"},
  };
  for (const auto& c : cases) {
    if (c.sample) stageSample(c.name, c.sample);  // shop samples already wait in "temp\"
    EXPECT_EQ(runMelvane(c.name, cups.server()), melvane::kExitFiled)
        << c.name << ": " << rejectLog(c.name);
    auto jobs = cups.waitForJobs(c.queue, c.copiesPerJob.size());
    ASSERT_EQ(jobs.size(), c.copiesPerJob.size()) << c.name;
    EXPECT_EQ(cups.jobNames(c.queue),
              std::vector<std::string>(c.jobNames.begin(), c.jobNames.end()))
        << c.name;
    for (size_t j = 0; j < jobs.size(); ++j) {
      EXPECT_EQ(jobs[j].documents().size(), c.copiesPerJob[j]) << c.name << " job " << j;
      for (const auto& document : jobs[j].documents())
        EXPECT_EQ(testing_support::pdfTitle(document), c.jobNames.at(j)) << c.name;
      if (j < c.copyNames.size()) {
        EXPECT_NE(testing_support::pdfText(jobs[j].documents().at(0)).find(c.copyNames[j]),
                  std::string::npos);
      }
    }
    EXPECT_TRUE(platform::fileExists(store("out", c.name))) << c.name;
    EXPECT_FALSE(platform::fileExists(store("temp", c.name))) << c.name;
    if (c.pdf) {
      ASSERT_TRUE(platform::fileExists(c.pdf)) << c.pdf;
      EXPECT_EQ(testing_support::pdfTitle(prefix.readFile(c.pdf)), c.pdfTitle);
    }
  }
}

TEST_F(MelvaneTest, BadRequestsExitNonZeroWithTheReasonInTheRejectLog) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no request file at all
    const char* reason;
  } cases[] = {
      {"INV_1.TXT", "*\t0\t0\t1\t0\tI\t0\r\nH\tSHORT\r\n", " Header Record"},
      {"INV_2.TXT", "*\t0\t0\t1\t0\tI\r\n", melvane::kShortFirstLine},
      {"INV_3.TXT", "*\t0\t0\t1\t0\tX\t0\r\n", "Unknown report layout"},
      {"INV_4.TXT", "*\t0\t0\t1\t0\tI\t0\t../2\r\n", "Invalid data set number"},
      {"INV_5.TXT", "*\t0\t0\t9\t0\tI\t0\r\n", " Transaction Header Record"},
      {"INV_6.txt", nullptr, "File not found"},
      // Something that stands there but is no request says what it is.
      {"INV_7.TXT", nullptr, "INV_7.TXT is larger than 16 MB"},
      {"INV_8.TXT", nullptr, "INV_8.TXT is a folder, not a file"},
      {"SHOPX1.TXT", "*\t0\t0\t1\t0\tI\t0\r\n", "Unknown report layout"},
      {"TICK_1.TXT", "*\r\n", "Unknown report layout"},
  };
  {
    std::ofstream(prefix.host(store("temp", "INV_7.TXT")));
    fs::resize_file(prefix.host(store("temp", "INV_7.TXT")), 2ull << 30);  // sparse
    fs::create_directory(prefix.host(store("temp", "INV_8.TXT")));
  }
  for (const auto& c : cases) {
    if (c.text) stage(c.name, c.text);
    EXPECT_EQ(runMelvane(c.name), melvane::kExitRejected) << c.name;
    EXPECT_NE(rejectLog(c.name).find(c.reason), std::string::npos)
        << c.name << ": " << rejectLog(c.name);
    EXPECT_FALSE(platform::fileExists(store("out", c.name))) << c.name;
    // The request stays in "temp\" for the spooler to reject; its log never replaces it.
    if (c.text) {
      EXPECT_TRUE(platform::fileExists(store("temp", c.name))) << c.name;
    }
  }
}

// Under the spooler nobody is watching: the message a person would have seen goes to the reject
// log (and standard error) and the run ends at once with 2, showing no window.
TEST_F(MelvaneTest, MissingPrinterTableOrSettingsRejectWithoutAMessageBox) {
  testing_support::RecordingUi ui;
  ASSERT_TRUE(platform::deleteFile("\\\\KELSRV\\KELLINK\\KEL2\\KELPRINTERS"));
  stageSample("INV_100235.TXT");
  EXPECT_EQ(melvane::Main("INV_100235.TXT"), melvane::kExitRejected);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(rejectLog("INV_100235.TXT"), "Printer Assignment File Not Found!  Run Dorrin.exe ");
  EXPECT_TRUE(platform::fileExists(store("temp", "INV_100235.TXT")));

  // The built program, with the settings file gone too: no store to log to, so standard error.
  fs::remove(prefix.host(platform::tempFolder() + "KelCatalog.ini"));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(testing_support::runProgram(KEL_MELVANE, {"INV_100235.TXT"}, prefix, {}, 20000),
            melvane::kExitRejected);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

// A reprint finds its name taken in "out\": it is filed under the first free number, and
// nothing in "out\" is replaced.
TEST_F(MelvaneTest, AReprintIsFiledUnderTheFirstFreeNumber) {
  prefix.writeFile(store("out", "INV_100234.TXT"), "first");
  prefix.writeFile(store("out", "INV_100234_2.TXT"), "third");
  for (const char* expected : {"INV_100234_1.TXT", "INV_100234_3.TXT"}) {
    stage("INV_100234.TXT", expected);
    EXPECT_TRUE(melvane::FileInOut(kStore, "INV_100234.TXT")) << expected;
    EXPECT_EQ(prefix.readFile(store("out", expected)), expected);
    EXPECT_FALSE(platform::fileExists(store("temp", "INV_100234.TXT")));
  }
  EXPECT_EQ(prefix.readFile(store("out", "INV_100234.TXT")), "first");
  EXPECT_EQ(prefix.readFile(store("out", "INV_100234_2.TXT")), "third");
  stage("SHOPR1", "no extension");
  prefix.writeFile(store("out", "SHOPR1"), "taken");
  EXPECT_TRUE(melvane::FileInOut(kStore, "SHOPR1"));
  EXPECT_EQ(prefix.readFile(store("out", "SHOPR1_1")), "no extension");
  // Nothing to move: false, and nothing is made up in "out\".
  EXPECT_FALSE(melvane::FileInOut(kStore, "INV_9.TXT"));
}

TEST_F(MelvaneTest, NoCommandLineIsNothingToDo) {
  testing_support::RecordingUi ui;
  EXPECT_EQ(melvane::Main(""), melvane::kExitFiled);
  EXPECT_TRUE(ui.messages.empty());
}

// A printer that cannot be used, where nobody could choose another (no display): the run ends at
// once, and the reason names the terminal's printer and why, in the reject log and on standard
// error. An empty or non-numeric terminal reads as 0, whose printer is always chosen in a dialog.
TEST_F(MelvaneTest, WithoutADisplayAPrinterThatCannotBeUsedFailsAtOnceSayingWhich) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;  // a scheduler without the sample's queues
  const std::string noScheduler = (prefix.root() / "no-scheduler.sock").string();
  const std::string noQueue = "The printer \"Invoices\" of terminal 5 cannot be used: ";
  const std::string noDisplay = "; there is no display to choose a printer on";
  struct Case {
    const char* terminal;
    std::string server;
    std::string reason;
  } cases[] = {
      {"5", cups.server(),
       noQueue + "there is no print queue \"Invoices\" at the print scheduler " + cups.server() +
           noDisplay},
      {"5", noScheduler, noQueue + "no print scheduler answers at " + noScheduler + noDisplay},
      {"0", cups.server(), "The request names no terminal (\"0\")" + noDisplay},
      {"", cups.server(), "The request names no terminal (\"0\")" + noDisplay},
      {"abc", noScheduler, "The request names no terminal (\"0\")" + noDisplay},
  };
  for (const auto& c : cases) {
    stage("INV_100234.TXT", invoiceForTerminal(c.terminal));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runMelvane("INV_100234.TXT", c.server, {}, 60000), melvane::kExitRejected)
        << c.terminal << ": " << said;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(rejectLog("INV_100234.TXT"), c.reason) << "terminal \"" << c.terminal << "\"";
    EXPECT_NE(said.find("Melvane: INV_100234.TXT: " + c.reason), std::string::npos) << said;
    EXPECT_FALSE(platform::fileExists(store("out", "INV_100234.TXT")));
    EXPECT_TRUE(platform::fileExists(store("temp", "INV_100234.TXT")));
    EXPECT_TRUE(cups.jobNames("Invoices").empty());
  }
}

// On a screen the printer is asked for, and said so at once on standard error; with nobody to
// answer, the dialog closes after its time limit, and that is a cancelled print, not a success,
// whose reason names the printer that could not be used.
TEST_F(MelvaneTest, OnAScreenAnUnansweredPrintDialogIsACancelledPrintNamingThePrinter) {
  testing_support::VirtualDisplay display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();
  platform::SaveSetting(melvane::kSettingsApp, melvane::kSettingsSection,
                        melvane::kDialogTimeoutKey, "1");
  const std::string noScheduler = (prefix.root() / "no-scheduler.sock").string();
  stageSample("INV_100234.TXT");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(runMelvane("INV_100234.TXT", noScheduler, {{"DISPLAY", display.name()}}, 60000),
            melvane::kExitRejected)
      << said;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  const std::string why =
      "the printer \"Invoices\" of terminal 5 cannot be used: no print "
      "scheduler answers at " +
      noScheduler;
  EXPECT_EQ(rejectLog("INV_100234.TXT"), std::string(reports::kPrintingCancelledText) + "; " + why);
  EXPECT_NE(said.find("Melvane: " + why + "; asking for a printer"), std::string::npos) << said;
  EXPECT_FALSE(platform::fileExists(store("out", "INV_100234.TXT")));
  EXPECT_TRUE(platform::fileExists(store("temp", "INV_100234.TXT")));
}

// The print scheduler's client library is loaded when printing needs it: one that cannot be
// loaded, or lacks what printing calls, is a printer that cannot be used, saying why, and the
// request stays in "temp\".
TEST_F(MelvaneTest, AnUnusablePrintSchedulerLibraryIsAPrinterThatCannotBeUsedSayingWhy) {
  const fs::path libraries = prefix.root() / "libraries";
  fs::create_directories(libraries);
  std::ofstream(libraries / "libcups.so.2").put('\n');
  stageSample("INV_100234.TXT");
  EXPECT_EQ(runMelvane("INV_100234.TXT", {}, {{"LD_LIBRARY_PATH", libraries.string()}}, 60000),
            melvane::kExitRejected)
      << said;
  EXPECT_EQ(
      rejectLog("INV_100234.TXT")
          .rfind("The printer \"Invoices\" of terminal 5 cannot be used: the print scheduler's "
                 "client library libcups.so.2 cannot be loaded (" +
                     (libraries / "libcups.so.2").string(),
                 0),
      0u)
      << rejectLog("INV_100234.TXT");
  EXPECT_TRUE(platform::fileExists(store("temp", "INV_100234.TXT")));
  EXPECT_FALSE(platform::fileExists(store("out", "INV_100234.TXT")));
}

// On a screen the windows come from a module beside the program. A program without it prints
// as where there is no screen, and says why no printer can be asked for.
TEST_F(MelvaneTest, OnAScreenWithoutItsWindowsModuleItRunsAsWithoutAScreenSayingWhy) {
  testing_support::VirtualDisplay display;
  if (!display.started()) GTEST_SKIP() << "no virtual X display: " << display.failure();
  const fs::path alone = prefix.root() / "alone" / "Melvane";
  fs::create_directories(alone.parent_path());
  fs::copy_file(KEL_MELVANE, alone);
  const std::string noScheduler = (prefix.root() / "no-scheduler.sock").string();
  stageSample("INV_100234.TXT");
  EXPECT_EQ(runMelvane("INV_100234.TXT", noScheduler, {{"DISPLAY", display.name()}}, 60000,
                       alone.string()),
            melvane::kExitRejected)
      << said;
  const std::string module = (alone.parent_path() / melvane::kScreenModule).string();
  EXPECT_NE(said.find("Melvane: the windows module " + module + " cannot be loaded"),
            std::string::npos)
      << said;
  EXPECT_EQ(rejectLog("INV_100234.TXT"),
            "The printer \"Invoices\" of terminal 5 cannot be used: no print scheduler answers "
            "at " +
                noScheduler + "; " + melvane::kNoDisplayToChoose);
  EXPECT_TRUE(platform::fileExists(store("temp", "INV_100234.TXT")));
}

}  // namespace
