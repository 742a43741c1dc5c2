/*
 * Runs whole quote requests through the layout and checks the pages, the print jobs and the error
 * texts they leave. Small builders compose tab-separated records, the fixture writes them to the
 * request path under a temporary prefix, and run() carries the layout from reading to output. Page
 * checks read the finished display items, so they see what was drawn and not just what the
 * controls hold. The printing tests add a private print service on top of the same fixture.
 */
#include "reports/shop_quote_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/files.h"
#include "reports/receipt_test_requests.h"
#include "reports/layout_test_fixture.h"
#include "testing/print_harness.h"
#include "testing/helpers.h"

namespace {

using namespace reports;
using namespace receipt_requests;
using report::Twips;
using testing_support::pdfText;
using testing_support::PrivateCups;

constexpr const char* kShopQuoteRequest = "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPQ1.TXT";

using testing_support::contains;

// An "H" record of 30 fields; `changes` replaces fields (and adds field 31).
std::string quoteHeader(const std::map<int, std::string>& changes = {}) {
  // The defaults form a complete header for terminal "5" with a ship-to account, so a test names
  // only the fields it is about.
  auto f = fields("H", 30);
  std::map<int, std::string> values = {
      {2, "BRIGHTMOOR PARTS"},
      {3, "12 MILL ROAD"},
      {4, "EASTON PA 18042"},
      {5, "610-555-0100"},
      {6, "ACME REPAIR"},
      {7, "44 OAK ST"},
      {8, "EASTON PA"},
      {9, "18042"},
      {10, "ACME YARD"},
      {11, "9 DOCK RD"},
      {12, "EASTON PA"},
      {13, "18043"},
      {14, "1001"},
      {15, "1002"},
      {16, "CHAIN SAW CS-18"},
      {17, "DELIVER"},
      {18, "SN-77"},
      {19, ""},
      {20, "DAVE"},
      {21, "JS"},
      {22, "610-555-0111"},
      {23, "RUSH"},
      {24, "PO-9"},
      {25, "03/14/24"},
      {26, "00043"},
      {27, "J1240"},
      {28, "25.00"},
      {29, "0.00"},
      {30, "5"},
  };
  // Changes are merged before anything is written, so a changed field replaces its default; a key
  // of 31 is new and lengthens the record.
  for (const auto& [field, value] : changes) values[field] = value;
  for (const auto& [field, value] : values) set(f, field, value);
  return join(f);
}

// Builds a "D" record of nine fields. The credit mark is written even when empty, because a record
// of eight fields fails to read.
std::string line(const std::string& code, const std::string& part, const std::string& desc,
                 const std::string& qty, const std::string& list, const std::string& net,
                 const std::string& ext, const std::string& cr = "") {
  return join({"D", code, part, desc, qty, list, net, ext, cr});
}
// The text goes where a priced line has its part number, which is where fetchData takes a remark
// from.
std::string quoteRemark(const std::string& text) {
  return line("REM", text, "", "", "", "", "", "");
}
// After the "F" come four pairs of amount and credit mark: subtotal, misc, tax and total. Only the
// total is marked here.
std::string totals() { return join({"F", "120.00", "", "5.00", "", "7.50", "", "132.50", "CR"}); }

// The detail rows of a page: the rule lines of each row and the controls that show text in it.
struct QuoteRow {
  Twips top = 0;
  std::vector<Twips> rules;
  std::map<std::string, std::string> text;
};
// Rebuilds the detail rows from the drawn items by matching their y positions. Line10, the
// leftmost rule, is drawn on remark rows too, so it serves to find the top of every row; a text
// cell starts at the same y as its row's rules. The map orders the rows from top to bottom
// whatever the order of the items.
std::vector<QuoteRow> quoteRowsOf(const report::Page& page) {
  std::map<Twips, QuoteRow> rows;
  for (const auto* l : itemsOf<report::LineItem>(page, "Line10")) rows[l->y1].top = l->y1;
  for (const auto& item : page.items()) {
    if (auto* l = std::get_if<report::LineItem>(&item)) {
      // Only vertical lines that start at a known row top count, which leaves out the horizontal
      // lines of the header and footer. Taking off the left margin of 360 turns page positions
      // into layout positions: 450 becomes 90.
      if (l->x1 == l->x2 && rows.count(l->y1)) rows[l->y1].rules.push_back(l->x1 - 360);
    } else if (auto* t = std::get_if<report::TextItem>(&item)) {
      if (rows.count(t->box.y)) rows[t->box.y].text[t->source] = t->text;
    }
  }
  std::vector<QuoteRow> out;
  for (auto& [top, row] : rows) out.push_back(std::move(row));
  return out;
}

// Sets up the request name and a printer table in which terminal 5, the one in the default header,
// has "Shop" as its shop receipt printer. The name must agree with the last part of
// kShopQuoteRequest, or the layout would look for a different file from the one write() creates.
class ShopQuoteTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    state.requestName = "SHOPQ1.TXT";
    state.printers.applyLine("5|Invoices|Receipts|Shop|PIC|Topaz");
  }

  void write(const std::vector<std::string>& lines) {
    prefix.writeFile(kShopQuoteRequest, request(lines));
  }
  std::unique_ptr<ShopQuote2> run() { return runLayout<ShopQuote2>(); }
};

