#include "programs/printer/modMelvane.h"

#include <iostream>
#include <optional>

#include "common/settings.h"
#include "common/store_folder.h"
#include "platform/files.h"
#include "programs/printer/unattended_ui.h"
#include "reports/program_start.h"
#include "reports/request_paths.h"

namespace melvane {
namespace {

// The reason goes to standard error always, and to "reject\<name>.log" in the store the
// request was claimed in (the log of an earlier run is replaced). When the log cannot be
// written, standard error says so as well.
int Reject(const reports::ReportState& s, const std::string& name, const std::string& reason) {
  std::cerr << "Melvane: " << name << ": " << reason << std::endl;
  if (s.storeFolder.empty() ||
      !platform::writeTextLines(common::RejectLogPath(s.storeFolder, name), {reason})) {
    // Where a person at the workstation reads the spooler's failures.
    std::string line = "Melvane: " + name + ": " + reason;
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    platform::appendFileBytes(common::SpoolerLogPath(), line + "\r\n");
    std::cerr << "Melvane: " << name
              << ": the reason could not be written to the store's reject folder" << std::endl;
  }
  return kExitRejected;
}

// "INV_100234.TXT" with n 1 is "INV_100234_1.TXT"; a name without an extension gets "_1".
std::string NumberedName(const std::string& name, int n) {
  if (n == 0) return name;
  const size_t dot = name.rfind('.');
  const size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + "_" + std::to_string(n) + name.substr(cut);
}

}  // namespace

bool FileInOut(const std::string& storeFolder, const std::string& name) {
  const std::string temp = common::StorePath(storeFolder, common::kStoreTemp, name);
  for (int n = 0; n < kMaxOutNumber; ++n) {
    const std::string out =
        common::StorePath(storeFolder, common::kStoreOut, NumberedName(name, n));
    if (platform::entryInfo(out).kind != platform::EntryKind::kMissing) continue;
    // The move never replaces a file: a name taken meanwhile tries the next number.
    if (platform::moveFile(temp, out)) return true;
    if (platform::entryInfo(out).kind == platform::EntryKind::kMissing) return false;
  }
  return false;
}

int Main(const std::string& commandLine) {
  // With a request to print nobody is watching, and without a screen nobody could: messages go
  // to standard error and the reject log, and the print dialog closes by itself (or, where no
  // person can see it, is not shown and the print fails saying why).
  std::optional<UnattendedUi> unattended;
  if (!commandLine.empty() || !PersonCanAnswer()) unattended.emplace(PrintDialogTimeoutSeconds());

  reports::ReportProgramStart start(
      {/*viewMode=*/false, /*programTitle=*/"Melvane", /*shopLogosFromFirstLine=*/true});
  const reports::StartOutcome outcome = start.prepare(commandLine);
  const reports::ReportState& state = start.state();
  if (commandLine.empty())
    return outcome == reports::StartOutcome::MissingPrinterTable ? kExitRejected : kExitFiled;
  // The spooler hands over a bare file name; anything else names no request of this store.
  if (!reports::IsPlainFileName(commandLine)) {
    std::cerr << "Melvane: not a request file name: \"" << commandLine << "\"" << std::endl;
    return kExitRejected;
  }

  switch (outcome) {
    case reports::StartOutcome::NoCommandLine: return kExitFiled;
    case reports::StartOutcome::MissingPrinterTable: {
      // The texts of the messages a person would have seen (the missing settings file, the
      // missing printer assignment file).
      std::string reason;
      for (const auto& m : unattended->messages()) reason += (reason.empty() ? "" : "  ") + m;
      return Reject(state, commandLine, reason.empty() ? std::string(kNoPrinterTable) : reason);
    }
    case reports::StartOutcome::NoReport:
      return Reject(state, commandLine,
                    commandLine.size() >= 5 && commandLine.compare(0, 4, "INV_") == 0
                        ? kShortFirstLine
                        : reports::kUnknownLayout);
    case reports::StartOutcome::Failed: return Reject(state, commandLine, state.reportError);
    case reports::StartOutcome::Ready: break;
  }
  if (!start.runReport()) return Reject(state, commandLine, state.reportError);

  // File the request in "out\", under a numbered name when a reprint finds its name taken.
  if (!FileInOut(state.storeFolder, commandLine)) return Reject(state, commandLine, kNotFiled);
  return kExitFiled;
}

}  // namespace melvane
