/*
 * Runs the cash receipt from request text to finished pages, printed jobs and PDF, and compares
 * what was really drawn. Small builders put together the request records, the fixture writes them
 * where the current mode looks for them, and run() carries out the whole layout. itemRowsOf then
 * turns a finished page back into rows, so heights and visible controls can be compared line by
 * line. The first fixture covers layout and reading; the derived one adds print queues and checks
 * the jobs. Many tests loop over cases on one shared state, so they reset what an earlier case may
 * have left.
 */
#include "reports/cash_receipt_layout.h"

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

// View mode reads the request from this folder and print mode from the temp folder below; the
// fixture's requestPath() picks between them.
constexpr const char* kViewRequest = "\\\\SRV\\VOXHUB\\INV_7.TXT";
constexpr const char* kPrintRequest = "\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_7.TXT";

using testing_support::contains;

// An "H" record of 31 fields (`extra` adds fields 32 and on).
std::string cashHeader(const std::string& invoice = "100234", const std::string& terminal = "5",
                       const std::vector<std::string>& extra = {}) {
  auto f = fields("H", 31);
  // Keys are field numbers counted from 1, where field 1 is the "H" itself. Fields 6 to 9 feed
  // Bill1 to Bill4, 18 the time, 19 the account, 21 the date, 22 the invoice, 25 the reference and
  // 28 the terminal that selects the printer. Fields 14 and 27 hold a text that no expected
  // control shows.
  const std::map<int, std::string> values = {
      {2, "BRIGHTMOOR PARTS"},
      {3, "12 MILL ROAD"},
      {4, "EASTON PA 18042"},
      {5, "610-555-0100"},
      {6, "ACME REPAIR"},
      {7, "44 OAK ST"},
      {8, "EASTON PA"},
      {9, "18042"},
      {18, "10:42"},
      {19, "C1001"},
      {21, "03/14/24"},
      {22, invoice},
      {23, "JS"},
      {25, "REF-778"},
      {26, "ATTN GARY"},
      {28, terminal},
      {30, "610-555-0111"},
      {14, "UNUSED"},
      {27, "UNUSED"},
  };
  for (const auto& [field, value] : values) set(f, field, value);
  // The first extra value becomes field 32, which decides the void mark, and the second becomes
  // field 33.
  f.insert(f.end(), extra.begin(), extra.end());
  return join(f);
}

// A "D" record: ordered, shipped, back-ordered, line, part, description, list, net, extended,
// credit mark, line name.
std::string item(const std::string& ship, const std::string& bo, const std::string& part,
                 const std::string& net, const std::string& ext,
                 const std::string& lineName = "FILTERS", const std::string& desc = "OIL FILTER") {
  // The shipped quantity also fills the ordered one, and the list price is fixed at 10.00. The
  // credit mark is empty, so ExtCR draws nothing in these tests.
  return join({"D", ship, ship, bo, "ABC", part, desc, "10.00", net, ext, "", lineName});
}
std::string cashRemark(const std::string& text) {
  // "REM" stands in the line code's place and the text in the part's place. The empty fields are
  // needed: a "D" record with 11 fields instead of 12 fails to read.
  return join({"D", "", "", "", "REM", text, "", "", "", "", "", ""});
}

// One detail row of a finished page: where it starts, how high it is, and the controls drawn in it.
struct ItemRow {
  Twips top = 0;
  Twips height = 0;
  std::set<std::string> shown;
  std::map<std::string, std::string> text;  // the first line each control shows
};

