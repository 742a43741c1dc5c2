/*
 * Runs shop receipt requests through the layout and checks the pages, print jobs, PDF files and
 * error texts that come out. A test builds records with shopHeader and service, stores them as the
 * request file with write, and calls run, which yields the finished layout to inspect; errors are
 * read from the shared state. Because state, printer queues and files outlive a single run, tests
 * that loop over cases reset or count what an earlier case left behind. The second fixture adds
 * print queues for the tests that print.
 */
#include "reports/shop_receipt_layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "components/report/barcode.h"
#include "components/report/painter_renderer.h"
#include "platform/files.h"
#include "reports/receipt_test_requests.h"
#include "reports/layout_test_fixture.h"
#include "testing/print_harness.h"
#include "testing/helpers.h"

namespace {

using namespace reports;
using namespace receipt_requests;
using testing_support::pdfText;
using testing_support::PrivateCups;

constexpr const char* kShopReceiptRequest = "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPR1.TXT";

using testing_support::contains;

// An "H" record of 36 fields; `changes` replaces fields (and adds 37 to 39).
std::string shopHeader(const std::map<int, std::string>& changes = {}) {
  // The record is built as separate fields and joined last, so a caller can replace a field by its
  // number without knowing the text around it.
  auto f = fields("H", 36);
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
      {16, "LAWN TRACTOR LT-42"},
      {17, "CUSTOMER PICKUP"},
      {18, "SN-1001"},
      {19, "SN-1002"},
      {20, "DAVE"},
      {21, "JS"},
      {22, "610-555-0111"},
      {23, "WARRANTY"},
      {24, "PO-55"},
      {25, "03/14/24"},
      {26, "00042"},
      {27, "J1234"},
      {28, "50.00"},
      {29, "0.00"},
      {30, "Claim #: "},
      {31, "250.00"},
      {32, "WARRANTY: 90 DAYS PARTS"},
      {33, ""},
      {34, "J1234"},
      {35, "5"},
      {36, "shop@brightmoor.example"},
  };
  // Changes go over the defaults before anything is written, so a changed field is set once. The
  // map then yields its keys in rising order, which means added fields arrive as 37, 38, 39, after
  // the first 36.
  for (const auto& [field, value] : changes) values[field] = value;
  for (const auto& [field, value] : values) set(f, field, value);
  return join(f);
}

std::string service(const std::string& text) { return join({"D", text}); }

// Renders a page's barcode and reads it back with an independent decoder.
std::string decodeBarcode(const report::Page& page, const std::string& control) {
  const auto bars = itemsOf<report::RectItem>(page, control);
  // An empty result cannot equal the expected job number, so a page without bars fails the
  // comparison instead of stopping the test.
  if (bars.empty()) return {};
  report::Rect area = bars.front()->box;
  // The first bar gives the left edge, top and height; the loop only widens the area until it
  // reaches the right end of the farthest bar. This relies on the first bar being the leftmost.
  for (const auto* b : bars) area.w = std::max(area.w, b->box.x + b->box.w - area.x);
  const double dpi = 600;
  const int margin = 200;  // twips of quiet zone around the bars
  // A twip is 1/1440 inch, so the size in pixels is twips * dpi / 1440. An area 1800 wide with 200
  // on both sides gives 2200 * 600 / 1440, cut to 916 pixels.
  QImage image(static_cast<int>((area.w + 2 * margin) * dpi / 1440),
               static_cast<int>((area.h + 2 * margin) * dpi / 1440), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&image);
    report::scaleToTwips(p, dpi, dpi);
    // Comes after the scaling, so the shift is in twips: the top left corner of the bars lands at
    // (200, 200), inside the quiet zone.
    p.translate(margin - area.x, margin - area.y);
    report::DisplayList items;
    for (const auto* b : bars) items.push_back(*b);
    report::PainterRenderer(p).renderItems(items);
  }
  QTemporaryDir dir;
  const QString file = dir.filePath("code.png");
  image.save(file);
  QProcess zbar;
  // The order of the -S options matters: the first turns off all symbologies and the second turns
  // Code 128 back on, so bars in another code would not be read. --raw leaves out the name of the
  // code before the value.
  zbar.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Scode128.enable", file});
  zbar.waitForFinished(30000);
  std::string out = zbar.readAllStandardOutput().toStdString();
  // Just the one line feed is removed. Trimming all white space would also take the carriage
  // return that belongs to the barcode's value.
  if (!out.empty() && out.back() == '\n') out.pop_back();  // zbarimg ends each value with one
  return out;
}

class ShopReceiptTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    state.requestName = "SHOPR1.TXT";
    // Terminal 5 has a shop printer of its own, "Shop", while terminal 6 names only "Invoices".
    // Field 35 of the header picks the terminal, and its default in shopHeader is 5.
    state.printers.applyLine("5|Invoices|Receipts|Shop|PIC|Topaz");
    state.printers.applyLine("6|Invoices||||");
  }

  void write(const std::vector<std::string>& lines) {
    prefix.writeFile(kShopReceiptRequest, request(lines));
  }
  std::unique_ptr<ShopReceipt> run() { return runLayout<ShopReceipt>(); }
};

// Checks the form as the constructor leaves it, with no request read. The heights are written as
// numbers and not as the layout's constants, so a changed constant shows up here.
TEST_F(ShopReceiptTest, TheStoredLayoutHasItsSectionsAndControls) {
  ShopReceipt r(state);
  EXPECT_EQ(r.reportHeader().height(), 15);
  EXPECT_EQ(r.pageHeader().height(), 6435);
  EXPECT_EQ(r.detail().height(), 230);
  EXPECT_EQ(r.pageFooter().height(), 285);
  EXPECT_EQ(r.reportFooter().height(), 1230);
  // Of these 68 controls, 28 come from the table of 14 caption and value pairs and 12 from the
  // three loops that make the Store, bill and ship lines.
  EXPECT_EQ(r.pageHeader().count(), 68);
  EXPECT_EQ(r.detail().count(), 3);
  EXPECT_EQ(r.pageFooter().count(), 4);
  EXPECT_EQ(r.reportFooter().count(), 5);
  EXPECT_FALSE(r.control("logo1").visible());
  EXPECT_FALSE(r.control("Line15").visible());
  EXPECT_EQ(r.control("AcctType").text(), "G / I");
  EXPECT_EQ(r.control("Label39").caption(), "S H O P   R E C E I P T");
  EXPECT_EQ(r.control("lblPO").caption(), "P/O: ");
  EXPECT_EQ(r.control("Barcode1").kind(), report::ControlKind::Barcode);
  // The tag marks the lines that take the colour settings; the first and last line of each block
  // stand for the whole block.
  for (const char* bg : {"bill1", "bill4", "ship1", "ship4"})
    EXPECT_EQ(r.control(bg).tag(), "BG") << bg;
  auto box = [](report::Control& c) {
    return report::Rect{c.left(), c.top(), c.width(), c.height()};
  };
  EXPECT_EQ(box(r.control("Barcode1")), (report::Rect{90, 540, 1800, 360}));
  EXPECT_EQ(box(r.control("Barcode2")), (report::Rect{9735, 435, 1660, 360}));
  EXPECT_EQ(box(r.control("Logo2")), (report::Rect{2100, 345, 7470, 2115}));
  EXPECT_EQ(box(r.control("Signature")), (report::Rect{4500, 300, 2790, 720}));
  EXPECT_EQ(box(r.control("LineItem")), (report::Rect{200, 0, 10800, 228}));
  EXPECT_EQ(r.control("pagno").pageValue(), report::PageValue::PageNumber);
  EXPECT_EQ(r.control("Field2").pageValue(), report::PageValue::PageCount);
}

