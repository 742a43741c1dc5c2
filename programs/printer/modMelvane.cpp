#include "programs/printer/modMelvane.h"

#include <iostream>

#include "common/store_folder.h"
#include "platform/files.h"
#include "reports/program_start.h"
#include "reports/request_paths.h"

namespace melvane {
namespace {

// The print program's store folder: "\\" + Server + "\VOXHUB\tresk" + store digit + "\".
std::string PrintStoreFolder(const reports::ReportState& s) {
  return common::StoreFolder(s.server, "VOXHUB", s.storeDigit);
}

int Reject(const reports::ReportState& s, const std::string& name, const std::string& reason) {
  platform::writeTextLines(common::RejectLogPath(PrintStoreFolder(s), name), {reason});
  return kExitRejected;
}

}  // namespace

int Main(const std::string& commandLine) {
  reports::ReportProgramStart start({/*viewMode=*/false, /*programTitle=*/"Melvane", /*shopLogosFromFirstLine=*/true});
  const reports::StartOutcome outcome = start.prepare(commandLine);
  const reports::ReportState& state = start.state();
  if (commandLine.empty()) return outcome == reports::StartOutcome::MissingPrinterTable ? kExitRejected : kExitFiled;
  // The spooler hands over a bare file name; anything else names no request of this store.
  if (!reports::IsPlainFileName(commandLine)) {
    std::cerr << "Melvane: not a request file name: " << commandLine << "\n";
    return kExitRejected;
  }

  switch (outcome) {
    case reports::StartOutcome::NoCommandLine:
      return kExitFiled;
    case reports::StartOutcome::MissingPrinterTable:
      return Reject(state, commandLine, kNoPrinterTable);
    case reports::StartOutcome::NoReport:
      return Reject(state, commandLine,
                    commandLine.size() >= 5 && commandLine.compare(0, 4, "INV_") == 0 ? kShortFirstLine
                                                                                      : reports::kUnknownLayout);
    case reports::StartOutcome::Failed:
      return Reject(state, commandLine, state.reportError);
    case reports::StartOutcome::Ready:
      break;
  }
  if (!start.runReport()) return Reject(state, commandLine, state.reportError);

  // File the request: copy to "out\" without replacing a file there, then delete it from "temp\".
  const std::string folder = PrintStoreFolder(state);
  const std::string temp = common::StorePath(folder, common::kStoreTemp, commandLine);
  const std::string out = common::StorePath(folder, common::kStoreOut, commandLine);
  if (!platform::copyFile(temp, out, /*failIfExists=*/true)) return Reject(state, commandLine, kNotFiled);
  platform::deleteFile(temp);
  return kExitFiled;
}

}  // namespace melvane