// The detail rows of a page. A row starts at its remark (Rem1, at the row's top) or at its part
// line (Part, 270 below the top); the last ends where the report footer's first rule is drawn,
// 90 below the footer's top.
std::vector<ItemRow> itemRowsOf(const report::Page& page) {
  std::vector<Twips> tops;
  for (const auto* t : page.textsOf("Rem1")) tops.push_back(t->box.y);
  // Part is placed 270 below the top of the detail section, so this gives the row's own top. It
  // must follow the layout if that control is moved.
  for (const auto* t : page.textsOf("Part")) tops.push_back(t->box.y - 270);
  // Remarks and items were gathered separately, so only sorting brings them back into printed
  // order.
  std::sort(tops.begin(), tops.end());
  auto footer = itemsOf<report::LineItem>(page, "Line3");
  std::vector<ItemRow> rows;
  for (size_t i = 0; i < tops.size(); ++i) {
    ItemRow r;
    r.top = tops[i];
    // A page without the footer rule takes its last row down to the page's end, so that row's
    // height says nothing about the layout.
    const Twips end =
        i + 1 < tops.size() ? tops[i + 1] : (footer.empty() ? page.height() : footer[0]->y1 - 90);
    r.height = end - r.top;
    for (const auto* t : page.texts()) {
      // The range leaves out its end, so a control drawn exactly at the next row's top counts for
      // the next row.
      if (t->box.y < r.top || t->box.y >= end) continue;
      r.shown.insert(t->source);
      // emplace keeps the first text for a control and ignores later ones.
      r.text.emplace(t->source, t->text);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

class CashReceiptTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    state.requestName = "INV_7.TXT";
    // Terminal 5 names a receipt printer, "Receipts". Terminal 6 leaves that place empty, and its
    // receipts go to "Invoices".
    state.printers.applyLine("5|Invoices|Receipts|Shop|PIC|Topaz");
    state.printers.applyLine("6|Invoices||Shop||");
  }

  // Follows viewMode at the moment of the call, so a test has to set the mode before it calls
  // write().
  const char* requestPath() const { return state.viewMode ? kViewRequest : kPrintRequest; }
  void write(const std::vector<std::string>& lines) {
    prefix.writeFile(requestPath(), request(lines));
  }
  std::unique_ptr<CashReceipt2> run() { return runLayout<CashReceipt2>(); }
};

TEST_F(CashReceiptTest, TheStoredLayoutIsANarrowReceiptOfThreeSections) {
  // Nothing is run here: the constructor alone builds the controls, so no request file is needed.
  CashReceipt2 r(state);
  EXPECT_EQ(r.reportHeader().height(), 4695);
  EXPECT_EQ(r.detail().height(), 1272);
  EXPECT_EQ(r.reportFooter().height(), 2535);
  // Adding or removing a control changes these counts. The 32 in the report header are 1 image, 17
  // fields, 12 labels and 2 lines.
  EXPECT_EQ(r.reportHeader().count(), 32);
  EXPECT_EQ(r.detail().count(), 13);
  EXPECT_EQ(r.reportFooter().count(), 8);
  EXPECT_EQ(r.pageHeader().count() + r.pageFooter().count(), 0);
  EXPECT_EQ(r.pageHeader().height() + r.pageFooter().height(), 0);
  // The content spans 4230 twips, exactly the roll's printable width.
  EXPECT_EQ(r.pageSetup().printableWidth(), CashReceipt2::kContentWidth);
  for (const char* hidden : {"lblVoid", "Line", "sigShape"})
    EXPECT_FALSE(r.control(hidden).visible()) << hidden;
  auto box = [](report::Control& c) {
    return report::Rect{c.left(), c.top(), c.width(), c.height()};
  };
  EXPECT_EQ(box(r.control("Logo1")), (report::Rect{720, 90, 2790, 1350}));
  EXPECT_EQ(box(r.control("lblVoid")), (report::Rect{2250, 4230, 1890, 360}));
  EXPECT_EQ(box(r.control("BOtext")), (report::Rect{990, 990, 810, 270}));
  EXPECT_EQ(box(r.control("CopyName")), (report::Rect{720, 2250, 3060, 270}));
  EXPECT_EQ(r.control("lblVoid").caption(), "* VOID *");
  EXPECT_EQ(r.control("Label1").caption(), "  Reference");
  EXPECT_EQ(r.control("Label10").caption(), " CM/SM");
  // The control's name and its field differ on purpose of the layout: the quantity shown is the
  // shipped one.
  EXPECT_EQ(r.control("OrdQty").dataField(), "ShipQty");
  EXPECT_EQ(r.control("NetBO").outputFormat(), "#,##0.00");
  EXPECT_EQ(r.control("ExtBO").outputFormat(), "#,##0.00");
  // Rows keep the height the layout gives them.
  for (int i = 0; i < r.detail().count(); ++i)
    EXPECT_FALSE(r.detail().control(i).canGrow()) << r.detail().control(i).name();
}

TEST_F(CashReceiptTest, EachRowIsAsHighAsWhatItShows) {
  // The order of the lines matters: the remark after P-4 and the item after that remark follow
  // rows that showed other controls, so anything left visible would turn up in them.
  write({star("0", "0", "1", "0", "C"), cashHeader(), cashRemark("CALL WHEN READY"),
         item("0", "0", "P-1", "8.00", "0.00"),    // nothing shipped, nothing owed: two rows
         item("2", "0", "P-2", "8.00", "16.00"),   // shipped: the quantity row
         item("0", "3", "P-3", "8.00", "0.00"),    // back-ordered only: the back-order row
         item("2", "1", "P-4", "8.00", "16.00"),   // both
         cashRemark("AFTER A BACK ORDER"),         // shows no back-order row
         item("1", "0", "P-5", "8.00", "8.00")});  // nor does an item without one
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 1);
  const auto rows = itemRowsOf(r->pages().at(0));
  ASSERT_EQ(rows.size(), 7u);
  // An item alone takes 915 and each further row adds 230, so P-2 and P-3 are 1145 high and P-4,
  // with both rows, is 1375. Remarks are 250.
  const std::vector<Twips> heights = {250, 915, 1145, 1145, 1375, 250, 1145};
  const std::set<std::string> remarkRow = {"Rem1"};
  // Line belongs here although the layout builds it hidden, because showItemRow makes it visible
  // for items.
  const std::set<std::string> twoRows = {"Line", "LineName", "Part"};
  // ExtCR is switched on together with these controls but has an empty text, so no item for it
  // reaches the page.
  const std::set<std::string> withQuantity = {"Line", "LineName", "Part",    "OrdQty",
                                              "Cost", "Net",      "Extended"};
  const std::set<std::string> withBackOrder = {"Line",   "LineName", "Part", "BoQty",
                                               "BOtext", "NetBO",    "ExtBO"};
  std::set<std::string> both = withQuantity;
  both.insert(withBackOrder.begin(), withBackOrder.end());
  const std::vector<std::set<std::string>> shown = {
      remarkRow, twoRows, withQuantity, withBackOrder, both, remarkRow, withQuantity};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].height, heights[i]) << "row " << i + 1;
    // Compares whole sets, so an extra control fails the test just as a missing one does.
    EXPECT_EQ(rows[i].shown, shown[i]) << "row " << i + 1;
  }
  EXPECT_EQ(rows[0].text.at("Rem1"), "CALL WHEN READY");
  EXPECT_EQ(rows[5].text.at("Rem1"), "AFTER A BACK ORDER");
  // The line code, its name, and the part with its description.
  EXPECT_EQ(rows[2].text.at("Line"), "ABC");
  EXPECT_EQ(rows[2].text.at("LineName"), "FILTERS");
  EXPECT_EQ(rows[2].text.at("Part"), "P-2  OIL FILTER");
  EXPECT_EQ(rows[2].text.at("OrdQty"), "2");
  EXPECT_EQ(rows[2].text.at("Cost"), "10.00");
}