// Follows one full request from its records to the printed page, first the texts and then the
// bars.
TEST_F(ShopReceiptTest, TheHeaderFillsTheFormAndBothBarcodesCarryTheJobWithACarriageReturn) {
  write({star("0", "0", "1", "0", "R"), shopHeader({{33, "SCHEDULED: MONDAY"}}),
         service("REPLACE BELT")});
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 1);
  const report::Page& page = r->pages().at(0);
  // Keys are control names, and values are the one text each must print. The comparison is with a
  // list of exactly one entry, so a text printed twice fails as well as a missing one. lblPO is a
  // caption whose built-in words "P/O: " give way to field 30.
  const std::map<std::string, std::string> shown = {{"Jobno1", "J1234"},
                                                    {"Jobno2", "J1234"},
                                                    {"Store1", "BRIGHTMOOR PARTS"},
                                                    {"Shopref", "00042"},
                                                    {"bill1", "ACME REPAIR"},
                                                    {"ship4", "18043"},
                                                    {"Billto", "1001"},
                                                    {"Shipto", "1002"},
                                                    {"Model", "LAWN TRACTOR LT-42"},
                                                    {"Delivery", "CUSTOMER PICKUP"},
                                                    {"Serial1", "SN-1001"},
                                                    {"Serial2", "SN-1002"},
                                                    {"Mech", "DAVE"},
                                                    {"CM", "JS"},
                                                    {"Phone", "610-555-0111"},
                                                    {"Priority", "WARRANTY"},
                                                    {"PO", "PO-55"},
                                                    {"datein", "03/14/24"},
                                                    {"billDEP", "50.00"},
                                                    {"shipDEP", "0.00"},
                                                    {"lblPO", "Claim #: "},
                                                    {"Estimate", "250.00"},
                                                    {"EmailAddr", "shop@brightmoor.example"},
                                                    {"AcctType", "G / I"},
                                                    {"LineItem", "REPLACE BELT"},
                                                    {"pagno", "1"},
                                                    {"tpages", "1"}};
  for (const auto& [control, text] : shown)
    EXPECT_EQ(textsOf(page, control), std::vector<std::string>{text}) << control;
  // Exactly 36 fields: no meter, no completion date.
  EXPECT_TRUE(textsOf(page, "Meter").empty());
  EXPECT_TRUE(textsOf(page, "EstDate").empty());
  // The schedule goes on a second line, and what is below it moves down.
  EXPECT_EQ(textsOf(page, "WarrSched"),
            (std::vector<std::string>{"WARRANTY: 90 DAYS PARTS", "SCHEDULED: MONDAY"}));
  // Index 1 is the schedule, the lower of the two WarrSched lines, so the heading has to clear the
  // grown text and not just its first line.
  EXPECT_GT(page.textsOf("Label11")[0]->y, page.textsOf("WarrSched")[1]->y);

  for (const char* barcode : {"Barcode1", "Barcode2"}) {
    EXPECT_EQ(r->control(barcode).text(), "J1234\r");
    const auto bars = itemsOf<report::RectItem>(page, barcode);
    const report::Control& c = r->control(barcode);
    // Page positions are control positions plus the 360 twip margin, and vertically also the 15
    // twips of the report header above the page header. Barcode1 at (90, 540) is therefore
    // expected at (450, 915).
    const auto expected = report::Barcode("J1234\r").layout(
        report::Rect{c.left() + 360, c.top() + 360 + 15, c.width(), c.height()});
    ASSERT_EQ(bars.size(), expected.size()) << barcode;
    // Decoding needs an outside program; where it is not installed, the number of bars is still
    // compared.
    if (access("/usr/bin/zbarimg", X_OK) == 0) {
      EXPECT_EQ(decodeBarcode(page, barcode), "J1234\r") << barcode;
    }
  }
}

