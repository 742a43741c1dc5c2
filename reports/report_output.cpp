#include "reports/report_output.h"

#include "components/report/pdf_export.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "reports/printer_table.h"
#include "reports/request_paths.h"

namespace reports {

void ReportOutput::choosePrinter(const std::string& terminal, int column) {
  if (platform::IsNumeric(terminal) && platform::CDbl(terminal) == 0) {
    copies_.promptFlag = true;
    return;
  }
  const int32_t row = platform::CLng(terminal);
  std::string printer = state_.printers.at(row, column);
  if (printer.empty() && column != kInvoicePrinterColumn)
    printer = state_.printers.at(row, kInvoicePrinterColumn);
  state_.chosenPrinter = printer;
  if (printer.empty()) {
    copies_.promptFlag = true;
    return;
  }
  try {
    report_.printer().setDeviceName(printer);
  } catch (const std::exception&) {
    copies_.promptFlag = true;
  }
}

void ReportOutput::preparePrinter() { report_.printer().setSetting(61, 0); }

void ReportOutput::printNamedCopies(const std::optional<CopyStamp>& stamp) {
  report_.printer().setCopies(1);
  for (int copy = 1; copy <= copies_.copyCount; ++copy) {
    const std::string& name = state_.copyName(copy);
    if (stamp) {
      report_.canvas().setForeColor(report::kBlack);
      report_.canvas().setFontSize(stamp->fontSize);
      report_.canvas().setPage(stamp->page);
      report_.canvas().drawText(name, stamp->x, stamp->y);
    }
    printOnce();
  }
}

// A dialog that was cancelled (or closed by its time limit) printed nothing: that is a failure,
// never a finished print.
void ReportOutput::printOnce() {
  const bool asked = copies_.promptFlag;
  copies_.promptFlag = false;
  if (!report_.printReport(asked))
    throw platform::Error(kPrintingCancelled, "Printer", kPrintingCancelledText);
}

void ReportOutput::printCopies() {
  report_.printer().setCopies(copies_.copyCount);
  printOnce();
}

void ReportOutput::exportPdf(std::string_view pdfFolder) {
  report::PdfExport pdf;
  pdf.FileName = PdfPath(state_.linkRoot, pdfFolder, state_.requestName);
  pdf.AcrobatVersion = 0;
  pdf.Export(report_.pages());
}

}  // namespace reports
