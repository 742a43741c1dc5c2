/*
 * Prints small scripted reports through a private CUPS scheduler and reads the stored jobs back to
 * see which pages, drawings, names and copies arrived. The usual path is build() for a two-page
 * report, run() to compose it, printReport() or holdPrint() with sendPrints() to submit it, and
 * waitForJobs() to collect the PDFs for the text checks. CUPS_SERVER in the process environment
 * decides which scheduler is asked, so the fixture tests that point it elsewhere call
 * exportServer() afterwards. The last test needs no scheduler and covers the thread that takes
 * work for the printing library.
 */
#include "components/report/printing.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "components/report/pdf_export.h"
#include "components/report/pdf_writer.h"
#include "components/report/scripted_report.h"
#include "platform/errors.h"
#include "testing/print_harness.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

using namespace report;
using testing_support::pdfPageCount;
using testing_support::pdfText;
using testing_support::PrivateCups;

using testing_support::contains;

// Prints through a private scheduler whose queues "Invoices" and "Receipts" store their jobs.
class Printing : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can use
  // cups_ without a null check.
  void SetUp() override {
    if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
    cups_ = std::make_unique<PrivateCups>();
    cups_->exportServer();
    cups_->addQueue("Invoices");
    cups_->addQueue("Receipts");
  }

  // Two pages, one row each.
  static void build(ScriptedReport& r) {
    r.pageHeader().setHeight(1200);
    r.pageHeader().addLabel("Title", 0, 0, 4000, 270, "INVOICE");
    r.detail().setHeight(300);
    r.detail().addField("Row", 0, 0, 5000, 270, "Row");
    r.fields().add("Row");
    // The row number starts at 1, so page 1 shows "Item 1" and page 2 "Item 2".
    r.deliverRows(2, [&r](int i) { r.fields().set("Row", "Item " + std::to_string(i)); });
    // The format event flips the detail section's new-page setting on each row. Row 1 turns None
    // into After, so row 2 opens page 2; row 2 turns it back to None, so the report footer stays
    // on page 2 instead of opening a third page. The setting ends as None, ready for another run
    // of the same report.
    r.onFormat = [](Section& s) {
      if (s.kind() == SectionKind::Detail)
        s.setNewPage(s.newPage() == NewPage::None ? NewPage::After : NewPage::None);
    };
  }

  std::unique_ptr<PrivateCups> cups_;
};

TEST_F(Printing, CopiesArriveAsOneJobWithEveryPageOfEachCopy) {
  ScriptedReport r;
  build(r);
  r.run();
  ASSERT_EQ(r.pages().count(), 2);
  r.printer().setDeviceName("invoices");  // queue names without regard to case
  EXPECT_EQ(r.printer().deviceName(), "Invoices");
  r.printer().setCopies(3);
  ASSERT_TRUE(r.printReport(false));
  auto jobs = cups_->waitForJobs("Invoices", 1);
  ASSERT_EQ(jobs.size(), 1u) << cups_->log();
  // Copies are separate documents within the one job: three copies of two pages give three PDFs of
  // two pages, not one of six.
  auto copies = jobs[0].documents();
  ASSERT_EQ(copies.size(), 3u);
  for (const auto& copy : copies) {
    ASSERT_EQ(pdfPageCount(copy), 2);
    EXPECT_TRUE(contains(pdfText(copy, 1), "Item 1"));
    EXPECT_TRUE(contains(pdfText(copy, 2), "Item 2"));
    EXPECT_FALSE(contains(pdfText(copy, 1), "Item 2"));
  }
  EXPECT_TRUE(cups_->jobs("Receipts").empty());
}