// The counts catch a control that was dropped or added twice. The page header's 63 are 26 from the
// thirteen caption and field pairs, 7 column heads and 30 others; the detail section has 9 cells
// and 9 rules; the report footer has 4 rows of 3 plus 2 lines.
TEST_F(ShopQuoteTest, TheStoredLayoutHasItsSectionsAndControls) {
  ShopQuote2 q(state);
  EXPECT_EQ(q.reportHeader().height(), 15);
  EXPECT_EQ(q.pageHeader().height(), 6135);
  EXPECT_EQ(q.detail().height(), 270);
  EXPECT_EQ(q.pageFooter().height(), 0);
  EXPECT_EQ(q.reportFooter().height(), 1350);
  EXPECT_EQ(q.pageHeader().count(), 63);
  EXPECT_EQ(q.detail().count(), 18);
  EXPECT_EQ(q.reportFooter().count(), 14);
  EXPECT_EQ(q.pageFooter().count(), 0);
  EXPECT_FALSE(q.control("logo1").visible());
  EXPECT_EQ(q.control("Label1").caption(), "SHOP QUOTE");
  EXPECT_EQ(q.control("Label34").caption(), "SHOP QUOTE");
  EXPECT_EQ(q.control("AcctType").text(), "G / I");
  EXPECT_EQ(q.findControl("Signature"), nullptr) << "a quote is never signed";
  for (const char* bg : {"bill1", "ship4", "Label12", "Label18"})
    EXPECT_EQ(q.control(bg).tag(), "BG") << bg;
  EXPECT_EQ(q.control("Label14").caption(), "Description");
  EXPECT_EQ(q.control("CR").dataField(), "extCR");
  EXPECT_EQ(q.control("Qty").dataField(), "QTY");
}

// A remark between two priced lines shows both switches of visibility: the columns disappear for
// the second row and return for the third.
TEST_F(ShopQuoteTest, RemarkRowsSpanTheColumnsWithTheRulesStillDrawn) {
  write({star("0", "0", "1", "0", "Q"), quoteHeader(),
         line("STL", "1234-567", "CHAIN 18IN", "2", "32.00", "28.00", "56.00"),
         quoteRemark("CUSTOMER SUPPLIES OWN BAR OIL"),
         line("LAB", "LABOR", "SHARPEN AND ADJUST", "1", "64.00", "64.00", "64.00", "CR"),
         totals()});
  auto q = run();
  ASSERT_EQ(state.reportError, "");
  const report::Page& page = q->pages().at(0);
  const auto rows = quoteRowsOf(page);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<Twips> rules = {90, 630, 1440, 3780, 7020, 7830, 8910, 9900, 11070};
  // The remark row must have the same nine rules as the priced rows.
  for (const auto& row : rows) EXPECT_EQ(row.rules, rules);
  // Comparing the whole map also proves what is absent: no Remark, and no CR, because an empty
  // credit mark draws no text item.
  EXPECT_EQ(rows[0].text, (std::map<std::string, std::string>{{"Line", "STL"},
                                                              {"Part", "1234-567"},
                                                              {"Desc", "CHAIN 18IN"},
                                                              {"Qty", "2"},
                                                              {"Lst", "32.00"},
                                                              {"Net", "28.00"},
                                                              {"Ext", "56.00"}}));
  EXPECT_EQ(rows[1].text,
            (std::map<std::string, std::string>{{"Remark", "CUSTOMER SUPPLIES OWN BAR OIL"}}));
  EXPECT_EQ(rows[2].text.at("CR"), "CR");
  EXPECT_EQ(rows[2].text.at("Desc"), "SHARPEN AND ADJUST");
  EXPECT_EQ(rows[2].text.count("Remark"), 0u);
  // The remark starts in the part column and reaches the right edge.
  const auto* remarkText = page.textsOf("Remark").at(0);
  // The box is the page margin, the column's left edge and the cell inset: 360 + 630 + 45 = 1035.
  // Its right edge is 360 + 11520 - 45 = 11835.
  EXPECT_EQ(remarkText->box.x, 360 + 630 + 45);
  EXPECT_EQ(remarkText->box.x + remarkText->box.w, 360 + 11520 - 45);
}

