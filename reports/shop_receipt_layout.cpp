/*
 * Lays out a shop receipt and hands its service rows to the report one at a time. The constructor
 * builds the sections and their controls; prepareData clears two texts and declares the data
 * field, the reader from makeReader fills the controls and lines_ from the request, and fetchData
 * walks lines_ by fetchPosition_. The name "LineItem" ties three places together and must match in
 * all of them: the control's binding, the declared field and the value set for each row.
 */
#include "reports/shop_receipt_layout.h"

#include "reports/request_paths.h"
#include "reports/shop_receipt_reader.h"

namespace reports {

using report::Alignment;
using report::PageValue;
using report::Section;

ShopReceipt::ShopReceipt(ReportState& state) : ShopLayout(state) {
  reportHeader().setHeight(15);
  buildPageHeader();
  buildDetail();
  buildPageFooter();
  buildReportFooter();
}

void ShopReceipt::buildPageHeader() {
  Section& h = pageHeader();
  h.setHeight(kPageHeaderHeight);
  report::Font title;
  title.size = 12;
  title.bold = true;
  h.addLabel("Label39", 3420, 60, 5100, 255, "S H O P   R E C E I P T")
      .setFont(title)
      .setAlignment(Alignment::Center)
      .setWordWrap(false);
  caption(h, "Label2", 90, 90, 810, 270, "JOB #:");
  oneLine(h, "Jobno1", 900, 90, 540, 270);
  caption(h, "Label34", 9945, 75, 810, 270, "JOB # ");
  oneLine(h, "Jobno2", 10755, 75, 540, 270);
  picture(h, "Logo2", 2100, 345, 7470, 2115);
  // Shares the band from 345 to about 2500 twips with Logo2 and the Store lines, so it starts
  // hidden and the two pictures do not overlap.
  picture(h, "logo1", 3405, 345, 5130, 2160).setVisible(false);
  h.addBarcode("Barcode1", 90, 540, 1800, 360);
  h.addBarcode("Barcode2", 9735, 435, 1660, 360);
  for (int i = 0; i < 4; ++i)
    oneLine(h, "Store" + std::to_string(i + 1), 3870, 630 + 270 * i, 4500, 270, 10,
            Alignment::Center);
  caption(h, "Label24", 90, 1710, 1080, 270, "Shop Ref: ");
  oneLine(h, "Shopref", 1170, 1710, 720, 270);
  caption(h, "Label40", 9840, 2445, 630, 285, "Page:");
  oneLine(h, "pagno", 10485, 2445, 360, 285, 9, Alignment::Center)
      .setPageValue(PageValue::PageNumber);
  caption(h, "Label27", 10770, 2445, 285, 270, "of").setAlignment(Alignment::Center);
  oneLine(h, "tpages", 11055, 2445, 375, 285).setPageValue(PageValue::PageCount);
  oneLine(h, "EmailAddr", 3405, 2490, 5130, 270, 9, Alignment::Center);
  h.addLine("Line14", 75, 2790, 11480, 2790);
  caption(h, "Label4", 180, 2910, 810, 270, "Billto: ");
  for (int i = 0; i < 4; ++i)
    coloured(h, "bill" + std::to_string(i + 1), 990, 2910 + 270 * i, 4500, 270);
  caption(h, "Label5", 5835, 2910, 915, 270, "Shipto: ");
  for (int i = 0; i < 4; ++i)
    coloured(h, "ship" + std::to_string(i + 1), 6750, 2910 + 270 * i, 4500, 270);
  oneLine(h, "Billto", 0, 3270, 900, 270, 9, Alignment::Center);
  oneLine(h, "Shipto", 5760, 3270, 900, 270, 9, Alignment::Center);
  // The text set here is a default, which stays when the request brings no account type.
  oneLine(h, "AcctType", 228, 3720, 648, 276, 9, Alignment::Center).setText("G / I");
  h.addLine("Line11", 75, 4035, 11415, 4020);
  // label and field are control names, while caption holds the printed words. Each entry makes one
  // caption with its value to the right of it.
  struct Pair {
    const char* label;
    int x, y, w, h;
    const char* caption;
    const char* field;
    int fx, fy, fw, fh;
  } details[] = {
      {"Label6", 105, 4125, 1155, 220, "Repair Part: ", "Model", 1260, 4125, 4050, 220},
      {"Label19", 5940, 4125, 1170, 220, "Phone #: ", "Phone", 7110, 4125, 3600, 220},
      {"Label7", 105, 4350, 1170, 220, "Delivery: ", "Delivery", 1260, 4350, 4050, 220},
      {"Label20", 5940, 4350, 1170, 220, "Type: ", "Priority", 7110, 4350, 1620, 220},
      {"Label8", 105, 4575, 1170, 220, "Serial # 1: ", "Serial1", 1260, 4575, 4050, 220},
      {"lblPO", 5940, 4575, 1170, 220, "P/O: ", "PO", 7110, 4590, 1710, 220},
      {"Label9", 105, 4815, 1170, 220, "Serial # 2: ", "Serial2", 1245, 4815, 4050, 220},
      {"Label22", 5940, 4815, 1170, 220, "Date-In: ", "datein", 7110, 4815, 1350, 220},
      {"Label10", 105, 5040, 1170, 220, "Mechanic: ", "Mech", 1245, 5055, 1620, 220},
      {"Label23", 5850, 5040, 1260, 220, "Counterman: ", "CM", 7110, 5055, 630, 220},
      {"Label32", 105, 5280, 1170, 220, "Deposit: ", "billDEP", 1245, 5295, 990, 220},
      {"Label33", 5925, 5295, 1170, 220, "Deposit: ", "shipDEP", 7110, 5295, 900, 220},
      {"Label36", 105, 5520, 1170, 220, "Meter: ", "Meter", 1275, 5520, 810, 220},
      {"Label38", 5850, 5520, 1260, 220, "Estimate : ", "Estimate", 7110, 5520, 810, 220},
  };
  for (const auto& d : details) {
    caption(h, d.label, d.x, d.y, d.w, d.h, d.caption, 8);
    oneLine(h, d.field, d.fx, d.fy, d.fw, d.fh, 8);
  }
  // Warranty and scheduling: a second line when the request has one, which moves the lines
  // below it down.
  oneLine(h, "WarrSched", 105, 5820, 10620, 220, 8).setWordWrap(true).setCanGrow(true);
  // Starts at 6090, below the designed bottom of WarrSched at 5820 + 220 = 6040, so growth of that
  // control can push this row down.
  caption(h, "Label43", 5460, 6090, 1635, 210, "Est. Complete:", 8);
  oneLine(h, "EstDate", 7110, 6105, 1320, 225, 8);
  caption(h, "Label11", 90, 6120, 2430, 270, "Requested Services");
  h.addLine("Line12", 11415, 6390, 90, 6390);
}

void ShopReceipt::buildDetail() {
  Section& d = detail();
  d.setHeight(kDetailHeight);
  oneLine(d, "LineItem", 200, 0, 10800, 228).setDataField("LineItem");
  d.addLine("Line15", 5760, 0, 5760, 230).setVisible(false);
  // Bound to a data field the layout never adds: it shows its own text, which nothing sets.
  oneLine(d, "LineItem2", 10416, 0, 1116, 228).setDataField("LineItem2");
}

void ShopReceipt::buildPageFooter() {
  Section& f = pageFooter();
  f.setHeight(kPageFooterHeight);
  caption(f, "Label42", 9795, 0, 630, 270, "Page:");
  oneLine(f, "Field1", 10425, 0, 360, 270, 9, Alignment::Center)
      .setPageValue(PageValue::PageNumber);
  caption(f, "Label41", 10770, 0, 270, 270, "of").setAlignment(Alignment::Center);
  oneLine(f, "Field2", 11055, 0, 375, 270).setPageValue(PageValue::PageCount);
}

void ShopReceipt::buildReportFooter() {
  Section& f = reportFooter();
  f.setHeight(kReportFooterHeight);
  f.addLine("Line1", 90, 45, 11400, 45);
  // One line per "F" field; the block grows with them and moves the signature down.
  oneLine(f, "Legal", 75, 105, 11385, 165, 6).setWordWrap(true).setCanGrow(true);
  // Starts at 300, just under the designed bottom of Legal at 105 + 165 = 270.
  picture(f, "Signature", 4500, 300, 2790, 720);
  caption(f, "Label37", 2910, 780, 1530, 270, "Authorized by: ");
  f.addLine("Line13", 7290, 1050, 4500, 1050);
}

// Creates the collection at the first service, so lines_ stays null for a request with none.
ShopDets& ShopReceipt::linesForAdding() {
  if (!lines_) lines_ = std::make_unique<ShopDets>();
  return *lines_;
}

// Has to run before the records are read: clearing the texts afterwards would wipe what the reader
// put there.
void ShopReceipt::prepareData() {
  control("WarrSched").setText("");
  control("Legal").setText("");
  fields().add("LineItem");
}

std::unique_ptr<ReportReader> ShopReceipt::makeReader() {
  return std::make_unique<ShopReceiptReader>(*this);
}

std::optional<std::string_view> ShopReceipt::pdfFolder() const { return kShopPdfFolder; }

// Moves to the next service and copies its text into the data field. The position is raised first
// because items count from 1: with two services the first two calls use Item(1) and Item(2), and
// the third finds 3 > 2 and reports the end.
void ShopReceipt::fetchData(bool& eof) {
  ++fetchPosition_;
  // The null test comes first, since a receipt without services has no collection to count.
  if (!lines_ || fetchPosition_ > lines_->Count()) {
    eof = true;
    return;
  }
  fields().set("LineItem", lines_->Item(fetchPosition_)->LineItem);
}

}  // namespace reports
