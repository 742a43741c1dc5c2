/*
 * Runs the report viewer against a sample workstation made afresh for each test, partly in-process
 * through frmViewer and partly as the built program. In-process tests call Form_Load and read its
 * result: no value means the window stays open, a value is the exit code. They then look at the
 * laid-out pages, the grabbed pixels and the dialogs and messages that RecordingUi has caught. The
 * tests that start the program read its exit code, its output and the log beside the request. The
 * rule running through them is that a request is deleted once shown and kept after a failure.
 */
#include "programs/viewer/frmViewer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "reports/invoice_layout.h"
#include "testing/print_harness.h"
#include "testing/recording_ui.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"
#include "programs/viewer/viewer_test_support.h"

namespace {

using testing_support::pdfPageCount;
using testing_support::pdfText;
using testing_support::pixelsNear;

using testing_support::contains;

// The sample workstation (scripts/sample-prefix.sh) in a fresh prefix.
class ViewerTest : public ::testing::Test {
 protected:
  // Form_Load deletes what it shows, so the sample files are made again for each test rather than
  // shared.
  void SetUp() override { ASSERT_TRUE(testing_support::makeSamplePrefix(prefix)); }
  // The current directory belongs to the whole process and one test moves it to the share, so it
  // is put back for the tests that follow.
  void TearDown() override { platform::setCurrentDirectory("C:\\"); }

  // kShare ends in a backslash, so a bare file name can be appended as it is.
  static std::string request(const std::string& name) { return kShare + name; }

