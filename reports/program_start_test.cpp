/*
 * Runs the start shared by the viewer and the print program against a temporary store, and checks
 * the outcome, the state and what reaches the message recorder, the printers and the disk. A test
 * writes its request, builds a start with one program's options and calls prepare; some go on to
 * runReport and writeRejectLog. A second fixture adds a private print scheduler with two queues.
 * Files, settings and recorded messages last for a whole test, so loops over several cases must
 * allow for what the case before left behind.
 */
#include "reports/program_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "reports/invoice_layout.h"
#include "reports/test_requests.h"
#include "testing/print_harness.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

using namespace reports;
using namespace test_requests;
using testing_support::pdfPageCount;
using testing_support::pdfText;
using testing_support::PrivateCups;

using testing_support::contains;

// A workstation of store 2 on server SRV: settings, printer table, default logos.
class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These values decide the paths used throughout: the server SRV and the directory KEL2 give
    // the link root, and store 2 gives the "tresk2" folder.
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=SRV\r\nDirectory=KEL2\r\nCatalogShare=VOXHUB\r\n");
    // Terminal 5 has a full set of printers. Terminal 6 names a printer that never gets a queue,
    // and its trailing bars supply the blank fields without which the line would be skipped.
    prefix.writeFile("\\\\SRV\\KELLINK\\KEL2\\KELPRINTERS",
                     "5|Invoices|Receipts|Shop|Pic|Topaz\r\n6|NotInstalled|||\r\n");
    // No "Logowide" is written, so a lookup of the wide default logo keeps its path but finds
    // nothing.
    prefix.writeFile("C:\\Program Files\\Brightmoor Software, Inc\\Logo", picture("BMP", Qt::blue));
    prefix.writeFile("C:\\Program Files\\Brightmoor Software, Inc\\CashLogo",
                     picture("BMP", Qt::blue));
  }

  // The two programs differ here in all three options: the mode, the message title and whether a
  // shop request's first line is read for logos.
  StartOptions viewer() { return StartOptions{true, "Pagoro", false}; }
  StartOptions printer() { return StartOptions{false, "Melvane", true}; }

  void writeView(const std::string& name, const std::vector<std::string>& lines) {
    prefix.writeFile("\\\\SRV\\VOXHUB\\" + name, request(lines));
  }
  void writeTemp(const std::string& name, const std::vector<std::string>& lines) {
    prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\temp\\" + name, request(lines));
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

TEST_F(ProgramStartTest, AMissingPrinterTableEndsTheProgramWithItsMessage) {
  // SetUp has written the table, so this test has to take it away again.
  std::filesystem::remove(prefix.host("\\\\SRV\\KELLINK\\KEL2\\KELPRINTERS"));
  ReportProgramStart start(viewer());
  EXPECT_EQ(start.prepare("INV_1.TXT"), StartOutcome::MissingPrinterTable);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Printer Assignment File Not Found!  Run Dorrin.exe ");
  EXPECT_EQ(ui.messages[0].title, "Pagoro");
  EXPECT_EQ(start.layout(), nullptr);
}

// A printer assignment file that stands there but cannot be read is named for what it is, not
// reported missing.
TEST_F(ProgramStartTest, AnUnreadablePrinterTableSaysWhatItIs) {
  const std::filesystem::path table = prefix.host("\\\\SRV\\KELLINK\\KEL2\\KELPRINTERS");
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {"folder", [&] { std::filesystem::create_directory(table); }, "is a folder, not a file"},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0); },
       "is a FIFO, device or socket, not a file"},
      {"2 MB",
       [&] {
         // The file starts with a usable line, so accepting it would show up as a different
         // outcome. It is then stretched to 2,097,152 bytes, twice the limit named in the message.
         std::ofstream(table) << "5|A|B|C|D|\r\n";
         std::filesystem::resize_file(table, 2u << 20);
       },
       "is larger than 1 MB"},
  };
  for (const auto& c : cases) {
    // Clears the file from SetUp or whatever the previous case put in its place, since a folder or
    // FIFO cannot be created over an existing entry.
    std::filesystem::remove(table);
    c.make();
    ui.messages.clear();
    ReportProgramStart start(printer());
    EXPECT_EQ(start.prepare("INV_1.TXT"), StartOutcome::MissingPrinterTable) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.messages[0].text,
              std::string(
                  "Printer Assignment File Cannot Be Read!  \\\\SRV\\KELLINK\\KEL2\\KELPRINTERS ") +
                  c.says)
        << c.what;
  }
}

