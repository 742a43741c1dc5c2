/*
 * Holds the parts of dispatch that do not depend on the interface type: completing arguments
 * before a member is called, reporting its failure afterwards, and calling by name.
 */
#include "platform/com/dispatch.h"

#include "platform/text.h"

namespace platform::com {

namespace detail {

void badTable(const std::string& member, const std::string& what) {
  throw std::logic_error("dispatch table, member " + member + ": " + what);
}

// With parameters a, b = 5, c = 7 and a retval, `count` is 3 and `required` is 1: passing only a
// yields {a, 5, 7}, while none or four are refused. `use` may point into `completed`, which must
// therefore outlive it.
HRESULT completeArgs(const std::vector<Param>& params, std::span<Variant> args,
                     std::vector<Variant>& completed, std::span<Variant>& use) {
  size_t count = params.size();
  if (count > 0 && params.back().dir == ParamDir::RetVal) --count;
  // Arguments may be left out only from the end, and only where every parameter left out has
  // a default.
  size_t required = count;
  while (required > 0 && params[required - 1].defaultValue) --required;
  if (args.size() > count || args.size() < required) return DISP_E_BADPARAMCOUNT;
  if (args.size() == count) {
    use = args;
    return S_OK;
  }
  completed.assign(args.begin(), args.end());
  for (size_t k = args.size(); k < count; ++k) completed.push_back(*params[k].defaultValue);
  use = completed;
  return S_OK;
}

bool equalsName(std::string_view a, std::string_view b) { return platform::equalsNoCase(a, b); }

HRESULT exceptionResult(HRESULT hr, ExcepInfo* excepInfo) {
  std::optional<ErrorInfo> info = GetErrorInfo();
  if (excepInfo) {
    excepInfo->scode = hr;
    excepInfo->source = info ? info->source : std::string();
    excepInfo->description = info ? info->description : hresultText(hr);
  } else if (info) {
    // Puts the information back on the thread for a caller that gave no ExcepInfo.
    SetErrorInfo(*info);
  }
  return DISP_E_EXCEPTION;
}

}  // namespace detail

HRESULT invokeByName(IDispatch& target, std::string_view name, uint16_t flags,
                     std::span<Variant> args, Variant* result, ExcepInfo* excepInfo) {
  DISPID id = DISPID_UNKNOWN;
  // A failed lookup returns here, leaving `result` and `excepInfo` untouched.
  if (HRESULT hr = target.GetIDsOfNames(name, &id); FAILED(hr)) return hr;
  return target.Invoke(id, flags, args, result, excepInfo, nullptr);
}

}  // namespace platform::com
