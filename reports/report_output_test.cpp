/*
 * Tests printer choice, copy printing and PDF export end to end: a scripted report supplies the
 * pages, a print scheduler started by the test receives the jobs, and the checks read back job
 * names, document text and dialog requests. ReportOutput works on a report, a state and copy
 * settings that the tests own, so prompt flag, reason and device are inspected there after each
 * call. The report has to be run and the queues added before a printer is chosen and anything is
 * printed, because choosing already starts the scheduler lookup. Tests that need the scheduler
 * skip themselves where it is not installed.
 */
#include "reports/report_output.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <iterator>
#include <memory>

#include "components/report/scripted_report.h"
#include "platform/errors.h"
#include "reports/printer_table.h"
#include "reports/request_paths.h"
#include "testing/print_harness.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

using namespace reports;
using testing_support::pdfText;
using testing_support::PrivateCups;

using testing_support::contains;

class ReportOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows cover the ways a lookup can go: 5 has its own receipt printer, 6 has only an
    // invoice printer to fall back on, 7 names a queue that no test adds, and 8 is present but
    // empty. Row 9 is left out on purpose.
    state.printers.applyLine("5|Invoices|Receipts|||");
    state.printers.applyLine("6|Invoices|||");
    state.printers.applyLine("7|NoSuchQueue|||");
    state.printers.applyLine("8||||");
  }

  // Two pages with the word "BODY".
  void build() {
    r.pageHeader().setHeight(600);
    // The label sits in the page header, which is repeated on each page, so "BODY" shows on both
    // pages although the rows themselves draw nothing.
    r.pageHeader().addLabel("Title", 0, 0, 4000, 270, "BODY");
    r.detail().setHeight(300);
    r.deliverRows(2, [](int) {});
    // Two 300-twip rows would fit on one page; the break after each row is what makes two pages.
    // The hook has to be in place before the report runs.
    r.onFormat = [](report::Section& s) {
      if (s.kind() == report::SectionKind::Detail) s.setNewPage(report::NewPage::After);
    };
    r.run();
  }

  // ReportOutput keeps references to these three, so they must outlive each ReportOutput a test
  // creates.
  report::ScriptedReport r;
  ReportState state;
  CopySettings copies;
};

TEST_F(ReportOutputTest, ThePrinterComesFromTheTerminalsRow) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;
  cups.exportServer();
  cups.addQueue("Invoices");
  cups.addQueue("Receipts");
  // A case with an error expects no prompt, because the exception leaves choosePrinter before the
  // flag is set. "100" converts and then fails in the table (9); "abc" is not numeric, so it skips
  // the zero test and fails in the conversion (13).
  struct Case {
    const char* terminal;
    int column;
    const char* device;  // printer device afterwards
    bool prompt;
    long error;          // 0: none
    std::string reason;  // why the printer is asked for
  } cases[] = {
      {"0", kInvoicePrinterColumn, "", true, 0, "the request names no terminal (\"0\")"},
      {"0.0", kInvoicePrinterColumn, "", true, 0, "the request names no terminal (\"0.0\")"},
      {"5", kInvoicePrinterColumn, "Invoices", false, 0, ""},
      {"5", kCashReceiptPrinterColumn, "Receipts", false, 0, ""},
      {"6", kCashReceiptPrinterColumn, "Invoices", false, 0, ""},  // empty column: invoices'
      {"7", kInvoicePrinterColumn, "", true, 0,                    // not installed
       "the printer \"NoSuchQueue\" of terminal 7 cannot be used: there is no print queue "
       "\"NoSuchQueue\" at the print scheduler " +
           cups.server()},
      {"8", kInvoicePrinterColumn, "", true, 0, "no printer is assigned to terminal 8"},
      {"9", kInvoicePrinterColumn, "", true, 0,  // a terminal without a line
       "no printer is assigned to terminal 9"},
      {"100", kInvoicePrinterColumn, "", false, 9, ""},
      {"-3", kInvoicePrinterColumn, "", false, 9, ""},
      {"abc", kInvoicePrinterColumn, "", false, 13, ""},
      {"", kInvoicePrinterColumn, "", false, 13, ""},
  };
  for (const auto& c : cases) {
    // choosePrinter never clears the prompt flag or the device, so a shared report or shared
    // settings would carry one case's result into the next.
    report::ScriptedReport fresh;
    CopySettings settings;
    ReportOutput out(fresh, state, settings);
    long error = 0;
    try {
      out.choosePrinter(c.terminal, c.column);
    } catch (const platform::Error& e) {
      error = e.number();
    }
    // Waits for the scheduler's answer; device and prompt fields are final only after it. Where
    // the choice ended early there is no pending lookup and this returns at once.
    out.settlePrinter();
    EXPECT_EQ(error, c.error) << c.terminal;
    EXPECT_EQ(fresh.printer().deviceName(), c.device) << c.terminal;
    EXPECT_EQ(settings.promptFlag, c.prompt) << c.terminal;
    EXPECT_EQ(settings.promptReason, c.reason) << c.terminal;
  }
}

