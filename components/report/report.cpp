/*
 * Composes a banded report into finished pages and sends those pages to print queues. run() clears
 * the last result and hands over to compose(), which raises the events, lays out the sections and
 * publishes the pages only once the last one is closed. holdPrint() freezes the canvas, printer
 * and document name into a HeldPrint, and sendPrints() renders the held prints from the current
 * pages and submits them in order. Held prints depend on those pages, so a new run discards both.
 */
#include "components/report/report.h"

#include <optional>
#include <stdexcept>

#include "components/report/page_layout.h"
#include "components/report/pdf_writer.h"
#include "components/report/printing.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace report {

// The index of each section must equal the value of its SectionKind, because section() casts the
// kind to an index.
Report::Report() {
  sections_[0] = std::make_unique<Section>(*this, SectionKind::ReportHeader, "ReportHeader");
  sections_[1] = std::make_unique<Section>(*this, SectionKind::PageHeader, "PageHeader");
  sections_[2] = std::make_unique<Section>(*this, SectionKind::Detail, "Detail");
  sections_[3] = std::make_unique<Section>(*this, SectionKind::PageFooter, "PageFooter");
  sections_[4] = std::make_unique<Section>(*this, SectionKind::ReportFooter, "ReportFooter");
}

Report::~Report() = default;

Section& Report::section(SectionKind kind) { return *sections_[static_cast<int>(kind)]; }

// Names are compared in lower case and shared by the five sections, so "Title" in one and "TITLE"
// in another clash. The map does not own the control.
void Report::registerControl(Control& control) {
  std::string key = platform::toLower(control.name());
  if (key.empty()) throw std::invalid_argument("a report control needs a name");
  if (!controlsByName_.emplace(key, &control).second)
    throw std::invalid_argument("the report has a control named \"" + control.name() +
                                "\" already");
}

Control* Report::findControl(std::string_view name) {
  auto it = controlsByName_.find(platform::toLower(name));
  return it == controlsByName_.end() ? nullptr : it->second;
}

Control& Report::control(std::string_view name) {
  if (Control* c = findControl(name)) return *c;
  throw platform::Error(9, "Report",
                        "Subscript out of range: no control \"" + std::string(name) + "\"");
}

DisplayList Report::watermarkItems() const {
  DisplayList out;
  auto where = placePicture(watermark_, Rect{0, 0, pageSetup_.paperWidth, pageSetup_.paperHeight},
                            watermarkSizeMode_, watermarkAlignment_);
  if (where.empty()) return out;
  ImageItem img;
  img.box = where.dest;
  img.image = watermark_.part(where.source);
  img.source = "watermark";
  out.push_back(std::move(img));
  return out;
}

void Report::run() {
  if (running_) throw std::logic_error("a report cannot be run from its own events");
  running_ = true;
  cancelled_ = false;
  pages_.clear();
  held_.clear();
  try {
    compose();
  } catch (...) {
    // Without this reset a failed run would leave the guard set and block later runs.
    running_ = false;
    pages_.clear();
    throw;
  }
  running_ = false;
}