TEST_F(ProgramStartTest, SettingsAndTheTableAreReadAndAnEmptyCommandLineStopsThere) {
  // Saved so that the check on backColor below means something: the value is there to be read, but
  // an empty command line returns before the colours are.
  platform::SaveSetting("Posteris", "SendEmail\\Settings", "BackGroundColor", "8421504");
  ReportProgramStart start(viewer());
  EXPECT_EQ(start.prepare(""), StartOutcome::NoCommandLine);
  const ReportState& s = start.state();
  EXPECT_EQ(s.server, "SRV");
  EXPECT_EQ(s.storeDigit, "2");
  EXPECT_EQ(s.linkRoot, "\\\\SRV\\KELLINK\\KEL2");
  // The printer table is loaded before the command line is looked at, so it is filled even though
  // there is no request.
  EXPECT_EQ(s.printers.at(5, kInvoicePrinterColumn), "Invoices");
  EXPECT_EQ(s.printers.at(5, kPicTicketPrinterColumn), "Pic");
  EXPECT_EQ(s.backColor, kNoColor) << "colours are read only for a request";
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProgramStartTest, ColourSettingsThatAreNoNumberLeaveTheLayoutsColours) {
  struct Case {
    const char* fore;
    const char* back;
    int32_t foreColor, backColor;
  } cases[] = {{nullptr, nullptr, -1, -1},
               {"255", "8421504", 255, 8421504},
               {"abc", "16777215", -1, 16777215},
               {"99999999999", "", -1, -1},
               {" 12 ", "-1", 12, -1}};
  for (const auto& c : cases) {
    // Saved settings carry over to the next case, so the case with none at all has to come first.
    // Of the others, "99999999999" is numeric but beyond 32 bits and "" is no number, and both
    // give -1, while " 12 " is read as 12 despite its blanks.
    if (c.fore) platform::SaveSetting("Posteris", "SendEmail\\Settings", "ForeGroundColor", c.fore);
    if (c.back) platform::SaveSetting("Posteris", "SendEmail\\Settings", "BackGroundColor", c.back);
    ReportProgramStart start(viewer());
    // This name is long enough to get past the length check but has no known prefix, so the
    // colours are read and no request file is needed.
    start.prepare("XXXX_1.TXT");
    EXPECT_EQ(start.state().foreColor, c.foreColor) << (c.fore ? c.fore : "none");
    EXPECT_EQ(start.state().backColor, c.backColor) << (c.back ? c.back : "none");
  }
}

