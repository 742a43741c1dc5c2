// Two workstations serve one store folder with whatever print program is linked in as
// "C:\KEL\Melvane": the fake print program by default, which succeeds, fails or is killed at
// random, or the program named by $KEL_PIPELINE_PRINT_PROGRAM. Afterwards every request must
// be in exactly one of "out\" and "reject\", and no request may have been printed twice. The fake's
// random outcomes come from a seed that the test prints; $KEL_PIPELINE_SEED repeats a run.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <fstream>
#include <sstream>

#include "common/store_folder.h"
#include "programs/spooler/pipeline_harness.h"
#include "programs/spooler/tresk_test_fixture.h"
#include "testing/print_harness.h"

namespace {

namespace fs = std::filesystem;

struct Request {
  std::string name;
  bool known;  // of kind "INV_" or "SHOP"
};

// Valid and malformed names of every kind, `count` in all.
std::vector<Request> makeRequests(int count) {
  std::vector<Request> out;
  for (int i = 0; static_cast<int>(out.size()) < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 12) {
      case 0: out.push_back({"INV_" + n + ".TXT", true}); break;
      case 1: out.push_back({"SHOPR" + n + ".TXT", true}); break;
      case 2: out.push_back({"SHOPQ" + n + ".txt", true}); break;
      case 3: out.push_back({"INV_" + n + " copy.Txt", true}); break;
      case 4: out.push_back({"inv_" + n + ".txt", false}); break;  // kinds are case-sensitive
      case 5: out.push_back({"TICK" + n + ".TXT", false}); break;
      case 6: out.push_back({"Pick" + n + ".TXT", false}); break;
      case 7: out.push_back({n + ".txt", false}); break;  // shorter than a kind
      case 8: out.push_back({"INV" + n + ".TXT", false}); break;
      case 9: out.push_back({"Shop" + n + ".TXT", false}); break;
      case 10: out.push_back({"INV_" + n + ".TXT", true}); break;
      case 11: out.push_back({"SHOPR" + n + " in temp.TXT", true}); break;
    }
  }
  return out;
}

// The first line a print program reads: record kind, five fields, the layout letter "I".
std::string requestBody(const Request& r) {
  return std::string("*\t0\t0\t0\t0\t") + (r.name.rfind("SHOP", 0) == 0 ? "R" : "I") + "\t0\r\n";
}

