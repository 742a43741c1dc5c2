// libKelOPOS.so: the OPOS-style controls as an in-process COM server, created by their ProgIDs as
// a host creates any outside control.
#include "components/opos/form_control.h"
#include "components/opos/msr_control.h"
#include "components/opos/pinpad_control.h"
#include "components/opos/sig_display_control.h"
#include "platform/com/com.h"
#include "platform/com/control_site.h"

using namespace platform::com;

namespace {

// The factories live at namespace scope because the server declaration keeps their addresses for
// as long as the library is loaded.
ClassFactory<opos::MSRControl> g_msrFactory;
ClassFactory<opos::PINPadControl> g_pinPadFactory;
ClassFactory<opos::FormControl> g_formFactory;
ClassFactory<opos::SigDisplayControl> g_sigDisplayFactory;

// The one list of classes, built on the first call and shared by class lookup, registration and
// unregistration, so a class added here is covered by all three. Each entry ties a CLSID and
// ProgID to the factory of the matching control; a wrong pairing would still compile. Only the
// signature display is declared as a visible control with status flags, as it is the one with a
// widget to place.
const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {
          {.registration = {.clsid = opos::CLSID_OPOSMSR,
                            .description = "OPOS MSR Control",
                            .progId = opos::kProgIdMSR},
           .factory = &g_msrFactory},
          {.registration = {.clsid = opos::CLSID_OPOSPINPad,
                            .description = "OPOS PINPad Control",
                            .progId = opos::kProgIdPINPad},
           .factory = &g_pinPadFactory},
          {.registration = {.clsid = opos::CLSID_IVICMForm,
                            .description = "IVICM Form Control",
                            .progId = opos::kProgIdForm},
           .factory = &g_formFactory},
          {.registration = {.clsid = opos::CLSID_SigDisplay,
                            .description = "ENForm Signature Display Control",
                            .progId = opos::kProgIdSigDisplay,
                            .control = true,
                            .miscStatus = kVisibleControlMiscStatus},
           .factory = &g_sigDisplayFactory},
      }};
  return declaration;
}

}  // namespace

// The host's way in: the class id picks the entry, and the interface id says what is wanted of its
// factory.
extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return serverGetClassObject(server(), clsid, id, out);
}
// Needs no class list, unlike the other three exports.
extern "C" HRESULT DllCanUnloadNow() { return serverCanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return serverRegister(server()); }
extern "C" HRESULT DllUnregisterServer() { return serverUnregister(server()); }
