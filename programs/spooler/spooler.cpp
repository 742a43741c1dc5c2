#include "programs/spooler/spooler.h"

#include "common/store_folder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/ui_services.h"
#include "programs/spooler/tresk_settings.h"

namespace tresk {
namespace {

// The folder part of a Windows path, with its trailing backslash.
std::string folderOf(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The run-time error a failed move stands for, judged from what is there afterwards.
long moveErrorNumber(const std::string& from, const std::string& to) {
  if (!platform::fileExists(from)) return 53;          // File not found
  if (!platform::folderExists(folderOf(to))) return 76;  // Path not found
  if (platform::fileExists(to)) return 58;             // File already exists
  return 75;                                           // Path/File access error
}

}  // namespace

Spooler::Spooler(Runner run) : run_(run ? std::move(run) : Runner(platform::runProcess)) {}

void Spooler::setStoreFolder(std::string storeFolder) {
  storeFolder_ = std::move(storeFolder);
  skipped_.clear();
}

PollResult Spooler::pollOnce() {
  retVal_ = 0;
  if (storeFolder_.empty()) return {};
  auto found = platform::findFiles(common::StorePath(storeFolder_, common::kStoreIn, "*.txt"),
                                   platform::kAttrNormal);
  // A skipped request that has left "in\" is forgotten, so a new request of that name is
  // served again.
  std::set<std::string> waiting;
  for (const auto& e : found) waiting.insert(e.name);
  std::erase_if(skipped_, [&](const std::string& n) { return !waiting.count(n); });

  const platform::FoundEntry* next = nullptr;
  for (const auto& e : found) {
    if (common::IsPlainFileName(e.name) && !skipped_.count(e.name)) {
      next = &e;
      break;
    }
  }
  if (!next) return {};

  const std::string name = next->name;
  const std::string kind = (name + "    ").substr(0, 4);
  const bool known = kind == "INV_" || kind == "SHOP";
  const std::string inPath = common::StorePath(storeFolder_, common::kStoreIn, name);
  const std::string tempPath = common::StorePath(storeFolder_, common::kStoreTemp, name);
  const std::string rejectPath = common::StorePath(storeFolder_, common::kStoreReject, name);

  // The claim: a rename into "temp\", which only one spooler can win. Every request is claimed,
  // so a request of no known kind is never moved by two spoolers at once either.
  if (!platform::moveFile(inPath, tempPath)) {
    if (!platform::fileExists(inPath)) return {PollOutcome::TakenElsewhere, name};
    skipped_.insert(name);
    report("Attempt to Delete File " + inPath + " Failed", inPath, tempPath);
    return {PollOutcome::Failed, name};
  }

  if (known) {
    // The wait has no time limit: the print program decides how long a report takes.
    retVal_ = run_(std::string(kPrintCommand) + name);
    if (retVal_ == 0) return {PollOutcome::Printed, name};
  }

  // The reason goes first, so a request never lies in "reject\" without it.
  if (platform::fileExists(tempPath)) writeRejectReason(name, known);
  if (moveToReject(tempPath, name)) return {PollOutcome::Rejected, name};
  if (!platform::fileExists(tempPath)) return {PollOutcome::Gone, name};
  report("", tempPath, rejectPath);
  // A request of no known kind goes back where it came from, to be skipped there.
  if (!known && platform::moveFile(tempPath, inPath)) skipped_.insert(name);
  return {PollOutcome::Failed, name};
}

// A file of the request's name already in "reject\" is replaced.
bool Spooler::moveToReject(const std::string& source, const std::string& name) {
  const std::string target = common::StorePath(storeFolder_, common::kStoreReject, name);
  if (platform::fileExists(target)) platform::deleteFile(target);
  return platform::moveFile(source, target);
}

// Every rejected request has its reason beside it: the print program writes its own report
// error; when it wrote none (a request of no known kind, a print program that could not start
// or was stopped), the spooler says what happened.
void Spooler::writeRejectReason(const std::string& name, bool known) {
  const std::string log = common::RejectLogPath(storeFolder_, name);
  if (platform::fileExists(log)) return;
  std::string reason = kUnknownKind;
  if (known)
    reason = retVal_ == -1 ? std::string(kPrintProgramStopped)
                           : std::string(kPrintProgramFailed) + std::to_string(retVal_);
  platform::writeTextLines(log, {reason});
}

void Spooler::report(const std::string& stepText, const std::string& from, const std::string& to) {
  const long number = moveErrorNumber(from, to);
  std::string text = stepText + "\r\nError: " + std::to_string(number) + " - " +
                     platform::runtimeErrorText(number);
  if (retVal_ != 0) text += "\r\nRetVal = " + std::to_string(retVal_);
  platform::ui().messageBox(text, kProgramTitle, platform::kMbOk);
}

}  // namespace tresk