  // Gives null when no button has that text; the empty-window test relies on this to show that
  // there is no export button.
  QToolButton* toolButton(QWidget& window, const QString& text) {
    for (auto* b : window.findChildren<QToolButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

TEST_F(ViewerTest, ShowsTheInvoiceMaximisedWithLogoRowsAndExportToolAndDeletesTheRequest) {
  frmViewer window;
  EXPECT_EQ(window.windowTitle(), "Viewer");
  // An assertion rather than an expectation, since the rest of the test needs a loaded report; the
  // report error is printed when loading fails.
  ASSERT_FALSE(window.Form_Load("INV_100234.TXT").has_value())
      << window.start().state().reportError;
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(platform::fileExists(request("INV_100234.TXT")));
  // A neighbouring request still being there shows that the deletion took the named file and not
  // the whole folder.
  EXPECT_TRUE(platform::fileExists(request("INV_100235.TXT")));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.viewer()->geometry(), window.rect());

  // Three pages: 26, 26 and 15 rows; the signature under the totals on the last.
  const report::PageCollection& pages = window.viewer()->shownPages();
  ASSERT_EQ(pages.count(), 3);
  EXPECT_NE(pages.at(0).findText("100234"), nullptr);
  EXPECT_EQ(pages.at(0).findText("CUSTOMER COPY"), nullptr) << "the viewer stamps no copy name";
  bool signature = false;
  // Page items are a variant of several kinds, so get_if passes over those that are not images
  // before the source name is compared.
  for (const auto& item : pages.at(2).items())
    if (auto* i = std::get_if<report::ImageItem>(&item); i && i->source == "Signature")
      signature = true;
  EXPECT_TRUE(signature);

  const QImage grab = window.grab().toImage();
  // The store's wide logo: its deep blue band.
  EXPECT_GT(pixelsNear(grab, QColor(24, 70, 140)), 5000);
  // The column titles' grey bar, and row text right under it.
  int titleRow = -1;
  // Finds the topmost pixel row where more than half the width is exactly the bar's grey. Asking
  // for half the width keeps a few stray grey pixels from counting, and titleRow stays -1 when no
  // row qualifies.
  for (int y = 0; y < grab.height() && titleRow < 0; ++y) {
    int grey = 0;
    for (int x = 0; x < grab.width(); ++x) grey += grab.pixelColor(x, y) == QColor(217, 217, 217);
    if (grey > grab.width() / 2) titleRow = y;
  }
  ASSERT_GT(titleRow, 0) << "no column titles in view";
  // Leaves at least 20 pixel rows for the ink count, which starts 20 below the bar and is cut off
  // at the image's bottom edge.
  ASSERT_LT(titleRow + 40, grab.height());
  int ink = 0;
  for (int y = titleRow + 20; y < std::min(grab.height(), titleRow + 60); ++y)
    for (int x = 0; x < grab.width(); ++x) ink += qGray(grab.pixel(x, y)) < 100;
  EXPECT_GT(ink, 300);
  QToolButton* exportButton = toolButton(window, "Export PDF");
  ASSERT_NE(exportButton, nullptr);
  EXPECT_TRUE(exportButton->isVisible());
  // A button can be visible to Qt and still lie outside the window, so its centre is mapped to
  // window coordinates and tested as well.
  EXPECT_TRUE(window.rect().contains(exportButton->mapTo(&window, exportButton->rect().center())));

  // Export PDF: the Save-As dialog proposes the request's name; the chosen file gets every page.
  ASSERT_TRUE(platform::createFolder("C:\\Exports"));
  // The answer has to be queued before the click, because the dialog is asked for and answered
  // while click() runs.
  ui.saveAsAnswers.push_back(std::optional<std::string>("C:\\Exports\\chosen.pdf"));
  exportButton->click();
  ASSERT_EQ(ui.saveAsRequests.size(), 1u);
  EXPECT_EQ(ui.saveAsRequests[0].fileName, "INV_100234.PDF");
  EXPECT_EQ(ui.saveAsRequests[0].title, "Export to PDF");
  EXPECT_EQ(ui.saveAsRequests[0].filter, "Portable Document Format (*.PDF)| *.PDF");
  EXPECT_TRUE(ui.saveAsRequests[0].overwritePrompt);
  const std::string pdf = prefix.readFile("C:\\Exports\\chosen.pdf");
  EXPECT_EQ(pdfPageCount(pdf), 3);
  // pdfText counts pages from 1, unlike pages.at above, which counts from 0; page 3 here is the
  // one with the totals.
  EXPECT_TRUE(contains(pdfText(pdf, 1), "100234"));
  EXPECT_TRUE(contains(pdfText(pdf, 3), "905.20"));
  EXPECT_TRUE(ui.messages.empty());

  // Cancelled: nothing is written.
  std::filesystem::remove(prefix.host("C:\\Exports\\chosen.pdf"));
  // No answer is queued for this click, which the recorder treats as a cancelled dialog. The
  // earlier export was removed first, so a file found now could come only from this click.
  exportButton->click();
  EXPECT_EQ(ui.saveAsRequests.size(), 2u);
  EXPECT_FALSE(platform::fileExists("C:\\Exports\\chosen.pdf"));

  // A folder that does not exist: the error is shown, the window stays.
  ui.saveAsAnswers.push_back(std::optional<std::string>("C:\\Nowhere\\x.pdf"));
  exportButton->click();
  // One message in total also shows that the cancelled export before it raised none.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "76 - Path not found");
}

TEST_F(ViewerTest, TheSampleVoidLaserAndQuoteShowTheirWatermarks) {
  struct Case {
    const char* name;
    const char* title;
    bool isVoid;
  } cases[] = {{"INV_100235.TXT", "INVOICE", true}, {"INV_100236.TXT", " QUOTE ", false}};
  // The two cases name different requests because showing one deletes it; each gets a window of
  // its own so that no layout state carries over.
  for (const auto& c : cases) {
    frmViewer window;
    ASSERT_FALSE(window.Form_Load(c.name).has_value()) << window.start().state().reportError;
    auto* layout = window.start().layout();
    EXPECT_EQ(layout->control("lblVoid").visible(), c.isVoid);
    EXPECT_EQ(layout->control("lblInvoice").caption(), c.title);
    EXPECT_FALSE(layout->watermark().isNull()) << c.name;
    const QImage grab = window.grab().toImage();
    EXPECT_GT(pixelsNear(grab, c.isVoid ? QColor(250, 190, 190) : QColor(190, 210, 250), 12), 1000)
        << c.name;
  }
}

// main turns an empty command line away before it makes a window, so this path is tested by
// calling Form_Load directly.
TEST_F(ViewerTest, WithoutARequestTheWindowOpensEmpty) {
  frmViewer window;
  EXPECT_FALSE(window.Form_Load("").has_value());
  EXPECT_EQ(window.viewer()->shownPages().count(), 0);
  EXPECT_EQ(toolButton(window, "Export PDF"), nullptr);
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(platform::fileExists(request("INV_100234.TXT")));
}

// A request the viewer cannot show is never deleted: the person is told why (the report error
// text in a message box) and the program ends with 2.
TEST_F(ViewerTest, ARequestWithoutAReportIsKeptAndTheReasonShown) {
  // Makes the share the folder that bare names refer to, so the names below point at files that do
  // exist and are refused for another reason than being missing.
  platform::setCurrentDirectory(kShare);
  prefix.writeFile(request("INV_6.TXT"), "*\t0\t0\t1\t0\tI\r\n");  // six fields: no report
  for (const char* name :
       {"XYZ", "ORDER_5.TXT", "ORDER_7.TXT", "ORDER_8.TXT", "inv_1.txt", "README.TXT"})
    prefix.writeFile(request(name), "x\r\n");
  // commandLine is what the viewer is given and file is the one that must survive. They differ
  // where the name has a folder, a wildcard, a drive or a trailing space: ORDER_*.TXT would match
  // ORDER_8.TXT, so that file is checked. The file inv_1.txt holds a single field, yet its reason
  // is the unknown layout and not the field count, which shows that the name is judged first and
  // that lower case does not match.
  struct Case {
    const char* commandLine;
    const char* file;
    const char* reason;
  } cases[] = {
      {"XYZ", "XYZ", "Unknown report layout"},
      {"INV_6.TXT", "INV_6.TXT", "Request first line has fewer than 7 fields"},
      {"ORDER_5.TXT", "ORDER_5.TXT", "Unknown report layout"},
      {"inv_1.txt", "inv_1.txt", "Unknown report layout"},
      {"README.TXT", "README.TXT", "Unknown report layout"},
      {"..\\VOXHUB\\ORDER_7.TXT", "ORDER_7.TXT", "Not a plain request file name"},
      {"ORDER_*.TXT", "ORDER_8.TXT", "Not a plain request file name"},
      {"C:ORDER_8.TXT", "ORDER_8.TXT", "Not a plain request file name"},
      {"INV_1.TXT ", "INV_100234.TXT", "Not a plain request file name"},
  };
  for (const auto& c : cases) {
    // The recorder outlives the loop's windows; without clearing it, the count of one message
    // would fail from the second case on.
    ui.messages.clear();
    frmViewer window;
    EXPECT_EQ(window.Form_Load(c.commandLine), std::optional<int>(2)) << c.commandLine;
    EXPECT_EQ(window.start().layout(), nullptr);
    EXPECT_TRUE(platform::fileExists(request(c.file))) << c.commandLine;
    ASSERT_EQ(ui.messages.size(), 1u) << c.commandLine;
    EXPECT_EQ(ui.messages[0].text, c.reason) << c.commandLine;
  }
}

TEST_F(ViewerTest, AReportErrorLeavesTheRequestWritesItsLogAndEndsWithTwo) {
  // The first line has eight tab-separated fields. The sixth is the layout letter and the eighth
  // the data-set number, the two that the later requests spoil in turn. Here both are good and the
  // H line is too short.
  const std::string body = "*\t0\t0\t1\t0\tI\t0\t2\r\nH\tBRIGHTMOOR\tSHORT\r\n";
  prefix.writeFile(request("INV_500.TXT"), body);
  EXPECT_EQ(runPagoro(prefix, "INV_500.TXT"), 2);
  EXPECT_EQ(prefix.readFile(request("INV_500.TXT")), body);
  EXPECT_EQ(prefix.readFile(request("INV_500.log")), " Header Record\r\n");
  // The person is told too (without a screen the box's text goes to standard error).
  std::string shown;
  // The same request can be run a second time only because the first run left it in place.
  EXPECT_EQ(testing_support::runProgram(KEL_PAGORO, {"INV_500.TXT"}, prefix, {}, 120000, &shown),
            2);
  // The two spaces are right: one follows the program name's colon, the other begins the reason
  // itself, as in the log above.
  EXPECT_TRUE(contains(shown, "Pagoro:  Header Record")) << shown;

  // An unknown layout letter and a data-set number that is no number end the same way.
  prefix.writeFile(request("INV_501.txt"), "*\t0\t0\t1\t0\tZ\t0\t2\r\n");
  // A lower-case extension is accepted, and the log still takes the request's base name with .log.
  EXPECT_EQ(runPagoro(prefix, "INV_501.txt"), 2);
  EXPECT_EQ(prefix.readFile(request("INV_501.log")), "Unknown report layout\r\n");
  prefix.writeFile(request("INV_502.TXT"), "*\t0\t0\t1\t0\tI\t0\t..\\2\r\n");
  EXPECT_EQ(runPagoro(prefix, "INV_502.TXT"), 2);
  EXPECT_EQ(prefix.readFile(request("INV_502.log")), "Invalid data set number\r\n");
  EXPECT_TRUE(platform::fileExists(request("INV_502.TXT")));
}

// The program as it is started: names it cannot show are kept, a missing printer assignment file
// ends with 2 after its message, and without any display it says so in one line.
TEST_F(ViewerTest, TheBuiltViewerKeepsWhatItCannotShowAndEndsWithTwo) {
  for (const char* name : {"inv_1.txt", "README.TXT"}) {
    prefix.writeFile(request(name), "x\r\n");
    std::string shown;
    EXPECT_EQ(testing_support::runProgram(KEL_PAGORO, {name}, prefix, {}, 120000, &shown), 2)
        << name;
    EXPECT_TRUE(contains(shown, "Pagoro: Unknown report layout")) << shown;
    EXPECT_TRUE(platform::fileExists(request(name))) << name;
  }
  // With its printer assignment file gone, a good request cannot be shown either, and it must be
  // kept like the bad ones.
  ASSERT_TRUE(platform::deleteFile("\\\\KELSRV\\KELLINK\\KEL2\\KELPRINTERS"));
  std::string shown;
  EXPECT_EQ(testing_support::runProgram(KEL_PAGORO, {"INV_100234.TXT"}, prefix, {}, 120000, &shown),
            2);
  EXPECT_TRUE(contains(shown, "Printer Assignment File Not Found!  Run Dorrin.exe ")) << shown;
  EXPECT_TRUE(platform::fileExists(request("INV_100234.TXT")));

  // The printer file is still missing, but main asks for a display before it makes the window, so
  // the display message comes first. The three variables are emptied so that a display set for the
  // test run does not reach the program.
  EXPECT_EQ(
      testing_support::runProgram(
          KEL_PAGORO, {"INV_100234.TXT"}, prefix,
          {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 120000, &shown),
      2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  EXPECT_TRUE(contains(shown, "Pagoro: needs a display")) << shown;
}

}  // namespace
