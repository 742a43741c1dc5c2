/*
 * Runs complete invoice requests through both forms of the invoice layout, Invoice and Laser, and
 * checks the controls and pages that result. A test writes the request as a file, builds a layout
 * on the fixture's state and runs it; the reader fills the controls record by record, and the
 * layout produces the pages. Failures come back in state.reportError, so many tests check that
 * before they look at the pages. The state outlives a run: settings and pictures must be in place
 * before run(), and tests that loop over cases reset what a case must not inherit.
 */
#include "reports/invoice_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "reports/invoice.h"
#include "reports/invoice_reader.h"
#include "reports/laser.h"
#include "reports/test_requests.h"
#include "reports/layout_test_fixture.h"

namespace {

using namespace reports;
using namespace test_requests;
using Form = InvoiceLayout::Form;

constexpr const char* kInvoiceRequest = "\\\\SRV\\VOXHUB\\INV_1.TXT";

class InvoiceLayoutTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // The name matches the last part of kInvoiceRequest, so a run finds the file that write() puts
    // there; change both together.
    state.requestName = "INV_1.TXT";
  }

  void write(const std::vector<std::string>& lines) {
    prefix.writeFile(kInvoiceRequest, request(lines));
  }

  std::unique_ptr<InvoiceLayout> make(Form form) {
    if (form == Form::Laser) return std::make_unique<Laser>(state);
    return std::make_unique<Invoice>(state);
  }
  // Returns the layout even when the run failed, since the failure is kept in state.reportError
  // and not thrown. Callers need the returned object to look at its controls and pages afterwards.
  std::unique_ptr<InvoiceLayout> run(Form form) {
    auto layout = make(form);
    layout->run();
    return layout;
  }

  // A picture file in the store's picture folder, as the start would have found it.
  StorePicture storePicture(const std::string& name, const char* format, QColor color, int w = 120,
                            int h = 60) {
    StorePicture p;
    p.path = "\\\\SRV\\VOXHUB\\tresk2\\" + name;
    prefix.writeFile(p.path, picture(format, color, w, h));
    p.found = name;
    return p;
  }

  // Detail rows per page: each row draws the rule line "Line13" once.
  static std::vector<int> rowsPerPage(const report::Report& r) {
    // One entry per page in page order, with 0 for a page without rows, so an invoice with no
    // detail lines gives {0} and not an empty list.
    std::vector<int> rows;
    for (const auto& page : r.pages()) {
      int n = 0;
      for (const auto& item : page.items())
        if (auto* l = std::get_if<report::LineItem>(&item); l && l->source == "Line13") ++n;
      rows.push_back(n);
    }
    return rows;
  }
  // Finds the watermark by the source name of its image item. The pointer leads into the page, so
  // the layout that owns the page must outlive it; null means that the page has no watermark.
  static const report::ImageItem* watermarkOf(const report::Page& page) {
    for (const auto& item : page.items())
      if (auto* i = std::get_if<report::ImageItem>(&item); i && i->source == "watermark") return i;
    return nullptr;
  }
};

