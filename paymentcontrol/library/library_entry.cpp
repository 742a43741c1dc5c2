// libVeltrix32.so: the payment control's in-process COM server, its four COM
// entry points.
#include "paymentcontrol/control/registration.h"
#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/log/control_log.h"

namespace {
// Every control this library makes talks to the local payment server through the exchange and
// keeps the control log.
const bool kPartsInstalled = [] {
  paymentcontrol::LinkwellParts parts = paymentcontrol::ExchangeLinkwellParts();
  parts.makeLog = paymentcontrol::MakeControlLog;
  paymentcontrol::SetLinkwellParts(std::move(parts));
  return true;
}();
}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return paymentcontrol::Veltrix32GetClassObject(clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return paymentcontrol::Veltrix32CanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return paymentcontrol::Veltrix32RegisterServer(); }
extern "C" HRESULT DllUnregisterServer() { return paymentcontrol::Veltrix32UnregisterServer(); }
