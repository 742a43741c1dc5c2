// libVeltrix32.so: the payment control's in-process COM server, its four COM
// entry points.
#include "paymentcontrol/control/registration.h"
#include "paymentcontrol/exchange/command_cycle.h"
#include "paymentcontrol/exchange/listener_check.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "paymentcontrol/log/control_log.h"
#include "paymentcontrol/objects/assembly_registration.h"
#include "paymentcontrol/objects/results_fields.h"

namespace {
// Every control this library makes talks to the local payment server through the exchange and
// keeps the control log.
const bool kPartsInstalled = [] {
  paymentcontrol::LinkwellParts parts = paymentcontrol::ExchangeLinkwellParts();
  parts.makeLog = paymentcontrol::MakeControlLog;
  paymentcontrol::SetLinkwellParts(std::move(parts));
  // Nothing leaves the control for a listener that is not the signed server of this session.
  paymentcontrol::TVlxSocket::InstallListenerCheck(paymentcontrol::CheckLocalServerListener);
  // Each new location id in a reply registers the control for the outside updater.
  paymentcontrol::SetLocationRegistrar(paymentcontrol::RegisterLocation);
  return true;
}();
}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return paymentcontrol::Veltrix32GetClassObject(clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return paymentcontrol::Veltrix32CanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return paymentcontrol::Veltrix32RegisterServer(); }
extern "C" HRESULT DllUnregisterServer() { return paymentcontrol::Veltrix32UnregisterServer(); }