TEST_F(InvoiceLayoutTest, BothLayoutsHaveTheirStoredControls) {
  Invoice invoice(state);
  Laser laser(state);
  EXPECT_EQ(invoice.pageHeader().count(), 69);
  EXPECT_EQ(laser.pageHeader().count(), 61);
  for (InvoiceLayout* l :
       {static_cast<InvoiceLayout*>(&invoice), static_cast<InvoiceLayout*>(&laser)}) {
    EXPECT_EQ(l->detail().count(), 23);
    EXPECT_EQ(l->reportFooter().count(), 39);
    EXPECT_EQ(l->reportHeader().count(), 0);
    EXPECT_EQ(l->pageFooter().count(), 0);
    EXPECT_EQ(l->detail().height(), 270);
    // These start hidden and are shown when the request or the pictures call for them: "1" in
    // field 32 shows lblVoid, a filled field 33 shows TaxID and lblTAXID, a requested signature
    // shows sigShape. The laser layout names its field "TAXID", and the lookup finds it because it
    // ignores case.
    for (const char* hidden : {"lblVoid", "TaxID", "lblTAXID", "Logo2", "Line26", "sigShape"})
      EXPECT_FALSE(l->control(hidden).visible()) << hidden;
  }
  EXPECT_EQ(invoice.reportFooter().control(34).name(), "Line27");
  EXPECT_EQ(laser.reportFooter().control(38).name(), "Line27");
  EXPECT_EQ(invoice.pageHeader().height(), 6330);
  EXPECT_EQ(laser.pageHeader().height(), 6408);
  EXPECT_EQ(invoice.reportFooter().height(), 2805);
  EXPECT_EQ(laser.reportFooter().height(), 2895);
  EXPECT_TRUE(invoice.control("Logo1").visible());
  EXPECT_FALSE(laser.control("Logo1").visible());
  EXPECT_FALSE(invoice.control("CRT").visible());
  // readHeader() fills HdrBillto2 and CRT for the invoice form and WorkOrder for the laser form;
  // these absences are why it has to branch.
  for (const char* none : {"CRT", "HdrBillto2", "Label33", "Label36"})
    EXPECT_EQ(laser.findControl(none), nullptr) << none;
  for (const char* only : {"WorkOrder", "Label43", "Label49", "Label50"})
    EXPECT_EQ(invoice.findControl(only), nullptr) << only;
  EXPECT_EQ(laser.control("Label17").caption(), "   BILL TO ACCOUNT:");
  EXPECT_EQ(laser.control("lblTAXID").caption(), "Tax Exempt #");
  EXPECT_EQ(invoice.control("lblTAXID").caption(), "Tax Exempt #: ");
  // Places the layouts share with the stored form.
  auto box = [](report::Control& c) {
    return report::Rect{c.left(), c.top(), c.width(), c.height()};
  };
  EXPECT_EQ(box(invoice.control("Logo1")), (report::Rect{3870, 0, 3960, 1980}));
  EXPECT_EQ(box(laser.control("Logo2")), (report::Rect{2070, 0, 7560, 2160}));
  EXPECT_EQ(box(invoice.control("lblVoid")), (report::Rect{9540, 990, 1890, 900}));
  EXPECT_EQ(box(laser.control("lblVoid")), (report::Rect{10170, 2160, 1260, 540}));
  EXPECT_EQ(box(laser.control("Signature")), (report::Rect{5130, 1080, 3140, 720}));
  EXPECT_EQ(box(invoice.control("sigShape")), (report::Rect{5130, 1080, 3150, 720}));
  EXPECT_EQ(box(invoice.control("Rem1")), (report::Rect{2610, 0, 8900, 270}));
  EXPECT_EQ(box(laser.control("Rem1")), (report::Rect{2610, 0, 8910, 270}));
  // Nothing in a header or a row grows: the page arithmetic depends on it.
  for (InvoiceLayout* l :
       {static_cast<InvoiceLayout*>(&invoice), static_cast<InvoiceLayout*>(&laser)})
    for (report::Section* s : {&l->pageHeader(), &l->detail()})
      for (int i = 0; i < s->count(); ++i)
        EXPECT_FALSE(s->control(i).canGrow()) << s->control(i).name();
}

