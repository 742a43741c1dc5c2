#include "programs/spooler/spooler.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <unistd.h>

#include "common/settings.h"
#include "common/store_folder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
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
  if (!platform::fileExists(from)) return 53;            // File not found
  if (!platform::folderExists(folderOf(to))) return 76;  // Path not found
  if (platform::fileExists(to)) return 58;               // File already exists
  return 75;                                             // Path/File access error
}

// Why an entry cannot be a request, judged without opening or following it; empty for a
// regular file within the size limit.
std::string refusal(const platform::EntryInfo& e) {
  switch (e.kind) {
    case platform::EntryKind::kFolder: return std::string(kNotAFile) + "a folder";
    case platform::EntryKind::kLink: return std::string(kNotAFile) + "a symbolic link";
    case platform::EntryKind::kOther: return std::string(kNotAFile) + "a FIFO, device or socket";
    case platform::EntryKind::kRegular: return e.size > kRequestSizeLimit ? kTooLarge : "";
    case platform::EntryKind::kMissing: return "";
  }
  return "";
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

}  // namespace

Spooler::Spooler(Runner run)
    : run_(run ? std::move(run) : Runner(platform::runProcess)),
      logPath_(common::SpoolerLogPath()) {}

void Spooler::setStoreFolder(std::string storeFolder) {
  storeFolder_ = std::move(storeFolder);
  skipped_.clear();
}

PollResult Spooler::pollOnce() {
  retVal_ = 0;
  if (storeFolder_.empty()) return {};
  // Folders are listed too: a folder named like a request is rejected, not left forever.
  auto found = platform::findFiles(common::StorePath(storeFolder_, common::kStoreIn, "*.txt"),
                                   platform::kAttrDirectory);
  // A skipped request that has left "in\" is forgotten, so a new request of that name is
  // served again.
  std::set<std::string> waiting;
  for (const auto& e : found) waiting.insert(e.name);
  std::erase_if(skipped_, [&](const std::string& n) { return !waiting.count(n); });

  bool busy = false;
  for (const auto& e : found) {
    if (e.name == "." || e.name == ".." || !common::IsPlainFileName(e.name) ||
        skipped_.count(e.name))
      continue;
    PollResult result{PollOutcome::Idle, e.name};
    switch (serve(e.name, result)) {
      case Try::Handled: return result;
      case Try::Busy: busy = true; break;
      case Try::Gone: busy = true; break;
    }
  }
  return {busy ? PollOutcome::TakenElsewhere : PollOutcome::Idle, ""};
}