TEST(Pipeline, TwoSpoolersOnOneStoreLoseNothingAndPrintNothingTwice) {
  const char* other = std::getenv("KEL_PIPELINE_PRINT_PROGRAM");
  const bool fake = !other || !*other;
  const char* seedText = std::getenv("KEL_PIPELINE_SEED");  // to repeat a run
  const unsigned seed = seedText && *seedText
                            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device{}();

  tresk_test::PipelineHarness::Options options;
  options.printProgram = fake ? fs::path(KEL_FAKE_PRINT) : fs::path(other);
  tresk_test::PipelineHarness harness(options);
  const fs::path log = harness.prefixRoot(0) / "print.log";
  harness.env() = {{"KEL_TRESK_POLL_MS", "5"},
                   {"KEL_FAKE_PRINT_LOG", log.string()},
                   {"KEL_FAKE_PRINT_MODE", "random"},
                   {"KEL_FAKE_PRINT_SEED", std::to_string(seed)},
                   {"KEL_FAKE_PRINT_DELAY_MS", "10"}};
  ASSERT_TRUE(harness.startSpoolers());

  // Files that are no requests stay where they are; a request name no path can carry is
  // rejected.
  const std::vector<std::string> bystanders{"INV_x.TXT.part", ".INV_hidden.TXT"};
  for (const auto& b : bystanders) harness.drop(b, "not a request");
  harness.drop("INV_a\\b.TXT", "no plain name");

  // The requests arrive in batches while both spoolers poll.
  const auto requests = makeRequests(96);
  std::vector<std::string> names;
  for (size_t i = 0; i < requests.size(); ++i) {
    harness.drop(requests[i].name, requestBody(requests[i]));
    names.push_back(requests[i].name);
    if (i % 24 == 23) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  names.push_back("INV_a\\b.TXT");
  ASSERT_TRUE(harness.waitUntilServed(names, std::chrono::seconds(240)));
  EXPECT_TRUE(harness.spoolersRunning());
  harness.stopSpoolers();

  // Where every request ended, and how often each was handed to the print program.
  std::map<std::string, int> runsOf;
  std::map<std::string, std::string> planOf;
  std::map<std::string, int> runsByWorkstation;
  for (const auto& run : tresk_test::readPrintLog(log)) {
    ++runsOf[run.argument];
    planOf[run.argument] = run.plan;
    ++runsByWorkstation[run.prefix];
  }
  int out = 0, reject = 0, lost = 0, twice = 0, printedTwice = 0;
  for (const auto& r : requests) {
    const std::string at = harness.placeOf(r.name);
    if (at == "out") ++out;
    if (at == "reject") ++reject;
    if (at.empty()) ++lost;
    if (at.find('+') != std::string::npos) ++twice;
    EXPECT_TRUE(at == "out" || at == "reject")
        << r.name << " is in: " << (at.empty() ? "nothing" : at);
    if (at == "reject") {
      EXPECT_TRUE(fs::exists(harness.store("reject") / common::RejectLogName(r.name)))
          << r.name << " has no reason";
    }
    if (runsOf[r.name] > 1) ++printedTwice;
    EXPECT_LE(runsOf[r.name], 1) << r.name << " was printed " << runsOf[r.name] << " times";
    if (!r.known) {
      EXPECT_EQ(at, "reject") << r.name;
      EXPECT_EQ(runsOf[r.name], 0) << r.name << " is of no known kind and was printed";
    } else if (fake) {
      // Each request went where the print program's outcome sends it.
      ASSERT_EQ(runsOf[r.name], 1) << r.name;
      const std::string& plan = planOf[r.name];
      EXPECT_EQ(at, plan == "ok" || plan == "kill-after" ? "out" : "reject")
          << r.name << " " << plan;
      if (plan == "fail") {
        EXPECT_TRUE(fs::exists(harness.store("reject") / common::RejectLogName(r.name))) << r.name;
      }
    }
  }
  for (const auto& b : bystanders) EXPECT_EQ(harness.placeOf(b), "in") << b;
  EXPECT_EQ(harness.placeOf("INV_a\\b.TXT"), "reject");
  EXPECT_EQ(runsOf["INV_a\\b.TXT"], 0);
  if (fake) {
    EXPECT_EQ(runsByWorkstation.size(), 2u) << "both workstations should have printed";
  }

  std::cout << "pipeline: " << requests.size() << " requests, " << out << " in out, " << reject
            << " in reject, " << lost << " lost, " << twice << " in two places, " << printedTwice
            << " printed twice; runs per workstation:";
  for (const auto& [ws, n] : runsByWorkstation) std::cout << " " << n;
  std::cout << "; print program " << options.printProgram.string() << ", seed " << seed
            << std::endl;
  ::testing::Test::RecordProperty("requests", static_cast<int>(requests.size()));
  ::testing::Test::RecordProperty("out", out);
  ::testing::Test::RecordProperty("reject", reject);
  ::testing::Test::RecordProperty("lost", lost);
  ::testing::Test::RecordProperty("printed_twice", printedTwice);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
}

}  // namespace