// The copy-name loop of a layout: stamp, print, paint the stamp over; then export a PDF.
TEST_F(Printing, ACopyStampAppearsInThatCopysJobOnly) {
  testing_support::TempPrefix prefix;
  ScriptedReport r;
  build(r);
  r.run();
  // Taken before the stamps are drawn and compared at the end, to show that drawing on the canvas
  // leaves the finished pages as they were.
  const std::string before = r.pages().at(0).plainText();
  r.printer().setDeviceName("Invoices");
  const std::vector<std::string> names = {"CUSTOMER COPY", "FILE COPY"};
  for (const auto& name : names) {
    r.canvas().setForeColor(kBlack);
    r.canvas().setFontSize(8);
    r.canvas().drawText(name, 10120, 900);
    ASSERT_TRUE(r.printReport(false));
    // This white box is drawn after the print has taken and cleared the canvas, so it belongs to
    // the next print and lies under that print's own stamp. The box from the last pass stays on
    // the canvas, which the export below is not given.
    r.canvas().setForeColor(rgb(255, 255, 255));
    r.canvas().fillRect(10120, 900, 1500, 300);
  }
  PdfExport pdf;
  pdf.FileName = "C:\\INV_7.PDF";
  pdf.Export(r.pages());

  auto jobs = cups_->waitForJobs("Invoices", 2);
  ASSERT_EQ(jobs.size(), 2u) << cups_->log();
  for (size_t i = 0; i < 2; ++i) {
    auto copies = jobs[i].documents();
    ASSERT_EQ(copies.size(), 1u);
    for (int page = 1; page <= 2; ++page) {
      const std::string text = pdfText(copies[0], page);
      EXPECT_TRUE(contains(text, names[i])) << "job " << i << " page " << page << ": " << text;
      EXPECT_FALSE(contains(text, names[1 - i])) << "job " << i << " page " << page;
      EXPECT_TRUE(contains(text, "INVOICE"));
    }
    // The stamp sits at its point in the printable area, below the quarter-inch margins.
    bool placed = false;
    for (const auto& w : testing_support::pdfWords(copies[0], 2)) {
      // The words come singly, so only the first word of the stamp, CUSTOMER or FILE, is looked
      // for. `placed` fails the test if no word matched.
      if (w.text != names[i].substr(0, names[i].find(' '))) continue;
      placed = true;
      // Twenty twips make a point: x is (360 + 10120) / 20 = 524 and y is (360 + 900) / 20 = 63,
      // the 360 being the margin that printing adds to canvas coordinates.
      EXPECT_NEAR(w.x, (360 + 10120) / 20.0, 1.0);
      EXPECT_NEAR(w.y, (360 + 900) / 20.0, 2.0);
    }
    EXPECT_TRUE(placed);
  }
  const std::string exported = pdfText(prefix.readFile(pdf.FileName));
  EXPECT_TRUE(contains(exported, "Item 2"));
  // Both stamps end in COPY, so one look covers both.
  EXPECT_FALSE(contains(exported, "COPY"));
  EXPECT_EQ(r.pages().at(0).plainText(), before);
}

TEST_F(Printing, ADrawingForOnePageGoesOnThatPageOfThatPrintOnly) {
  ScriptedReport r;
  build(r);
  r.run();
  r.printer().setDeviceName("Invoices");
  // Canvas pages count from 0, so page 1 here is the second sheet, read back as page 2 of the PDF.
  r.canvas().setPage(1);
  r.canvas().drawText("SECONDPAGE", 100, 100);
  ASSERT_TRUE(r.printReport(false));
  // Taking the print clears the canvas and its page choice with it; otherwise EVERYPAGE would land
  // on the second page alone.
  EXPECT_EQ(r.canvas().page(), kEveryPage);
  r.canvas().drawText("EVERYPAGE", 100, 100);
  ASSERT_TRUE(r.printReport(false));
  r.canvas().setPage(5);  // no such page: nothing is drawn
  r.canvas().drawText("NOWHERE", 100, 100);
  ASSERT_TRUE(r.printReport(false));
  auto jobs = cups_->waitForJobs("Invoices", 3);
  ASSERT_EQ(jobs.size(), 3u) << cups_->log();
  const std::string one = jobs[0].documents().at(0);
  EXPECT_FALSE(contains(pdfText(one, 1), "SECONDPAGE"));
  EXPECT_TRUE(contains(pdfText(one, 2), "SECONDPAGE"));
  const std::string every = jobs[1].documents().at(0);
  EXPECT_TRUE(contains(pdfText(every, 1), "EVERYPAGE"));
  EXPECT_TRUE(contains(pdfText(every, 2), "EVERYPAGE"));
  EXPECT_FALSE(contains(pdfText(every), "SECONDPAGE"));
  EXPECT_FALSE(contains(pdfText(jobs[2].documents().at(0)), "NOWHERE"));
}

