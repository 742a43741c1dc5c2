#include "programs/spooler/spooler.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <random>
#include <unistd.h>

#include "common/settings.h"
#include "common/store_folder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "programs/spooler/tresk_settings.h"

namespace tresk {
namespace {

// The run-time error a failed move stands for, judged from what is there afterwards.
long moveErrorNumber(const std::string& fromFolder, const std::string& toFolder,
                     const std::string& name) {
  if (platform::entryInfoIn(fromFolder, name).kind == platform::EntryKind::kMissing)
    return 53;                                       // File not found
  if (!platform::folderExists(toFolder)) return 76;  // Path not found
  if (platform::entryInfoIn(toFolder, name).kind != platform::EntryKind::kMissing)
    return 58;  // File already exists
  return 75;    // Path/File access error
}

// Why an entry cannot be a request, judged without opening or following it; empty for a
// regular file within the size limit.
std::string refusal(const platform::EntryInfo& e) {
  switch (e.kind) {
    case platform::EntryKind::kFolder:
    case platform::EntryKind::kLink:
    case platform::EntryKind::kOther:
      return std::string(kNotAFile) + platform::entryKindText(e.kind);
    case platform::EntryKind::kRegular: return e.size > kRequestSizeLimit ? kTooLarge : "";
    case platform::EntryKind::kMissing: return "";
  }
  return "";
}

// The names "in\*.txt" lists, and those that end in ".txt" and blanks, which Windows drops (so
// such a name is a request, though not a plain file name).
bool isRequestName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  constexpr std::string_view kText = ".txt";
  return name.size() > kText.size() &&
         platform::equalsNoCase(name.substr(name.size() - kText.size()), kText);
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
      logPath_(common::SpoolerLogPath()) {
  // Spoolers on other workstations write into the same "reject\": their hidden names differ.
  std::random_device random;
  char token[24];
  std::snprintf(token, sizeof token, "%d-%08x%08x", static_cast<int>(::getpid()), random(),
                random());
  pendingToken_ = token;
}

void Spooler::setStoreFolder(std::string storeFolder) {
  storeFolder_ = std::move(storeFolder);
  skipped_.clear();
  leftovers_.clear();
  leftoversReported_.clear();
}

std::string Spooler::folder(std::string_view sub) const {
  return common::StorePath(storeFolder_, sub, "");
}

PollResult Spooler::pollOnce() {
  retVal_ = 0;
  if (storeFolder_.empty()) return {};
  sweepTemp();
  // Folders are listed too: a folder named like a request is rejected, not left forever.
  auto found = platform::findFiles(common::StorePath(storeFolder_, common::kStoreIn, "*"),
                                   platform::kAttrDirectory);
  std::erase_if(found, [](const platform::FoundEntry& e) { return !isRequestName(e.name); });
  // A skipped request that has left "in\" is forgotten, so a new request of that name is
  // served again.
  std::set<std::string> waiting;
  for (const auto& e : found) waiting.insert(e.name);
  std::erase_if(skipped_, [&](const std::string& n) { return !waiting.count(n); });

  bool busy = false;
  for (const auto& e : found) {
    if (e.name == "." || e.name == ".." || skipped_.count(e.name)) continue;
    PollResult result{PollOutcome::Idle, e.name};
    const Try tried =
        common::IsPlainFileName(e.name) ? serve(e.name, result) : rejectByName(e.name, result);
    switch (tried) {
      case Try::Handled: return result;
      case Try::Busy: busy = true; break;
      case Try::Gone: busy = true; break;
    }
  }
  return {busy ? PollOutcome::TakenElsewhere : PollOutcome::Idle, ""};
}

void Spooler::sweepTemp() {
  // Every entry named like a request, whatever it is: a link (even one that points nowhere), a
  // FIFO or a folder too, since no spooler can hold what is no regular file. Hidden names are
  // left alone, as a directory search leaves them out.
  std::vector<std::string> names = platform::entryNamesIn(folder(common::kStoreTemp));
  std::sort(names.begin(), names.end());
  std::map<std::string, Leftover> seen;
  for (const std::string& name : names) {
    if (name.front() == '.' || !isRequestName(name) || !common::IsPlainFileName(name)) continue;
    const std::string path = common::StorePath(storeFolder_, common::kStoreTemp, name);
    // A link, FIFO or folder is never locked (locks are taken on regular files only, and
    // neither a spooler nor the print program opens anything else as a request), so it cannot
    // be one being served: it goes to "reject\" at once with what it is.
    const platform::EntryInfo entry = platform::entryInfo(path);
    if (entry.kind == platform::EntryKind::kMissing) continue;
    if (entry.kind != platform::EntryKind::kRegular) {
      const std::string reason = refusal(entry);
      if (reject(common::kStoreTemp, name, reason)) continue;
      seen[name] = Leftover{entry.changedNs, 0, reason};
      if (leftoversReported_.insert(name).second)
        reportMove("", common::kStoreTemp, common::kStoreReject, name, name + ": " + reason);
      continue;
    }
    // Held by a spooler that serves it (this one never is while it polls).
    platform::FileLock lock = platform::FileLock::tryLock(path);
    if (!lock.held()) continue;
    Leftover now{platform::entryInfo(path).changedNs, 1, ""};
    if (auto it = leftovers_.find(name);
        it != leftovers_.end() && it->second.changedNs == now.changedNs) {
      now.polls = it->second.polls + 1;
      now.reason = it->second.reason;
    }
    // Seen unlocked and unchanged on the two polls before this one: its spooler is gone.
    if (now.polls <= 2) {
      seen[name] = now;
      continue;
    }
    const std::string reason = now.reason.empty() ? std::string(kLeftInTemp) : now.reason;
    if (reject(common::kStoreTemp, name, reason)) continue;
    seen[name] = now;
    if (leftoversReported_.insert(name).second)
      reportMove("", common::kStoreTemp, common::kStoreReject, name, name + ": " + reason);
  }
  leftovers_ = std::move(seen);
  std::erase_if(leftoversReported_, [&](const std::string& n) { return !leftovers_.count(n); });
}

Spooler::Try Spooler::rejectByName(const std::string& name, PollResult& result) {
  const std::string in = folder(common::kStoreIn);
  if (platform::entryInfoIn(in, name).kind == platform::EntryKind::kMissing) return Try::Gone;
  if (reject(common::kStoreIn, name, kNotPlainName)) {
    result.outcome = PollOutcome::Rejected;
    return Try::Handled;
  }
  if (platform::entryInfoIn(in, name).kind == platform::EntryKind::kMissing) return Try::Gone;
  skipped_.insert(name);
  reportMove("", common::kStoreIn, common::kStoreReject, name, name + ": " + kNotPlainName);
  result.outcome = PollOutcome::Failed;
  return Try::Handled;
}

Spooler::Try Spooler::serve(const std::string& name, PollResult& result) {
  const std::string kind = (name + "    ").substr(0, 4);
  const bool known = kind == "INV_" || kind == "SHOP";
  const std::string inPath = common::StorePath(storeFolder_, common::kStoreIn, name);
  const std::string tempPath = common::StorePath(storeFolder_, common::kStoreTemp, name);

  const platform::EntryInfo entry = platform::entryInfo(inPath);
  if (entry.kind == platform::EntryKind::kMissing) return Try::Gone;
  // No regular file, or too large: rejected as it is, never opened or followed.
  if (std::string why = refusal(entry); !why.empty()) {
    if (reject(common::kStoreIn, name, why)) {
      result.outcome = PollOutcome::Rejected;
      return Try::Handled;
    }
    if (platform::entryInfo(inPath).kind == platform::EntryKind::kMissing) return Try::Gone;
    skipped_.insert(name);
    reportMove("", common::kStoreIn, common::kStoreReject, name, name + ": " + why);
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
    if (auto it = leftovers_.find(name); why.empty() && it != leftovers_.end())
      why = it->second.reason;
    if (why.empty()) why = kLeftInTemp;
    if (!reject(common::kStoreTemp, name, why)) {
      skipped_.insert(name);
      reportMove("", common::kStoreTemp, common::kStoreReject, name, name + ": " + why);
      result.outcome = PollOutcome::Failed;
      return Try::Handled;
    }
  }

  // A request of no known kind goes to "reject\" from where it is.
  if (!known) {
    if (reject(common::kStoreIn, name, kUnknownKind)) {
      result.outcome = PollOutcome::Rejected;
      return Try::Handled;
    }
    skipped_.insert(name);
    reportMove("", common::kStoreIn, common::kStoreReject, name, name + ": " + kUnknownKind);
    result.outcome = PollOutcome::Failed;
    return Try::Handled;
  }

  // The claim: a rename into "temp\", which only one spooler can win.
  if (!platform::moveFile(inPath, tempPath)) {
    if (platform::entryInfo(inPath).kind == platform::EntryKind::kMissing) return Try::Gone;
    skipped_.insert(name);
    reportMove("Attempt to Delete File " + inPath + " Failed", common::kStoreIn, common::kStoreTemp,
               name);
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
  if (reject(common::kStoreTemp, name, reason)) {
    result.outcome = PollOutcome::Rejected;
    return Try::Handled;
  }
  if (platform::entryInfo(tempPath).kind == platform::EntryKind::kMissing) {
    result.outcome = PollOutcome::Gone;
    return Try::Handled;
  }
  reportMove("", common::kStoreTemp, common::kStoreReject, name, name + ": " + reason);
  // Each later poll tries again, with this reason and without a further report.
  leftovers_[name] = {platform::entryInfo(tempPath).changedNs, 2, reason};
  leftoversReported_.insert(name);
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

bool Spooler::reject(std::string_view from, const std::string& name, const std::string& reason) {
  const std::string source = folder(from);
  const std::string target = folder(common::kStoreReject);
  const std::string logName = common::RejectLogName(name);
  // A plain hidden name of its own, whatever the request's name holds.
  const std::string pending = ".reason-" + pendingToken_ + "-" + std::to_string(++pendingCount_);
  const bool logWritten = platform::writeTextLines(target + pending, {reason});
  // A regular request replaces one of its name; anything else must not land on a file.
  const bool regular = platform::entryInfoIn(source, name).kind == platform::EntryKind::kRegular;
  const bool moved = regular ? platform::moveEntryIn(source, name, target, name, true) ||
                                   platform::moveEntryIn(source, name, target, name, false)
                             : platform::moveEntryIn(source, name, target, name, false);
  if (!moved) {
    if (logWritten) platform::deleteFile(target + pending);
    return false;
  }
  if (!logWritten || !platform::moveEntryIn(target, pending, target, logName, true)) {
    if (logWritten) platform::deleteFile(target + pending);
    report(name + " is in reject\\ but its reason could not be written to " + target + logName +
           ": " + reason);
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

void Spooler::reportMove(const std::string& stepText, std::string_view from, std::string_view to,
                         const std::string& name, const std::string& reason) {
  const long number = moveErrorNumber(folder(from), folder(to), name);
  std::string text = stepText + "\r\nError: " + std::to_string(number) + " - " +
                     platform::runtimeErrorText(number);
  if (retVal_ != 0) text += "\r\nRetVal = " + std::to_string(retVal_);
  if (!reason.empty()) text += "\r\nReason: " + reason;
  report(text);
}

}  // namespace tresk
