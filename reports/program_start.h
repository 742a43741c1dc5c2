#pragma once
// The start that the viewer and the print program share: settings, printer table, colours,
// layout choice by the request's name and first line, the store's pictures, the run, and the
// reject log. What the two programs do differently is in StartOptions; what each does with the
// outcome (show and delete the request, or move it on) stays in the program.
#include <memory>
#include <optional>
#include <string>

#include "reports/layouts.h"
#include "reports/report_layout.h"
#include "reports/report_state.h"

namespace reports {

struct StartOptions {
  // The viewer runs its layouts in view mode, the print program in print mode. The mode also
  // picks where an "INV_" request's first line is read: "\\server\VOXHUB\" + name in view mode,
  // the store's "temp\" folder in print mode.
  bool viewMode = true;
  // Title of the message shown when the printer assignment file is missing.
  std::string programTitle;
  // The print program reads a shop request's first line too and takes the shop logos from its
  // data set (or the default logos); the viewer reads nothing and looks up no picture for it.
  bool shopLogosFromFirstLine = false;
};

enum class StartOutcome {
  MissingPrinterTable,  // the message was shown; the program ends
  NoCommandLine,        // nothing to report
  NoReport,             // the request makes no report (short name, other prefix, short first line)
  Failed,               // a report error before any layout ran: write the reject log
  Ready,                // the layout is made; run it
};

class ReportProgramStart {
 public:
  explicit ReportProgramStart(StartOptions options);
  ~ReportProgramStart();

  ReportState& state() { return state_; }
  const StartOptions& options() const { return options_; }
  // The layout made for the request (nullptr before Ready).
  ReportLayout* layout() { return layout_.get(); }
  std::optional<LayoutKind> layoutKind() const { return kind_; }

  // Reads the settings and the printer table, then chooses the layout for the request named by
  // the command line and looks up its pictures.
  StartOutcome prepare(const std::string& commandLine);
  // Runs the layout in the program's mode. True when the report succeeded; otherwise the report
  // error text says why (a failure anywhere in the run, or a run that ended without pages and
  // without a text, becomes one).
  bool runReport();
  // Writes the report error text and a line break to the request's ".log" file (replacing an
  // old one); failures are ignored. Never writes over the request itself.
  void writeRejectLog();

 private:
  StartOutcome chooseLayout();
  StartOutcome chooseInvoiceLayout();
  StartOutcome chooseShopLayout();
  StartOutcome fail(std::string text);
  void findDataSetPictures(const std::string& dataSet, bool cash);
  void findDefaultLogos(bool cash);
  void readColours();

  StartOptions options_;
  ReportState state_;
  std::optional<LayoutKind> kind_;
  std::unique_ptr<ReportLayout> layout_;
};

// The report error text of an "INV_" request whose first line has too few fields.
inline constexpr const char* kShortFirstLine = "Request first line has fewer than 7 fields";
// The report error text of a command line that is no plain file name.
inline constexpr const char* kNotARequestName = "Not a plain request file name";
// The report error text of a request whose layout is not known.
inline constexpr const char* kUnknownLayout = "Unknown report layout";
// The report error text of an "INV_" request whose data-set number is not all digits.
inline constexpr const char* kBadDataSet = "Invalid data set number";

}  // namespace reports