TEST_F(ProgramStartTest, TheLayoutIsChosenByTheRequestsNameAndFirstLine) {
  writeView("INV_1.TXT", {star("0", "0", "1", "0", "I"), header()});
  writeView("INV_2.TXT", {star("0", "0", "1", "0", "L"), header()});
  // Written by hand to stop right after the layout letter, one field short of the seven that are
  // required.
  writeView("INV_3.TXT", {"*\t0\t0\t1\t0\tI"});  // six fields
  writeView("INV_4.TXT", {star("0", "0", "1", "0", "X"), header()});
  writeView("INV_5.TXT", {star("0", "0", "1", "0", "i"), header()});
  // An empty file has no fields on its first line, so it counts as a request that makes no report,
  // not as a failure. INV_9.TXT, which is not written at all, does fail.
  writeView("INV_6.TXT", {});
  struct Case {
    const char* name;
    StartOutcome outcome;
    std::optional<LayoutKind> kind;
    const char* error;
  } cases[] = {
      {"INV_1.TXT", StartOutcome::Ready, LayoutKind::Invoice, ""},
      {"INV_2.TXT", StartOutcome::Ready, LayoutKind::Laser, ""},
      {"INV_3.TXT", StartOutcome::NoReport, std::nullopt, ""},
      {"INV_4.TXT", StartOutcome::Failed, std::nullopt, kUnknownLayout},
      {"INV_5.TXT", StartOutcome::Failed, std::nullopt, kUnknownLayout},
      {"INV_6.TXT", StartOutcome::NoReport, std::nullopt, ""},
      {"INV_9.TXT", StartOutcome::Failed, std::nullopt,
       "File not found: \\\\SRV\\VOXHUB\\INV_9.TXT"},
      {"SHOPX1.TXT", StartOutcome::Failed, std::nullopt, kUnknownLayout},
      {"inv_1.txt", StartOutcome::NoReport, std::nullopt, ""},
      {"ORDER1.TXT", StartOutcome::NoReport, std::nullopt, ""},
      {"INV_", StartOutcome::NoReport, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    ReportProgramStart start(viewer());
    // SHOPX1.TXT has no file either, but its letter is refused before any read, so the error is
    // the unknown layout and not a missing file.
    EXPECT_EQ(start.prepare(c.name), c.outcome) << c.name;
    EXPECT_EQ(start.layoutKind(), c.kind) << c.name;
    EXPECT_EQ(start.state().reportError, c.error) << c.name;
    // The name is recorded even for requests that are turned down.
    EXPECT_EQ(start.state().requestName, c.name);
    if (c.outcome == StartOutcome::Ready) {
      ASSERT_NE(start.layout(), nullptr);
      EXPECT_EQ(start.state().requestPath, std::string("\\\\SRV\\VOXHUB\\") + c.name);
    }
  }
}

TEST_F(ProgramStartTest, WithoutADataSetTheDefaultLogosServeAndTheLinkRootStays) {
  writeView("INV_1.TXT", {star("0", "0", "1", "0", "I"), header()});
  ReportProgramStart start(viewer());
  ASSERT_EQ(start.prepare("INV_1.TXT"), StartOutcome::Ready);
  const StorePictures& p = start.state().pictures;
  EXPECT_EQ(p.logo.path, "C:\\Program Files\\Brightmoor Software, Inc\\Logo");
  EXPECT_EQ(p.logo.found, "Logo");
  EXPECT_EQ(p.wideLogo.path, "C:\\Program Files\\Brightmoor Software, Inc\\Logowide");
  EXPECT_EQ(p.wideLogo.found, "");
  // Without a data set these four are not looked up at all, so even their paths are empty, unlike
  // the wide logo above, which was looked up and not found.
  for (const StorePicture* none : {&p.voidWatermark, &p.quoteWatermark, &p.overlay, &p.voidOverlay})
    EXPECT_EQ(none->path, "");
  EXPECT_EQ(start.state().linkRoot, "\\\\SRV\\KELLINK\\KEL2");

  // The cash receipt's letter takes the cash logo.
  writeView("INV_C.TXT", {star("0", "0", "1", "0", "C"), header()});
  ReportProgramStart cash(viewer());
  // The layout follows the letter C in the first line; the C in the file name plays no part.
  cash.prepare("INV_C.TXT");
  EXPECT_EQ(cash.layoutKind(), LayoutKind::CashReceipt);
  EXPECT_EQ(cash.state().pictures.logo.path,
            "C:\\Program Files\\Brightmoor Software, Inc\\CashLogo");
  EXPECT_EQ(cash.state().pictures.logo.found, "CashLogo");
  EXPECT_EQ(cash.state().pictures.wideLogo.path, "");
}

TEST_F(ProgramStartTest, ADataSetNumberMovesTheLinkRootAndThePictures) {
  // OverlayVoid.jpg is left out on purpose: its path must still be filled in below while its found
  // name stays empty.
  for (const char* name : {"Logo", "Logowide", "wmVoid.jpg", "wmQuote.jpg", "Overlay.jpg"})
    prefix.writeFile(std::string("\\\\SRV\\VOXHUB\\tresk7\\") + name, picture("JPG", Qt::gray));
  writeView("INV_7.TXT", {star("0", "0", "1", "0", "L", "7"), header()});
  ReportProgramStart start(viewer());
  ASSERT_EQ(start.prepare("INV_7.TXT"), StartOutcome::Ready);
  const ReportState& s = start.state();
  EXPECT_EQ(s.linkRoot, "\\\\SRV\\KELLINK\\KEL7");
  EXPECT_EQ(s.pictures.logo.path, "\\\\SRV\\VOXHUB\\tresk7\\Logo");
  EXPECT_EQ(s.pictures.wideLogo.found, "Logowide");
  EXPECT_EQ(s.pictures.voidWatermark.found, "wmVoid.jpg");
  EXPECT_EQ(s.pictures.quoteWatermark.path, "\\\\SRV\\VOXHUB\\tresk7\\wmQuote.jpg");
  EXPECT_EQ(s.pictures.overlay.found, "Overlay.jpg");
  EXPECT_EQ(s.pictures.voidOverlay.path, "\\\\SRV\\VOXHUB\\tresk7\\OverlayVoid.jpg");
  EXPECT_EQ(s.pictures.voidOverlay.found, "");

  // Only digits may name the data set's folders.
  for (const char* bad : {"..\\..\\KELLINK\\KEL3", "7a", "", " 7", "*"}) {
    writeView("INV_8.TXT", {star("0", "0", "1", "0", "I", "x"), header()});
    // Built field by field to put the raw value in the eighth place. The empty string still counts
    // as an eighth field, so it is refused and does not fall back to the default logos.
    std::vector<std::string> f = {"*", "0", "0", "1", "0", "I", "0", bad};
    writeView("INV_8.TXT", {join(f), header()});
    ReportProgramStart refused(viewer());
    EXPECT_EQ(refused.prepare("INV_8.TXT"), StartOutcome::Failed) << bad;
    EXPECT_EQ(refused.state().reportError, kBadDataSet) << bad;
    // The number is checked before any folder name is made from it, so the link root still belongs
    // to data set 2 and no logo has been looked up.
    EXPECT_EQ(refused.state().linkRoot, "\\\\SRV\\KELLINK\\KEL2") << bad;
    EXPECT_EQ(refused.state().pictures.logo.path, "") << bad;
  }
}

TEST_F(ProgramStartTest, ShopRequestsComeFromTheStoreTempFolderAndTheViewerLooksUpNoPicture) {
  // The layout letter "x" would be refused in an invoice request. A shop request takes its kind
  // from the file name, so it does no harm here.
  writeTemp("SHOPR1.TXT", {star("0", "0", "1", "0", "x", "7")});
  ReportProgramStart view(viewer());
  view.prepare("SHOPR1.TXT");
  EXPECT_EQ(view.layoutKind(), LayoutKind::ShopReceipt);
  EXPECT_EQ(view.state().requestPath, "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPR1.TXT");
  // The request names data set 7, yet the viewer leaves the logo path empty because it does not
  // read the first line during prepare.
  EXPECT_EQ(view.state().pictures.logo.path, "");
  EXPECT_EQ(view.state().linkRoot, "\\\\SRV\\KELLINK\\KEL2");

  // The print program takes the shop logos from the first line's data set, or the defaults.
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk7\\Logo", picture("JPG", Qt::gray));
  ReportProgramStart print(printer());
  print.prepare("SHOPR1.TXT");
  EXPECT_EQ(print.state().pictures.logo.path, "\\\\SRV\\VOXHUB\\tresk7\\Logo");
  EXPECT_EQ(print.state().pictures.logo.found, "Logo");
  EXPECT_EQ(print.state().pictures.wideLogo.found, "");
  // The logos moved to data set 7 but the link root did not, which is where shop requests differ
  // from invoice requests.
  EXPECT_EQ(print.state().linkRoot, "\\\\SRV\\KELLINK\\KEL2");
  // Five fields are too few to hold a data set number, so the default logos are used.
  writeTemp("SHOPQ2.TXT", {"*\t0\t0\t1\t0"});
  ReportProgramStart quote(printer());
  quote.prepare("SHOPQ2.TXT");
  EXPECT_EQ(quote.layoutKind(), LayoutKind::ShopQuote);
  EXPECT_EQ(quote.state().pictures.logo.path, "C:\\Program Files\\Brightmoor Software, Inc\\Logo");
}

TEST_F(ProgramStartTest, AReportErrorLeavesTheRequestAndWritesItsLogBesideItOrInReject) {
  struct Case {
    StartOptions options;
    const char* name;
    const char* requestPath;
    const char* logPath;
  } cases[] = {
      {viewer(), "INV_5.TXT", "\\\\SRV\\VOXHUB\\INV_5.TXT", "\\\\SRV\\VOXHUB\\INV_5.log"},
      {viewer(), "INV_6.txt", "\\\\SRV\\VOXHUB\\INV_6.txt", "\\\\SRV\\VOXHUB\\INV_6.log"},
      {viewer(), "INV_7", "\\\\SRV\\VOXHUB\\INV_7", "\\\\SRV\\VOXHUB\\INV_7.log"},
      {printer(), "INV_8.TXT", "\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_8.TXT",
       "\\\\SRV\\VOXHUB\\tresk2\\reject\\INV_8.log"},
  };
  // An older log is in place for the last case. The exact comparison below would fail if the new
  // text were added to it instead of replacing it.
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\reject\\INV_8.log", "an older log\r\n");
  for (const auto& c : cases) {
    // The first line is good, so prepare succeeds, and the short header record makes the run
    // itself fail.
    const std::string body = request({star("0", "0", "1", "0", "I"), "H\tSHORT"});
    prefix.writeFile(c.requestPath, body);
    ReportProgramStart start(c.options);
    ASSERT_EQ(start.prepare(c.name), StartOutcome::Ready) << c.name;
    EXPECT_FALSE(start.runReport()) << c.name;
    EXPECT_EQ(start.state().reportError, " Header Record");
    EXPECT_EQ(start.state().requestPath, c.requestPath);
    start.writeRejectLog();
    // The log takes the request's name with ".log" in place of its extension, or added when there
    // is none. A request from the "temp" folder has its log in the "reject" folder next to it.
    EXPECT_EQ(prefix.readFile(c.logPath), " Header Record\r\n") << c.name;
    EXPECT_EQ(prefix.readFile(c.requestPath), body) << c.name;
  }
}

TEST_F(ProgramStartTest, AViewRunLeavesTheFinishedPagesAndPrintsNothing) {
  // The request asks for a PDF, a printer prompt and two copies, so the checks below show that
  // view mode ignores all three and leaves a single set of pages.
  writeView("INV_1.TXT", {star("1", "1", "2", "0", "I"), header(), footer(), detail(1), "#\tA\tB"});
  ReportProgramStart start(viewer());
  ASSERT_EQ(start.prepare("INV_1.TXT"), StartOutcome::Ready);
  ASSERT_TRUE(start.runReport()) << start.state().reportError;
  EXPECT_TRUE(start.state().viewMode);
  EXPECT_EQ(start.layout()->pages().count(), 1);
  EXPECT_TRUE(ui.printRequests.empty());
  // The PDF would have gone below this folder, so its absence shows that none was written.
  EXPECT_FALSE(platform::folderExists("\\\\SRV\\KELLINK\\KEL2\\tresk"));
}

// Print mode: the print program's start over the same layouts, printing to a private scheduler.
class PrintModeTest : public ProgramStartTest {
 protected:
  void SetUp() override {
    ProgramStartTest::SetUp();
    // Skipping returns from SetUp at once and the test body does not run, so no test here ever
    // meets an empty scheduler pointer.
    if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
    cups = std::make_unique<PrivateCups>();
    cups->exportServer();
    // The two queues match the first two printers of terminal 5. No queue is made for
    // "NotInstalled", which the prompt test relies on.
    cups->addQueue("Invoices");
    cups->addQueue("Receipts");
    // Writing a file creates the folder that the invoice PDFs go into.
    prefix.writeFile("\\\\SRV\\KELLINK\\KEL2\\tresk\\invoice\\.keep", "");
  }

  // Runs the start in print mode on a request in the store's "temp\" folder.
  std::unique_ptr<ReportProgramStart> print(const std::string& name,
                                            const std::vector<std::string>& lines) {
    writeTemp(name, lines);
    auto start = std::make_unique<ReportProgramStart>(printer());
    // These are EXPECT checks because ASSERT can only be used in a function that returns nothing,
    // and this one hands the start back for further checks.
    EXPECT_EQ(start->prepare(name), StartOutcome::Ready);
    EXPECT_TRUE(start->runReport()) << start->state().reportError;
    return start;
  }

  std::unique_ptr<PrivateCups> cups;
};

TEST_F(PrintModeTest, TwoNamedCopiesGoToTheTerminalsInvoicePrinterAndThePdfToTheLinkRoot) {
  // The first line asks for a PDF, no prompt, two copies and data set 2. The header's "5" is the
  // terminal, whose invoice printer is "Invoices".
  auto start = print("INV_7.TXT", {star("1", "0", "2", "0", "I", "2"), header("100234", "5"),
                                   footer(), detail(1), "#\tCUSTOMER COPY\tSTORE COPY"});
  EXPECT_EQ(start->state().chosenPrinter, "Invoices");
  EXPECT_TRUE(ui.printRequests.empty()) << "nothing asks for a printer";
  auto jobs = cups->waitForJobs("Invoices", 2);
  ASSERT_EQ(jobs.size(), 2u) << cups->log();
  const char* names[] = {"CUSTOMER COPY", "STORE COPY"};
  for (size_t i = 0; i < 2; ++i) {
    auto docs = jobs[i].documents();
    ASSERT_EQ(docs.size(), 1u);
    const std::string text = pdfText(docs[0]);
    EXPECT_TRUE(contains(text, names[i])) << text;
    // With two names, 1 - i is the index of the other copy, so each job must carry its own name
    // and not its neighbour's.
    EXPECT_FALSE(contains(text, names[1 - i]));
    EXPECT_TRUE(contains(text, "PART-1"));
    // The name stands at its place in the invoice's top right corner.
    const std::string first = std::string(names[i]).substr(0, std::string(names[i]).find(' '));
    bool placed = false;
    // The words are compared one by one, so only the first word of the name is looked for.
    // Positions are in points at 20 twips each: (360 + 10120) / 20 is 524 across and (360 + 900) /
    // 20 is 63 down.
    for (const auto& w : testing_support::pdfWords(docs[0], 1))
      placed = placed || (w.text == first && std::abs(w.x - (360 + 10120) / 20.0) < 1.0 &&
                          std::abs(w.y - (360 + 900) / 20.0) < 2.0);
    EXPECT_TRUE(placed) << names[i];
  }
  EXPECT_TRUE(cups->jobs("Receipts").empty());
  const std::string pdf = prefix.readFile("\\\\SRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_7.PDF");
  EXPECT_EQ(pdfPageCount(pdf), 1);
  EXPECT_TRUE(contains(pdfText(pdf), "100234"));
  // The PDF holds the invoice without any copy name, although both printed copies carry one.
  EXPECT_FALSE(contains(pdfText(pdf), "COPY"));
  // The request itself is left for the program to file.
  EXPECT_TRUE(platform::fileExists("\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_7.TXT"));
}

TEST_F(PrintModeTest, AFortySevenLineInvoicePrintsThreePages) {
  std::vector<std::string> lines = {star("0", "0", "1", "0", "I"), header("100234", "5"), footer(),
                                    "#\tFILE"};
  // The 47 lines split into 26 on the first page and 21 on the second. The amount 145.75 then
  // comes on a third page that has no detail lines, which the page checks below confirm from both
  // sides.
  for (int i = 1; i <= 47; ++i) lines.push_back(detail(i));
  auto start = print("INV_47.TXT", lines);
  auto jobs = cups->waitForJobs("Invoices", 1);
  ASSERT_EQ(jobs.size(), 1u) << cups->log();
  const std::string doc = jobs[0].documents().at(0);
  ASSERT_EQ(pdfPageCount(doc), 3);
  EXPECT_TRUE(contains(pdfText(doc, 1), "PART-26"));
  EXPECT_FALSE(contains(pdfText(doc, 1), "PART-27"));
  EXPECT_TRUE(contains(pdfText(doc, 2), "PART-27"));
  EXPECT_TRUE(contains(pdfText(doc, 2), "PART-47"));
  EXPECT_FALSE(contains(pdfText(doc, 2), "145.75"));
  EXPECT_TRUE(contains(pdfText(doc, 3), "145.75"));
  EXPECT_FALSE(contains(pdfText(doc, 3), "PART-"));
  EXPECT_FALSE(platform::fileExists("\\\\SRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_47.PDF"))
      << "no PDF asked for";
}

TEST_F(PrintModeTest, AVoidLaserInvoiceShowsItsWatermarkAndNoCopyName) {
  // The picture is 400 pixels wide so that the width check below can tell that this very file was
  // loaded. It lies in the folder of data set 2, which the request names.
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\wmVoid.jpg",
                   picture("JPG", QColor(250, 200, 200), 400, 200));
  auto start = print("INV_V.TXT", {star("1", "0", "1", "0", "L", "2"), header("100777", "5", {"1"}),
                                   footer(), detail(1), "#\tCUSTOMER COPY"});
  const report::Page& page = start->layout()->pages().at(0);
  const report::ImageItem* mark = nullptr;
  // Images are told apart by their source text, since a page can hold others such as a logo.
  for (const auto& item : page.items())
    if (auto* i = std::get_if<report::ImageItem>(&item); i && i->source == "watermark") mark = i;
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->image.width(), 400);
  auto jobs = cups->waitForJobs("Invoices", 1);
  ASSERT_EQ(jobs.size(), 1u) << cups->log();
  const std::string text = pdfText(jobs[0].documents().at(0));
  EXPECT_TRUE(contains(text, "VOID"));
  // The request does give a copy name, but the void laser invoice must not print it.
  EXPECT_FALSE(contains(text, "CUSTOMER COPY"));
  const std::string pdf = prefix.readFile("\\\\SRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_V.PDF");
  EXPECT_TRUE(contains(pdfText(pdf), "100777"));
}