void Report::compose() {
  dataInitialize();
  if (cancelled_) return;
  reportStart();
  if (cancelled_) return;

  PageLayout pages(pageSetup_);
  const DisplayList background = watermarkItems();

  // Raises the section's format event and lays it out; nothing when the run was cancelled.
  auto format = [&](Section& s) -> std::optional<SectionBlock> {
    sectionFormat(s);
    if (cancelled_) return std::nullopt;
    return layout_.layout(s, fields_);
  };
  auto startPage = [&]() -> bool {
    pages.newPage(background);
    if (pages.pageNumber() == 1) {
      auto header = format(reportHeader());
      if (!header) return false;
      pages.place(std::move(*header), false);
    }
    auto header = format(pageHeader());
    if (!header) return false;
    pages.place(std::move(*header), false);
    // The footer is formatted only when the page ends, so its room is set aside from the height it
    // has now.
    pages.reserveFooter(pageFooter().height());
    return true;
  };
  auto endPage = [&]() -> bool {
    auto footer = format(pageFooter());
    if (!footer) return false;
    pages.placeFooter(std::move(*footer));
    return true;
  };
  // The block is already laid out when a break happens, so the closing footer and the new page
  // header are formatted while the fields hold the row that moves on. fits() is asked once: a
  // block too tall for a fresh page is placed there anyway, so breaking cannot repeat without end.
  auto placeBody = [&](SectionBlock block, bool breakBefore) -> bool {
    if (breakBefore || !pages.fits(block.height)) {
      if (!endPage() || !startPage()) return false;
    }
    pages.place(std::move(block), true);
    return true;
  };
  auto fetch = [&](bool& eof) -> bool {
    eof = false;
    fetchData(eof);
    return !cancelled_;
  };

  bool eof = false;
  // The first row is fetched before page 1 opens, so the headers can show its fields. Data that
  // ends at once still gives a page with the report footer.
  if (!fetch(eof)) return;
  if (!startPage()) return;
  bool breakPending = false;
  while (!eof) {
    auto row = format(detail());
    if (!row) return;
    // The break waits for the next block, so After on the last row sends the report footer to a
    // new page. It is read now because page events raised in placeBody could change the setting.
    const bool breakAfter = detail().newPage() == NewPage::After;
    if (!placeBody(std::move(*row), breakPending)) return;
    breakPending = breakAfter;
    if (!fetch(eof)) return;
  }
  auto footer = format(reportFooter());
  if (!footer) return;
  if (!placeBody(std::move(*footer), breakPending)) return;
  if (!endPage()) return;
  // The pages are published before reportEnd() so that the event can read them.
  pages_ = pages.finish();
  reportEnd();
}

// Prints held earlier are sent as well, ahead of this one.
bool Report::printReport(bool showDialog, const std::string& dialogReason) {
  if (!holdPrint(showDialog, dialogReason)) return false;
  sendPrints();
  return true;
}

bool Report::holdPrint(bool showDialog, const std::string& dialogReason) {
  // The drawing belongs to this print only, whatever happens to it.
  HeldPrint print;
  print.drawing = canvas_.items();
  print.page = canvas_.page();
  canvas_.clear();
  if (pages_.count() == 0) throw platform::Error(5, "Report", "The report has no pages to print");
  if (showDialog) {
    auto choice = platform::ui().printDialog(
        platform::PrintRequest{printer_.deviceName(), printer_.copies(), 0, dialogReason});
    if (!choice) return false;
    printer_.setDeviceName(choice->printerName);
    printer_.setCopies(choice->copies);
  }
  if (printer_.copies() == 0) return true;
  print.queue = printer_.deviceName();
  if (print.queue.empty()) {
    auto fallback = defaultPrintQueue();
    if (!fallback)
      throw platform::Error(482, "Printer",
                            "Printer error: no printer is chosen and there is no default printer");
    print.queue = *fallback;
  }
  print.copies = printer_.copies();
  print.name = documentName_.empty() ? std::string("Report") : documentName_;
  print.originX = pageSetup_.leftMargin;
  print.originY = pageSetup_.topMargin;
  held_.push_back(std::move(print));
  return true;
}

void Report::sendPrints() {
  std::vector<HeldPrint> prints = std::move(held_);
  held_.clear();
  if (prints.empty()) return;
  std::vector<PdfRequest> requests;
  // The requests point at drawings inside `prints`, which must stay unchanged until the documents
  // are rendered.
  for (const HeldPrint& p : prints)
    requests.push_back({p.name, Overlay{&p.drawing, p.originX, p.originY, p.page}});
  // Rendering finishes before the first submit, so an error raised here leaves no job sent.
  const std::vector<QByteArray> documents = pages_.rendering().documents(pages_, requests);
  for (size_t i = 0; i < prints.size(); ++i)
    submitPrintJob(prints[i].queue, prints[i].copies, prints[i].name, documents[i]);
}

}  // namespace report
