/*
 * Turns the COM statuses of the outside objects into exceptions. Creation ends in the same check
 * as later calls: a success status returns silently, a failing one throws with the call's name,
 * the status text (or "Error" when there is none) and the hexadecimal value.
 */
#include "pinpad/core/card/outside_object.h"

#include <string>

#include "pinpad/core/base/keystrel_error.h"
#include "platform/com/activation.h"

namespace pinpad {

void CheckOutsideCall(HRESULT hr, std::string_view call) {
  if (SUCCEEDED(hr)) return;
  std::string text = platform::com::hresultText(hr);
  std::string message = "'" + std::string(call) + "': ";
  message += text.empty() ? "Error" : text;
  message += " (" + platform::com::hresultHex(hr) + ")";
  throw KeystrelError(message);
}

void MissingOutsideObject(std::string_view call, std::string_view what) {
  throw KeystrelError(std::string(call) + " failed - no " + std::string(what));
}

void CreateOutsideObject(const CLSID& clsid, const IID& id, void** out, std::string_view what) {
  *out = nullptr;
  HRESULT hr = CoCreateInstance(clsid, id, out);
  if (hr == E_INVALIDARG) hr = CoCreateInstance(clsid, id, out);
  // A success status without an object would leave the caller with a null pointer to call through,
  // so it becomes a failure here.
  if (SUCCEEDED(hr) && !*out) hr = E_POINTER;
  CheckOutsideCall(hr,
                   "Creating the " + std::string(what) + " " + platform::com::formatGuid(clsid));
}

}  // namespace pinpad