// Each case changes a few header fields and states what must then appear. A ship-to number of "0"
// or an empty one removes the whole ship-to block, its caption included.
TEST_F(ShopReceiptTest, OptionalHeaderFieldsAndTheShipToBlock) {
  // A null meter or estDate means that the control prints nothing at all, which differs from
  // printing an empty text. acctType is never null because the form has a default for it.
  struct Case {
    std::map<int, std::string> changes;
    bool shipTo;
    const char* meter;
    const char* estDate;
    const char* acctType;
  } cases[] = {
      {{}, true, nullptr, nullptr, "G / I"},
      {{{15, "0"}}, false, nullptr, nullptr, "G / I"},
      {{{15, ""}}, false, nullptr, nullptr, "G / I"},
      {{{37, "1234.5"}}, true, "1234.5", nullptr, "G / I"},
      {{{37, "88"}, {38, "03/21/24"}, {39, "I"}}, true, "88", "03/21/24", "I"},
  };
  for (const auto& c : cases) {
    write({star("0", "0", "1", "0", "R"), shopHeader(c.changes)});
    auto r = run();
    ASSERT_EQ(state.reportError, "");
    const report::Page& page = r->pages().at(0);
    for (const char* name : {"Shipto", "ship1", "ship2", "ship3", "ship4", "Label5"})
      EXPECT_EQ(page.textsOf(name).empty(), !c.shipTo) << name;
    // The bill-to block must stay in every case, so hiding the ship-to block cannot take its
    // neighbour along.
    EXPECT_EQ(textsOf(page, "bill1"), std::vector<std::string>{"ACME REPAIR"});
    EXPECT_EQ(textsOf(page, "Meter"),
              c.meter ? std::vector<std::string>{c.meter} : std::vector<std::string>{});
    EXPECT_EQ(textsOf(page, "EstDate"),
              c.estDate ? std::vector<std::string>{c.estDate} : std::vector<std::string>{});
    EXPECT_EQ(textsOf(page, "AcctType"), std::vector<std::string>{c.acctType});
  }
}

// Checks which parts repeat on each page and which appear only at the end.
TEST_F(ShopReceiptTest, TwoPagesCarryPageNOfMAndTheLegalTextAndSignatureCloseTheLast) {
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\shop\\SR00042.jpg",
                   picture("JPG", Qt::gray, 200, 60));
  std::vector<std::string> lines = {star("0", "0", "1", "0", "R"), shopHeader()};
  // Fifty rows of 230 twips need 11500. The first page has 15840 less two margins of 360, the
  // headers of 15 and 6435 and the footer of 285, which leaves 8385 or 36 rows, so a second page
  // is certain.
  for (int i = 1; i <= 50; ++i) lines.push_back(service("SERVICE " + std::to_string(i)));
  // Two legal fields here and one in the next record make three lines in all, which shows that a
  // later "F" record adds to the text and does not replace it.
  lines.push_back(
      join({"F", "NOT RESPONSIBLE FOR ITEMS LEFT OVER 30 DAYS.", "ESTIMATES VALID FOR 10 DAYS."}));
  lines.push_back(join({"F", "THANK YOU."}));
  write(lines);
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 2);
  size_t services = 0;
  for (int p = 0; p < 2; ++p) {
    const report::Page& page = r->pages().at(p);
    const std::string n = std::to_string(p + 1);
    EXPECT_EQ(textsOf(page, "pagno"), std::vector<std::string>{n});
    EXPECT_EQ(textsOf(page, "tpages"), std::vector<std::string>{"2"});
    EXPECT_EQ(textsOf(page, "Field1"), std::vector<std::string>{n});
    EXPECT_EQ(textsOf(page, "Field2"), std::vector<std::string>{"2"});
    EXPECT_EQ(textsOf(page, "Jobno1"), std::vector<std::string>{"J1234"}) << "the header repeats";
    // Rows are summed over both pages, so a row lost or doubled at the page break changes the
    // total even when the first and last rows are right.
    services += page.textsOf("LineItem").size();
    EXPECT_EQ(itemsOf<report::ImageItem>(page, "Signature").size(), p == 1 ? 1u : 0u);
    EXPECT_EQ(page.textsOf("Legal").size(), p == 1 ? 3u : 0u);
  }
  EXPECT_EQ(services, 50u);
  EXPECT_EQ(textsOf(r->pages().at(0), "LineItem").front(), "SERVICE 1");
  EXPECT_EQ(textsOf(r->pages().at(1), "LineItem").back(), "SERVICE 50");
  // Each piece ends with its own line break, the last one too, yet the page shows three lines and
  // no empty fourth.
  EXPECT_EQ(r->control("Legal").text(),
            "NOT RESPONSIBLE FOR ITEMS LEFT OVER 30 DAYS.\r\nESTIMATES VALID FOR 10 DAYS.\r\nTHANK "
            "YOU.\r\n");
  // The page footer sits at the foot of each page.
  const auto* footer = r->pages().at(0).textsOf("Field1")[0];
  // The top of the footer is the page height less the bottom margin and the footer's own height:
  // 15840 - 360 - 285 = 15195.
  EXPECT_EQ(footer->box.y, 15840 - 360 - 285);
}