TEST_F(PrintModeTest, TheFirstCopyAsksForThePrinterWhenTheTerminalHasNoneToGive) {
  struct Case {
    const char* terminal;
    const char* promptField;
  } cases[] = {{"0", "0"}, {"6", "0"}, {"9", "0"}, {"5", "1"}};
  for (const auto& c : cases) {
    // The recorder is shared by all cases, so the old prompts are cleared and a fresh answer is
    // laid out each time.
    ui.printRequests.clear();
    ui.printAnswers = {platform::PrintChoice{"Receipts", 1}};
    // Jobs from earlier cases stay in the queue, so each case is counted from where the last one
    // ended.
    const size_t before = cups->jobs("Receipts").size();
    // Terminals 0 and 9 have no line in the table, terminal 6 names a printer without a queue, and
    // terminal 5 has a good printer but its request asks for the prompt.
    auto start = print("INV_P.TXT", {star("0", c.promptField, "2", "0", "I"),
                                     header("100234", c.terminal), footer(), "#\tONE\tTWO"});
    // Two copies are printed but only one prompt appears, so the answer given for the first copy
    // also serves the second.
    EXPECT_EQ(ui.printRequests.size(), 1u) << c.terminal;
    auto jobs = cups->waitForJobs("Receipts", before + 2);
    EXPECT_EQ(jobs.size(), before + 2) << c.terminal;
  }
}

