/*
 * Builds the quote's sections at fixed twip positions and then feeds the detail section one quote
 * line at a time. The constructor creates all controls, because reading fills the header and
 * footer controls by name; the reader collects the "D" lines in lines_, and fetchData walks that
 * collection and copies each line into the data fields the detail cells are bound to. Control
 * names are therefore a contract between this layout, the shared shop header code and the reader.
 */
#include "reports/shop_quote_layout.h"

#include "reports/shop_quote_reader.h"

namespace reports {

using report::Alignment;
using report::PageValue;
using report::Section;
using report::Twips;

namespace {

constexpr report::Color kHeadShade = report::rgb(217, 217, 217);

// The nine data fields, in the order the layout adds them.
constexpr const char* kDataFields[] = {"Line", "Part", "Desc",  "QTY",    "LST",
                                       "Net",  "Ext",  "extCR", "RemLine"};
// The column fields of a quote line; a remark hides them.
constexpr const char* kQuoteColumnFields[] = {"Line", "Part", "Desc", "Qty",
                                              "Lst",  "Net",  "Ext",  "CR"};

}  // namespace

// The section builders run here so that every control exists before dataInitialize looks one up by
// name.
ShopQuote2::ShopQuote2(ReportState& state) : ShopLayout(state) {
  reportHeader().setHeight(15);
  pageFooter().setHeight(0);
  buildPageHeader();
  buildDetail();
  buildReportFooter();
}

// Positions are in twips, 1440 to the inch, so the right edge at 11520 is eight inches. The names
// of the store, bill-to, ship-to and detail controls must match the shared header table in the
// shop layout code, which writes their texts.
void ShopQuote2::buildPageHeader() {
  Section& h = pageHeader();
  h.setHeight(kPageHeaderHeight);
  report::Font title;
  title.size = 14;
  title.bold = true;
  h.addLabel("Label1", 0, 0, 1620, 360, "SHOP QUOTE").setFont(title).setWordWrap(false);
  picture(h, "Logo2", 1980, 0, 7560, 2160);
  // logo1 starts hidden and overlaps Logo2; placeLogo shows just one of them, and both lie over
  // the store address lines.
  picture(h, "logo1", 3510, 0, 5130, 2160).setVisible(false);
  h.addLabel("Label34", 9900, 0, 1620, 360, "SHOP QUOTE")
      .setFont(title)
      .setWordWrap(false)
      .setAlignment(Alignment::Right);
  caption(h, "Label2", 90, 540, 810, 270, "JOB #:");
  oneLine(h, "Jobno1", 900, 540, 540, 270);
  for (int i = 0; i < 4; ++i)
    oneLine(h, "Store" + std::to_string(i + 1), 3960, 630 + 270 * i, 4500, 270, 10,
            Alignment::Center);
  caption(h, "Label25", 9810, 720, 540, 270, "Page");
  // The page number and page count come from the report engine, not from the request.
  oneLine(h, "Pageno", 10350, 720, 450, 270, 9, Alignment::Center)
      .setPageValue(PageValue::PageNumber);
  caption(h, "Label27", 10800, 720, 270, 270, "of").setAlignment(Alignment::Center);
  oneLine(h, "Tpages", 11070, 720, 450, 270, 9, Alignment::Center)
      .setPageValue(PageValue::PageCount);
  h.addLine("Line12", 90, 2250, 11520, 2250);
  caption(h, "Label4", 180, 2340, 720, 270, "Billto: ");
  for (int i = 0; i < 4; ++i)
    coloured(h, "bill" + std::to_string(i + 1), 900, 2340 + 270 * i, 4500, 270);
  caption(h, "Label5", 5940, 2340, 810, 270, "Shipto: ");
  for (int i = 0; i < 4; ++i)
    coloured(h, "ship" + std::to_string(i + 1), 6750, 2340 + 270 * i, 4500, 270);
  oneLine(h, "Billto", 0, 2700, 810, 270, 9, Alignment::Center);
  oneLine(h, "Shipto", 5760, 2700, 900, 270, 9, Alignment::Center);
  // "G / I" is the preset text, shown until a header with a 31st field replaces it.
  oneLine(h, "AcctType", 180, 3150, 630, 270, 9, Alignment::Center).setText("G / I");
  h.addLine("Line11", 90, 3510, 11520, 3510);
  struct Pair {
    const char* label;
    Twips x, y, w;
    const char* caption;
    const char* field;
    Twips fx, fw;
  } details[] = {
      {"Label6", 90, 3690, 1170, "Repair Part: ", "Model", 1260, 4050},
      {"Label19", 5940, 3690, 1170, "Phone #: ", "Phone", 7110, 3600},
      {"Label7", 90, 3960, 1170, "Delivery: ", "Delivery", 1260, 4050},
      {"Label20", 5940, 3960, 1170, "Type: ", "Priority", 7110, 1620},
      {"Label8", 90, 4230, 1170, "Serial # 1: ", "Serial1", 1260, 4050},
      {"Label21", 5940, 4230, 1170, "P/O: ", "PO", 7110, 1710},
      {"Label9", 90, 4500, 1170, "Serial # 2: ", "Serial2", 1260, 4050},
      {"Label22", 5940, 4500, 1170, "Date-In: ", "datein", 7110, 1350},
      {"Label10", 90, 4770, 1170, "Mechanic: ", "Mech", 1260, 1620},
      {"Label23", 5850, 4770, 1260, "Counterman: ", "CM", 7110, 630},
      {"Label32", 90, 5040, 1170, "Deposit: ", "billDEP", 1260, 990},
      {"Label33", 5940, 5040, 1170, "Deposit: ", "shipDEP", 7110, 900},
      {"Label24", 5940, 5310, 1170, "Shop Ref: ", "Shopref", 7110, 720},
  };
  // A field starts where its caption ends and shares its y: 90 + 1170 = 1260 on the left, 5940 +
  // 1170 = 7110 on the right. The wider "Counterman: " caption starts at 5850 to reach the same
  // 7110.
  for (const auto& d : details) {
    caption(h, d.label, d.x, d.y, d.w, 270, d.caption, 8);
    oneLine(h, d.field, d.fx, d.y, d.fw, 270, 9);
  }
  caption(h, "Label11", 90, 5490, 2430, 270, "Suggested Services");
  struct Head {
    const char* name;
    Twips x, w;
    const char* caption;
  } heads[] = {{"Label12", 90, 540, "Line"},           {"Label13", 630, 3150, "Part"},
               {"Label14", 3780, 3240, "Description"}, {"Label15", 7020, 810, "Qty"},
               {"Label16", 7830, 1080, "List"},        {"Label17", 8910, 1080, "Net"},
               {"Label18", 9990, 1080, "Ext"}};
  // The "BG" tag lets the colour settings replace the grey of the heads, as they do the white of
  // the address fields.
  for (const auto& c : heads)
    caption(h, c.name, c.x, 5850, c.w, 270, c.caption, 8)
        .setTag("BG")
        .setBackStyle(report::BackStyle::Normal)
        .setBackColor(kHeadShade)
        .setAlignment(Alignment::Center);
}

void ShopQuote2::buildDetail() {
  Section& d = detail();
  d.setHeight(kDetailHeight);
  // Text sits a little inside the column rules.
  constexpr Twips in = 45;
  // The cell is inset on both sides, so its width shrinks by twice the inset: the Qty column at
  // 7020, 810 wide, gives a box at 7065, 720 wide. The control name and the data field may differ,
  // as with "CR" and "extCR".
  auto cell = [&](const char* name, Twips left, Twips width, const char* field, Alignment a) {
    oneLine(d, name, left + in, 0, width - 2 * in, kDetailHeight, 9, a).setDataField(field);
  };
  cell("Line", 90, 540, "Line", Alignment::Left);
  cell("Part", 630, 3150, "Part", Alignment::Left);
  // Remark lies over every column from Part on, ending at 630 + 10890 = 11520. fetchData has to
  // hide either it or the column cells, or their texts would print on top of each other.
  cell("Remark", 630, 10890, "RemLine", Alignment::Left);
  cell("Desc", 3780, 3240, "Desc", Alignment::Left);
  cell("Qty", 7020, 810, "QTY", Alignment::Right);
  cell("Lst", 7830, 1080, "LST", Alignment::Right);
  cell("Net", 8910, 990, "Net", Alignment::Right);
  cell("Ext", 9900, 1170, "Ext", Alignment::Right);
  cell("CR", 11070, 360, "extCR", Alignment::Left);
  const std::pair<const char*, Twips> rules[] = {
      {"Line10", 90},  {"Line2", 630},  {"Line3", 1440}, {"Line4", 3780}, {"Line5", 7020},
      {"Line9", 7830}, {"Line6", 8910}, {"Line7", 9900}, {"Line8", 11070}};
  // Each rule spans the full height of the detail section, so the rules of adjoining rows meet.
  // They aren't in kQuoteColumnFields and stay visible on a remark row.
  for (const auto& [name, x] : rules) d.addLine(name, x, 0, x, kDetailHeight);
}

void ShopQuote2::buildReportFooter() {
  Section& f = reportFooter();
  f.setHeight(kReportFooterHeight);
  f.addLine("Line1", 90, 90, 11520, 90);
  struct Total {
    const char* label;
    const char* caption;
    const char* amount;
    const char* credit;
    Twips y;
  } totals[] = {{"Label28", "Sub Total: ", "SubTotal", "SubCR", 180},
                {"Label30", "Misc: ", "Misc", "MiscCR", 450},
                {"Label29", "Tax: ", "Tax", "TaxCR", 720},
                {"Label31", "Quote Total: ", "Total", "TotCR", 990}};
  // Amounts end at 9900 + 1170 = 11070, the right edge of the Ext column, and each credit mark
  // starts 45 twips further on, in line with the CR cells above.
  for (const auto& t : totals) {
    caption(f, t.label, 8730, t.y, 1170, 270, t.caption).setAlignment(Alignment::Right);
    oneLine(f, t.amount, 9900, t.y, 1170, 270, 10, Alignment::Right);
    oneLine(f, t.credit, 11070 + 45, t.y, 360 - 45, 270);
  }
  f.addLine("Line13", 90, 1260, 11520, 1260);
}

// Creates the collection on the first request for it, so lines() stays null for a quote with no
// lines; fetchData tests for that.
QuoteDtls& ShopQuote2::linesForAdding() {
  if (!lines_) lines_ = std::make_unique<QuoteDtls>();
  return *lines_;
}

// The names must match the data fields given to the cells in buildDetail and the names fetchData
// sets.
void ShopQuote2::prepareData() {
  for (const char* name : kDataFields) fields().add(name);
}

std::unique_ptr<ReportReader> ShopQuote2::makeReader() {
  return std::make_unique<ShopQuoteReader>(*this);
}

// Having no folder makes reportEnd pass none to the printing, whatever the request's PDF flag
// says.
std::optional<std::string_view> ShopQuote2::pdfFolder() const { return std::nullopt; }

// fetchPosition_ counts from 1 and is raised before use: with two lines, calls one and two deliver
// them and call three sets eof. Without a collection the first call ends the detail rows. The
// position is never reset, so one layout object delivers its lines once.
void ShopQuote2::fetchData(bool& eof) {
  ++fetchPosition_;
  if (!lines_ || fetchPosition_ > lines_->Count()) {
    eof = true;
    return;
  }
  const QuoteDtl& line = *lines_->Item(fetchPosition_);
  // A remark is a line whose code is exactly "REM"; its text arrives in the part position.
  const bool remark = line.Line == "REM";
  if (remark) {
    fields().set("RemLine", line.Part);
  } else {
    fields().set("Line", line.Line);
    fields().set("Part", line.Part);
    fields().set("Desc", line.Desc);
    fields().set("QTY", line.Qty);
    fields().set("LST", line.Lst);
    fields().set("Net", line.Net);
    fields().set("Ext", line.Ext);
    fields().set("extCR", line.ExtCR);
  }
  // Visibility is set both ways for each row, since a remark row would otherwise leave the columns
  // hidden for the priced row after it. Hiding also covers the fields this row didn't set, which
  // may still hold an earlier row's values.
  control("Remark").setVisible(remark);
  for (const char* name : kQuoteColumnFields) control(name).setVisible(!remark);
}

}  // namespace reports
