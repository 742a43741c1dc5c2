#pragma once
// The document pipeline's main loop, one poll at a time: take the first request out of the
// store's "in\", hand it to the print program, and file it in "reject\" when printing failed.
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace tresk {

inline constexpr char kPrintCommand[] = "C:\\KEL\\Melvane.exe ";

// Reasons the spooler writes to "reject\<name>.log" when the print program left none.
inline constexpr char kUnknownKind[] = "Not a request kind the print program knows";
inline constexpr char kPrintProgramFailed[] = "Print program ended with exit code ";
inline constexpr char kPrintProgramStopped[] = "Print program could not start or was stopped";

enum class PollOutcome {
  Idle,            // no request waiting (or no store folder)
  Printed,         // the print program ended with 0 and filed the request itself
  Rejected,        // moved to "reject\": unknown kind, or the print program failed
  TakenElsewhere,  // the request vanished before it could be claimed: another spooler has it
  Gone,            // the print program failed but the request had already left "temp\"
  Failed,          // the request could not be claimed or filed; reported once
};

struct PollResult {
  PollOutcome outcome = PollOutcome::Idle;
  std::string name;  // the request handled, if any
};

class Spooler {
 public:
  // Runs a Windows command line and gives its exit code (-1 when it cannot start).
  using Runner = std::function<int(std::string_view)>;

  explicit Spooler(Runner run = {});

  // The store folder with its trailing backslash; empty means no store, and a poll does
  // nothing. Setting it forgets the requests skipped so far.
  void setStoreFolder(std::string storeFolder);
  const std::string& storeFolder() const { return storeFolder_; }

  // One poll: the first request in "in\*.txt" by name that is not being skipped is claimed by
  // renaming it into "temp\" (atomic on the share, so two spoolers never both take it). A
  // request of kind "INV_" or "SHOP" is handed to the print program ("C:\KEL\Melvane.exe " +
  // name) without a time limit and moved on to "reject\" when the exit code is not 0; a request
  // of any other kind goes on to "reject\" without printing. A request that cannot be claimed or
  // moved is reported once and skipped while it stays in "in\".
  PollResult pollOnce();

  // The print program's exit code in this poll (0 when it did not run).
  int retVal() const { return retVal_; }

 private:
  bool moveToReject(const std::string& source, const std::string& name);
  void writeRejectReason(const std::string& name, bool known);
  void report(const std::string& stepText, const std::string& from, const std::string& to);

  Runner run_;
  std::string storeFolder_;
  int retVal_ = 0;
  std::set<std::string> skipped_;
};

}  // namespace tresk