// The picture's file name is "SR", the shop reference and ".jpg". The cases change the reference
// and the request's signature flag, and only a plain reference with a matching file may place a
// picture.
TEST_F(ShopReceiptTest, TheSignatureIsFoundByTheShopReferenceAlone) {
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\shop\\SR00042.jpg",
                   picture("BMP", Qt::gray));
  // A decoy: this is the name that would be built if a refused reference such as "*" were cut down
  // to nothing, so a picture taken from here would fail the case.
  prefix.writeFile(std::string(kTestLinkRoot) + "\\sign\\shop\\SR.jpg", picture("BMP", Qt::gray));
  // The last case spells a path to a signature that does exist, and still nothing may be placed:
  // the reference counts as a name, not as a route through folders.
  struct Case {
    std::string star;
    std::string reference;
    bool placed;
  } cases[] = {
      {star("0", "0", "1", "0", "R"), "00042", true},  // placed although the request does not ask
      {star("0", "0", "1", "1", "R"), "00042", true},
      {star("0", "0", "1", "1", "R"), "00043", false},
      {star("0", "0", "1", "1", "R"), "*", false},  // a pattern matches no one's signature
      {star("0", "0", "1", "1", "R"), "..\\shop\\SR00042", false},
  };
  for (const auto& c : cases) {
    write({c.star, shopHeader({{26, c.reference}})});
    auto r = run();
    ASSERT_EQ(state.reportError, "") << c.reference;
    EXPECT_EQ(itemsOf<report::ImageItem>(r->pages().at(0), "Signature").size(), c.placed ? 1u : 0u)
        << c.reference;
  }
}

// Three cases cover the choice at the top of the form: the wide logo wins when both pictures
// exist, the plain one stands in without it, and the address appears only when there is neither.
TEST_F(ShopReceiptTest, TheShopsLogoReplacesItsAddressAndColourSettingsShadeTheBlocks) {
  // Writes a real picture file and returns the entry that points to it, so the layout has
  // something to load.
  auto storePicture = [&](const char* name, QColor color) {
    StorePicture p;
    p.path = std::string("C:\\Program Files\\Brightmoor Software, Inc\\") + name;
    prefix.writeFile(p.path, picture("PNG", color));
    p.found = name;
    return p;
  };
  struct Case {
    bool wide, plain;
    const char* shown;  // nullptr: none
  } cases[] = {{true, true, "Logo2"}, {false, true, "logo1"}, {false, false, nullptr}};
  state.backColor = 0x00FFCC99;
  state.foreColor = 0x00000080;
  for (const auto& c : cases) {
    // Starts each case with no pictures, since the state is shared and a logo from the case before
    // would still be found.
    state.pictures = StorePictures();
    if (c.wide) state.pictures.wideLogo = storePicture("Logowide", Qt::darkGreen);
    if (c.plain) state.pictures.logo = storePicture("Logo", Qt::darkBlue);
    write({star("0", "0", "1", "0", "R"), shopHeader()});
    auto r = run();
    ASSERT_EQ(state.reportError, "");
    const report::Page& page = r->pages().at(0);
    EXPECT_EQ(itemsOf<report::ImageItem>(page, "Logo2").size(),
              c.shown && std::string(c.shown) == "Logo2" ? 1u : 0u);
    EXPECT_EQ(itemsOf<report::ImageItem>(page, "logo1").size(),
              c.shown && std::string(c.shown) == "logo1" ? 1u : 0u);
    EXPECT_EQ(page.textsOf("Store1").empty(), c.shown != nullptr);
    const auto back = itemsOf<report::RectItem>(page, "ship2");
    // The count is asserted before back[0] is read, as an empty list has no first item.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->fill, std::optional<report::Color>(0x00FFCC99));
    EXPECT_EQ(page.textsOf("bill3")[0]->color, 0x00000080u);
    // Model lies outside the bill-to and ship-to blocks, so it stays black while their text takes
    // the foreground colour.
    EXPECT_EQ(page.textsOf("Model")[0]->color, report::kBlack);
  }
}