TEST_F(Printing, AQueueThatCannotBeUsedIsAnErrorSayingWhyAndKeepsThePrinter) {
  ScriptedReport r;
  r.printer().setDeviceName("Receipts");
  const std::string server = cups_->server();
  const std::string missing = cups_->folder().string() + "/none.sock";
  struct Case {
    const char* queue;
    std::string scheduler;  // CUPS_SERVER
    std::string why;
  } cases[] = {
      {"NoSuchQueue", server,
       "there is no print queue \"NoSuchQueue\" at the print scheduler " + server},
      {"Receipts", missing, "no print scheduler answers at " + missing},
      {"", server, "\"\" is no print queue name"},
      {"Receipts/x", server, "\"Receipts/x\" is no print queue name"},
  };
  for (const auto& c : cases) {
    // The variable is read at each look-up, so changing it between cases is enough to switch
    // schedulers.
    setenv("CUPS_SERVER", c.scheduler.c_str(), 1);
    std::string why;
    EXPECT_FALSE(findPrintQueue(c.queue, &why).has_value()) << c.queue;
    EXPECT_EQ(why, c.why);
    if (!*c.queue) continue;  // an empty name selects the default queue
    try {
      r.printer().setDeviceName(c.queue);
      ADD_FAILURE() << c.queue;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 482);
      EXPECT_EQ(e.description(), "Printer error: " + c.why);
    }
    // A refused name must leave the earlier choice in place.
    EXPECT_EQ(r.printer().deviceName(), "Receipts");
  }
  cups_->exportServer();
  // Starts with text so that the last check shows a successful look-up emptying it.
  std::string why = "unchanged";
  // The queue's own spelling comes back, not the caller's.
  EXPECT_EQ(findPrintQueue("receipts", &why), "Receipts");
  EXPECT_EQ(why, "");
}

// Prints held together are sent in order, each a job of its own name with its own drawing,
// the dialog (told why) asked while holding; a new run drops what is still held.
TEST_F(Printing, HeldPrintsAreSentTogetherInOrderEachWithItsDrawingAndName) {
  testing_support::RecordingUi ui;
  // One answer is scripted because only the first hold asks. The chosen Receipts then becomes the
  // printer's, and the next two holds use it unasked.
  ui.printAnswers.push_back(platform::PrintChoice{"Receipts", 1});
  ScriptedReport r;
  build(r);
  r.run();
  const std::vector<std::string> names = {"INV_7 CUSTOMER COPY", "INV_7 copy 2", "INV_7 OFFICE"};
  for (size_t i = 0; i < names.size(); ++i) {
    r.canvas().drawText("STAMP" + std::to_string(i + 1), 10120, 900);
    r.setDocumentName(names[i]);
    ASSERT_TRUE(r.holdPrint(i == 0, i == 0 ? "no printer is assigned to terminal 5" : ""));
  }
  ASSERT_EQ(ui.printRequests.size(), 1u);
  EXPECT_EQ(ui.printRequests[0].reason, "no printer is assigned to terminal 5");
  EXPECT_TRUE(cups_->jobs("Receipts").empty());
  r.sendPrints();
  auto jobs = cups_->waitForJobs("Receipts", 3);
  ASSERT_EQ(jobs.size(), 3u) << cups_->log();
  EXPECT_EQ(cups_->jobNames("Receipts"), names);
  for (size_t i = 0; i < 3; ++i) {
    const std::string doc = jobs[i].documents().at(0);
    EXPECT_EQ(testing_support::pdfTitle(doc), names[i]);
    // Each document is searched for all three stamps and must hold only its own: the one at i = 1
    // has STAMP2 and neither STAMP1 nor STAMP3.
    for (size_t j = 0; j < 3; ++j)
      EXPECT_EQ(contains(pdfText(doc), "STAMP" + std::to_string(j + 1)), i == j) << i << j;
    EXPECT_TRUE(contains(pdfText(doc, 2), "Item 2"));
  }

  r.canvas().drawText("DROPPED", 100, 100);
  // The new run clears this held print, so the sendPrints() after it has nothing to submit and the
  // next job, the fourth, is the plain one.
  ASSERT_TRUE(r.holdPrint(false));
  r.run();
  r.sendPrints();
  r.setDocumentName("");
  ASSERT_TRUE(r.printReport(false));  // an empty name is the default one
  ASSERT_EQ(cups_->waitForJobs("Receipts", 4).size(), 4u);
  EXPECT_EQ(cups_->jobNames("Receipts").back(), "Report");
  EXPECT_FALSE(contains(pdfText(cups_->jobs("Receipts").back().documents().at(0)), "DROPPED"));
}