TEST_F(PrintModeTest, CopyCountZeroPrintsNothingAndStillWritesTheAskedForPdf) {
  // The third value is the copy count, here 0, while the first still asks for the PDF. The print
  // helper also expects the run to count as a success.
  auto start = print("INV_z.txt", {star("1", "0", "0", "0", "I"), header("100234", "5"), footer()});
  // A request named in lower case: the PDF still gets its ".PDF" name, not the request's own.
  EXPECT_TRUE(platform::fileExists("\\\\SRV\\KELLINK\\KEL2\\tresk\\invoice\\INV_z.PDF"));
  EXPECT_TRUE(cups->jobs("Invoices").empty());
}

TEST_F(PrintModeTest, APdfThatCannotBeWrittenIsAReportErrorAfterThePrintedCopies) {
  // Takes away the PDF folder that SetUp made, so that writing the PDF fails while printing still
  // works.
  std::filesystem::remove_all(prefix.host("\\\\SRV\\KELLINK\\KEL2\\tresk"));
  writeTemp("INV_F.TXT",
            {star("1", "0", "1", "0", "I"), header("100234", "5"), footer(), "#\tFILE"});
  // Log failures are ignored, so without this folder the log could be missing with nothing to say
  // why.
  ASSERT_TRUE(platform::createFolder("\\\\SRV\\VOXHUB\\tresk2\\reject"));
  // The print helper is not used here because it expects the run to succeed.
  ReportProgramStart start(printer());
  ASSERT_EQ(start.prepare("INV_F.TXT"), StartOutcome::Ready);
  EXPECT_FALSE(start.runReport());
  EXPECT_EQ(start.state().reportError, "Path not found");
  // The copy has already gone to the printer when the PDF fails, so a failed report can still have
  // printed pages.
  EXPECT_EQ(cups->waitForJobs("Invoices", 1).size(), 1u);
  start.writeRejectLog();
  EXPECT_EQ(prefix.readFile("\\\\SRV\\VOXHUB\\tresk2\\reject\\INV_F.log"), "Path not found\r\n");
}

}  // namespace