TEST_F(CashReceiptTest, BackOrderedAndSpecialOrderedLinesShowTheirAmounts) {
  // P-3 is a special order because 1,234.50 x 1 is not 3,703.50: the row charges 1,234.50 x 2 =
  // 2,469.00 and the line shows 1,234.50. In P-4 nothing was shipped, so 12.50 x 2 = 25.00 stands
  // in the back-order row alone.
  write({star("0", "0", "1", "0", "C"), cashHeader(),
         item("2", "1", "P-1  ", "8.00", "16.00", "FILTERS", "OIL FILTER   "),
         item("3", "2", "P-2", "0.1", "0.30"),           // 0.1 x 3 is 0.30 to the cent
         item("1", "2", "P-3", "1,234.50", "3,703.50"),  // charged for all three now
         item("0", "2", "P-4", "12.50", "25.00"),        // a special order, nothing shipped
         item("1", "2", "P-5", ".25", ".75")});
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  const auto rows = itemRowsOf(r->pages().at(0));
  ASSERT_EQ(rows.size(), 5u);
  struct Expected {
    const char *boText, *netBO, *extBO, *extended;  // extended nullptr: the row shows none
  } expected[] = {
      {"B/O", "8.00", "0.00", "16.00"},
      {"B/O", "0.10", "0.00", "0.30"},
      {"S/O", "1,234.50", "2,469.00", "1,234.50"},
      {"S/O", "12.50", "25.00", nullptr},
      {"S/O", "0.25", "0.50", ".25"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(rows[i].text.at("BoQty"), i == 0 ? "1" : "2") << i;
    EXPECT_EQ(rows[i].text.at("BOtext"), e.boText) << i;
    // NetBO repeats the line's net price through the amount format, so "0.1" is expected as "0.10"
    // and ".25" as "0.25".
    EXPECT_EQ(rows[i].text.at("NetBO"), e.netBO) << i;
    // The last case shows both styles: ExtBO is formatted as "0.50", while Extended has no output
    // format and stays ".25".
    EXPECT_EQ(rows[i].text.at("ExtBO"), e.extBO) << i;
    // With nothing shipped the whole quantity row is hidden, so the control is missing from the
    // page rather than showing a zero amount.
    if (e.extended)
      EXPECT_EQ(rows[i].text.at("Extended"), e.extended) << i;
    else
      EXPECT_EQ(rows[i].shown.count("Extended"), 0u) << i;
  }
  // The blanks after the part and the description are trimmed; the two blanks between them are
  // added by the layout.
  EXPECT_EQ(rows[0].text.at("Part"), "P-1  OIL FILTER");
}

TEST_F(CashReceiptTest, TheHeaderFooterLogoAndVoidMarkComeFromTheRecords) {
  // Field 32 decides the void mark: "1" shows it, while "0" or a missing field does not. A further
  // field after it, as in the last case, changes nothing.
  struct Case {
    std::vector<std::string> extra;  // "H" fields from 32 on
    bool logo;
    bool isVoid;
  } cases[] = {
      {{}, false, false}, {{"1"}, true, true}, {{"0"}, false, false}, {{"1", "x"}, false, true}};
  for (const auto& c : cases) {
    // Clears the logo of the case before; otherwise the cases after the second would still have
    // one.
    state.pictures = StorePictures();
    if (c.logo) {
      // The file name has no extension, so the picture's format cannot be told from it.
      state.pictures.logo.path = "C:\\Program Files\\Brightmoor Software, Inc\\CashLogo";
      state.pictures.logo.found = "CashLogo";
      prefix.writeFile(state.pictures.logo.path, picture("BMP", Qt::darkBlue));
    }
    // The second "S" record comes after the "P" and "M" records, yet its text has to join the
    // first one's block. The unknown "Q" record must be passed over without an error.
    write({star("0", "0", "1", "0", "C"), cashHeader("100234", "5", c.extra), "",
           join({"S", "SUBTOTAL      24.00", "TAX            1.44"}),
           join({"P", "CASH          25.44"}), join({"M", "THANK YOU"}),
           join({"S", "TOTAL         25.44"}), join({"Q", "unknown"})});
    auto r = run();
    ASSERT_EQ(state.reportError, "");
    const report::Page& page = r->pages().at(0);
    const std::map<std::string, std::string> shown = {
        {"HdrDate", "03/14/24"},  {"Time", "10:42"},        {"PO", "REF-778"},
        {"HdrInvoice", "100234"}, {"HdrBillto", "C1001"},   {"Phone", "610-555-0111"},
        {"HdrCMSM", "JS"},        {"Bill1", "ACME REPAIR"}, {"Bill4", "18042"},
        {"HdrATTN", "ATTN GARY"}};
    for (const auto& [control, text] : shown)
      EXPECT_EQ(textsOf(page, control), std::vector<std::string>{text}) << control;
    // The layout sets this control to an empty text, and an empty text leaves no item on the page.
    EXPECT_TRUE(textsOf(page, "StoreEmail").empty());
    EXPECT_EQ(textsOf(page, "lblVoid").size(), c.isVoid ? 1u : 0u);
    EXPECT_EQ(itemsOf<report::ImageItem>(page, "Logo1").size(), c.logo ? 1u : 0u);
    // A logo takes the place of the store's name and address, so the two must not appear together.
    EXPECT_EQ(textsOf(page, "Store1"),
              c.logo ? std::vector<std::string>{} : std::vector<std::string>{"BRIGHTMOOR PARTS"});
    // Every "S", "P" and "M" field is a line of its block; a block of several lines grows and
    // moves what is below it.
    EXPECT_EQ(textsOf(page, "SubField"),
              (std::vector<std::string>{"SUBTOTAL      24.00", "TAX            1.44",
                                        "TOTAL         25.44"}));
    EXPECT_EQ(textsOf(page, "PmtField"), std::vector<std::string>{"CASH          25.44"});
    EXPECT_EQ(textsOf(page, "MsgField"), std::vector<std::string>{"THANK YOU"});
    // In the layout PmtField starts at 540, which three lines of SubField starting at 180 run
    // past, so the order holds only if the block pushes down what follows.
    EXPECT_GT(page.textsOf("PmtField")[0]->y, page.textsOf("SubField")[2]->y);
    // Each line ends with a line break, the last one included.
    EXPECT_EQ(r->control("SubField").text(),
              "SUBTOTAL      24.00\r\nTAX            1.44\r\nTOTAL         25.44\r\n");
  }
}

TEST_F(CashReceiptTest, TheSignatureIsPlacedOnlyWhenTheTransactionHeaderAskedFirst) {
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\invoice\\100234.jpg",
                   picture("JPG", Qt::gray));
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\invoice\\100235.jpg",
                   picture("BMP", Qt::gray));
  // The image needs a matching file, but the frame appears whenever the signature was asked for
  // before the "H" record. The last case's invoice text would lead through the parent folder back
  // to the existing 100234.jpg, and it must still give the frame alone.
  struct Case {
    std::vector<std::string> lines;
    bool image;
    bool frame;
  } cases[] = {
      {{star("0", "0", "1", "1", "C"), cashHeader("100234")}, true, true},
      {{star("0", "0", "1", "1", "C"), cashHeader("100235")},
       true,
       true},  // a bitmap under a .jpg name
      {{star("0", "0", "1", "1", "C"), cashHeader("100999")},
       false,
       true},  // no image: the frame alone
      {{star("0", "0", "1", "0", "C"), cashHeader("100234")}, false, false},
      {{cashHeader("100234"), star("0", "0", "1", "1", "C")}, false, false},  // asked too late
      {{star("0", "0", "1", "1", "C"), cashHeader("..\\invoice\\100234")}, false, true},
  };
  for (const auto& c : cases) {
    write(c.lines);
    auto r = run();
    ASSERT_EQ(state.reportError, "");
    const report::Page& page = r->pages().at(0);
    EXPECT_EQ(itemsOf<report::ImageItem>(page, "Signature").size(), c.image ? 1u : 0u)
        << c.lines[1];
    EXPECT_EQ(itemsOf<report::RectItem>(page, "sigShape").size(), c.frame ? 1u : 0u) << c.lines[1];
  }
}