// Held prints go out in order until one cannot be sent: those before it are printed, it and
// those after it are not, and the error says why.
TEST_F(Printing, APrintThatCannotBeSentStopsTheHeldPrintsSayingWhy) {
  ScriptedReport r;
  build(r);
  r.run();
  auto hold = [&r](const std::string& queue, const std::string& name) {
    r.printer().setDeviceName(queue);
    r.setDocumentName(name);
    ASSERT_TRUE(r.holdPrint(false));
  };
  // Returns the error text of a sendPrints() that must raise. ASSERT cannot be used inside, since
  // it returns without a value, and the declared return type is what permits the final empty
  // return.
  auto sendFails = [&r]() -> std::string {
    try {
      r.sendPrints();
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 482);
      return e.description();
    }
    ADD_FAILURE() << "the prints were sent";
    return {};
  };

  // The command-line tool inherits CUPS_SERVER, so it is the private scheduler's queue that starts
  // refusing jobs. Choosing that queue and holding for it still work; the refusal comes at
  // sending.
  ASSERT_EQ(QProcess::execute("cupsreject", {"Receipts"}), 0);
  hold("Invoices", "FIRST");
  hold("Receipts", "REFUSED");
  hold("Invoices", "AFTER");
  EXPECT_TRUE(contains(sendFails(), "Printer error: the job for \"Receipts\" was refused ("));
  ASSERT_EQ(cups_->waitForJobs("Invoices", 1).size(), 1u);
  // AFTER was meant for a queue that accepts jobs and is still absent, because sending stopped at
  // REFUSED. Held prints leave the list when sending starts, so the later sendPrints() does not
  // bring them back.
  EXPECT_EQ(cups_->jobNames("Invoices"), std::vector<std::string>{"FIRST"});
  EXPECT_TRUE(cups_->jobNames("Receipts").empty());

  // The scheduler named when the prints are sent is the one asked.
  hold("Invoices", "NOWHERE");
  // The hold comes before the switch because setDeviceName() itself looks the queue up and would
  // raise with no scheduler to ask.
  const std::string missing = cups_->folder().string() + "/none.sock";
  setenv("CUPS_SERVER", missing.c_str(), 1);
  EXPECT_EQ(sendFails(), "Printer error: no print scheduler answers at " + missing);
  cups_->exportServer();
  EXPECT_EQ(cups_->jobNames("Invoices"), std::vector<std::string>{"FIRST"});
}

TEST_F(Printing, TheDialogsChoiceBecomesThePrinters) {
  testing_support::RecordingUi ui;
  ScriptedReport r;
  build(r);
  r.run();
  r.printer().setDeviceName("Invoices");
  ui.printAnswers.push_back(std::nullopt);  // cancelled: nothing printed
  ui.printAnswers.push_back(platform::PrintChoice{"Receipts", 2});
  // The cancelled print still uses up its drawing, so FIRST must be missing from the print that
  // follows.
  r.canvas().drawText("FIRST", 100, 100);
  EXPECT_FALSE(r.printReport(true));
  r.canvas().drawText("SECOND", 100, 100);
  EXPECT_TRUE(r.printReport(true));
  ASSERT_EQ(ui.printRequests.size(), 2u);
  EXPECT_EQ(ui.printRequests[0].printerName, "Invoices");
  EXPECT_EQ(ui.printRequests[0].copies, 1);
  EXPECT_EQ(r.printer().deviceName(), "Receipts");
  EXPECT_EQ(r.printer().copies(), 2);
  // Later prints go to the chosen printer without asking.
  r.printer().setCopies(1);
  EXPECT_TRUE(r.printReport(false));
  auto jobs = cups_->waitForJobs("Receipts", 2);
  ASSERT_EQ(jobs.size(), 2u) << cups_->log();
  auto first = jobs[0].documents();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(contains(pdfText(first[0], 1), "SECOND"));
  EXPECT_FALSE(contains(pdfText(first[0], 1), "FIRST"));
  EXPECT_EQ(jobs[1].documents().size(), 1u);
  EXPECT_FALSE(contains(pdfText(jobs[1].documents()[0], 1), "SECOND"));
  EXPECT_TRUE(cups_->jobs("Invoices").empty());
}

TEST_F(Printing, ZeroCopiesPrintsNothing) {
  ScriptedReport r;
  build(r);
  r.run();
  r.printer().setDeviceName("Invoices");
  r.printer().setCopies(0);
  r.canvas().drawText("ZERO", 100, 100);
  // Zero copies counts as success: the drawing is taken, nothing is held and no job is made. ZERO
  // is therefore gone before the next print.
  EXPECT_TRUE(r.printReport(false));
  r.printer().setCopies(1);
  r.canvas().drawText("ONE", 100, 100);
  EXPECT_TRUE(r.printReport(false));
  auto jobs = cups_->waitForJobs("Invoices", 1);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string text = pdfText(jobs[0].documents().at(0));
  EXPECT_TRUE(contains(text, "ONE"));
  EXPECT_FALSE(contains(text, "ZERO"));
  // Stays 0 if nothing is raised, which then fails the comparison with 380.
  long number = 0;
  try {
    r.printer().setCopies(-1);
  } catch (const platform::Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, 380);
}

