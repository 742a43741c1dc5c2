#include "reports/report_output.h"

#include "components/report/pdf_export.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "reports/printer_table.h"
#include "reports/request_paths.h"

namespace reports {
namespace {

// How the report engine begins the text of a printer failure.
constexpr const char* kPrinterErrorPrefix = "Printer error: ";

}  // namespace

std::string RequestDocumentName(const std::string& requestName) {
  const size_t dot = requestName.rfind('.');
  return dot == std::string::npos || dot == 0 ? requestName : requestName.substr(0, dot);
}

std::string CopyJobName(const std::string& requestName, int copy, const std::string& copyName) {
  const std::string trimmed = platform::trim(copyName);
  return RequestDocumentName(requestName) + " " +
         (trimmed.empty() ? "copy " + std::to_string(copy) : trimmed);
}

void ReportOutput::choosePrinter(const std::string& terminal, int column) {
  if (platform::IsNumeric(terminal) && platform::CDbl(terminal) == 0) {
    copies_.promptFlag = true;
    copies_.promptReason = "the request names no terminal (\"" + terminal + "\")";
    return;
  }
  const int32_t row = platform::CLng(terminal);
  std::string printer = state_.printers.at(row, column);
  if (printer.empty() && column != kInvoicePrinterColumn)
    printer = state_.printers.at(row, kInvoicePrinterColumn);
  state_.chosenPrinter = printer;
  if (printer.empty()) {
    copies_.promptFlag = true;
    copies_.promptReason = "no printer is assigned to terminal " + std::to_string(row);
    return;
  }
  try {
    report_.printer().setDeviceName(printer);
  } catch (const std::exception& e) {
    copies_.promptFlag = true;
    std::string why = FailureDescription(e);
    if (why.rfind(kPrinterErrorPrefix, 0) == 0)
      why.erase(0, std::string(kPrinterErrorPrefix).size());
    copies_.promptReason = "the printer \"" + printer + "\" of terminal " + std::to_string(row) +
                           " cannot be used: " + why;
  }
}

void ReportOutput::preparePrinter() { report_.printer().setSetting(61, 0); }

void ReportOutput::printNamedCopies(const std::optional<CopyStamp>& stamp) {
  report_.printer().setCopies(1);
  // The copies are sent together, so their pages and stamps are drawn once; a copy that fails
  // before it is held still lets the copies before it print.
  try {
    for (int copy = 1; copy <= copies_.copyCount; ++copy) {
      const std::string& name = state_.copyName(copy);
      if (stamp) {
        report_.canvas().setForeColor(report::kBlack);
        report_.canvas().setFontSize(stamp->fontSize);
        report_.canvas().setPage(stamp->page);
        report_.canvas().drawText(name, stamp->x, stamp->y);
      }
      report_.setDocumentName(CopyJobName(state_.requestName, copy, name));
      holdOnce();
    }
  } catch (...) {
    report_.sendPrints();
    throw;
  }
  report_.sendPrints();
}

// A dialog that was cancelled (or closed by its time limit) printed nothing: that is a failure,
// never a finished print.
void ReportOutput::holdOnce() {
  const bool asked = copies_.promptFlag;
  copies_.promptFlag = false;
  if (report_.holdPrint(asked, asked ? copies_.promptReason : std::string())) return;
  throw platform::Error(kPrintingCancelled, "Printer",
                        copies_.promptReason.empty()
                            ? std::string(kPrintingCancelledText)
                            : std::string(kPrintingCancelledText) + "; " + copies_.promptReason);
}

void ReportOutput::printCopies() {
  report_.printer().setCopies(copies_.copyCount);
  report_.setDocumentName(RequestDocumentName(state_.requestName));
  holdOnce();
  report_.sendPrints();
}

void ReportOutput::exportPdf(std::string_view pdfFolder) {
  report::PdfExport pdf;
  pdf.FileName = PdfPath(state_.linkRoot, pdfFolder, state_.requestName);
  pdf.AcrobatVersion = 0;
  pdf.Title = RequestDocumentName(state_.requestName);
  pdf.Export(report_.pages());
}

}  // namespace reports