Spooler::Try Spooler::serve(const std::string& name, PollResult& result) {
  const std::string kind = (name + "    ").substr(0, 4);
  const bool known = kind == "INV_" || kind == "SHOP";
  const std::string inPath = common::StorePath(storeFolder_, common::kStoreIn, name);
  const std::string tempPath = common::StorePath(storeFolder_, common::kStoreTemp, name);
  const std::string rejectPath = common::StorePath(storeFolder_, common::kStoreReject, name);

  const platform::EntryInfo entry = platform::entryInfo(inPath);
  if (entry.kind == platform::EntryKind::kMissing) return Try::Gone;
  // No regular file, or too large: rejected as it is, never opened or followed.
  if (std::string why = refusal(entry); !why.empty()) {
    if (reject(inPath, name, why)) {
      result.outcome = PollOutcome::Rejected;
      return Try::Handled;
    }
    if (platform::entryInfo(inPath).kind == platform::EntryKind::kMissing) return Try::Gone;
    skipped_.insert(name);
    reportMove("", inPath, rejectPath, name + ": " + why);
    result.outcome = PollOutcome::Failed;
    return Try::Handled;
  }

  // The lock is taken before the claim and follows the file into "temp\": whoever sees the
  // request there while this spooler serves it finds it locked.
  platform::FileLock lock = platform::FileLock::tryLock(inPath);
  if (!lock.held())
    return platform::entryInfo(inPath).kind == platform::EntryKind::kMissing ? Try::Gone
                                                                             : Try::Busy;

  // A twin of the same name in "temp\": served by a live spooler (locked), or left behind by
  // one that stopped, which goes to "reject\" so this request can be served.
  const platform::EntryInfo twin = platform::entryInfo(tempPath);
  if (twin.kind != platform::EntryKind::kMissing) {
    std::string why = refusal(twin);
    platform::FileLock twinLock;
    if (twin.kind == platform::EntryKind::kRegular) {
      twinLock = platform::FileLock::tryLock(tempPath);
      if (!twinLock.held()) return Try::Busy;
    }
    if (why.empty()) why = kLeftInTemp;
    if (!reject(tempPath, name, why)) {
      skipped_.insert(name);
      reportMove("", tempPath, rejectPath, name + ": " + why);
      result.outcome = PollOutcome::Failed;
      return Try::Handled;
    }
  }

  // A request of no known kind goes to "reject\" from where it is.
  if (!known) {
    if (reject(inPath, name, kUnknownKind)) {
      result.outcome = PollOutcome::Rejected;
      return Try::Handled;
    }
    skipped_.insert(name);
    reportMove("", inPath, rejectPath, name + ": " + kUnknownKind);
    result.outcome = PollOutcome::Failed;
    return Try::Handled;
  }

  // The claim: a rename into "temp\", which only one spooler can win.
  if (!platform::moveFile(inPath, tempPath)) {
    if (platform::entryInfo(inPath).kind == platform::EntryKind::kMissing) return Try::Gone;
    skipped_.insert(name);
    reportMove("Attempt to Delete File " + inPath + " Failed", inPath, tempPath);
    result.outcome = PollOutcome::Failed;
    return Try::Handled;
  }
  const int64_t claimedNs = platform::entryInfo(tempPath).changedNs;

  // The wait has no time limit: the print program decides how long a report takes.
  retVal_ = run_(std::string(kPrintCommand) + name);
  if (retVal_ == 0) {
    result.outcome = PollOutcome::Printed;
    return Try::Handled;
  }

  if (platform::entryInfo(tempPath).kind == platform::EntryKind::kMissing) {
    result.outcome = PollOutcome::Gone;
    return Try::Handled;
  }
  std::string reason = printProgramReason(name, claimedNs);
  if (reason.empty())
    reason = retVal_ == -1 ? std::string(kPrintProgramStopped)
                           : std::string(kPrintProgramFailed) + std::to_string(retVal_);
  if (reject(tempPath, name, reason)) {
    result.outcome = PollOutcome::Rejected;
    return Try::Handled;
  }
  if (platform::entryInfo(tempPath).kind == platform::EntryKind::kMissing) {
    result.outcome = PollOutcome::Gone;
    return Try::Handled;
  }
  reportMove("", tempPath, rejectPath, name + ": " + reason);
  result.outcome = PollOutcome::Failed;
  return Try::Handled;
}

std::string Spooler::printProgramReason(const std::string& name, int64_t claimedNs) const {
  const std::string log = common::RejectLogPath(storeFolder_, name);
  const platform::EntryInfo info = platform::entryInfo(log);
  if (info.kind != platform::EntryKind::kRegular || info.modifiedNs < claimedNs) return {};
  auto bytes = platform::readFileBytes(log, platform::ReadLimits{64u << 10, false});
  if (!bytes) return {};
  std::string text = *bytes;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool Spooler::reject(const std::string& source, const std::string& name,
                     const std::string& reason) {
  const std::string target = common::StorePath(storeFolder_, common::kStoreReject, name);
  const std::string log = common::RejectLogPath(storeFolder_, name);
  const std::string pending = common::StorePath(
      storeFolder_, common::kStoreReject,
      "." + common::RejectLogName(name) + ".pending-" + std::to_string(::getpid()));
  const bool logWritten = platform::writeTextLines(pending, {reason});
  // A regular request replaces one of its name; anything else must not land on a file.
  const bool regular = platform::entryInfo(source).kind == platform::EntryKind::kRegular;
  const bool moved =
      regular ? platform::moveFileReplacing(source, target) || platform::moveFile(source, target)
              : platform::moveFile(source, target);
  if (!moved) {
    if (logWritten) platform::deleteFile(pending);
    return false;
  }
  if (!logWritten || !platform::moveFileReplacing(pending, log)) {
    if (logWritten) platform::deleteFile(pending);
    report(name + " is in reject\\ but its reason could not be written to " + log + ": " + reason);
  }
  return true;
}

void Spooler::report(const std::string& text) {
  std::cerr << "Tresk: " << text << std::endl;
  std::string line = timestamp() + "  " + text;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  if (!logPath_.empty()) platform::appendFileBytes(logPath_, line + "\r\n");
  if (reporter_) reporter_(text);
}

void Spooler::reportMove(const std::string& stepText, const std::string& from,
                         const std::string& to, const std::string& reason) {
  const long number = moveErrorNumber(from, to);
  std::string text = stepText + "\r\nError: " + std::to_string(number) + " - " +
                     platform::runtimeErrorText(number);
  if (retVal_ != 0) text += "\r\nRetVal = " + std::to_string(retVal_);
  if (!reason.empty()) text += "\r\nReason: " + reason;
  report(text);
}

}  // namespace tresk
