// The print program on an invoice of 1,200 pages, as the spooler runs it where there is no
// display: every copy printed and the PDF exported whole. Its drawn PDF is tens of megabytes,
// so every byte offset in it lies far beyond the largest object number.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/printer/modMelvane.h"
#include "reports/report_input.h"
#include "testing/print_harness.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::PrivateCups;

constexpr const char* kStore = "\\\\KELSRV\\VOXHUB\\tresk2\\";
constexpr const char* kSample = "\\\\KELSRV\\VOXHUB\\INV_100234.TXT";

// The invoice layout puts 26 detail lines on a page, fewer on the first, below the addresses:
// this many make 1,200 pages (31,190 lines with the header and footer records).
constexpr int kPages = 1200;
constexpr int kDetailLines = 26 * (kPages - 1) + 10;

// The sample invoice with its detail lines repeated to `detailLines`; its header and footer
// records as they are.
std::string grownInvoice(const std::string& sample, int detailLines) {
  const std::vector<std::string> lines = platform::splitTextLines(sample);
  std::vector<std::string> head, details, tail;
  for (const std::string& line : lines) {
    if (line.rfind("D\t", 0) == 0)
      details.push_back(line);
    else
      (details.empty() ? head : tail).push_back(line);
  }
  std::string out;
  for (const std::string& line : head) out += line + "\r\n";
  for (int i = 0; i < detailLines; ++i)
    out += details[static_cast<size_t>(i) % details.size()] + "\r\n";
  for (const std::string& line : tail) out += line + "\r\n";
  return out;
}

TEST(LongInvoice, AThousandPageInvoiceIsPrintedInItsCopiesAndExportedWhole) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(testing_support::makeSamplePrefix(prefix));
  PrivateCups cups;
  cups.addQueue("Invoices");

  const std::string request = grownInvoice(prefix.readFile(kSample), kDetailLines);
  ASSERT_LT(request.size(), reports::kRequestSizeLimit);
  prefix.writeFile(std::string(kStore) + "temp\\INV_120000.TXT", request);

  std::string said;
  const int exit = testing_support::runProgram(KEL_MELVANE, {"INV_120000.TXT"}, prefix,
                                               {{"QT_QPA_PLATFORM", ""},
                                                {"DISPLAY", ""},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"CUPS_SERVER", cups.server()}},
                                               25 * 60 * 1000, &said);
  ASSERT_EQ(exit, melvane::kExitFiled) << said;

  // One job per named copy, each the whole invoice.
  const auto jobs = cups.waitForJobs("Invoices", 2, std::chrono::minutes(10));
  ASSERT_EQ(jobs.size(), 2u) << cups.log();
  EXPECT_EQ(cups.jobNames("Invoices"),
            (std::vector<std::string>{"INV_120000 CUSTOMER COPY", "INV_120000 STORE COPY"}));
  for (const auto& job : jobs) {
    ASSERT_EQ(job.documents().size(), 1u);
    EXPECT_EQ(testing_support::pdfPageCount(job.documents()[0]), kPages);
  }
  const std::string exported =
      prefix.readFile("\\\\KELSRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_120000.PDF");
  EXPECT_EQ(testing_support::pdfPageCount(exported), kPages);
  EXPECT_NE(testing_support::pdfText(exported, kPages).find("905.20"), std::string::npos);
  EXPECT_TRUE(platform::fileExists(std::string(kStore) + "out\\INV_120000.TXT"));
}

}  // namespace