TEST_F(InvoiceLayoutTest, TheLastPageIsPaddedSoEveryPageButTheLastHas26Rows) {
  EXPECT_EQ(InvoiceReader::paddingFor(0), 0);
  // Maps the number of detail lines to the blanks added and the rows on each page. With 3 lines,
  // 20 - 3 gives 17 blanks and one page of 20. With 25, the rest is above 20, so 25 - 21 = 4 and
  // 20 - 4 = 16 blanks: 41 rows, split 26 and 15. With 27, one full page leaves a rest of 1, so 19
  // blanks make 46 rows, split 26 and 20.
  const std::map<int, std::pair<int, std::vector<int>>> cases = {
      {0, {0, {0}}},
      {1, {19, {20}}},
      {3, {17, {20}}},
      {20, {0, {20}}},
      {21, {20, {26, 15}}},
      {25, {16, {26, 15}}},
      {26, {20, {26, 20}}},
      {27, {19, {26, 20}}},
      {46, {0, {26, 20}}},
      {47, {20, {26, 26, 15}}},
      {52, {20, {26, 26, 20}}},
  };
  for (Form form : {Form::Invoice, Form::Laser}) {
    for (const auto& [lines, expected] : cases) {
      EXPECT_EQ(InvoiceReader::paddingFor(lines), expected.first) << lines;
      std::vector<std::string> body = {star("0", "0", "1", "0"), header(), footer()};
      for (int i = 1; i <= lines; ++i) body.push_back(detail(i));
      write(body);
      auto layout = run(form);
      ASSERT_EQ(state.reportError, "") << lines;
      // lineCount() counts the "D" records alone, while the list behind lines() also holds the
      // blanks. With no lines nothing is added, and lines() may then be null.
      EXPECT_EQ(layout->lineCount(), lines);
      EXPECT_EQ(layout->lines() ? layout->lines()->Count() : 0, lines + expected.first) << lines;
      EXPECT_EQ(rowsPerPage(*layout), expected.second)
          << lines << (form == Form::Laser ? " laser" : " invoice");
      // Page n of m on every page; the totals on the last one only.
      const auto& pages = layout->pages();
      for (int p = 0; p < pages.count(); ++p) {
        EXPECT_EQ(pages.at(p).textsOf("Pageno").at(0)->text, std::to_string(p + 1));
        EXPECT_EQ(pages.at(p).textsOf("Tpages").at(0)->text, std::to_string(pages.count()));
        EXPECT_EQ(pages.at(p).findText("145.75") != nullptr, p + 1 == pages.count())
            << lines << " page " << p;
      }
      if (lines > 0) {
        EXPECT_NE(pages.at(0).findText("PART-1"), nullptr);
        // Index of the page with the last real line, counted from 0: 26 lines give 25 / 26 = 0 and
        // 27 give 1. For 21 to 26 lines the second page holds nothing but padding, so the last
        // page would be the wrong place to look.
        const int lastWithLines = (lines - 1) / 26;
        EXPECT_NE(pages.at(lastWithLines).findText("PART-" + std::to_string(lines)), nullptr)
            << lines << ": " << pages.at(lastWithLines).plainText();
      }
    }
  }
}