// The scheduler is asked while the request is read on; its answer counts from the first print,
// and a second choice replaces the first only after the first was answered.
TEST_F(ReportOutputTest, ThePrintersAnswerIsTakenBeforeTheFirstPrint) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;
  cups.exportServer();
  cups.addQueue("Invoices");
  build();
  testing_support::RecordingUi ui;
  ui.printAnswers.push_back(platform::PrintChoice{"Invoices", 1});
  state.requestName = "INV_3.TXT";
  copies.copyCount = 1;
  ReportOutput out(r, state, copies);
  out.choosePrinter("7", kInvoicePrinterColumn);  // a queue the scheduler does not have
  // Settles terminal 7's failed lookup before it starts its own, which is how the flag comes to be
  // set below.
  out.choosePrinter("6", kInvoicePrinterColumn);
  EXPECT_TRUE(copies.promptFlag);  // from the first choice, already answered
  copies.promptFlag = false;       // as a new reading would
  // Settles terminal 6 first, which puts "Invoices" on the printer, then starts the failing
  // lookup. That one is answered inside the print, when the copy is about to be held.
  out.choosePrinter("7", kInvoicePrinterColumn);
  out.printNamedCopies(std::nullopt);
  ASSERT_EQ(ui.printRequests.size(), 1u);
  // A failed lookup leaves the printer's queue alone, so the dialog opens on the last one found
  // while the reason speaks of terminal 7.
  EXPECT_EQ(ui.printRequests[0].printerName, "Invoices");  // the queue of terminal 6
  EXPECT_EQ(ui.printRequests[0].reason,
            "the printer \"NoSuchQueue\" of terminal 7 cannot be used: there is no print queue "
            "\"NoSuchQueue\" at the print scheduler " +
                cups.server());
  EXPECT_EQ(cups.waitForJobs("Invoices", 1).size(), 1u) << cups.log();
}

