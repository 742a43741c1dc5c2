#pragma once
// Print mode output of a layout: the printer chosen for the requesting terminal, the copies
// (stamped with their copy names, or as one job of n copies), and the PDF export. The viewer
// prints and exports nothing here.
#include <optional>
#include <string>
#include <string_view>

#include "components/report/report.h"
#include "reports/report_state.h"

namespace reports {

// Where a copy name is drawn on each page of its copy (or on its one page), in twips from the
// printable area's corner, and how large.
struct CopyStamp {
  report::Twips x = 0;
  report::Twips y = 0;
  int page = report::kEveryPage;  // a page index from 0, or every page
  double fontSize = 8;
};

// The report error of a print whose printer dialog was cancelled or timed out; the prompt
// reason follows it after "; ".
inline constexpr long kPrintingCancelled = 32755;
inline constexpr const char* kPrintingCancelledText = "Printing was cancelled";

// What a request's print jobs and PDF are named after: the request's name without its
// extension ("INV_100234.TXT": "INV_100234").
std::string RequestDocumentName(const std::string& requestName);
// The print job of copy n: the request's document name and the copy's name
// ("INV_100234 CUSTOMER COPY"), or "copy n" where the copy has no name ("INV_100240 copy 2").
std::string CopyJobName(const std::string& requestName, int copy, const std::string& copyName);

class ReportOutput {
 public:
  ReportOutput(report::Report& report, ReportState& state, CopySettings& copies)
      : report_(report), state_(state), copies_(copies) {}

  // The printer for a terminal number (the text of the "H" record). A terminal that reads as 0
  // sets the prompt flag. Otherwise the terminal is a row of the printer table (a text that is
  // no number: error 13; outside 0 to 99: error 9); the printer is the row's entry in `column`,
  // or in the invoice column when that is empty and `column` is another. No printer, or one the
  // report cannot select, sets the prompt flag; reading goes on. The prompt reason says which
  // printer of which terminal could not be used, and why.
  void choosePrinter(const std::string& terminal, int column);

  // Printer setting 61 to 0, as every layout sets it before printing.
  void preparePrinter();
  // Copies 1 to the copy count, one print each, each with its copy name drawn at `stamp` on the
  // drawing surface (none when `stamp` is empty). The drawing belongs to that print only; the
  // finished pages and the PDF never carry it. Only the first copy asks for the printer when the
  // prompt flag is set. Each job is named after the request and its copy (CopyJobName).
  void printNamedCopies(const std::optional<CopyStamp>& stamp);
  // One print of the copy count in copies (the printer makes the copies), named after the
  // request.
  void printCopies();
  // The finished pages as link root + `pdfFolder` + the request's name with ".PDF", titled
  // after the request.
  void exportPdf(std::string_view pdfFolder);

 private:
  // One print held for sending, asking for the printer when the prompt flag is set (then
  // cleared); a cancelled dialog throws kPrintingCancelled.
  void holdOnce();

  report::Report& report_;
  ReportState& state_;
  CopySettings& copies_;
};

}  // namespace reports