TEST_F(ShopQuoteTest, TheTotalsCarryTheirCreditMarks) {
  write({star("0", "0", "1", "0", "Q"), quoteHeader({{31, "G"}}),
         line("A", "P", "D", "1", "1.00", "1.00", "1.00"), totals(),
         join({"F", "90.00", "CR", "0.00", "", "0.00", "", "90.00", "CR"})});
  auto q = run();
  ASSERT_EQ(state.reportError, "");
  const report::Page& page = q->pages().at(0);
  const std::map<std::string, std::string> shown = {{"SubTotal", "90.00"},
                                                    {"SubCR", "CR"},
                                                    {"Misc", "0.00"},
                                                    {"Tax", "0.00"},
                                                    {"Total", "90.00"},
                                                    {"TotCR", "CR"},
                                                    {"Label31", "Quote Total: "},
                                                    {"AcctType", "G"},
                                                    {"Jobno1", "J1240"},
                                                    {"Shopref", "00043"},
                                                    {"Model", "CHAIN SAW CS-18"},
                                                    {"Pageno", "1"},
                                                    {"Tpages", "1"}};
  for (const auto& [control, text] : shown)
    EXPECT_EQ(textsOf(page, control), std::vector<std::string>{text}) << control;
  EXPECT_TRUE(page.textsOf("MiscCR").empty());
  // Totals sit right-aligned in the extended column, the marks beside them.
  const auto* total = page.textsOf("Total")[0];
  // The amount's right edge is 360 + 9900 + 1170 = 11430, while the mark's box begins at 360 +
  // 11070 + 45 = 11475, so the two can't touch.
  EXPECT_EQ(total->x + total->width, 360 + 9900 + 1170);
  EXPECT_GT(page.textsOf("TotCR")[0]->x, total->x + total->width);
}

// The same quote is run without and with "E" records and the page texts are compared. Of two such
// records the last is kept, and its sixth field is dropped because only fields 2 to 5 are stored.
// Field 15 is "0", so this run also shows the ship-to block hidden while the bill-to block stays.
TEST_F(ShopQuoteTest, TheERecordIsKeptAndChangesNothingShown) {
  const std::vector<std::string> base = {star("0", "0", "1", "0", "Q"), quoteHeader({{15, "0"}}),
                                         quoteRemark("NOTE"), totals()};
  write(base);
  const std::string without = run()->pages().at(0).plainText();
  auto withE = base;
  withE.push_back(join({"E", "1", "2", "3", "4"}));
  withE.push_back(join({"E", "A", "B", "C", "D", "extra"}));
  write(withE);
  auto q = run();
  ASSERT_EQ(state.reportError, "");
  EXPECT_EQ(q->pages().at(0).plainText(), without);
  EXPECT_EQ(q->eRecord(), (std::array<std::string, 4>{"A", "B", "C", "D"}));
  // No ship-to account: no ship-to block.
  for (const char* name : {"Shipto", "ship1", "Label5"})
    EXPECT_TRUE(q->pages().at(0).textsOf(name).empty()) << name;
  EXPECT_FALSE(q->pages().at(0).textsOf("bill1").empty());
}

