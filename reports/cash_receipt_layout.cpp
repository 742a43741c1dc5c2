/*
 * Builds a narrow receipt once, then fills it from a request and prints it copy by copy. The
 * constructor places named controls in three sections; dataInitialize reads the request into those
 * controls and into the list of sale lines. After that each fetchData call takes one line, sets
 * the fields, the visibility and detailHeight_ for it, and sectionFormat applies that height.
 * Controls keep their state from row to row, so both row methods must settle what the other may
 * have left. reportEnd works on the finished pages, because the place of the copy name is known
 * only then.
 */
#include "reports/cash_receipt_layout.h"

#include "platform/text.h"
#include "reports/back_order_row.h"
#include "reports/cash_receipt_reader.h"
#include "reports/request_paths.h"

namespace reports {

using report::Alignment;
using report::Control;
using report::Section;
using report::Twips;

namespace {

// The twelve data fields, in the order the layout adds them.
constexpr const char* kCashReceiptDataFields[] = {"OrdQty",   "ShipQty", "BoQty",   "Line",
                                                  "Part",     "Desc",    "Cost",    "Net",
                                                  "Extended", "ExtCR",   "RemLine", "LineName"};
// The quantity row and the back-order row of an item.
constexpr const char* kQuantityRow[] = {"OrdQty", "Cost", "Net", "Extended", "ExtCR"};
// These are control names. Only BoQty is also a data field; showItemRow fills the other three with
// setText.
constexpr const char* kBackOrderRow[] = {"BoQty", "BOtext", "NetBO", "ExtBO"};
// Used by NetBO and ExtBO alone, so an amount of ".50" shows there as "0.50", while Extended has
// no format and shows its text as given.
constexpr const char* kAmountFormat = "#,##0.00";

// One line of text that keeps its box, so rows keep the height the layout gives them.
Control& fixedLine(Control& c, double size = 8, Alignment alignment = Alignment::Left) {
  return c.setCanGrow(false).setWordWrap(false).setFont(layoutFont(size)).setAlignment(alignment);
}

Control& label(Section& s, const char* name, Twips x, Twips y, Twips w, Twips h,
               const char* caption) {
  return s.addLabel(name, x, y, w, h, caption).setFont(layoutFont(8, true)).setWordWrap(false);
}

// The narrow roll: 3 1/8 in wide, the receipt's 4230 twips between the side margins.
report::PageSetup rollPage() {
  // The width less both margins must stay equal to kContentWidth: 4500 - 135 - 135 = 4230.
  report::PageSetup p;
  p.paperWidth = 4500;
  p.leftMargin = 135;
  p.rightMargin = 135;
  p.paperHeight = 15840;
  p.topMargin = 180;
  p.bottomMargin = 180;
  return p;
}

}  // namespace

CashReceipt2::CashReceipt2(ReportState& state) : ReportLayout(state) {
  pageSetup() = rollPage();
  buildReportHeader();
  buildDetail();
  buildReportFooter();
}

void CashReceipt2::buildReportHeader() {
  Section& h = reportHeader();
  h.setHeight(kReportHeaderHeight);
  // The image covers the store lines: they run from 90 to 900 + 270 = 1170, inside its 90 to 1440.
  // That is why dataInitialize hides Store1 to Store4 once a logo is found.
  h.addImage("Logo1", 720, 90, 2790, 1350)
      .setSizeMode(report::SizeMode::Zoom)
      .setPictureAlignment(report::PictureAlignment::Center);
  for (int i = 0; i < 4; ++i)
    fixedLine(h.addField("Store" + std::to_string(i + 1), 90, 90 + 270 * i, 4140, 270), 9,
              Alignment::Center)
        .setFont(layoutFont(9, i == 0));
  fixedLine(h.addField("StoreEmail", 90, 1440, 4140, 270), 8, Alignment::Center);
  label(h, "Label11", 90, 1800, 810, 270, "Date");
  label(h, "Label12", 900, 1800, 720, 270, "Time");
  label(h, "Label1", 1620, 1800, 1350, 270, "  Reference");
  label(h, "Label6", 2970, 1800, 1260, 270, "Invoice");
  fixedLine(h.addField("HdrDate", 0, 2070, 900, 270));
  fixedLine(h.addField("Time", 900, 2070, 630, 270));
  fixedLine(h.addField("PO", 1710, 2070, 1350, 270));
  fixedLine(h.addField("HdrInvoice", 3060, 2070, 1170, 270), 8, Alignment::Right);
  label(h, "Label7", 90, 2430, 1170, 270, "Account");
  label(h, "Label13", 1260, 2430, 1980, 270, "Phone");
  label(h, "Label10", 3240, 2430, 990, 270, " CM/SM");
  fixedLine(h.addField("HdrBillto", 90, 2700, 1080, 270));
  fixedLine(h.addField("Phone", 1260, 2700, 1980, 270));
  fixedLine(h.addField("HdrCMSM", 3240, 2700, 990, 270));
  for (int i = 0; i < 4; ++i)
    fixedLine(h.addField("Bill" + std::to_string(i + 1), 90, 2970 + 270 * i, 4140, 270), 9);
  fixedLine(h.addField("HdrATTN", 90, 3690, 4140, 270));
  h.addLabel("lblVoid", 2250, 4230, 1890, 360, "* VOID *")
      .setFont(layoutFont(12, true))
      .setForeColor(kVoidRed)
      .setAlignment(Alignment::Center)
      .setWordWrap(false)
      .setVisible(false);
  h.addLine("Line1", 90, 4320, kContentWidth, 4320);
  h.addLine("Line2", 90, 4590, kContentWidth, 4590);
  label(h, "Label2", 360, 4320, 540, 270, "Qty");
  label(h, "Label3", 1170, 4320, 630, 270, "List");
  label(h, "Label4", 2250, 4320, 630, 270, "Price");
  label(h, "Label5", 3420, 4320, 450, 270, "Net");
}

void CashReceipt2::buildDetail() {
  Section& d = detail();
  // Holds the lowest row of controls, which ends at 990 + 270 = 1260. Rows get their own height
  // later, in sectionFormat.
  d.setHeight(kStoredDetailHeight);
  fixedLine(d.addField("Line", 90, 0, 540, 270, "Line")).setVisible(false);
  fixedLine(d.addField("LineName", 630, 0, 3600, 270, "LineName")).setFont(layoutFont(8, true));
  // Lies over LineName at the top of the row, so a row may show only one of the two.
  fixedLine(d.addField("Rem1", 270, 0, 3960, 270, "RemLine"));
  fixedLine(d.addField("Part", 90, 270, 4140, 270, "Part"));
  // The control called OrdQty is bound to the ShipQty field, so the receipt prints the shipped
  // quantity; no control here is bound to the OrdQty field.
  fixedLine(d.addField("OrdQty", 90, 630, 810, 270, "ShipQty"), 8, Alignment::Right);
  fixedLine(d.addField("Cost", 990, 630, 810, 270, "Cost"), 8, Alignment::Right);
  fixedLine(d.addField("Net", 1980, 630, 900, 270, "Net"), 8, Alignment::Right);
  fixedLine(d.addField("Extended", 2970, 630, 900, 270, "Extended"), 8, Alignment::Right);
  fixedLine(d.addField("ExtCR", 3870, 630, 360, 270, "ExtCR"), 8, Alignment::Right);
  fixedLine(d.addField("BoQty", 180, 990, 720, 270, "BoQty"), 8, Alignment::Right);
  fixedLine(d.addField("BOtext", 990, 990, 810, 270), 8, Alignment::Center);
  fixedLine(d.addField("NetBO", 1980, 990, 900, 270), 8, Alignment::Right)
      .setOutputFormat(kAmountFormat);
  fixedLine(d.addField("ExtBO", 2970, 990, 900, 270), 8, Alignment::Right)
      .setOutputFormat(kAmountFormat);
}

void CashReceipt2::buildReportFooter() {
  Section& f = reportFooter();
  f.setHeight(kReportFooterHeight);
  f.addLine("Line3", 90, 90, kContentWidth, 90);
  // The "S", "P" and "M" blocks take one line per record field and grow with them.
  f.addField("SubField", 450, 180, 3690, 270).setFont(layoutFont(8));
  f.addField("PmtField", 450, 540, 3420, 270).setFont(layoutFont(8));
  f.addLine("Line4", 90, 810, kContentWidth, 810);
  f.addField("MsgField", 90, 900, 4140, 270).setFont(layoutFont(8)).setAlignment(Alignment::Center);
  f.addImage("Signature", 720, 1260, 3060, 900)
      .setSizeMode(report::SizeMode::Zoom)
      .setPictureAlignment(report::PictureAlignment::Center);
  // Has the same box as the Signature image, so it frames the picture, or the empty place for one.
  f.addShape("sigShape", 720, 1260, 3060, 900).setVisible(false);
  // A blank until printing: each print draws its own copy's name in this place.
  fixedLine(f.addField("CopyName", 720, 2250, 3060, 270), 10).setText(" ");
}

// Creating the list on demand keeps lines() null for a request without sale lines, which fetchData
// takes as the end of the data.
InvoiceDetailsSig& CashReceipt2::linesForAdding() {
  if (!lines_) lines_ = std::make_unique<InvoiceDetailsSig>();
  return *lines_;
}

void CashReceipt2::dataInitialize() {
  initialise([&] {
    openRequest(requestPath(RequestPlace::ViewOrStoreTemp));
    for (const char* name : kCashReceiptDataFields) fields().add(name);
    control("StoreEmail").setText("");
    // The reader is a friend of this class and works on it directly; the sale lines it stores are
    // what fetchData later walks through.
    CashReceiptReader reader(*this);
    // When the reader gives up, the logo is not loaded either.
    if (!reader.readAll(input_)) return;
    const StorePicture& logo = state_.pictures.logo;  // the cash logo
    if (logo.isFound()) {
      control("Logo1").setPicture(report::Picture::load(logo.path)).setVisible(true);
      for (int i = 1; i <= 4; ++i) control("Store" + std::to_string(i)).setVisible(false);
    }
  });
}

void CashReceipt2::fetchData(bool& eof) {
  // Positions count from 1: the field starts at 0 and is raised before use, so with three lines
  // Item gets 1, 2 and 3, and the fourth call reports the end.
  ++fetchPosition_;
  if (!lines_ || fetchPosition_ > lines_->Count()) {
    eof = true;
    return;
  }
  const Inv1DetailSig& line = *lines_->Item(fetchPosition_);
  // The match is exact, so a code such as "REM " with a trailing blank would be laid out as an
  // item.
  if (line.Line == "REM")
    showRemarkRow(line);
  else
    showItemRow(line);
}

// A remark carries its text in the part column. The other fields keep the values of the line
// before, so their controls have to be hidden here.
void CashReceipt2::showRemarkRow(const Inv1DetailSig& line) {
  detailHeight_ = kRemarkHeight;
  fields().set("RemLine", line.Part);
  control("Rem1").setVisible(true);
  for (const char* name : {"Line", "LineName", "Part"}) control(name).setVisible(false);
  for (const char* name : kQuantityRow) control(name).setVisible(false);
  for (const char* name : kBackOrderRow) control(name).setVisible(false);
}

// Works out the height while deciding which rows to show: 915 alone, 915 + 230 = 1145 with one
// further row, 1375 with both.
void CashReceipt2::showItemRow(const Inv1DetailSig& line) {
  detailHeight_ = kItemHeight;
  control("Rem1").setVisible(false);
  fields().set("OrdQty", line.Ord);
  fields().set("ShipQty", line.Qty);
  fields().set("BoQty", line.BO);
  fields().set("Line", line.Line);
  // Trailing blanks are cut from both texts, so "P-1  " and "OIL FILTER   " join as "P-1  OIL
  // FILTER".
  fields().set("Part", std::string(platform::trimmedRight(line.Part)) + "  " +
                           std::string(platform::trimmedRight(line.Desc)));
  fields().set("Desc", line.Desc);
  fields().set("Cost", line.Cost);
  fields().set("Net", line.Net);
  fields().set("Extended", line.Ext);
  fields().set("ExtCR", line.CR);
  fields().set("LineName", line.LineName);
  for (const char* name : {"Line", "Part", "LineName"}) control(name).setVisible(true);

  // Goes by the numeric value, so an empty text, "0" and "0.00" alike hide the row.
  const bool shipped = AmountValue(line.Qty) != 0;
  if (shipped) detailHeight_ += kExtraRowHeight;
  for (const char* name : kQuantityRow) control(name).setVisible(shipped);

  const bool backOrdered = AmountValue(line.BO) != 0;
  for (const char* name : kBackOrderRow) control(name).setVisible(backOrdered);
  // BOtext, NetBO and ExtBO may still hold an earlier line's texts here; hiding them above is
  // enough.
  if (!backOrdered) return;
  detailHeight_ += kExtraRowHeight;
  const BackOrderRow row = MakeBackOrderRow(line.Net, line.Qty, line.BO, line.Ext);
  control("BOtext").setText(row.text);
  control("ExtBO").setText(row.extended);
  // Must come after Extended was set from line.Ext, since it replaces that value. When nothing was
  // shipped the replacement is not seen, because the quantity row is hidden.
  if (row.shippedExtended) fields().set("Extended", *row.shippedExtended);
  control("NetBO").setText(fields().value("Net"));
}

void CashReceipt2::sectionFormat(report::Section& section) {
  // Uses the height left by the latest fetchData, so a row has to be fetched before it is
  // formatted.
  if (section.kind() == report::SectionKind::Detail) section.setHeight(detailHeight_);
}

// Reads the place from the last finished page because the growing footer blocks push the field
// down. The field holds a single blank rather than an empty text, so that the page has an item to
// find. Subtracting the margins makes the position relative to the printable area.
std::optional<CopyStamp> CashReceipt2::copyNameStamp() {
  if (pages().count() == 0) return std::nullopt;
  const int last = pages().count() - 1;
  const auto texts = pages().at(last).textsOf("CopyName");
  if (texts.empty()) return std::nullopt;
  const report::Rect& box = texts.front()->box;
  return CopyStamp{box.x - pageSetup().leftMargin, box.y - pageSetup().topMargin, last,
                   control("CopyName").font().size};
}

void CashReceipt2::reportEnd() {
  try {
    if (state_.viewMode) {
      input_.close();
      return;
    }
    // Without a printer chosen for this request, the user has to be asked.
    if (state_.chosenPrinter.empty()) copies_.promptFlag = true;
    ReportOutput output(*this, state_, copies_);
    output.preparePrinter();
    // The PDF folder is passed on only when the request asked for a PDF.
    output.printNamedCopies(copyNameStamp(),
                            state_.pdfFlag ? std::optional(kInvoicePdfFolder) : std::nullopt);
    input_.close();
  } catch (const std::exception& e) {
    // Copies already printed stay printed; the request stays in place for the reject log.
    noteFailure(e);
  }
}

}  // namespace reports
