#pragma once
// A banded report. A layout derives from Report, builds its sections and controls in its
// constructor, and answers the events of a run:
//
//   dataInitialize, reportStart, then per row fetchData (set eof to end the data) and the format
//   event of each section as it is laid out (report header and page header as a page starts,
//   detail per row, report footer after the last row, page footer as a page ends), then
//   reportEnd once every page is finished.
//
// cancel() from any event ends the run at once: no further event is raised and no page is kept.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/report/data_fields.h"
#include "components/report/display_list.h"
#include "components/report/drawing_surface.h"
#include "components/report/page_setup.h"
#include "components/report/picture.h"
#include "components/report/printer.h"
#include "components/report/section.h"
#include "components/report/section_layout.h"

namespace report {

class Report {
 public:
  Report();
  virtual ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The five sections, always present (a section without height or controls shows nothing).
  Section& section(SectionKind kind);
  Section& reportHeader() { return section(SectionKind::ReportHeader); }
  Section& pageHeader() { return section(SectionKind::PageHeader); }
  Section& detail() { return section(SectionKind::Detail); }
  Section& pageFooter() { return section(SectionKind::PageFooter); }
  Section& reportFooter() { return section(SectionKind::ReportFooter); }

  // A control of any section by name (without regard to case); platform::Error 9 when none.
  Control& control(std::string_view name);
  Control* findControl(std::string_view name);

  DataFields& fields() { return fields_; }
  PageSetup& pageSetup() { return pageSetup_; }
  Printer& printer() { return printer_; }
  DrawingSurface& canvas() { return canvas_; }

  // The watermark drawn under every page, placed on the whole paper.
  const Picture& watermark() const { return watermark_; }
  void setWatermark(Picture picture) { watermark_ = std::move(picture); }
  PictureAlignment watermarkAlignment() const { return watermarkAlignment_; }
  void setWatermarkAlignment(PictureAlignment a) { watermarkAlignment_ = a; }
  SizeMode watermarkSizeMode() const { return watermarkSizeMode_; }
  void setWatermarkSizeMode(SizeMode m) { watermarkSizeMode_ = m; }

  // Runs the report: every event has been raised when it returns. An exception from an event
  // ends the run and reaches the caller; the pages are then empty.
  void run();
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

  // The finished pages of the last run.
  const PageCollection& pages() const { return pages_; }

  // The name of each print job and the title of the PDF printed; "Report" when empty (the
  // default).
  const std::string& documentName() const { return documentName_; }
  void setDocumentName(std::string name) { documentName_ = std::move(name); }

  // Prints the finished pages on the printer, with what was drawn on the drawing surface since
  // the last print on every page (or on the surface's chosen page), in the printer's number of
  // copies (0 prints nothing), as one job named documentName(). With showDialog the print dialog
  // comes first (told `dialogReason`, why it is shown) and its choice becomes the printer's;
  // false when the dialog was cancelled. The pages are drawn once for all prints and exports of
  // a run. Raises platform::Error 482 when printing fails, 5 without pages.
  bool printReport(bool showDialog, const std::string& dialogReason = {});
  // printReport in two steps, so that the prints of several copies draw the pages and all
  // their drawings once: holdPrint does all but the sending (the dialog when asked, taking the
  // drawing, the printer and documentName() as they are now); sendPrints sends the held prints
  // in order and stops at the first failure, which it raises. A new run drops held prints.
  bool holdPrint(bool showDialog, const std::string& dialogReason = {});
  void sendPrints();

 protected:
  virtual void dataInitialize() {}
  virtual void reportStart() {}
  // Called with eof false; a row is delivered by setting the data fields, the end of the data
  // by setting eof. The default delivers no row.
  virtual void fetchData(bool& eof) { eof = true; }
  virtual void sectionFormat(Section& section) { (void)section; }
  virtual void reportEnd() {}

 private:
  friend class Section;
  void registerControl(Control& control);
  void compose();
  DisplayList watermarkItems() const;

  std::unique_ptr<Section> sections_[5];
  std::unordered_map<std::string, Control*> controlsByName_;
  DataFields fields_;
  PageSetup pageSetup_;
  Printer printer_;
  DrawingSurface canvas_;
  Picture watermark_;
  PictureAlignment watermarkAlignment_ = PictureAlignment::TopLeft;
  SizeMode watermarkSizeMode_ = SizeMode::Clip;
  SectionLayout layout_;
  PageCollection pages_;
  std::string documentName_ = "Report";
  struct HeldPrint {
    std::string queue;
    int copies = 1;
    std::string name;
    DisplayList drawing;
    Twips originX = 0;
    Twips originY = 0;
    int page = kEveryPage;
  };
  std::vector<HeldPrint> held_;
  bool cancelled_ = false;
  bool running_ = false;
};

}  // namespace report
