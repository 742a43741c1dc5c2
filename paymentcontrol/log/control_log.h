#pragma once
// TLog: the payment control's diagnostic log. Lines go into a numbered series of
// text files per login session, "Vlx<session>-<n>OCX.log" in the all-users
// profile's "Corvane\Log\OCX\" folder; a file that has grown past MaxSize makes
// the next line start the next file, and the series wraps to 1 after MaxFiles
// files. The limits live in LogFileSizeLimitsOCX.xml beside the logs and are read
// again whenever that file changes. Every line has its passwords and card data
// masked; request and reply lines also every value not on their allowed list.
//
// The folder, the limits, the file number and the current file are shared by
// every log of the process: all controls in one host write the same series.
// Logging never fails towards its callers; a line that cannot be written is lost.
#include <optional>
#include <string>
#include <string_view>

#include "paymentcontrol/log/log_masking.h"

#include "paymentcontrol/log/log_limits.h"
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ILog>& LogDispatchTable();

class TLog final
    : public platform::com::ComObject<TLog, platform::com::DispatchImpl<ILog, &LogDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{3B0E2D6A-8F41-4C57-9A1E-5D7C20B4E913}");
  TLog();
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  // The control whose ConfigFields.UserPath decides when the log is prepared
  // again. Holds no reference to one of our own controls (it owns the log).
  HRESULT SetLW(ILinkwell* LW) override;
  HRESULT writeLog(const std::string& line) override;
  // Does nothing.
  HRESULT writeException(IUnknown* Param1) override;
  HRESULT get_isActive(bool* Value) override;
  HRESULT put_isActive(bool Value) override;
  // "Request: " or "Reply: " and the document text, its unlisted values masked.
  HRESULT writeLogRequest(const std::string& line) override;
  HRESULT writeLogReply(const std::string& line) override;

 private:
  // Writes a line: `prefix` and `text`, whose secrets are masked already, or with `exchange`
  // a request or reply document masked as such. The limits file is looked at again unless
  // `sameExchange` (a reply line, which keeps the limits its request line found).
  HRESULT WriteMasked(std::string_view prefix, std::string_view text,
                      std::optional<LogLineKind> exchange, bool sameExchange = false);
  bool PrepareLogFile();
  std::string CurrentUserPath();
  void ApplyLimits();

  OwnerLinkRef link_;
  ComPtr<ILinkwell> foreign_;  // a control that is not one of ours
  bool FIsActive = true;
  unsigned appliedLimits_ = 0;  // the generation of the limits last applied to FIsActive
};

// A new log for a control (what the library installs as the control's OcxLog).
ComPtr<ILog> MakeControlLog();

// The log folder made safe for use: blanks trimmed; a path of more than three
// characters gets a trailing backslash and "_" for each control character and
// each of " * / < > ? |; a shorter one must be a drive ("C:" or "C:\"), else the
// result is empty.
std::string SanitizeLogPath(const std::string& path);

// The process-wide state, for tests: the Windows path of the current log file
// ("" before the first preparation), and a reset to the state of a fresh process.
std::string CurrentLogFileForTest();
void ResetLogStateForTest();

}  // namespace paymentcontrol