TEST_F(InvoiceLayoutTest, TheHeaderFillsItsControlsInBothLayouts) {
  // The legal lines are sent with a gap, L1 and L3, and follow the detail line. The digit in the
  // record kind names the control to fill, so neither gaps nor order matter.
  write({star("0", "0", "1", "0"), header("100234", "7"), footer(), detail(1),
         "L1\tALL SALES FINAL", "L3\tTHIRD"});
  auto invoice = run(Form::Invoice);
  ASSERT_EQ(state.reportError, "");
  const std::map<std::string, std::string> expected = {{"Store1", "BRIGHTMOOR PARTS"},
                                                       {"Store4", "610-555-0100"},
                                                       {"Bill1", "ACME REPAIR"},
                                                       {"Bill4", "18042"},
                                                       {"Ship1", "ACME YARD"},
                                                       {"Ship4", "18043"},
                                                       {"Msg1", "THANK YOU"},
                                                       {"Msg3", ""},
                                                       {"Via", "UPS GROUND"},
                                                       {"Time", "10:42"},
                                                       {"HdrBillto", "C1001"},
                                                       {"HdrShipto", "C1002"},
                                                       {"HdrDate", "03/14/24"},
                                                       {"HdrInvoice", "100234"},
                                                       {"HdrCMSM", "JS"},
                                                       {"HdrStore", "2"},
                                                       {"HdrPO", "PO-778"},
                                                       {"HdrATTN", "GARY"},
                                                       {"Dept", "0"},
                                                       {"btPhone", "610-555-0111"},
                                                       {"stPhone", "610-555-0122"},
                                                       {"Foot1", "PARTS SOLD AS IS"},
                                                       {"SubTot", "120.00"},
                                                       {"frtName", "FREIGHT"},
                                                       {"TaxRate", "TAX 6%"},
                                                       {"Total", "145.75"},
                                                       {"PmtType2", "CHECK"},
                                                       {"Pmt2", "45.75"},
                                                       {"Legal1", "ALL SALES FINAL"},
                                                       {"Legal3", "THIRD"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(invoice->control(name).text(), text) << name;
  EXPECT_EQ(invoice->control("HdrBillto2").text(), "C1001");
  // The invoice form keeps the terminal number, field 28, in the hidden CRT control; the laser
  // form has no such control and keeps it in a member. terminalNumber() gives the same answer for
  // both.
  EXPECT_EQ(invoice->control("CRT").text(), "7");
  EXPECT_EQ(invoice->terminalNumber(), "7");
  // 31 fields: no void mark, no tax id, no quote.
  EXPECT_FALSE(invoice->control("lblVoid").visible());
  EXPECT_FALSE(invoice->control("TaxID").visible());
  EXPECT_FALSE(invoice->quoteFlag());
  // Department 0: its label goes while reading, the field at the report end.
  EXPECT_FALSE(invoice->control("Label37").visible());
  EXPECT_FALSE(invoice->control("Dept").visible());
  // Empty legal lines are hidden.
  EXPECT_TRUE(invoice->control("Legal1").visible());
  EXPECT_FALSE(invoice->control("Legal2").visible());
  EXPECT_TRUE(invoice->control("Legal3").visible());
  EXPECT_FALSE(invoice->control("Legal5").visible());
  EXPECT_FALSE(invoice->input().isOpen());

  auto laser = run(Form::Laser);
  EXPECT_EQ(laser->control("WorkOrder").text(), "WO-55");
  EXPECT_EQ(laser->terminalNumber(), "7");
  EXPECT_EQ(laser->control("HdrBillto").text(), "C1001");
  EXPECT_TRUE(laser->control("Dept").visible()) << "the laser layout hides it in print mode only";

  // headerFields() starts with the record kind, so field n stands at index n - 1. A department
  // whose value is not 0 keeps its label and its field on the form.
  auto f = headerFields();
  f[26] = "12";  // field 27
  // The kind is compared whole, so "H_IGNORED" is not taken for an "H" record, and a kind that
  // matches no branch of readRecord() is passed over without an error.
  write({star("0", "0", "1", "0"), join(f), "H_IGNORED\tx", "S\tunknown kinds are skipped",
         footer()});
  auto dept = run(Form::Invoice);
  EXPECT_EQ(state.reportError, "");
  EXPECT_TRUE(dept->control("Label37").visible());
  EXPECT_TRUE(dept->control("Dept").visible());
}

// The extra values become fields 32, 33 and 34 of the header. The reader asks has() before it
// reads each one, so a request may stop after any of them.
TEST_F(InvoiceLayoutTest, OptionalHeaderFieldsShowTheVoidMarkTheTaxIdAndMakeAQuote) {
  // Only the exact value "1" in field 32 makes a void and only "6" in field 34 a quote, as the
  // last row with "2" and "5" shows. An empty field 33 clears the text but shows neither the tax
  // field nor its label.
  struct Case {
    std::vector<std::string> extra;
    bool isVoid, taxId, quote;
  } cases[] = {
      {{"1"}, true, false, false},           {{"0", "TX-9"}, false, true, false},
      {{"", "", "6"}, false, false, true},   {{"1", "", "6"}, true, false, true},
      {{"2", "", "5"}, false, false, false},
  };
  for (Form form : {Form::Invoice, Form::Laser}) {
    for (const auto& c : cases) {
      write({star("0", "0", "1", "0"), header("100234", "5", c.extra), footer()});
      auto l = run(form);
      ASSERT_EQ(state.reportError, "");
      EXPECT_EQ(l->control("lblVoid").visible(), c.isVoid);
      EXPECT_EQ(l->control("TaxID").visible(), c.taxId);
      EXPECT_EQ(l->control("lblTAXID").visible(), c.taxId);
      EXPECT_EQ(l->control("TaxID").text(), c.taxId ? "TX-9" : "");
      EXPECT_EQ(l->quoteFlag(), c.quote);
      // A quote is named one unless it is void.
      const bool named = c.quote && !c.isVoid;
      EXPECT_EQ(l->control("lblInvoice").caption(), named ? " QUOTE " : "INVOICE");
      EXPECT_EQ(l->control("LabelTotal").caption(), named ? "QUOTE TOTAL " : "INVOICE TOTAL");
    }
  }
}

TEST_F(InvoiceLayoutTest, ARemarkShowsItsTextAcrossTheRowAndNoColumns) {
  write({star("0", "0", "1", "0"), header(), detail(1), remark("CALL BEFORE DELIVERY"), detail(2),
         footer()});
  auto l = run(Form::Invoice);
  ASSERT_EQ(state.reportError, "");
  const report::Page& page = l->pages().at(0);
  auto rem = page.textsOf("Rem1");
  ASSERT_EQ(rem.size(), 1u);
  EXPECT_EQ(rem[0]->text, "CALL BEFORE DELIVERY");
  EXPECT_EQ(rem[0]->box.x, l->pageSetup().leftMargin + 2610);
  const report::Twips remY = rem[0]->box.y;
  for (const char* column : {"ShipQty", "OrdQty", "Part", "DESC", "Net", "Extended"})
    for (const auto* t : page.textsOf(column)) EXPECT_NE(t->box.y, remY) << column;
  // The rows around it show their columns and no remark.
  auto parts = page.textsOf("Part");
  ASSERT_GE(parts.size(), 2u);
  EXPECT_EQ(parts[0]->text, "PART-1");
  EXPECT_EQ(parts[1]->text, "PART-2");
  // The remark takes one full row of 270 between the two parts, so they stand two rows, or 540,
  // apart.
  EXPECT_EQ(parts[1]->box.y - parts[0]->box.y, 2 * 270);
}

// The third argument of star() is the number of copies and the fourth asks for the signature.
// readHeader() looks at the flag when it meets the "H" record, so a "*" record that comes later
// has no effect on the signature.
TEST_F(InvoiceLayoutTest, TheSignatureIsPlacedOnlyWhenAskedForBeforeTheHeader) {
  const std::string folder = "\\\\SRV\\KELLINK\\KEL2\\sign\\invoice\\";
  // A bitmap saved under a ".jpg" name, as the pad program writes it.
  prefix.writeFile(folder + "100234.jpg", picture("BMP", QColor(20, 20, 160), 300, 80));
  // Sits one folder above the signature folder, where the number "..\other" would lead if it were
  // joined to the path; likewise "1*" would match 100234.jpg as a pattern. Both must leave the
  // picture empty.
  prefix.writeFile("\\\\SRV\\KELLINK\\KEL2\\sign\\other.jpg", picture("JPG", Qt::red));
  // The state is shared by the runs, so the second case also requires that the flag from the first
  // one does not carry over. In the last three cases the shape is shown without a picture, because
  // placeSignature() shows it whether or not an image was placed.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool picture, shape;
  } cases[] = {
      {"star first", {star("0", "0", "1", "1"), header("100234")}, true, true},
      {"header first", {header("100234"), star("0", "0", "1", "1")}, false, false},
      {"not asked", {star("0", "0", "1", "0"), header("100234")}, false, false},
      {"no image", {star("0", "0", "1", "1"), header("100999")}, false, true},
      {"folder in the number", {star("0", "0", "1", "1"), header("..\\other")}, false, true},
      {"pattern in the number", {star("0", "0", "1", "1"), header("1*")}, false, true},
  };
  for (const auto& c : cases) {
    write(c.lines);
    auto l = run(Form::Invoice);
    EXPECT_EQ(state.reportError, "") << c.name;
    EXPECT_EQ(!l->control("Signature").picture().isNull(), c.picture) << c.name;
    EXPECT_EQ(l->control("sigShape").visible(), c.shape) << c.name;
  }
}

TEST_F(InvoiceLayoutTest, WatermarksFollowTheOverlayTheVoidMarkAndTheQuote) {
  // Each picture has its own size, so the watermark tells which one it is.
  const StorePicture overlay = storePicture("Overlay.jpg", "JPG", Qt::cyan, 200, 100);
  const StorePicture voidOverlay = storePicture("OverlayVoid.jpg", "JPG", Qt::yellow, 210, 100);
  const StorePicture wmVoid = storePicture("wmVoid.jpg", "JPG", Qt::red, 220, 100);
  const StorePicture wmQuote = storePicture("wmQuote.jpg", "BMP", Qt::green, 230, 100);
  // An overlay comes before the other marks. A void invoice takes the void overlay; if there is
  // none, the invoice form falls back to the plain overlay (200) and the laser form shows nothing
  // (0). Without an overlay, a void takes the void mark, a quote that is not void takes the quote
  // mark, and a mark that was not found is left out without an error.
  struct Case {
    bool overlay, voidOverlay, voidMark, quoteMark;
    std::vector<std::string> extra;  // H fields 32 to 34
    int invoiceWidth, laserWidth;    // watermark picture width; 0: none
  } cases[] = {
      {true, true, true, true, {}, 200, 200},
      {true, true, true, true, {"1"}, 210, 210},
      {true, false, true, true, {"1"}, 200, 0},
      {true, true, true, true, {"", "", "6"}, 200, 200},  // with the overlay a quote gets no quote
                                                          // mark
      {false, false, true, true, {"1"}, 220, 220},
      {false, false, false, true, {"1"}, 0, 0},
      {false, false, true, true, {"1", "", "6"}, 220, 220},  // a void quote is void
      {false, false, true, true, {"", "", "6"}, 230, 230},
      {false, false, true, false, {"", "", "6"}, 0, 0},
      {false, false, true, true, {}, 0, 0},
  };
  for (Form form : {Form::Invoice, Form::Laser}) {
    for (const auto& c : cases) {
      state.pictures = {};
      if (c.overlay) state.pictures.overlay = overlay;
      if (c.voidOverlay) state.pictures.voidOverlay = voidOverlay;
      if (c.voidMark) state.pictures.voidWatermark = wmVoid;
      if (c.quoteMark) state.pictures.quoteWatermark = wmQuote;
      write({star("0", "0", "1", "0"), header("100234", "5", c.extra), footer()});
      auto l = run(form);
      ASSERT_EQ(state.reportError, "");
      const int width = form == Form::Laser ? c.laserWidth : c.invoiceWidth;
      EXPECT_EQ(l->watermark().isNull() ? 0 : l->watermark().image().width(), width)
          << (form == Form::Laser ? "laser " : "invoice ") << &c - cases;
      const report::ImageItem* mark = watermarkOf(l->pages().at(0));
      EXPECT_EQ(mark != nullptr, width != 0);
      if (mark && c.overlay) {
        // An overlay fills the page from its corner; a watermark sits in the middle at its size.
        EXPECT_EQ(l->watermarkSizeMode(), report::SizeMode::Zoom);
        EXPECT_EQ(mark->box.x, 0);
        EXPECT_EQ(mark->box.w, l->pageSetup().paperWidth);
      } else if (mark) {
        EXPECT_EQ(l->watermarkSizeMode(), report::SizeMode::Clip);
        EXPECT_EQ(l->watermarkAlignment(), report::PictureAlignment::Center);
        // Compares the middle of the mark with the middle of the paper; the tolerance of 20 twips
        // leaves room for rounding in the halves and in the picture's size.
        EXPECT_NEAR(mark->box.x + mark->box.w / 2, l->pageSetup().paperWidth / 2, 20);
      }
    }
  }
}

TEST_F(InvoiceLayoutTest, TheWideLogoWinsAndAPlacedLogoReplacesTheStoreAddress) {
  const StorePicture logo = storePicture("Logo", "BMP", Qt::blue);
  const StorePicture wide = storePicture("Logowide", "JPG", Qt::darkGreen, 300, 60);
  // The columns after the two inputs are: picture in Logo1, picture in Logo2, store address shown.
  // The rows cover the wide logo beating the plain one, the plain one alone, and no logo, where
  // the address lines stay.
  struct Case {
    bool logo, wide;
    bool logo1, logo2, store;
  } cases[] = {{true, true, false, true, false},
               {true, false, true, false, false},
               {false, false, false, false, true}};
  for (Form form : {Form::Invoice, Form::Laser}) {
    for (const auto& c : cases) {
      state.pictures = {};
      if (c.logo) state.pictures.logo = logo;
      if (c.wide) state.pictures.wideLogo = wide;
      write({star("0", "0", "1", "0"), header(), footer(), "L1\tLEGAL"});
      auto l = run(form);
      ASSERT_EQ(state.reportError, "");
      EXPECT_EQ(!l->control("Logo1").picture().isNull(), c.logo1);
      EXPECT_EQ(!l->control("Logo2").picture().isNull(), c.logo2);
      EXPECT_EQ(l->control("Logo2").visible(), c.logo2);
      // The invoice form leaves Logo1 visible even when it is empty, while the laser form creates
      // it hidden and shows it when a picture is placed.
      EXPECT_EQ(l->control("Logo1").visible(), c.logo1 || form == Form::Invoice);
      for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(l->control("Store" + std::to_string(i)).visible(), c.store);
      const report::Page& page = l->pages().at(0);
      EXPECT_EQ(page.findText("BRIGHTMOOR PARTS") != nullptr, c.store);
    }
  }
  // The laser form with an overlay places no logo and blanks the store and legal lines.
  state.pictures = {};
  state.pictures.logo = logo;
  state.pictures.wideLogo = wide;
  state.pictures.overlay = storePicture("Overlay.jpg", "JPG", Qt::cyan);
  write({star("0", "0", "1", "0"), header(), footer(), "L1\tLEGAL"});
  auto laser = run(Form::Laser);
  EXPECT_TRUE(laser->control("Logo2").picture().isNull());
  EXPECT_FALSE(laser->control("Store1").visible());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(laser->control("Legal" + std::to_string(i)).text(), " ");
  auto invoice = run(Form::Invoice);
  EXPECT_FALSE(invoice->control("Logo2").picture().isNull());
  EXPECT_EQ(invoice->control("Legal1").text(), "LEGAL");
}

TEST_F(InvoiceLayoutTest, ColourSettingsPaintTheTitlesOfHeaderAndTotals) {
  write({star("0", "0", "1", "0"), header(), footer()});
  // The three bytes of this colour differ, so a swap of red and blue on the way to a control would
  // fail the check.
  state.backColor = 0x00804020;
  state.foreColor = 0x00FFFFFF;
  auto l = run(Form::Invoice);
  for (const char* name : {"lblInvoice", "Label2", "Label17", "HdrShipto", "HdrBillto2", "Label27",
                           "Label42", "frtName", "TaxRate", "LabelTotal"}) {
    EXPECT_EQ(l->control(name).backColor(), 0x804020u) << name;
    EXPECT_EQ(l->control(name).foreColor(), 0xFFFFFFu) << name;
  }
  EXPECT_EQ(l->control("Bill1").foreColor(), report::kBlack);
  EXPECT_EQ(l->control("SubTot").backColor(), report::kWhite);
}

TEST_F(InvoiceLayoutTest, FailuresLeaveAReportErrorAndNoPages) {
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\Logo", "GIF89a not a picture we read");
  // recordError is set when a record has too few fields or a refused copy count; an index out of
  // range gives a runtime error and leaves recordError empty. In "short detail" the record ends at
  // field 11, an empty one, and readDetail() asks for field 12. In "five copies" the count exceeds
  // the limit that readRecord() passes to readTransactionHeader().
  struct Case {
    const char* name;
    Form form;
    std::vector<std::string> lines;
    const char* recordError;
    const char* reportError;  // its beginning
    bool badLogo = false;
  } cases[] = {
      {"short header",
       Form::Invoice,
       {star("0", "0", "1", "0"), "H\tONLY\tTWO", footer()},
       " Header Record",
       " Header Record"},
      {"short footer",
       Form::Laser,
       {star("0", "0", "1", "0"), header(), "F\t1\t2"},
       " Footer Record",
       " Footer Record"},
      {"short star",
       Form::Invoice,
       {"*\t0\t0\t1", header()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {"five copies",
       Form::Invoice,
       {star("0", "0", "5", "0"), header()},
       " Transaction Header Record",
       " Transaction Header Record"},
      {"short legalese",
       Form::Laser,
       {star("0", "0", "1", "0"), header(), "L\t1\t2"},
       " Legalese Record",
       " Legalese Record"},
      {"six copy names", Form::Invoice, {"#\tA\tB\tC\tD\tE"}, "", "Subscript out of range"},
      {"short detail",
       Form::Invoice,
       {header(), "D\t1\t1\t0\tA\tB\tC\t1\t1\t1\t"},
       "",
       "Subscript out of range"},
      {"legal line without text", Form::Invoice, {"L2"}, "", "Subscript out of range"},
      {"a logo that is no picture",
       Form::Invoice,
       {star("0", "0", "1", "0"), header()},
       "",
       "Invalid picture",
       true},
  };
  for (const auto& c : cases) {
    state.reportError.clear();
    state.recordError.clear();
    state.pictures = {};
    if (c.badLogo) state.pictures.logo = StorePicture{"\\\\SRV\\VOXHUB\\tresk2\\Logo", "Logo"};
    write(c.lines);
    auto l = run(c.form);
    EXPECT_EQ(state.recordError, c.recordError) << c.name;
    // With position 0, rfind() matches at the very start or not at all, so this compares the
    // beginning and permits further text after it.
    EXPECT_EQ(state.reportError.rfind(c.reportError, 0), 0u) << c.name << ": " << state.reportError;
    EXPECT_TRUE(l->cancelled()) << c.name;
    EXPECT_EQ(l->pages().count(), 0) << c.name;
    EXPECT_FALSE(l->input().isOpen()) << c.name;
  }
  // The invoice layout skips an "L" record whatever its length.
  state.pictures = {};
  state.reportError.clear();
  state.recordError.clear();
  // Two fields would be too few for the laser form, which requires six. With no detail lines the
  // invoice still gives one page.
  write({star("0", "0", "1", "0"), header(), "L\t1"});
  EXPECT_EQ(run(Form::Invoice)->pages().count(), 1);
  EXPECT_EQ(state.reportError, "");
  // A missing request.
  state.reportError.clear();
  prefix.writeFile(kInvoiceRequest, "");
  std::filesystem::remove(prefix.host(kInvoiceRequest));
  auto missing = run(Form::Invoice);
  EXPECT_EQ(state.reportError.rfind("File not found", 0), 0u) << state.reportError;
  EXPECT_TRUE(missing->cancelled());
}

TEST_F(InvoiceLayoutTest, MoreDetailLinesThanTheCounterHoldsIsAnOverflow) {
  std::string body = star("0", "0", "1", "0") + "\r\n" + header() + "\r\n";
  const std::string line = detail(1) + "\r\n";
  for (int i = 0; i < 32768; ++i) body += line;
  prefix.writeFile(kInvoiceRequest, body);
  auto l = run(Form::Invoice);
  EXPECT_EQ(state.reportError, "Overflow");
  EXPECT_EQ(l->lineCount(), 32767);
  EXPECT_TRUE(l->cancelled());
}

TEST_F(InvoiceLayoutTest, InPrintModeATerminalOutsideTheTableFailsBeforeTheReportStarts) {
  // Leaving view mode has two effects here: the request is read from the temp folder instead of
  // the share's root, and readHeader() looks up a printer for the terminal. The number "100" is
  // numeric, so it is passed on as it is; text that is no number would be passed as "0".
  state.viewMode = false;
  prefix.writeFile("\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_1.TXT",
                   request({star("0", "0", "1", "0"), header("100234", "100"), footer()}));
  auto l = run(Form::Invoice);
  EXPECT_EQ(state.requestPath, "\\\\SRV\\VOXHUB\\tresk2\\temp\\INV_1.TXT");
  EXPECT_EQ(state.reportError.rfind("Subscript out of range", 0), 0u) << state.reportError;
  EXPECT_TRUE(l->cancelled());
  EXPECT_EQ(l->pages().count(), 0);
}

}  // namespace
