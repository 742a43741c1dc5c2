/*
 * Holds a thread's error record and turns exceptions into one. The public functions go through
 * processServices(), while the two local functions work directly on the thread_local slot in this
 * file.
 */
#include "platform/com/error_info.h"

#include <exception>
#include <stdexcept>

#include "platform/com/services.h"
#include "platform/errors.h"

namespace platform::com {

namespace detail {

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
}

void localSetErrorInfo(const ErrorInfo* info) {
  if (info)
    t_errorInfo = *info;
  else
    t_errorInfo.reset();
}

bool localTakeErrorInfo(ErrorInfo* out) {
  if (!t_errorInfo) return false;
  *out = std::move(*t_errorInfo);
  // Moving out the value leaves the optional engaged, so without the reset the next take would
  // succeed again.
  t_errorInfo.reset();
  return true;
}

// Call this only from a catch handler: the bare rethrow ends the process when no exception is
// active.
HRESULT reportCurrentException(std::string_view source, const IID& iid) noexcept {
  try {
    ErrorInfo info{std::string(source), {}, iid};
    // The inner try sorts the exception by type; the outer one stops a failed string copy from
    // leaving a noexcept function.
    try {
      throw;
    } catch (const platform::Error& e) {
      info.description = e.description();
      if (info.source.empty()) info.source = e.source();
    } catch (const std::exception& e) {
      info.description = e.what();
    } catch (...) {
      info.description = hresultText(E_UNEXPECTED);
    }
    SetErrorInfo(info);
  } catch (...) {
    // Out of memory while building the text: the failure code alone must do.
  }
  return DISP_E_EXCEPTION;
}

}  // namespace detail

HRESULT reportError(HRESULT hr, std::string source, std::string description, const IID& iid) {
  SetErrorInfo(ErrorInfo{std::move(source), std::move(description), iid});
  return hr;
}

}  // namespace platform::com

void SetErrorInfo(const platform::com::ErrorInfo& info) {
  platform::com::detail::processServices().setErrorInfo(&info);
}

void ClearErrorInfo() { platform::com::detail::processServices().setErrorInfo(nullptr); }

std::optional<platform::com::ErrorInfo> GetErrorInfo() {
  platform::com::ErrorInfo info;
  if (!platform::com::detail::processServices().takeErrorInfo(&info)) return std::nullopt;
  return info;
}