TEST_F(Printing, AReportWithoutPagesIsNotPrinted) {
  ScriptedReport r;
  r.printer().setDeviceName("Invoices");
  // Cancelling in the first event ends the run before a page is started, so pages() is empty and
  // printing raises error 5.
  r.onDataInitialize = [&] { r.cancel(); };
  r.run();
  long number = 0;
  try {
    r.printReport(false);
  } catch (const platform::Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, 5);
}

}  // namespace

namespace {

// Work given to sendPrints runs beside the sending (on a thread of its own when there is
// something to send), and is finished by the time sendPrints returns or raises.
TEST_F(Printing, WorkAlongsideTheSendingIsFinishedWhenItReturnsOrRaises) {
  struct Case {
    const char* queue;  // nullptr: nothing held
    bool refused;
    long error;
  } cases[] = {{"Invoices", false, 0}, {"Receipts", true, 482}, {nullptr, false, 0}};
  for (const auto& c : cases) {
    ScriptedReport r;
    build(r);
    r.run();
    if (c.refused) {
      ASSERT_EQ(QProcess::execute("cupsreject", {c.queue}), 0);
    }
    if (c.queue) {
      r.printer().setDeviceName(c.queue);
      r.setDocumentName("ALONGSIDE");
      ASSERT_TRUE(r.holdPrint(false));
    }
    std::atomic<bool> finished = false;
    std::thread::id ranOn;
    long error = 0;
    try {
      r.sendPrints([&] {
        ranOn = std::this_thread::get_id();
        // Reads the drawn pages, as the PDF export does.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = !r.pages().rendering().document(r.pages(), "beside").isEmpty();
      });
    } catch (const platform::Error& e) {
      error = e.number();
    }
    const std::string name = c.queue ? c.queue : "nothing held";
    EXPECT_EQ(error, c.error) << name;
    EXPECT_TRUE(finished) << name;
    EXPECT_EQ(ranOn != std::this_thread::get_id(), c.queue != nullptr) << name;
    if (c.queue && !c.refused) {
      EXPECT_EQ(cups_->waitForJobs(c.queue, 1).size(), 1u) << cups_->log();
    }
  }
  EXPECT_TRUE(cups_->jobNames("Receipts").empty());
}

// Work for the scheduler goes to the thread that loads its library, once there is one: it runs
// there after the library is loaded, in the order handed over. Without that thread the work is
// left to the caller.
TEST(PrintingThread, RunsHandedWorkInOrderOnceTheLibraryIsLoaded) {
  bool ranHere = false;
  std::function<void()> work = [&] { ranHere = true; };
  // With no printing thread yet, the call declines and must leave the function whole, since the
  // caller then runs it. This has to come before preparePrinting(), after which work is accepted.
  ASSERT_FALSE(runOnPrintingThread(work));
  ASSERT_TRUE(work);
  work();
  EXPECT_TRUE(ranHere);

  // No scheduler answers here: each look-up says so.
  testing_support::TempPrefix prefix;
  ASSERT_EQ(setenv("CUPS_SERVER", (prefix.root() / "cups.sock").c_str(), 1), 0);
  preparePrinting();
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<std::future<void>> done;
  for (int i = 0; i < 3; ++i) {
    // std::function needs a target it can copy and packaged_task can only be moved, so the task
    // sits behind a shared pointer. The index is captured by value because the loop changes it.
    auto task = std::make_shared<std::packaged_task<void()>>([&, i] {
      // The library is usable (or says why not) by the time the work runs.
      std::string why;
      findPrintQueue("NoSuchQueue", &why);
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      EXPECT_FALSE(why.empty());
    });
    done.push_back(task->get_future());
    std::function<void()> handed = [task] { (*task)(); };
    ASSERT_TRUE(runOnPrintingThread(handed)) << i;
  }
  // Waiting comes first because the tasks write to `order` and `threads`; a ready future means its
  // task is done with them. The limit turns a task that never runs into a failure instead of a
  // hang.
  for (auto& d : done) ASSERT_EQ(d.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
}

}  // namespace
