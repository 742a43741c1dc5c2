/*
 * Publishes the PINPad class to COM from a single declaration, which both object creation and
 * registration read. A class request goes from the declaration to the factory, which creates the
 * object. Registration turns the same declaration into registry entries and writes them, while
 * unregistration derives only the class's keys from it. Unloading is a separate question, answered
 * from the server's objects and locks and from the device and slide show.
 */
#include "pinpad/core/com/com_registration.h"

#include "pinpad/core/com/com_pinpad.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/com/class_factory.h"

namespace pinpad {
namespace {

using platform::com::RegistryEntry;

platform::com::ClassFactory<TPINPadImpl> g_factory;

const platform::com::ClassRegistration& PINPadRegistration() {
  // Takes the first class, so a second one added to the declaration would not be registered
  // through here.
  return KeystrelServer().classes.front().registration;
}

}  // namespace

const platform::com::ServerDeclaration& KeystrelServer() {
  static const platform::com::ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = CLSID_PINPad,
                                    .description = "Keystrel control object",
                                    .progId = kPINPadProgID,
                                    .threadingModel = "Apartment",
                                    .typeLib = LIBID_Keystrel,
                                    .version = "1.0"},
                   .factory = &g_factory}},
      .typeLib = platform::com::TypeLibRegistration{LIBID_Keystrel, "1.0", "Keystrel Library"},
  };
  return declaration;
}

std::vector<RegistryEntry> KeystrelRegistryEntries(std::string_view serverPath) {
  std::vector<RegistryEntry> entries =
      platform::com::classEntries(PINPadRegistration(), serverPath);
  // The class key names its type library "Typelib".
  const std::string typeLibKey = "CLSID\\" + platform::com::formatGuid(CLSID_PINPad) + "\\TypeLib";
  // Only the key with exactly this path is renamed; its value and place in the list stay as they
  // were.
  for (RegistryEntry& e : entries)
    if (e.key == typeLibKey)
      e.key = "CLSID\\" + platform::com::formatGuid(CLSID_PINPad) + "\\Typelib";
  for (RegistryEntry& e : platform::com::typeLibEntries(*KeystrelServer().typeLib, serverPath))
    entries.push_back(std::move(e));
  return entries;
}

HRESULT KeystrelGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return platform::com::serverGetClassObject(KeystrelServer(), clsid, id, out);
}

HRESULT KeystrelCanUnloadNow() {
  if (platform::com::serverCanUnloadNow() != S_OK) return S_FALSE;
  // Checked besides the object count, because code of this library may still be needed by an open
  // device or a running slide show after the last object is gone.
  if (DeviceLives() || IsSlideShowRunning()) return S_FALSE;
  return S_OK;
}

HRESULT KeystrelRegisterServer() {
  const std::string path = platform::com::thisModulePath();
  // Without a path the server entry would point nowhere, so nothing is written.
  if (path.empty()) return E_UNEXPECTED;
  std::vector<RegistryEntry> entries = KeystrelRegistryEntries(path);
  return platform::com::writeEntries(entries);
}

HRESULT KeystrelUnregisterServer() {
  std::vector<std::string> keys = platform::com::classKeys(PINPadRegistration());
  return platform::com::removeKeys(keys);
}

}  // namespace pinpad