// Jobs and PDFs are named after the request (without its extension) and the copy.
TEST(ReportOutputNames, AJobIsNamedAfterItsRequestAndCopy) {
  // Only the last extension is dropped, so "INV_1.2.TXT" gives "INV_1.2". A copy name of blanks
  // trims to nothing and falls back to the number: copy 3 becomes "INV_5 copy 3".
  struct Case {
    const char* request;
    int copy;
    const char* copyName;
    const char* job;
  } cases[] = {
      {"INV_100234.TXT", 1, "CUSTOMER COPY", "INV_100234 CUSTOMER COPY"},
      {"INV_100240.txt", 2, "", "INV_100240 copy 2"},
      {"INV_5.TXT", 3, "   ", "INV_5 copy 3"},
      {"SHOPR1001", 1, " FILE COPY ", "SHOPR1001 FILE COPY"},
      {"INV_1.2.TXT", 4, "X", "INV_1.2 X"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopyJobName(c.request, c.copy, c.copyName), c.job) << c.request;
  EXPECT_EQ(RequestDocumentName("INV_100234.TXT"), "INV_100234");
  // A dot in first place does not start an extension; cutting there would leave an empty name.
  EXPECT_EQ(RequestDocumentName(".TXT"), ".TXT");
}

TEST_F(ReportOutputTest, EachCopyCarriesItsOwnNameAndOnlyTheFirstAsksForThePrinter) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;
  cups.exportServer();
  cups.addQueue("Invoices");
  cups.addQueue("Receipts");
  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  ui.printAnswers.push_back(platform::PrintChoice{"Receipts", 1});
  build();
  state.setCopyName(1, "CUSTOMER");
  state.setCopyName(2, "FILECOPY");
  state.setCopyName(3, "OFFICE");
  state.linkRoot = "\\\\S\\KELLINK\\KEL2";
  state.requestName = "INV_9.txt";
  copies.copyCount = 3;
  // Set by hand, so the dialog appears although the lookup for terminal 5 succeeds: a found queue
  // does not clear the flag.
  copies.promptFlag = true;
  ReportOutput out(r, state, copies);
  out.choosePrinter("5", kInvoicePrinterColumn);
  out.preparePrinter();
  EXPECT_EQ(r.printer().setting(61), 0);
  // The stamp names no page and so goes on every page, which is why both pages of each document
  // are checked below.
  out.printNamedCopies(CopyStamp{10120, 900});
  EXPECT_FALSE(copies.promptFlag);
  ASSERT_EQ(ui.printRequests.size(), 1u);
  EXPECT_EQ(ui.printRequests[0].printerName, "Invoices");

  // The first copy went where the dialog said, the others to the printer chosen there.
  auto jobs = cups.waitForJobs("Receipts", 3);
  ASSERT_EQ(jobs.size(), 3u) << cups.log();
  const char* names[] = {"CUSTOMER", "FILECOPY", "OFFICE"};
  for (size_t i = 0; i < 3; ++i) {
    auto docs = jobs[i].documents();
    ASSERT_EQ(docs.size(), 1u);
    for (int page = 1; page <= 2; ++page) {
      const std::string text = pdfText(docs[0], page);
      EXPECT_TRUE(contains(text, names[i])) << i << " page " << page;
      // A stamp left over from an earlier copy would show up here, for instance "CUSTOMER" on the
      // second job.
      for (size_t j = 0; j < 3; ++j) {
        if (j == i) continue;
        EXPECT_FALSE(contains(text, names[j])) << i << " carries " << names[j];
      }
    }
  }
  EXPECT_TRUE(cups.jobs("Invoices").empty());
  EXPECT_EQ(cups.jobNames("Receipts"),
            (std::vector<std::string>{"INV_9 CUSTOMER", "INV_9 FILECOPY", "INV_9 OFFICE"}));

  // Writing a placeholder file creates the folder, which the export needs to find.
  prefix.writeFile("\\\\S\\KELLINK\\KEL2\\tresk\\invoice\\.keep", "");
  out.exportPdf(kInvoicePdfFolder);
  const std::string pdf = prefix.readFile("\\\\S\\KELLINK\\KEL2\\tresk\\invoice\\INV_9.PDF");
  EXPECT_EQ(testing_support::pdfTitle(pdf), "INV_9");
  EXPECT_TRUE(contains(pdfText(pdf), "BODY"));
  for (const char* name : names) EXPECT_FALSE(contains(pdfText(pdf), name));
  // The finished pages must stay unstamped too, since the PDF is made from them.
  for (const auto& page : r.pages()) EXPECT_EQ(page.plainText(), "BODY");
}

TEST_F(ReportOutputTest, CopyCountZeroPrintsNothingAndAJobOfCopiesIsOnePrint) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups cups;
  cups.exportServer();
  cups.addQueue("Invoices");
  build();
  ReportOutput out(r, state, copies);
  out.choosePrinter("6", kInvoicePrinterColumn);
  copies.copyCount = 0;
  // With no copies the loop never holds a print, so the lookup is still pending afterwards and is
  // settled by printCopies.
  out.printNamedCopies(CopyStamp{10120, 900});
  copies.copyCount = 3;
  out.printCopies();
  auto jobs = cups.waitForJobs("Invoices", 1);
  // One job in total also shows that the call with a count of zero sent nothing.
  ASSERT_EQ(jobs.size(), 1u) << cups.log();
  EXPECT_EQ(jobs[0].documents().size(), 3u);
}