namespace {

std::string readSample(const std::string& relative) {
  std::ifstream in(std::string(KEL_SOURCE_DIR) + "/samples/store/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A sample request moved to data set 1 (the harness's link root and store).
std::string inDataSetOne(std::string body) {
  const size_t end = body.find('\r');
  const size_t tab = body.rfind('\t', end);
  return body.replace(tab + 1, end - tab - 1, "1");
}

struct RealRequest {
  std::string name;
  std::string body;
  bool printable;  // a request the print program can print
};

// 200 requests of every kind, valid and malformed.
std::vector<RealRequest> makeRealRequests() {
  const std::string invoice = inDataSetOne(readSample("VOXHUB/INV_100234.TXT"));
  const std::string laser = inDataSetOne(readSample("VOXHUB/INV_100235.TXT"));
  const std::string cash = inDataSetOne(readSample("VOXHUB/INV_100240.TXT"));
  const std::string shopReceipt = inDataSetOne(readSample("VOXHUB/tresk2/temp/SHOPR1001.TXT"));
  const std::string quote = inDataSetOne(readSample("VOXHUB/tresk2/temp/SHOPQ1002.TXT"));
  std::vector<RealRequest> out;
  for (int i = 0; out.size() < 200; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0: out.push_back({"INV_" + n + ".TXT", invoice, true}); break;
      case 1: out.push_back({"INV_" + n + ".txt", laser, true}); break;
      case 2: out.push_back({"INV_" + n + ".TXT", cash, true}); break;
      case 3: out.push_back({"SHOPR" + n + ".TXT", shopReceipt, true}); break;
      case 4: out.push_back({"SHOPQ" + n + ".TXT", quote, true}); break;
      case 5:
        out.push_back({"INV_" + n + ".TXT", "*\t0\t0\t1\t0\tI\t0\t1\r\nH\tSHORT\r\n", false});
        break;
      case 6: out.push_back({"INV_" + n + ".TXT", "*\t0\t0\t1\t0\tZ\t0\r\n", false}); break;
      case 7: out.push_back({"SHOPX" + n + ".TXT", quote, false}); break;
      case 8:
        out.push_back({"INV_" + n + ".TXT", std::string("\x01\xff garbage\r\n", 12), false});
        break;
      case 9: out.push_back({"TICK" + n + ".TXT", invoice, false}); break;
    }
  }
  return out;
}

// The road of the system: two workstations' spoolers hand 200 requests to the real print
// program, which prints to a private print scheduler; some runs fail or are killed at random.
TEST(Pipeline, RealPrintProgramOnTwoWorkstationsFilesEveryRequestOnce) {
  if (!testing_support::PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  testing_support::PrivateCups cups;
  for (const char* q : {"Invoices", "Receipts", "ShopReceipts"}) cups.addQueue(q);
  const char* seedText = std::getenv("KEL_PIPELINE_SEED");
  const unsigned seed = seedText && *seedText
                            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device{}();

  tresk_test::PipelineHarness::Options options;
  options.printProgram = KEL_FAKE_PRINT;  // wrapping the real one
  tresk_test::PipelineHarness harness(options);
  const fs::path links = harness.addShare("KELLINK");
  for (const char* sub : {"KEL1/tresk/invoice", "KEL1/tresk/shoprec"})
    fs::create_directories(links / sub);
  std::ofstream(links / "KEL1" / "KELPRINTERS", std::ios::binary)
      << "5|Invoices|Receipts|ShopReceipts|PicTickets|\r\n6|Invoices|Receipts|ShopReceipts|"
         "PicTickets|\r\n";
  const fs::path log = harness.prefixRoot(0) / "print.log";
  harness.env() = {
      {"KEL_TRESK_POLL_MS", "5"},           {"KEL_FAKE_PRINT_LOG", log.string()},
      {"KEL_FAKE_PRINT_MODE", "random"},    {"KEL_FAKE_PRINT_SEED", std::to_string(seed)},
      {"KEL_FAKE_PRINT_WRAP", KEL_MELVANE}, {"CUPS_SERVER", cups.server()},
      {"QT_QPA_PLATFORM", "offscreen"}};
  ASSERT_TRUE(harness.startSpoolers());

  const auto requests = makeRealRequests();
  std::vector<std::string> names;
  for (const auto& r : requests) {
    harness.drop(r.name, r.body);
    names.push_back(r.name);
  }
  ASSERT_TRUE(harness.waitUntilServed(names, std::chrono::seconds(900)));
  EXPECT_TRUE(harness.spoolersRunning());
  harness.stopSpoolers();

  std::map<std::string, int> runsOf;
  std::map<std::string, std::string> planOf;
  for (const auto& run : tresk_test::readPrintLog(log)) {
    ++runsOf[run.argument];
    planOf[run.argument] = run.plan;
  }
  int out = 0, reject = 0, lost = 0, printedTwice = 0, killed = 0;
  for (const auto& r : requests) {
    const std::string at = harness.placeOf(r.name);
    out += at == "out";
    reject += at == "reject";
    lost += at.empty();
    printedTwice += runsOf[r.name] > 1;
    killed += planOf[r.name] == "kill-during";
    EXPECT_TRUE(at == "out" || at == "reject")
        << r.name << " is in: " << (at.empty() ? "nothing" : at);
    EXPECT_LE(runsOf[r.name], 1) << r.name << " was printed " << runsOf[r.name] << " times";
    if (at == "reject") {
      EXPECT_TRUE(fs::exists(harness.store("reject") / common::RejectLogName(r.name)))
          << r.name << " has no reason";
    }
    const std::string& plan = planOf[r.name];
    if (plan == "run") {
      EXPECT_EQ(at, r.printable ? "out" : "reject") << r.name;
    } else if (plan == "exit:3") {
      EXPECT_EQ(at, "reject") << r.name;
    }
  }
  std::cout << "pipeline with the real print program: " << requests.size() << " requests, " << out
            << " in out, " << reject << " in reject (" << killed << " runs killed), " << lost
            << " lost, " << printedTwice << " printed twice; seed " << seed << std::endl;
}

}  // namespace
