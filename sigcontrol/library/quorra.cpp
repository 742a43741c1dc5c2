// libQuorra.so: the signature-capture control UserControl1 over the signature tablet, and the
// adapter query class clsMACAddress, with the record engine they carry.
#include <memory>

#include "components/tablet/signature_tablet.h"
#include "platform/com/server.h"
#include "sigcontrol/user_control1.h"

namespace {
const bool kTabletChosen = [] {
  sigcontrol::SetTabletFactory([] { return std::make_unique<tablet::SignatureTablet>(); });
  return true;
}();
}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return platform::com::serverGetClassObject(sigcontrol::QuorraServer(), clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return platform::com::serverCanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() {
  return platform::com::serverRegister(sigcontrol::QuorraServer());
}
extern "C" HRESULT DllUnregisterServer() {
  return platform::com::serverUnregister(sigcontrol::QuorraServer());
}
