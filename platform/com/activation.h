#pragma once
// Creating objects of registered classes: the class's InprocServer32 library is loaded once
// per process (dlopen, RTLD_NOW | RTLD_LOCAL) and asked for its class factory.
//
// Apartments are not modelled: objects are called on the thread that created them, as the
// "Apartment" threading model asks of every caller, and nothing is marshalled.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

// The class factory (or another interface of the class object) of a registered class.
// REGDB_E_CLASSNOTREG when HKCR has no CLSID\{clsid}\InprocServer32 (or it is empty),
// REGDB_E_READREGDB when the registry cannot be read, CO_E_DLLNOTFOUND when the library does
// not load (the loader's reason is set as error information) or its path is not absolute,
// CO_E_ERRORINDLL when it has no DllGetClassObject; else the library's own answer.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& id, void** out);
// A new object of a registered class, asked for interface `id`.
HRESULT CoCreateInstance(const CLSID& clsid, const IID& id, void** out);
// The same by a class id text ("{...}") or a ProgID ("Keystrel.PINPad" style).
HRESULT CoCreateInstance(std::string_view clsidOrProgId, const IID& id, void** out);
// HKCR "<progId>\CLSID"; CO_E_CLASSSTRING for an unknown or malformed ProgID.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);
// HKCR "CLSID\{clsid}\ProgID"; REGDB_E_CLASSNOTREG when there is none.
HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string* progId);
// Asks every library loaded for a class whether it can be unloaded (DllCanUnloadNow) and
// unloads those that answer S_OK.
void CoFreeUnusedLibraries();

namespace platform::com {

template <Interface I>
HRESULT createInstance(std::string_view clsidOrProgId, ComPtr<I>& out) {
  return CoCreateInstance(clsidOrProgId, I::iid, out.putVoid());
}

// How far a call of a library's registration export got.
enum class ServerCall {
  kNotLoaded,  // the library did not load (the loader's reason is the error information)
  kNoExport,   // it loaded but has no such export
  kCalled,     // the export ran; the result is its own
};

// What regsvr32 does: loads the library, calls its DllRegisterServer (or
// DllUnregisterServer) and unloads it again unless the process already had it loaded.
// CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL when it lacks the export; `call`
// (when given) says which step was reached.
HRESULT registerServerLibrary(const std::filesystem::path& library, ServerCall* call = nullptr);
HRESULT unregisterServerLibrary(const std::filesystem::path& library, ServerCall* call = nullptr);

}  // namespace platform::com
