/*
 * Takes a request name from the command line to a finished report in two steps. First prepare
 * loads the settings and printer table, picks a layout and records the store's pictures, all in
 * one shared state; then runReport runs the layout over that state. Failures are turned into a
 * text in the state instead of leaving as exceptions, and writeRejectLog can save that text
 * afterwards. The caller must act on the outcome of prepare, since a layout exists only after
 * Ready.
 */
#include "reports/program_start.h"

#include "common/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "reports/printer_table.h"
#include "reports/report_input.h"
#include "reports/request_paths.h"

namespace reports {
namespace {

// The name a directory search (directories included) returns for the path; empty when none.
StorePicture lookUp(std::string path) {
  StorePicture p;
  auto found = platform::findFiles(path, platform::kAttrDirectory);
  // The path is kept even when nothing is found, so an empty found name beside a filled path means
  // looked up but absent.
  if (!found.empty()) p.found = found.front().name;
  p.path = std::move(path);
  return p;
}

// A colour setting; text that is no 32-bit number leaves the layouts their own colours.
int32_t colourSetting(const char* name) {
  const std::string text = platform::GetSetting("Posteris", "SendEmail\\Settings", name, "-1");
  try {
    // A number can still be too large: "99999999999" passes IsNumeric, CLng throws, and the catch
    // leads to the same result as for plain text.
    if (platform::IsNumeric(text)) return platform::CLng(text);
  } catch (const std::exception&) {
  }
  return kNoColor;
}

}  // namespace

ReportProgramStart::ReportProgramStart(StartOptions options) : options_(std::move(options)) {}
ReportProgramStart::~ReportProgramStart() = default;

StartOutcome ReportProgramStart::prepare(const std::string& commandLine) {
  state_.applySettings(common::ReadSettings());

  const std::string table = PrinterTablePath(state_.linkRoot);
  // Starts as missing because the read, which would set it, is skipped when the search finds
  // nothing.
  platform::ReadStatus status = platform::ReadStatus::kMissing;
  auto printers = PrinterTableExists(table) ? ReadPrinterTable(table, &status) : std::nullopt;
  if (!printers) {
    if (status == platform::ReadStatus::kMissing) common::ReportHostLookup(table);
    // Something that stands in the file's place is named for what it is.
    platform::ui().messageBox(
        status == platform::ReadStatus::kMissing
            ? std::string("Printer Assignment File Not Found!  Run Dorrin.exe ")
            : UnreadablePrinterTableText(table, status),
        options_.programTitle, platform::kMbOk);
    return StartOutcome::MissingPrinterTable;
  }
  state_.printers = std::move(*printers);
  state_.recordError.clear();

  if (commandLine.empty()) return StartOutcome::NoCommandLine;
  readColours();
  state_.requestName = commandLine;
  // The name becomes part of paths (the request, its log, its PDF): one plain file name only.
  if (!IsPlainFileName(commandLine)) return fail(kNotARequestName);
  // Five characters are the least that chooseShopLayout needs to read the letter after "SHOP". The
  // bare name "INV_" also ends here.
  if (commandLine.size() < 5) return StartOutcome::NoReport;
  return chooseLayout();
}

void ReportProgramStart::readColours() {
  state_.foreColor = colourSetting("ForeGroundColor");
  state_.backColor = colourSetting("BackGroundColor");
}

StartOutcome ReportProgramStart::chooseLayout() {
  // The comparison is case-sensitive, so "inv_1.txt" makes no report.
  const std::string prefix = state_.requestName.substr(0, 4);
  if (prefix == "SHOP") return chooseShopLayout();
  if (prefix == "INV_") return chooseInvoiceLayout();
  return StartOutcome::NoReport;
}

StartOutcome ReportProgramStart::fail(std::string text) {
  state_.reportError = std::move(text);
  return StartOutcome::Failed;
}

StartOutcome ReportProgramStart::chooseShopLayout() {
  // Shop requests lie in the store's "temp\" folder in both programs.
  state_.requestPath = StoreTempRequestPath(state_.storeFolder, state_.requestName);
  // For "SHOPR1.TXT" this is the R, which selects the receipt.
  const char which = state_.requestName[4];
  if (which == 'R')
    kind_ = LayoutKind::ShopReceipt;
  else if (which == 'Q')
    kind_ = LayoutKind::ShopQuote;
  else
    return fail(kUnknownLayout);

  if (options_.shopLogosFromFirstLine) {
    std::vector<std::string> fields;
    try {
      fields = ReadFirstLineFields(state_.requestPath);
    } catch (const std::exception& e) {
      return fail(FailureDescription(e));
    }
    state_.pictures.logo.clear();
    state_.pictures.wideLogo.clear();
    if (fields.size() >= 8) {
      if (!IsDataSetNumber(fields[7])) return fail(kBadDataSet);
      // Only the logos follow the data set here; the link root stays as the settings gave it,
      // unlike for an invoice request.
      const std::string folder = StorePictureFolder(state_.server, state_.catalogShare, fields[7]);
      state_.pictures.logo = lookUp(folder + "Logo");
      state_.pictures.wideLogo = lookUp(folder + "Logowide");
    } else {
      findDefaultLogos(false);
    }
  }
  layout_ = MakeLayout(*kind_, state_);
  return layout_ ? StartOutcome::Ready : fail(kUnknownLayout);
}

StartOutcome ReportProgramStart::chooseInvoiceLayout() {
  // The mode comes from the options because the state's own viewMode is not set until runReport.
  state_.requestPath = options_.viewMode
                           ? ViewRequestPath(state_.server, state_.requestName)
                           : StoreTempRequestPath(state_.storeFolder, state_.requestName);
  std::vector<std::string> fields;
  try {
    fields = ReadFirstLineFields(state_.requestPath);
  } catch (const std::exception& e) {
    return fail(FailureDescription(e));
  }
  // A line such as "*, 0, 0, 1, 0, I" has its layout letter but only six fields, so it still makes
  // no report.
  if (fields.size() < 7) return StartOutcome::NoReport;

  const std::string& letter = fields[5];
  if (letter == "I")
    kind_ = LayoutKind::Invoice;
  else if (letter == "L")
    kind_ = LayoutKind::Laser;
  else if (letter == "C")
    kind_ = LayoutKind::CashReceipt;
  else
    return fail(kUnknownLayout);

  const bool cash = *kind_ == LayoutKind::CashReceipt;
  state_.pictures.logo.clear();
  state_.pictures.wideLogo.clear();
  if (fields.size() >= 8) {
    // The data-set number names folders: only digits may do that.
    if (!IsDataSetNumber(fields[7])) return fail(kBadDataSet);
    // The printer table was already read from the earlier link root and is not read again. With
    // data set 7 the root becomes the KEL7 folder, while the printers remain those of the store in
    // the settings.
    state_.linkRoot = DataSetLinkRoot(state_.server, fields[7]);
    findDataSetPictures(fields[7], cash);
  } else {
    findDefaultLogos(cash);
  }
  layout_ = MakeLayout(*kind_, state_);
  return layout_ ? StartOutcome::Ready : fail(kUnknownLayout);
}

void ReportProgramStart::findDataSetPictures(const std::string& dataSet, bool cash) {
  const std::string folder = StorePictureFolder(state_.server, state_.catalogShare, dataSet);
  StorePictures& p = state_.pictures;
  p.voidWatermark = lookUp(folder + "wmVoid.jpg");
  p.quoteWatermark = lookUp(folder + "wmQuote.jpg");
  p.overlay = lookUp(folder + "Overlay.jpg");
  p.voidOverlay = lookUp(folder + "OverlayVoid.jpg");
  // The cash receipt has one logo, and its wide logo stays cleared by the caller.
  if (cash) {
    p.logo = lookUp(folder + "CashLogo");
  } else {
    p.logo = lookUp(folder + "Logo");
    p.wideLogo = lookUp(folder + "Logowide");
  }
}

void ReportProgramStart::findDefaultLogos(bool cash) {
  const std::string folder(kDefaultLogoFolder);
  if (cash) {
    state_.pictures.logo = lookUp(folder + "CashLogo");
  } else {
    state_.pictures.logo = lookUp(folder + "Logo");
    state_.pictures.wideLogo = lookUp(folder + "Logowide");
  }
}

bool ReportProgramStart::runReport() {
  state_.reportError.clear();
  state_.viewMode = options_.viewMode;
  if (!layout_) {
    state_.reportError = kUnknownLayout;
    return false;
  }
  try {
    layout_->run();
  } catch (const std::exception& e) {
    // A text that the layout has already left is kept over the exception's description.
    if (state_.reportError.empty()) state_.reportError = FailureDescription(e);
  }
  // A run that ended early is never taken for a finished report.
  if (state_.reportError.empty() && layout_->cancelled())
    state_.reportError = "The report was cancelled";
  return state_.reportError.empty();
}

void ReportProgramStart::writeRejectLog() {
  // Without a request path (a name that is no request) there is no place for a log.
  if (state_.requestPath.empty()) return;
  try {
    const std::string path = RejectLogPath(state_.requestPath);
    // The catch below keeps a failed log from replacing the report error with a new one.
    platform::writeTextLines(path, {state_.reportError});
  } catch (...) {
  }
}

}  // namespace reports
