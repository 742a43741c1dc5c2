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

// The report error of a print whose printer dialog was cancelled or timed out.
inline constexpr long kPrintingCancelled = 32755;
inline constexpr const char* kPrintingCancelledText = "Printing was cancelled";

class ReportOutput {
 public:
  ReportOutput(report::Report& report, ReportState& state, CopySettings& copies)
      : report_(report), state_(state), copies_(copies) {}

  // The printer for a terminal number (the text of the "H" record). A terminal that reads as 0
  // sets the prompt flag. Otherwise the terminal is a row of the printer table (a text that is
  // no number: error 13; outside 0 to 99: error 9); the printer is the row's entry in `column`,
  // or in the invoice column when that is empty and `column` is another. No printer, or one the
  // report cannot select, sets the prompt flag; reading goes on.
  void choosePrinter(const std::string& terminal, int column);

  // Printer setting 61 to 0, as every layout sets it before printing.
  void preparePrinter();
  // Copies 1 to the copy count, one print each, each with its copy name drawn at `stamp` on the
  // drawing surface (none when `stamp` is empty). The drawing belongs to that print only; the
  // finished pages and the PDF never carry it. Only the first copy asks for the printer when the
  // prompt flag is set.
  void printNamedCopies(const std::optional<CopyStamp>& stamp);
  // One print of the copy count in copies (the printer makes the copies).
  void printCopies();
  // The finished pages as link root + `pdfFolder` + the request's name with ".PDF".
  void exportPdf(std::string_view pdfFolder);

 private:
  // One print, asking for the printer when the prompt flag is set (then cleared); a cancelled
  // dialog throws kPrintingCancelled.
  void printOnce();

  report::Report& report_;
  ReportState& state_;
  CopySettings& copies_;
};

}  // namespace reports
