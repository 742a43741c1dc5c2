/*
 * Builds the detail rows and report footer common to both invoice forms and drives the report
 * through its events. `dataInitialize()` reads the request into controls and `lines_`;
 * `reportStart()` then picks the background from what was read, `fetchData()` hands out one stored
 * line per row, `sectionFormat()` breaks the pages and `reportEnd()` prints and closes the
 * request. The forms share this path, and `form_` decides where they part. Controls are looked up
 * by name throughout, and the visibility of "lblVoid" serves as the void flag.
 */
#include "reports/invoice_layout.h"

#include "components/report/pdf_export.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "reports/invoice_reader.h"
#include "reports/request_paths.h"

namespace reports {

using report::Alignment;
using report::BackStyle;
using report::Control;
using report::Font;
using report::PictureAlignment;
using report::Section;
using report::SizeMode;
using report::Twips;

namespace {

constexpr report::Color kTitleBack = report::rgb(217, 217, 217);

// The eleven data fields, in the order the layouts add them.
constexpr const char* kInvoiceDataFields[] = {"OrdQty",   "ShipQty", "BoQty",  "Line",
                                              "Part",     "Desc",    "Cost",   "Net",
                                              "Extended", "ExtCR",   "RemLine"};
// The ten column fields of an item row.
constexpr const char* kInvoiceColumnFields[] = {"OrdQty", "ShipQty", "BOqty", "Line",     "Part",
                                                "DESC",   "Cost",    "Net",   "Extended", "ExtCR"};
// Footer titles that take the colour settings with the page header's "BG" controls.
constexpr const char* kFooterTitles[] = {"Label42", "Label29", "frtName",
                                         "TaxRate", "Label38", "LabelTotal"};

// Text that keeps its box: rows and header lines must keep their height.
Control& fixed(Control& c) { return c.setCanGrow(false).setWordWrap(false); }

}  // namespace

// Column edges of the detail rows, shared by the titles, the fields and the rule lines.
namespace columns {
// Each column runs from its own edge to the next, so moving one edge resizes both neighbours. The
// strip from `kCR` to `kRight`, 360 wide, holds the credit mark.
constexpr Twips kOrd = 0, kShip = 630, kBO = 1260, kLine = 1890, kPart = 2610, kDesc = 4590,
                kList = 7470, kNet = 8640, kAmount = 9810, kCR = 11160, kRight = 11520;
}  // namespace columns

// `form_` must be set before the footer is built, because `buildReportFooter()` reads it to order
// its controls.
InvoiceLayout::InvoiceLayout(ReportState& state, Form form, Twips reportFooterHeight,
                             Twips remarkWidth)
    : ReportLayout(state), form_(form) {
  reportHeader().setHeight(15);
  pageFooter().setHeight(0);
  buildDetail(remarkWidth);
  buildReportFooter(reportFooterHeight);
}

// The "BG" tag marks the control for the colour settings; the grey given here is its colour until
// they are applied. The returned reference lets callers override a style, as the invoice title
// does with its font.
Control& InvoiceLayout::titleLabel(Section& s, std::string name, Twips x, Twips y, Twips w, Twips h,
                                   std::string caption) {
  return s.addLabel(std::move(name), x, y, w, h, std::move(caption))
      .setTag("BG")
      .setBackStyle(BackStyle::Normal)
      .setBackColor(kTitleBack)
      .setFont(layoutFont(8, true))
      .setAlignment(Alignment::Center);
}

Control& InvoiceLayout::plainLabel(Section& s, std::string name, Twips x, Twips y, Twips w, Twips h,
                                   std::string caption, double size) {
  return s.addLabel(std::move(name), x, y, w, h, std::move(caption))
      .setFont(layoutFont(size, true));
}

// Fields made here neither grow nor wrap; a caller that needs several lines, such as the legal
// text, must switch both back on.
Control& InvoiceLayout::textField(Section& s, std::string name, Twips x, Twips y, Twips w, Twips h,
                                  double size, Alignment alignment) {
  return fixed(s.addField(std::move(name), x, y, w, h))
      .setFont(layoutFont(size))
      .setAlignment(alignment);
}

Control& InvoiceLayout::colouredField(Section& s, std::string name, Twips x, Twips y, Twips w,
                                      Twips h) {
  return fixed(s.addField(std::move(name), x, y, w, h))
      .setTag("BG")
      .setBackStyle(BackStyle::Normal)
      .setBackColor(kTitleBack)
      .setFont(layoutFont(9, true));
}

Control& InvoiceLayout::logoImage(Section& s, std::string name, Twips x, Twips y, Twips w,
                                  Twips h) {
  return s.addImage(std::move(name), x, y, w, h)
      .setSizeMode(SizeMode::Zoom)
      .setPictureAlignment(PictureAlignment::Center);
}

// Starts hidden. Making it visible does more than show the word: `reportStart()` and `copyStamp()`
// read its visibility to treat the document as void.
Control& InvoiceLayout::voidLabel(Section& s, Twips x, Twips y, Twips w, Twips h, double size) {
  return s.addLabel("lblVoid", x, y, w, h, "VOID")
      .setFont(layoutFont(size, true))
      .setForeColor(kVoidRed)
      .setAlignment(Alignment::Center)
      .setVisible(false);
}

void InvoiceLayout::columnTitles(Section& s, Twips top) {
  using namespace columns;
  titleLabel(s, "Label19", kOrd, top, kShip - kOrd, 270, "ORD");
  titleLabel(s, "Label20", kShip, top, kBO - kShip, 270, "SHIP");
  titleLabel(s, "Label21", kBO, top, kLine - kBO, 270, "B/O");
  titleLabel(s, "Label22", kLine, top, kPart - kLine, 270, "LINE");
  titleLabel(s, "Label23", kPart, top, kDesc - kPart, 270, "PART NUMBER");
  titleLabel(s, "Label24", kDesc, top, kList - kDesc, 270, "DESCRIPTION");
  titleLabel(s, "Label25", kList, top, kNet - kList, 270, "LIST");
  titleLabel(s, "Label26", kNet, top, kAmount - kNet, 270, "NET");
  // Nine titles cover ten columns: AMOUNT spans the credit mark as well, from 9810 to 11520.
  titleLabel(s, "Label27", kAmount, top, kRight - kAmount, 270, "AMOUNT");
}

void InvoiceLayout::buildDetail(Twips remarkWidth) {
  using namespace columns;
  Section& d = detail();
  d.setHeight(kDetailHeight);
  // Text sits a little inside the column rules.
  constexpr Twips in = 45;
  // The last but one argument names the data field the control shows. Control and field names can
  // differ in case, as with "BOqty" and "BoQty": `fetchData()` sets values by field name but hides
  // cells by control name. The inset takes 45 from each side, so "ShipQty" starts at 675 and is
  // 540 wide.
  auto cell = [&](const char* name, Twips left, Twips right, const char* field, Alignment a) {
    fixed(d.addField(name, left + in, 0, right - left - 2 * in, kDetailHeight, field))
        .setFont(layoutFont(9))
        .setAlignment(a);
  };
  cell("ShipQty", kShip, kBO, "ShipQty", Alignment::Right);
  cell("BOqty", kBO, kLine, "BoQty", Alignment::Right);
  cell("Line", kLine, kPart, "Line", Alignment::Left);
  cell("Part", kPart, kDesc, "Part", Alignment::Left);
  cell("OrdQty", kOrd, kShip, "OrdQty", Alignment::Right);
  cell("Cost", kList, kNet, "Cost", Alignment::Right);
  cell("Extended", kAmount, kCR, "Extended", Alignment::Right);
  cell("Net", kNet, kAmount, "Net", Alignment::Right);
  cell("ExtCR", kCR, kRight, "ExtCR", Alignment::Left);
  cell("DESC", kDesc, kList, "Desc", Alignment::Left);
  const std::pair<const char*, Twips> rules[] = {
      {"Line13", kOrd},    {"Line14", kShip}, {"Line15", kBO},   {"Line16", kLine},
      {"Line17", kPart},   {"Line19", kDesc}, {"Line20", kList}, {"Line21", kNet},
      {"Line22", kAmount}, {"Line24", kCR},   {"Line25", kRight}};
  // The rules span the full row height, so those of successive rows join into unbroken column
  // lines.
  for (const auto& [name, x] : rules) d.addLine(name, x, 0, x, kDetailHeight);
  d.addLine("Line26", kOrd, kDetailHeight, kRight, kDetailHeight).setVisible(false);
  // A remark covers the column rules it spans.
  fixed(d.addField("Rem1", kPart, 0, remarkWidth, kDetailHeight, "RemLine"))
      .setFont(layoutFont(9))
      .setBackStyle(BackStyle::Normal)
      .setBackColor(report::kWhite);
}

void InvoiceLayout::buildReportFooter(Twips height) {
  using namespace columns;
  Section& f = reportFooter();
  f.setHeight(height);
  for (int i = 0; i < 6; ++i)
    textField(f, "Foot" + std::to_string(i + 1), 90, 90 + 270 * i, 4950, 270, 9);
  f.addLine("Line11", kOrd, 0, kRight, 0);
  // Totals: a coloured title, the amount under the amount column, the credit mark beside it.
  constexpr Twips titleX = 8280, titleW = kAmount - 8280;
  struct Total {
    const char* title;
    const char* caption;  // nullptr: a field the "F" record fills
    const char* amount;
    const char* credit;
  } totals[] = {{"Label42", "SUB TOTAL", "SubTot", "subCR"},
                {"Label29", "MISC", "Misc", "miscCR"},
                {"frtName", nullptr, "Freight", "FrtCR"},
                {"TaxRate", nullptr, "Tax", "taxCR"},
                {"Label38", "DOWN PAYMENT", "DP", "DPCR"},
                {"LabelTotal", "INVOICE TOTAL", "Total", "totCR"}};
  // Rows sit at 90, 360 and so on to 1440, the same pitch as the "Foot" lines on the left.
  for (int i = 0; i < 6; ++i) {
    const Twips y = 90 + 270 * i;
    const Total& t = totals[i];
    // A row with a caption gets a fixed label; one without gets a field, since its title comes
    // from the request. `colouredField()` sets no alignment, so it is centred here to match the
    // labels.
    Control& title =
        t.caption
            ? titleLabel(f, t.title, titleX, y, titleW, 270, t.caption)
            : colouredField(f, t.title, titleX, y, titleW, 270).setAlignment(Alignment::Center);
    // Brings the field titles, made at size 9, to the size 8 of the labels.
    title.setFont(layoutFont(8, true));
    // Only the invoice total is printed in bold.
    const bool last = i == 5;
    textField(f, t.amount, kAmount, y, kCR - kAmount - 45, 270, 10, Alignment::Right)
        .setFont(layoutFont(10, last));
    textField(f, t.credit, kCR + 45, y, kRight - kCR - 45, 270, 9);
  }
  for (int i = 0; i < 3; ++i)
    textField(f, "PmtType" + std::to_string(i + 1), 5130, 90 + 270 * i, 1800, 270, 9);
  for (int i = 0; i < 3; ++i)
    textField(f, "Pmt" + std::to_string(i + 1), 6930, 90 + 270 * i, 1260, 270, 9, Alignment::Right);
  logoImage(f, "Signature", 5130, 1080, 3140, 720);
  f.addShape("sigShape", 5130, 1080, 3150, 720).setVisible(false);
  // Legal lines at the bottom; a taller footer keeps them at its foot.
  const Twips legal = 1890 + (height - 2805);
  textField(f, "Legal1", 0, legal, kRight, 210, 7).setWordWrap(true).setCanGrow(true);
  // The laser form keeps the rule under the first legal line as its last control.
  auto rule = [&] { f.addLine("Line27", kOrd, legal + 225, kRight, legal + 225); };
  // Both forms draw the rule at the same place; only its position in the order of added controls
  // differs.
  if (form_ == Form::Invoice) rule();
  for (int i = 0; i < 4; ++i)
    textField(f, "Legal" + std::to_string(i + 2), 0, legal + 255 + 165 * i, kRight, 165, 7)
        .setWordWrap(true)
        .setCanGrow(true);
  if (form_ == Form::Laser) rule();
}

std::string InvoiceLayout::terminalNumber() {
  return form_ == Form::Laser ? keptTerminal_ : control("CRT").text();
}

// `lines_` stays null until the first line is added, and `fetchData()` treats that null as an
// empty report.
InvoiceDetailsSig& InvoiceLayout::linesForAdding() {
  if (!lines_) lines_ = std::make_unique<InvoiceDetailsSig>();
  return *lines_;
}

// The request must be open before the reader runs on `input_`, and the data fields are registered
// before rows can set them. If `readAll()` returns false, the legal text and logos are left
// untouched.
void InvoiceLayout::dataInitialize() {
  initialise([&] {
    applyColourSettings(pageHeader(), {kFooterTitles[0], kFooterTitles[1], kFooterTitles[2],
                                       kFooterTitles[3], kFooterTitles[4], kFooterTitles[5]});
    openRequest(requestPath(RequestPlace::ViewOrStoreTemp));
    for (const char* name : kInvoiceDataFields) fields().add(name);
    InvoiceReader reader(*this);
    if (!reader.readAll(input_)) return;
    placeLegalAndLogos();
  });
}

// Runs after the reader, because it tests the legal texts that the request supplied.
void InvoiceLayout::placeLegalAndLogos() {
  const StorePictures& pictures = state_.pictures;
  if (form_ == Form::Laser && pictures.overlay.isFound()) {
    // The overlay is the pre-printed form: it brings its own address and legal text.
    for (int i = 1; i <= 4; ++i) control("Store" + std::to_string(i)).setVisible(false);
    // The early return below also skips the logos, so nothing is drawn over the form's own
    // artwork.
    for (int i = 1; i <= 5; ++i) control("Legal" + std::to_string(i)).setText(" ");
    return;
  }
  for (int i = 1; i <= 5; ++i) {
    Control& legal = control("Legal" + std::to_string(i));
    if (legal.text().empty()) legal.setVisible(false);
  }
  bool placed = false;
  // The wide logo wins when both files are found. With neither, `placed` stays false and the
  // store's address remains visible in their place.
  if (pictures.wideLogo.isFound()) {
    control("Logo2").setPicture(report::Picture::load(pictures.wideLogo.path)).setVisible(true);
    placed = true;
  } else if (pictures.logo.isFound()) {
    control("Logo1").setPicture(report::Picture::load(pictures.logo.path)).setVisible(true);
    placed = true;
  }
  if (placed)
    for (int i = 1; i <= 4; ++i) control("Store" + std::to_string(i)).setVisible(false);
}

// The cases have an order: an overlay comes before a void mark, and a void mark before a quote.
// The quote captions are therefore set only when there is no overlay and the document is not void.
void InvoiceLayout::reportStart() {
  // Placement settings: an overlay fills the page from its corner; a watermark sits in the
  // middle at its own size.
  try {
    const StorePictures& pictures = state_.pictures;
    const bool isVoid = control("lblVoid").visible();
    if (pictures.overlay.isFound()) {
      // A void document prefers the void overlay. Without one, the invoice form keeps the plain
      // overlay, while the laser form sets null here and so has its watermark cleared below.
      const StorePicture* chosen = &pictures.overlay;
      if (isVoid) {
        if (pictures.voidOverlay.isFound())
          chosen = &pictures.voidOverlay;
        else if (form_ == Form::Laser)
          chosen = nullptr;
      }
      if (chosen)
        setWatermarkFile(chosen->path, PictureAlignment::TopLeft, SizeMode::Zoom);
      else
        clearWatermark(PictureAlignment::TopLeft, SizeMode::Zoom);
    } else if (isVoid) {
      if (pictures.voidWatermark.isFound())
        setWatermarkFile(pictures.voidWatermark.path, PictureAlignment::Center, SizeMode::Clip);
    } else if (quoteFlag_) {
      control("lblInvoice").setCaption(" QUOTE ");
      control("LabelTotal").setCaption("QUOTE TOTAL ");
      if (pictures.quoteWatermark.isFound())
        setWatermarkFile(pictures.quoteWatermark.path, PictureAlignment::Center, SizeMode::Clip);
    }
  } catch (const std::exception& e) {
    // An exception does not leave this event: it is noted and the run is abandoned.
    noteFailure(e);
    abandonRun();
  }
}

// The counter is raised first because items are numbered from 1. With three lines, calls one to
// three deliver items 1 to 3 and the fourth reports the end.
void InvoiceLayout::fetchData(bool& eof) {
  ++fetchCounter_;
  if (!lines_ || fetchCounter_ > lines_->Count()) {
    eof = true;
    return;
  }
  // The test above keeps the index between 1 and `Count()`.
  const Inv1DetailSig& line = *lines_->Item(fetchCounter_);
  const bool remark = line.Line == "REM";
  // A remark is marked by "REM" in the line column and carries its text in the part column.
  if (remark) {
    fields().set("RemLine", line.Part);
  } else {
    fields().set("OrdQty", line.Ord);
    fields().set("ShipQty", line.Qty);
    fields().set("BoQty", line.BO);
    fields().set("Line", line.Line);
    fields().set("Part", line.Part);
    fields().set("Desc", line.Desc);
    fields().set("Cost", line.Cost);
    fields().set("Net", line.Net);
    fields().set("Extended", line.Ext);
    fields().set("ExtCR", line.CR);
  }
  // Each branch above sets only its own fields, so the others may still hold an earlier row's
  // values. Both visibility settings must therefore be made on every row: they hide the stale side
  // and bring back cells hidden by a previous remark.
  control("Rem1").setVisible(remark);
  for (const char* name : kInvoiceColumnFields) control(name).setVisible(!remark);
}

// Counts detail rows, remarks included. Rows 1 to 25 of a page ask for no break; the 26th asks for
// one after itself and restarts the count.
void InvoiceLayout::sectionFormat(Section& section) {
  if (section.kind() != report::SectionKind::Detail) return;
  if (++formatCounter_ == kRowsPerPage) {
    section.setNewPage(report::NewPage::After);
    formatCounter_ = 0;
  } else {
    // The setting belongs to the section, not to one row, so it has to be taken back or the break
    // would carry over to the next row.
    section.setNewPage(report::NewPage::None);
  }
}

std::optional<CopyStamp> InvoiceLayout::copyStamp() {
  // This test comes first, so a void invoice still gets its copy name; only the laser form gives
  // it up.
  if (form_ == Form::Invoice) return CopyStamp{10120, 900};
  // On a void laser invoice the stamp's place belongs to the "VOID" mark.
  if (control("lblVoid").visible()) return std::nullopt;
  return CopyStamp{10220, 2700};
}

// In view mode nothing is printed and the request is just closed. In print mode it is closed only
// after the copies have gone out, so an exception on the way skips the close.
void InvoiceLayout::reportEnd() {
  // Hides the department when `Val` reads its text as zero, so that no bare 0 is printed. The
  // invoice form does this before the view mode return and the laser form after it, so a viewed
  // laser invoice keeps its zero.
  auto hideZeroDept = [this] {
    if (platform::Val(control("Dept").text()) == 0) control("Dept").setVisible(false);
  };
  try {
    if (form_ == Form::Invoice) hideZeroDept();
    if (state_.viewMode) {
      input_.close();
      return;
    }
    if (form_ == Form::Laser) hideZeroDept();
    ReportOutput output(*this, state_, copies_);
    output.preparePrinter();
    // The copy stamp may be empty, in which case no position is passed, and the PDF folder is
    // passed only when the request's PDF flag is set.
    output.printNamedCopies(copyStamp(),
                            state_.pdfFlag ? std::optional(kInvoicePdfFolder) : std::nullopt);
    input_.close();
  } catch (const std::exception& e) {
    // The request stays open and in place; the start writes the reject log.
    noteFailure(e);
  }
}

}  // namespace reports