// Each case has one record a field or more too short. A short "*" or "H" record is reported by its
// name in both error texts; a short "F", "D" or "E" record leaves the record error empty and gives
// the general subscript text instead.
TEST_F(ShopQuoteTest, AFailedReadingLeavesTheRequestWhereItIs) {
  struct Case {
    std::vector<std::string> lines;
    const char* recordError;
    const char* reportErrorStart;
  } cases[] = {
      {{star("0", "0", "1", "0", "Q"), join(fields("H", 29))}, " Header Record", " Header Record"},
      {{"*\t0\t0", quoteHeader()}, " Transaction Header Record", " Transaction Header Record"},
      {{star("0", "0", "1", "0", "Q"), quoteHeader(), join(fields("F", 8))},
       "",
       "Subscript out of range"},
      {{star("0", "0", "1", "0", "Q"), quoteHeader(), join(fields("D", 8))},
       "",
       "Subscript out of range"},
      {{star("0", "0", "1", "0", "Q"), quoteHeader(), join(fields("E", 4))},
       "",
       "Subscript out of range"},
  };
  for (const auto& c : cases) {
    // The state outlives each run, so the texts of the previous case have to be emptied first.
    state.recordError.clear();
    state.reportError.clear();
    write(c.lines);
    auto q = run();
    EXPECT_EQ(state.recordError, c.recordError) << c.lines.back();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that allows further text after the expected part.
    EXPECT_EQ(state.reportError.rfind(c.reportErrorStart, 0), 0u)
        << c.lines.back() << ": " << state.reportError;
    // A failed reading must cancel the run and release the file, yet leave the request on disk.
    EXPECT_TRUE(q->cancelled());
    EXPECT_FALSE(q->input().isOpen());
    EXPECT_TRUE(platform::fileExists(kShopQuoteRequest));
  }
}

class ShopQuotePrintTest : public ShopQuoteTest {
 protected:
  // The base setup comes first, because the print service is added to the workstation state it
  // prepares.
  void SetUp() override {
    ShopQuoteTest::SetUp();
    startPrinting({"Shop"});
  }
};

TEST_F(ShopQuotePrintTest, OneJobOfTwoCopiesAsksOnceAndNoPdfEvenWhenAsked) {
  // Both PDF folders are created beforehand, so the later check for missing PDFs can't pass merely
  // because there was nowhere to write them.
  for (const char* folder : {"\\tresk\\shoprec\\.keep", "\\tresk\\invoice\\.keep"})
    prefix.writeFile(std::string(kTestLinkRoot) + folder, "");
  // The file name matches shop reference "00043" in the default header. A signature picture is
  // thus available, and the check for image items shows that the quote doesn't draw it.
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\shop\\SR00043.jpg",
                   picture("JPG", Qt::gray));
  // One answer is queued for the dialog, and the single recorded request confirms that the second
  // copy didn't ask again.
  ui.printAnswers.push_back(platform::PrintChoice{"Shop", 2});
  write({star("1", "1", "2", "1", "Q"), quoteHeader(), quoteRemark("QUOTE VALID 10 DAYS"),
         line("STL", "1234-567", "CHAIN 18IN", "2", "32.00", "28.00", "56.00"), totals()});
  auto q = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(ui.printRequests.size(), 1u);
  EXPECT_EQ(ui.printRequests[0].printerName, "Shop");
  EXPECT_EQ(ui.printRequests[0].copies, 2);
  const auto jobs = cups->waitForJobs("Shop", 1);
  // The two copies arrive as two documents of one job, not as two jobs.
  ASSERT_EQ(jobs.size(), 1u) << cups->log();
  ASSERT_EQ(jobs[0].documents().size(), 2u);
  const std::string text = pdfText(jobs[0].documents()[0]);
  EXPECT_TRUE(contains(text, "QUOTE VALID 10 DAYS"));
  EXPECT_TRUE(contains(text, "132.50"));
  for (const char* pdf : {"\\tresk\\shoprec\\SHOPQ1.PDF", "\\tresk\\invoice\\SHOPQ1.PDF"})
    EXPECT_FALSE(platform::fileExists(std::string(kTestLinkRoot) + pdf)) << pdf;
  for (const auto& item : q->pages().at(0).items())
    EXPECT_FALSE(std::holds_alternative<report::ImageItem>(item));
  EXPECT_FALSE(q->input().isOpen());
}

// The dialog's answer names a queue that isn't among those started, so the failure arises in
// reportEnd, after a successful reading. The header's terminal is "0" instead of the table's 5.
// The exception skips the closing of the request, which is why the file must still exist
// afterwards.
TEST_F(ShopQuotePrintTest, APrintingFailureIsAReportError) {
  ui.printAnswers.push_back(platform::PrintChoice{"NoSuchQueue", 1});
  write({star("0", "0", "1", "0", "Q"), quoteHeader({{30, "0"}}), totals()});
  run();
  EXPECT_TRUE(contains(state.reportError, "NoSuchQueue") || contains(state.reportError, "Printer"))
      << state.reportError;
  EXPECT_TRUE(platform::fileExists(kShopQuoteRequest));
}

}  // namespace