// The PDF follows the prints: written while they are sent, in place only when all went out.
// A refused print leaves no PDF (an earlier one stays) and is the error even when the PDF
// fails too; the PDF's own failure is raised after the prints went out.
TEST_F(ReportOutputTest, ThePdfIsInPlaceOnlyAfterThePrintsWentOut) {
  if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
  // When the print is refused and the folder is missing as well, 482 wins: the PDF's failure is
  // only kept aside while the prints are sent, and is raised once sending has succeeded. That is
  // why 76 appears only with accepted prints.
  struct Case {
    const char* what;
    int copies;
    bool refused;
    bool folder;
    bool oneJobOfCopies;
    long error;  // 0: none
    bool pdf;    // a new PDF is in place
  } cases[] = {
      {"printed", 2, false, true, false, 0, true},
      {"one job of copies", 2, false, true, true, 0, true},
      {"no copies", 0, false, true, false, 0, true},
      {"refused", 2, true, true, false, 482, false},
      {"refused, one job", 2, true, true, true, 482, false},
      {"no folder", 2, false, false, false, 76, false},
      {"refused, no folder", 2, true, false, false, 482, false},
  };
  for (const auto& c : cases) {
    // A new scheduler for each case keeps job counts and the refusing queue from reaching the next
    // one.
    PrivateCups cups;
    cups.exportServer();
    cups.addQueue("Invoices");
    if (c.refused) {
      // The queue still exists but turns new jobs away, so it has to be added first.
      ASSERT_EQ(QProcess::execute("cupsreject", {"Invoices"}), 0);
    }
    testing_support::TempPrefix prefix;
    const std::string pdfPath = "\\\\S\\KELLINK\\KEL2\\tresk\\invoice\\INV_9.PDF";
    // Creates the folder and leaves an old PDF whose content tells later whether it was replaced.
    if (c.folder) prefix.writeFile(pdfPath, "earlier");
    report::ScriptedReport r;
    r.pageHeader().setHeight(600);
    r.pageHeader().addLabel("Title", 0, 0, 4000, 270, "BODY");
    r.run();
    // The copy keeps the fixture's printer table while the names set here stay within the case.
    ReportState s = state;
    s.linkRoot = "\\\\S\\KELLINK\\KEL2";
    s.requestName = "INV_9.TXT";
    s.setCopyName(1, "CUSTOMER");
    CopySettings settings;
    settings.copyCount = c.copies;
    ReportOutput out(r, s, settings);
    out.choosePrinter("6", kInvoicePrinterColumn);
    long error = 0;
    try {
      if (c.oneJobOfCopies)
        out.printCopies(kInvoicePdfFolder);
      else
        out.printNamedCopies(CopyStamp{10120, 900}, kInvoicePdfFolder);
    } catch (const platform::Error& e) {
      error = e.number();
    }
    EXPECT_EQ(error, c.error) << c.what;
    if (c.folder) {
      const std::string pdf = prefix.readFile(pdfPath);
      EXPECT_EQ(pdf != "earlier", c.pdf) << c.what;
      if (c.pdf) {
        EXPECT_EQ(testing_support::pdfTitle(pdf), "INV_9") << c.what;
        EXPECT_EQ(pdfText(pdf).find("CUSTOMER"), std::string::npos) << c.what;
        EXPECT_TRUE(contains(pdfText(pdf), "BODY")) << c.what;
      }
      const auto folder = prefix.host("\\\\S\\KELLINK\\KEL2\\tresk\\invoice");
      // Exactly one entry, the PDF itself, whether replaced or kept. A working file left by a PDF
      // that was prepared but not put in place would make it two.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << c.what;
    }
    // Two named copies are two jobs, while two copies made by the printer are one.
    const size_t printed = c.refused || c.copies == 0 ? 0 : c.oneJobOfCopies ? 1 : 2;
    if (printed > 0) {
      // Jobs may arrive after the call returns, so wait for the expected number first; the exact
      // count below then catches a surplus one.
      EXPECT_EQ(cups.waitForJobs("Invoices", printed).size(), printed) << c.what;
    }
    EXPECT_EQ(cups.jobNames("Invoices").size(), printed) << c.what;
  }
}

}  // namespace