// A request that cannot be read must cancel the report, close its input and stay on disk under its
// path, whether it was to be viewed or printed. Wrong headers are also named in recordError; a
// missing field in a "D" record or a bad terminal number leaves that empty and shows only in
// reportError.
TEST_F(ShopReceiptTest, AFailedReadingLeavesTheRequestWhereItIs) {
  struct Case {
    bool view;
    std::vector<std::string> lines;
    const char* recordError;
    const char* reportErrorStart;
  } cases[] = {
      {true,
       {star("0", "0", "1", "0", "R"), join(fields("H", 35))},
       " Header Record",
       " Header Record"},
      {false,
       {star("0", "0", "1", "0", "R"), join(fields("H", 35))},
       " Header Record",
       " Header Record"},
      {true,
       {"*\t0\t0\t1", shopHeader()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {true,
       {star("0", "0", "-2", "0", "R"), shopHeader()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {true, {star("0", "0", "1", "0", "R"), shopHeader(), "D"}, "", "Subscript out of range"},
      {false, {star("0", "0", "1", "0", "R"), shopHeader({{35, "abc"}})}, "", "Type mismatch"},
      {false,
       {star("0", "0", "1", "0", "R"), shopHeader({{35, "100"}})},
       "",
       "Subscript out of range"},
  };
  for (const auto& c : cases) {
    state.viewMode = c.view;
    // Both texts are cleared because an error from the case before could otherwise pass for one
    // from this run.
    state.recordError.clear();
    state.reportError.clear();
    write(c.lines);
    auto r = run();
    // The start of the last record labels a failure; substr from 0 also works on a record as short
    // as "D".
    const std::string what = c.lines.back().substr(0, 20);
    EXPECT_EQ(state.recordError, c.recordError) << what;
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(state.reportError.rfind(c.reportErrorStart, 0), 0u)
        << what << ": " << state.reportError;
    EXPECT_TRUE(r->cancelled());
    EXPECT_FALSE(r->input().isOpen());
    EXPECT_EQ(state.requestPath, kShopReceiptRequest);
    EXPECT_TRUE(platform::fileExists(kShopReceiptRequest)) << what;
  }
}

TEST_F(ShopReceiptTest, EmptyLinesAreSkippedAndExtraServiceFieldsIgnored) {
  write({star("0", "0", "1", "0", "R"), "", shopHeader(), "",
         join({"D", "OIL CHANGE", "ignored", "also"}), ""});
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  EXPECT_EQ(textsOf(r->pages().at(0), "LineItem"), std::vector<std::string>{"OIL CHANGE"});
  // A service record fills one column; its third field does not reach LineItem2, although the
  // names might suggest it.
  EXPECT_TRUE(r->pages().at(0).textsOf("LineItem2").empty());
  EXPECT_FALSE(r->input().isOpen());
}

class ShopReceiptPrintTest : public ShopReceiptTest {
 protected:
  void SetUp() override {
    ShopReceiptTest::SetUp();
    // Both queues are started because the terminals set up in the base fixture point to them.
    startPrinting({"Invoices", "Shop"});
  }
};

TEST_F(ShopReceiptPrintTest, OneJobOfTheRequestedCopiesAndThePdfInTheShopFolder) {
  // Writing a file is how the folder comes to exist; without the folder the PDF export ends in
  // "Path not found".
  prefix.writeFile(std::string(kTestLinkRoot) + "\\tresk\\shoprec\\.keep", "");
  std::vector<std::string> lines = {star("1", "0", "3", "0", "R"), shopHeader()};
  // Forty rows take 9200 twips, more than the 8385 the first page has, so the copies and the PDF
  // have two pages each.
  for (int i = 1; i <= 40; ++i) lines.push_back(service("SERVICE " + std::to_string(i)));
  write(lines);
  auto r = run();
  ASSERT_EQ(state.reportError, "");
  ASSERT_EQ(r->pages().count(), 2);
  const auto jobs = cups->waitForJobs("Shop", 1);
  ASSERT_EQ(jobs.size(), 1u) << cups->log();
  const auto copies = jobs[0].documents();
  // Three copies arrive as three documents inside one job, not as three jobs.
  ASSERT_EQ(copies.size(), 3u);
  for (const auto& copy : copies) {
    EXPECT_EQ(testing_support::pdfPageCount(copy), 2);
    EXPECT_TRUE(contains(pdfText(copy, 2), "SERVICE 40"));
  }
  // Terminal 5 has a known shop printer, so the user must not be asked for one.
  EXPECT_TRUE(ui.printRequests.empty());
  EXPECT_EQ(r->printer().copies(), 3);
  EXPECT_EQ(r->printer().setting(61), 0);
  const std::string pdf =
      prefix.readFile(std::string(kTestLinkRoot) + "\\tresk\\shoprec\\SHOPR1.PDF");
  EXPECT_EQ(testing_support::pdfPageCount(pdf), 2);
  EXPECT_TRUE(contains(pdfText(pdf, 1), "LAWN TRACTOR LT-42"));
  EXPECT_FALSE(platform::fileExists(std::string(kTestLinkRoot) + "\\tresk\\invoice\\SHOPR1.PDF"));
  EXPECT_FALSE(r->input().isOpen());
  EXPECT_TRUE(cups->jobs("Invoices").empty());
}

TEST_F(ShopReceiptPrintTest, ThePrinterIsTheTerminalsShopPrinterAndZeroCopiesPrintNothing) {
  // Terminal 6 has no shop printer and falls back to "Invoices"; terminal 0 brings up the print
  // dialog, whose prepared answer is "Shop". A count of 0 copies is no error, it just makes no
  // job.
  struct Case {
    const char* terminal;
    const char* copies;
    const char* queue;
    size_t dialogs;
    size_t documents;  // 0: no job
  } cases[] = {{"5", "2", "Shop", 0, 2},
               {"6", "1", "Invoices", 0, 1},
               {"0", "2", "Shop", 1, 2},
               {"5", "0", "Shop", 0, 0}};
  for (const auto& c : cases) {
    ui.printRequests.clear();
    ui.printAnswers.clear();
    ui.printAnswers.push_back(platform::PrintChoice{"Shop", 2});
    // Several cases print to "Shop" and its jobs add up, so each case counts from what is already
    // there.
    const size_t before = cups->jobs(c.queue).size();
    write({star("0", "0", c.copies, "0", "R"), shopHeader({{35, c.terminal}})});
    auto r = run();
    ASSERT_EQ(state.reportError, "") << c.terminal;
    EXPECT_EQ(ui.printRequests.size(), c.dialogs) << c.terminal;
    if (c.documents == 0) {
      EXPECT_EQ(cups->jobs(c.queue).size(), before);
      continue;
    }
    const auto jobs = cups->waitForJobs(c.queue, before + 1);
    ASSERT_EQ(jobs.size(), before + 1) << c.terminal;
    EXPECT_EQ(jobs.back().documents().size(), c.documents) << c.terminal;
  }
}

// Covers two failures at different moments: the first while printing to a queue that does not
// exist, the second while exporting the PDF. Both must be reported and leave the request on disk.
TEST_F(ShopReceiptPrintTest, APrintingOrPdfFailureIsAReportError) {
  ui.printAnswers.push_back(platform::PrintChoice{"NoSuchQueue", 1});
  write({star("0", "0", "1", "0", "R"), shopHeader({{35, "0"}})});
  run();
  EXPECT_TRUE(contains(state.reportError, "NoSuchQueue") || contains(state.reportError, "Printer"))
      << state.reportError;
  EXPECT_TRUE(platform::fileExists(kShopReceiptRequest));

  state.reportError.clear();
  write({star("1", "0", "1", "0", "R"), shopHeader()});  // no "\tresk\shoprec\" folder
  run();
  EXPECT_EQ(state.reportError, "Path not found");
  // The job is there despite the failed export, so a PDF error does not hold back the printed
  // receipt.
  EXPECT_EQ(cups->waitForJobs("Shop", 1).size(), 1u);
  EXPECT_TRUE(platform::fileExists(kShopReceiptRequest));
}

}  // namespace
