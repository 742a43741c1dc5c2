#pragma once
// The document pipeline's main loop, one poll at a time: take the first request out of the
// store's "in\", hand it to the print program, and file it in "reject\" when printing failed.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tresk {

inline constexpr char kPrintCommand[] = "C:\\KEL\\Melvane.exe ";
// A request larger than this is rejected unread.
inline constexpr uint64_t kRequestSizeLimit = 16ull << 20;

// Reasons the spooler writes to "reject\<name>.log" when the print program left none.
inline constexpr char kUnknownKind[] = "Not a request kind the print program knows";
inline constexpr char kPrintProgramFailed[] = "Print program ended with exit code ";
inline constexpr char kPrintProgramStopped[] = "Print program could not start or was stopped";
inline constexpr char kLeftInTemp[] = "left in temp by a spooler that stopped";
inline constexpr char kNotPlainName[] = "not a plain file name";
inline constexpr char kNotAFile[] = "Not a regular file: ";  // + what it is
inline constexpr char kTooLarge[] = "Request larger than 16 MB";

enum class PollOutcome {
  Idle,            // no request waiting (or no store folder)
  Printed,         // the print program ended with 0 and filed the request itself
  Rejected,        // moved to "reject\": unknown kind, no regular file, or printing failed
  TakenElsewhere,  // every waiting request was being served by another spooler
  Gone,            // the print program failed but the request had already left "temp\"
  Failed,          // the request could not be claimed or filed; reported
};

struct PollResult {
  PollOutcome outcome = PollOutcome::Idle;
  std::string name;  // the request handled, if any
};

class Spooler {
 public:
  // Runs a Windows command line and gives its exit code (-1 when it cannot start).
  using Runner = std::function<int(std::string_view)>;
  // Shows a failure to the person at the workstation without waiting for them.
  using Reporter = std::function<void(const std::string&)>;

  explicit Spooler(Runner run = {});

  // The store folder with its trailing backslash; empty means no store, and a poll does
  // nothing. Setting it forgets the requests skipped so far.
  void setStoreFolder(std::string storeFolder);
  const std::string& storeFolder() const { return storeFolder_; }
  // Every failure goes to standard error and to the spooler's log file (a Windows path;
  // default: the temporary folder's "Tresk.log"), then to the reporter.
  void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }
  void setLogPath(std::string logPath) { logPath_ = std::move(logPath); }
  const std::string& logPath() const { return logPath_; }

  // One poll. First "temp\" is swept: a request there that no spooler holds (unlocked) and that
  // this spooler has seen unchanged and unlocked on the two polls before goes to "reject\" with
  // kLeftInTemp (its spooler stopped while serving it); one that is no regular file (a link,
  // FIFO or folder, which no spooler serves) goes there at once with what it is. Then the
  // requests in "in\*.txt" are tried by name, skipping those that failed before, until one is
  // handled:
  // - one whose name is no plain file name (a blank at either end, "*", "?", ":", "\") goes to
  //   "reject\" with kNotPlainName, moved by its exact name;
  // - one that is no regular file (a folder, link, FIFO, device) or is larger than 16 MB goes
  //   to "reject\" with its reason, unopened;
  // - otherwise the spooler locks it (an advisory lock it holds while serving it) and claims it
  //   by renaming it into "temp\" (atomic on the share, so two spoolers never both take it);
  //   a request whose "temp\" twin is locked by another spooler waits, an unlocked twin was
  //   left by a spooler that stopped and goes to "reject\" first;
  // - a request of kind "INV_" or "SHOP" is handed to the print program ("C:\KEL\Melvane.exe "
  //   + name) without a time limit and moved to "reject\" when the exit code is not 0; a
  //   request of any other kind goes to "reject\" without printing.
  // A failure is reported (never waiting for anyone) and its request skipped while it stays.
  PollResult pollOnce();

  // The print program's exit code in this poll (0 when it did not run).
  int retVal() const { return retVal_; }

 private:
  enum class Try { Handled, Busy, Gone };
  Try serve(const std::string& name, PollResult& result);
  // Rejects a request whose name no Windows path can carry.
  Try rejectByName(const std::string& name, PollResult& result);
  // Moves what is left unserved in "temp\" to "reject\" (see pollOnce).
  void sweepTemp();
  // Moves the entry `name` (any kind, any name) of the store's sub-folder `from` to
  // "reject\<name>", replacing a file there, with its reason in "reject\<name>.log": the log is
  // written beside first under a hidden name and takes its place only once the request is there,
  // so the two arrive together. A reason that cannot be written is reported instead. False when
  // the entry could not be moved.
  bool reject(std::string_view from, const std::string& name, const std::string& reason);
  // The reason the print program left for this run, if its log is newer than the claim.
  std::string printProgramReason(const std::string& name, int64_t claimedNs) const;
  void report(const std::string& text);
  // The failed step, the run-time error it stands for, the print program's exit code (when not
  // 0) and the request with the reason it was to be rejected for ("name: reason").
  void reportMove(const std::string& stepText, std::string_view from, std::string_view to,
                  const std::string& name, const std::string& reason = {});
  std::string folder(std::string_view sub) const;

  Runner run_;
  Reporter reporter_;
  std::string storeFolder_;
  std::string logPath_;
  int retVal_ = 0;
  std::string pendingToken_;
  uint64_t pendingCount_ = 0;
  std::set<std::string> skipped_;
  // Unlocked requests seen in "temp\": when the entry last changed, on how many polls in a row
  // it was seen so, and the reason it goes to "reject\" with (empty: kLeftInTemp); and those
  // whose move to "reject\" failed and was reported.
  struct Leftover {
    int64_t changedNs = 0;
    int polls = 0;
    std::string reason;
  };
  std::map<std::string, Leftover> leftovers_;
  std::set<std::string> leftoversReported_;
};

}  // namespace tresk
