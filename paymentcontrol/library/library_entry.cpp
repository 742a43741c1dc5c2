// libVeltrix32.so: the payment control's in-process COM server, its four COM
// entry points.
#include "paymentcontrol/control/registration.h"

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return paymentcontrol::Veltrix32GetClassObject(clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return paymentcontrol::Veltrix32CanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return paymentcontrol::Veltrix32RegisterServer(); }
extern "C" HRESULT DllUnregisterServer() { return paymentcontrol::Veltrix32UnregisterServer(); }
