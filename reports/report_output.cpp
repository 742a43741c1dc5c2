#include "reports/report_output.h"

#include <exception>
#include <functional>
#include <future>
#include <memory>

#include "components/report/printing.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "reports/printer_table.h"
#include "reports/request_paths.h"

namespace reports {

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
  settlePrinter();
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
  // The scheduler's answer takes a round trip or more, which the pictures and the layout need
  // not wait for: asked on the thread that loads the scheduler's library, else on a thread of
  // its own, when one can be started.
  auto lookUp = [printer, row] {
    PrinterLookup lookup{printer, row, std::nullopt, {}};
    try {
      lookup.queue = report::findPrintQueue(printer, &lookup.why);
    } catch (const std::exception& e) {
      lookup.why = FailureDescription(e);
    }
    return lookup;
  };
  auto task = std::make_shared<std::packaged_task<PrinterLookup()>>(lookUp);
  std::function<void()> work = [task] { (*task)(); };
  if (report::runOnPrintingThread(work))
    copies_.printerLookup = task->get_future();
  else
    copies_.printerLookup = std::async(std::launch::async | std::launch::deferred, lookUp);
}

void ReportOutput::settlePrinter() {
  if (!copies_.printerLookup.valid()) return;
  const PrinterLookup lookup = copies_.printerLookup.get();
  if (lookup.queue) {
    report_.printer().setFoundQueue(*lookup.queue);
    return;
  }
  // Only the first copy asks for the printer, saying why.
  copies_.promptFlag = true;
  copies_.promptReason = "the printer \"" + lookup.printer + "\" of terminal " +
                         std::to_string(lookup.terminal) + " cannot be used: " + lookup.why;
}

void ReportOutput::preparePrinter() { report_.printer().setSetting(61, 0); }

void ReportOutput::printNamedCopies(const std::optional<CopyStamp>& stamp,
                                    std::optional<std::string_view> pdfFolder) {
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
  printThenExport(pdfFolder);
}

// A dialog that was cancelled (or closed by its time limit) printed nothing: that is a failure,
// never a finished print.
void ReportOutput::holdOnce() {
  settlePrinter();
  const bool asked = copies_.promptFlag;
  copies_.promptFlag = false;
  if (report_.holdPrint(asked, asked ? copies_.promptReason : std::string())) return;
  throw platform::Error(kPrintingCancelled, "Printer",
                        copies_.promptReason.empty()
                            ? std::string(kPrintingCancelledText)
                            : std::string(kPrintingCancelledText) + "; " + copies_.promptReason);
}

void ReportOutput::printCopies(std::optional<std::string_view> pdfFolder) {
  report_.printer().setCopies(copies_.copyCount);
  report_.setDocumentName(RequestDocumentName(state_.requestName));
  holdOnce();
  printThenExport(pdfFolder);
}

void ReportOutput::printThenExport(std::optional<std::string_view> pdfFolder) {
  if (!pdfFolder) {
    report_.sendPrints();
    return;
  }
  const report::PdfExport pdf = pdfExport(*pdfFolder);
  std::optional<report::PreparedPdf> prepared;
  std::exception_ptr failed;
  report_.sendPrints([&] {
    try {
      prepared.emplace(pdf.Prepare(report_.pages()));
    } catch (...) {
      failed = std::current_exception();
    }
  });
  if (failed) std::rethrow_exception(failed);
  prepared->commit();
}

report::PdfExport ReportOutput::pdfExport(std::string_view pdfFolder) const {
  report::PdfExport pdf;
  pdf.FileName = PdfPath(state_.linkRoot, pdfFolder, state_.requestName);
  pdf.AcrobatVersion = 0;
  pdf.Title = RequestDocumentName(state_.requestName);
  return pdf;
}

void ReportOutput::exportPdf(std::string_view pdfFolder) {
  pdfExport(pdfFolder).Export(report_.pages());
}

}  // namespace reports