TEST_F(CashReceiptTest, AFailedReadingSetsTheErrorTextAndLeavesTheRequestInPlace) {
  struct Case {
    // The cases with a bad terminal, field 28, run in print mode, where the terminal selects the
    // printer.
    bool view;
    std::vector<std::string> lines;
    // Stays empty for failures that are not tied to a named record, such as a "D" record one field
    // short; those set the report error alone.
    const char* recordError;
    // Only the beginning is compared, so the message may go on with further detail.
    const char* reportErrorStart;
  } cases[] = {
      {true,
       {"*\t0\t0\t1", cashHeader()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {true,
       {star("0", "0", "5", "0", "C"), cashHeader()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {true,
       {star("0", "0", "-1", "0", "C"), cashHeader()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {true,
       {star("0", "0", "1", "0", "C"), join(fields("H", 30))},
       " Header Record",
       " Header Record"},
      {true,
       {star("0", "0", "1", "0", "C"), cashHeader(), join(fields("L", 5))},
       " Legalese Record",
       " Legalese Record"},
      {true,
       {star("0", "0", "1", "0", "C"), cashHeader(), join(fields("D", 11))},
       "",
       "Subscript out of range"},
      {true,
       {star("0", "0", "1", "0", "C"), join({"#", "A", "B", "C", "D", "E"}), cashHeader()},
       "",
       "Subscript out of range"},
      {false, {star("0", "0", "1", "0", "C"), cashHeader("100234", "")}, "", "Type mismatch"},
      {false, {star("0", "0", "1", "0", "C"), cashHeader("100234", "abc")}, "", "Type mismatch"},
      {false,
       {star("0", "0", "1", "0", "C"), cashHeader("100234", "100")},
       "",
       "Subscript out of range"},
      {false,
       {star("0", "0", "1", "0", "C"), cashHeader("100234", "-1")},
       "",
       "Subscript out of range"},
  };
  for (const auto& c : cases) {
    state.viewMode = c.view;
    // Both texts live in the shared state, so without clearing them a case could pass on the error
    // of the one before.
    state.recordError.clear();
    state.reportError.clear();
    write(c.lines);
    auto r = run();
    const std::string what = c.lines.back();
    EXPECT_EQ(state.recordError, c.recordError) << what;
    // rfind with position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(state.reportError.rfind(c.reportErrorStart, 0), 0u)
        << what << ": " << state.reportError;
    EXPECT_TRUE(r->cancelled()) << what;
    // A failed reading must leave no partial receipt: the run is cancelled, has no pages and has
    // closed its input.
    EXPECT_EQ(r->pages().count(), 0) << what;
    EXPECT_FALSE(r->input().isOpen()) << what;
    EXPECT_EQ(state.requestPath, requestPath());
    // The request file has to survive a failure.
    EXPECT_TRUE(platform::fileExists(requestPath())) << what;
  }
  // A request that is not there is a report error too, not an empty receipt.
  state.viewMode = true;
  state.reportError.clear();
  // Nothing was written under this name, so opening the request is what fails.
  state.requestName = "INV_8.TXT";
  auto r = run();
  EXPECT_EQ(state.reportError.rfind("File not found", 0), 0u) << state.reportError;
  EXPECT_TRUE(r->cancelled());
}

TEST_F(CashReceiptTest, EmptyLinesAreSkippedAndARequestWithoutLinesHasNoRows) {
  // Blank lines stand before the first record, between records and at the end, since each place
  // could upset the reading in its own way.
  write({"", star("0", "0", "1", "0", "C"), "", cashHeader(), "", join({"M", "NO SALE"}), ""});
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 1);
  EXPECT_TRUE(itemRowsOf(r->pages().at(0)).empty());
  EXPECT_EQ(textsOf(r->pages().at(0), "MsgField"), std::vector<std::string>{"NO SALE"});
  // Null rather than an empty list, because the list is created only when the first sale line is
  // added.
  EXPECT_EQ(r->lines(), nullptr);
  EXPECT_FALSE(r->input().isOpen());
}

// Print mode: the cash receipt printer of the terminal, one print per copy.
class CashReceiptPrintTest : public CashReceiptTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as it enters the terminals whose printers match the two queues
    // started next.
    CashReceiptTest::SetUp();
    startPrinting({"Invoices", "Receipts"});
  }
};

TEST_F(CashReceiptPrintTest, EachCopyCarriesItsOwnNameInItsOwnPrint) {
  // Writing a file creates the folder the PDF goes to; without that folder the PDF fails with
  // "Path not found".
  prefix.writeFile(std::string(kTestLinkRoot) + "\\tresk\\invoice\\.keep", "");
  // The first value asks for the PDF and the third is the number of copies. The "#" record names
  // the copies in order.
  std::vector<std::string> lines = {star("1", "0", "3", "0", "C"),
                                    join({"#", "CUSTOMER", "STORE", "FILE"}), cashHeader()};
  // Each item shows both extra rows and is 1375 high, so twelve need 16500 twips, more than the
  // 15480 a page offers between its margins. That forces the second page.
  for (int i = 1; i <= 12; ++i)
    lines.push_back(item("2", "1", "P-" + std::to_string(i), "8.00", "16.00"));
  lines.push_back(join({"S", "TOTAL        192.00"}));
  write(lines);
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 2) << "the receipt runs onto a second roll page";
  EXPECT_EQ(state.requestPath, kPrintRequest);
  EXPECT_FALSE(r->input().isOpen());
  // Terminal 5 has its own receipt printer, so no dialog may appear.
  EXPECT_TRUE(ui.printRequests.empty());

  const auto jobs = cups->waitForJobs("Receipts", 3);
  ASSERT_EQ(jobs.size(), 3u) << cups->log();
  // Taken from the second page, the last one, because the name belongs under the receipt's end.
  const report::Rect copyName = r->pages().at(1).textsOf("CopyName").at(0)->box;
  const std::vector<std::string> names = {"CUSTOMER", "STORE", "FILE"};
  for (size_t i = 0; i < 3; ++i) {
    const auto docs = jobs[i].documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(testing_support::pdfPageCount(docs[0]), 2);
    // The paper size in points, at 20 twips each: 4500 / 20 = 225 and 15840 / 20 = 792.
    EXPECT_EQ(testing_support::pdfPageSize(docs[0]), "225 x 792");
    EXPECT_FALSE(contains(pdfText(docs[0], 1), names[i]))
        << "the name goes under the receipt, not on every page";
    const std::string last = pdfText(docs[0], 2);
    EXPECT_TRUE(contains(last, "TOTAL"));
    // Each job must hold its own name and neither of the other two.
    for (size_t j = 0; j < 3; ++j)
      EXPECT_EQ(contains(last, names[j]), i == j) << "copy " << i << " name " << j;
    bool placed = false;
    for (const auto& w : testing_support::pdfWords(docs[0], 2)) {
      // A copy name is a single word here, so it can be compared with one word of the page.
      if (w.text != names[i]) continue;
      placed = true;
      // Dividing by 20 turns the page's twips into the points the PDF words are measured in.
      EXPECT_NEAR(w.x, copyName.x / 20.0, 1.0);
      EXPECT_NEAR(w.y, copyName.y / 20.0, 3.0);
    }
    EXPECT_TRUE(placed) << names[i];
  }
  EXPECT_TRUE(cups->jobs("Invoices").empty());
  // The PDF and the finished pages carry no copy name.
  const std::string pdf =
      prefix.readFile(std::string(kTestLinkRoot) + "\\tresk\\invoice\\INV_7.PDF");
  EXPECT_TRUE(contains(pdfText(pdf), "TOTAL"));
  for (const auto& name : names) EXPECT_FALSE(contains(pdfText(pdf), name));
  // The names are drawn into the prints alone; the finished pages keep the blank that holds the
  // place.
  EXPECT_EQ(textsOf(r->pages().at(1), "CopyName"), std::vector<std::string>{" "});
}

TEST_F(CashReceiptPrintTest, ThePrinterIsTheTerminalsCashReceiptPrinterAndOnlyTheFirstCopyAsks) {
  struct Case {
    const char* terminal;
    const char* queue;
    size_t dialogs;
  } cases[] = {
      {"5", "Receipts", 0}, {"6", "Invoices", 0}, {"0", "Receipts", 1}, {"9", "Receipts", 1}};
  // Terminals 5 and 6 find a printer without asking. Terminals 0 and 9 have no entry, so the
  // dialog opens once, and its answer serves both copies.
  for (const auto& c : cases) {
    ui.printRequests.clear();
    // An answer is queued for each case, even where no dialog is expected; an unexpected one is
    // then caught by the count of requests.
    ui.printAnswers.push_back(platform::PrintChoice{"Receipts", 1});
    // The queues keep the jobs of earlier cases, so only the increase of two counts.
    const size_t before = cups->jobs(c.queue).size();
    write({star("0", "0", "2", "0", "C"), join({"#", "ONE", "TWO"}),
           cashHeader("100234", c.terminal), item("1", "0", "P-1", "8.00", "8.00")});
    auto r = run();
    ASSERT_EQ(state.reportError, "") << c.terminal;
    EXPECT_EQ(ui.printRequests.size(), c.dialogs) << c.terminal;
    EXPECT_EQ(cups->waitForJobs(c.queue, before + 2).size(), before + 2) << c.terminal;
    // Drops an answer that was not used, so that it cannot serve a later case.
    ui.printAnswers.clear();
  }
}

TEST_F(CashReceiptPrintTest, NoCopiesPrintNothingButThePdfIsWritten) {
  prefix.writeFile(std::string(kTestLinkRoot) + "\\tresk\\invoice\\.keep", "");
  // The extension is in lower case here, and the PDF must still be named INV_7.PDF. The file is
  // written directly because write() uses the upper-case name.
  state.requestName = "INV_7.txt";
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_7.txt",
                   request({star("1", "0", "0", "0", "C"), cashHeader(),
                            item("1", "0", "P-1", "8.00", "8.00")}));
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  EXPECT_TRUE(platform::fileExists(std::string(kTestLinkRoot) + "\\tresk\\invoice\\INV_7.PDF"));
  EXPECT_TRUE(cups->jobs("Receipts").empty());
}

TEST_F(CashReceiptPrintTest, APrintingOrPdfFailureIsAReportError) {
  // The printer chosen in the dialog does not exist.
  ui.printAnswers.push_back(platform::PrintChoice{"NoSuchQueue", 1});
  // Terminal 0 has no printer, so the dialog opens and its answer names the queue that does not
  // exist.
  write({star("0", "0", "1", "0", "C"), cashHeader("100234", "0"),
         item("1", "0", "P-1", "8.00", "8.00")});
  run();
  EXPECT_TRUE(contains(state.reportError, "NoSuchQueue") || contains(state.reportError, "Printer"))
      << state.reportError;
  EXPECT_TRUE(platform::fileExists(kPrintRequest));

  // The PDF folder is missing: the copies are printed, the PDF is a report error.
  state.reportError.clear();
  // Terminal 5 is used now, so printing works, and the first value asks for a PDF whose folder
  // this test does not create.
  write({star("1", "0", "1", "0", "C"), cashHeader(), item("1", "0", "P-1", "8.00", "8.00")});
  auto r = run();
  EXPECT_EQ(state.reportError, "Path not found");
  // One job in total: the failed run before left none, and the PDF error does not take back the
  // printed copy.
  EXPECT_EQ(cups->waitForJobs("Receipts", 1).size(), 1u);
  EXPECT_TRUE(platform::fileExists(kPrintRequest));
}

}  // namespace
