/*
 * Carries commands and configuration values from the control's objects to its proxy, and turns
 * failed calls into exceptions with a readable message. The proxy is fetched through the owner
 * link at each use, and its HRESULTs pass through CheckCall.
 */
#include "paymentcontrol/objects/proxy_calls.h"

#include <exception>

#include "paymentcontrol/objects/results_fields.h"
#include "platform/com/hresult.h"
#include "platform/errors.h"

namespace paymentcontrol {

void CheckCall(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  // The error information's description is preferred; without one the HRESULT's own text is used,
  // and failing that its hexadecimal value.
  std::optional<platform::com::ErrorInfo> info = GetErrorInfo();
  if (info && !info->description.empty()) throw ControlError(info->description);
  std::string text = platform::com::hresultText(hr);
  throw ControlError(text.empty() ? "Call failed with " + platform::com::hresultHex(hr) : text);
}

ComPtr<IProxy> ProxyOf(const OwnerLinkRef& link) {
  if (!link) throw ControlError("This object has no Linkwell control to send its command through");
  ComPtr<IProxy> proxy;
  CheckCall(link->control().get_Proxy(&proxy));
  if (!proxy) throw ControlError("The control has no link to the local payment server");
  return proxy;
}

ComPtr<TResultsFields> ResultsOf(const OwnerLinkRef& link) {
  return SiblingOf<TResultsFields>(link, &ILinkwell::get_ResultsFields, "ResultsFields");
}

// Its messages begin with "The value is kept", so a caller must store the value before calling
// this.
void PushField(const OwnerLinkRef& link, std::string_view field,
               const platform::com::Variant& value) {
  if (!link)
    throw ControlError(
        "The value is kept, but this object has no Linkwell control to pass it on to");
  ComPtr<IProxy> proxy;
  CheckCall(link->control().get_Proxy(&proxy));
  if (!proxy)
    throw ControlError(
        "The value is kept, but the control has no link to the local payment server");
  CheckCall(proxy->setField(std::string(field), value));
}

std::string SendCommand(IProxy& proxy, std::string_view command, bool loadSetup) {
  std::string reply;
  CheckCall(proxy.SendCommand(std::string(command), loadSetup, &reply));
  return reply;
}

// Must be called inside a catch block: the bare throw rethrows the current exception to sort it by
// type, and with none in flight it ends the program.
std::string CurrentErrorMessage() {
  try {
    throw;
  } catch (const platform::Error& e) {
    return e.description();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unexpected failure";
  }
}

}  // namespace paymentcontrol
