// The library's load and unload, and its four COM entry points.
//
// Loading masks the floating-point exceptions, clears _ClosingApplication, keeps the Qt
// libraries loaded for the rest of the process and registers the core and, with one call each,
// the device families built into the library (RegisterFamilies). Unloading never shows a window or
// waits for a device: the device is closed by the host's PINDevice_Close or when the last PINPad
// object goes, and DllCanUnloadNow says no while a device, an object or the slide show lives. At
// unload _ClosingApplication becomes 1 and the library's memory is freed; a device object still
// there is deleted with the flag set, so its driver leaves the device alone.
#include <dlfcn.h>
#include <fenv.h>

#include <QWidget>

#include "pinpad/core/com/com_registration.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/exports/core_registration.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/ingenico/ingenico_family.h"
#include "pinpad/verifone/mx/mx_family.h"
#include "pinpad/verifone/sc5000/sc5000_family.h"
#include "pinpad/verifone/vx810/vx810_family.h"

namespace {

// Every device family built into the library: one registration call each, and nothing else of a
// family here.
void RegisterFamilies() {
  pinpad::RegisterMxFamily();
  pinpad::RegisterVx810Family();
  pinpad::RegisterSC5000Family();
  pinpad::RegisterIngenicoFamily();
}

// Qt cannot be unloaded and loaded again in one process (its global state, and any application
// object made for the library's windows, would go with it): the Qt libraries that came with
// this library stay when it unloads.
void KeepQtLoaded() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&QWidget::staticMetaObject), &info) || !info.dli_fname)
    return;
  if (void* qt = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(qt);
}

class LibraryEntry {
 public:
  LibraryEntry() {
    fedisableexcept(FE_ALL_EXCEPT);
    _ClosingApplication = 0;
    KeepQtLoaded();
    // Made now, so that the state outlives this object at unload.
    (void)pinpad::Library();
    pinpad::RegisterCore();
    RegisterFamilies();
  }
  ~LibraryEntry() {
    _ClosingApplication = 1;
    try {
      pinpad::LibraryState& lib = pinpad::Library();
      // The show's thread uses the device object and this library's code: it goes first.
      pinpad::StopSlideShow(lib.ActiveDeviceType, false);
      lib.CurrentPINPad.reset();
      lib.DeviceInitialized = false;
    } catch (...) {
    }
  }
};

LibraryEntry g_entry;

}  // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return pinpad::KeystrelGetClassObject(clsid, id, out);
}
extern "C" HRESULT DllCanUnloadNow() { return pinpad::KeystrelCanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return pinpad::KeystrelRegisterServer(); }
extern "C" HRESULT DllUnregisterServer() { return pinpad::KeystrelUnregisterServer(); }
