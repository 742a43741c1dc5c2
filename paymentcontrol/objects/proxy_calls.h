#pragma once
// Calls on the control's proxy for the objects that send their own commands
// (Customer, report, utility and certificate objects): a failed call becomes a
// ControlError with its message.
#include <string>
#include <string_view>

#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

class TResultsFields;

// Throws ControlError with the call's error information (or the HRESULT's text)
// when it failed.
void CheckCall(HRESULT hr);
// The control's proxy through the owner link; throws ControlError when there is
// none.
ComPtr<IProxy> ProxyOf(const OwnerLinkRef& link);
// The control's results object through the owner link.
ComPtr<TResultsFields> ResultsOf(const OwnerLinkRef& link);
// A configuration writer's push: the proxy's setField(field, value), so that the
// next request carries the value. Throws ControlError when the object has no
// control or the control no proxy, or when setField fails.
void PushField(const OwnerLinkRef& link, std::string_view field,
               const platform::com::Variant& value);
// proxy.SendCommand(command, loadSetup): the reply text.
std::string SendCommand(IProxy& proxy, std::string_view command, bool loadSetup);
// The message of the exception in flight (for the members that report failures
// in the results).
std::string CurrentErrorMessage();

}  // namespace paymentcontrol
