#pragma once
// Error information: the text behind a failed call. A server sets it on the calling thread
// before it returns a failure; the caller takes it (GetErrorInfo clears it, as on Windows).
// There is one slot per thread for the whole process, shared by every in-process server that
// this runtime loaded.
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

struct ErrorInfo {
  std::string source{};       // who raised it: usually the class's ProgID
  std::string description{};  // the message the caller shows
  IID iid{};                  // the interface whose member failed (GUID_NULL when unknown)

  friend bool operator==(const ErrorInfo&, const ErrorInfo&) = default;
};

// Sets the error information and returns `hr`, for "return reportError(...)" in a member.
HRESULT reportError(HRESULT hr, std::string source, std::string description,
                    const IID& iid = GUID_NULL);

// Runs a member's body and keeps every C++ exception inside the object: an exception becomes
// error information (source, the exception's description, iid) and DISP_E_EXCEPTION. A
// platform::Error gives its description and, when `source` is empty, its own source.
template <class Body>
HRESULT guarded(std::string_view source, const IID& iid, Body&& body) noexcept;

namespace detail {
HRESULT reportCurrentException(std::string_view source, const IID& iid) noexcept;
}

template <class Body>
HRESULT guarded(std::string_view source, const IID& iid, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return detail::reportCurrentException(source, iid);
  }
}

}  // namespace platform::com

// Windows names. SetErrorInfo replaces the thread's error information; ClearErrorInfo drops it;
// GetErrorInfo takes it (nothing when none was set since it was last taken).
void SetErrorInfo(const platform::com::ErrorInfo& info);
void ClearErrorInfo();
std::optional<platform::com::ErrorInfo> GetErrorInfo();
