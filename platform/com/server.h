#pragma once
// In-process servers: a shared library that declares its creatable classes once and exports
// (extern "C") DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer,
// each a line over the helpers below; KEL_COM_SERVER_EXPORTS (at the end) defines all four.
//
// Registration writes, under HKEY_CLASSES_ROOT (HKLM "Software\Classes"):
//   CLSID\{clsid}                        = description
//   CLSID\{clsid}\InprocServer32         = the library's host path; ThreadingModel = model
//   CLSID\{clsid}\ProgID                 = progId                      (when there is one)
//   CLSID\{clsid}\VersionIndependentProgID = versionIndependentProgId  (when there is one)
//   CLSID\{clsid}\TypeLib                = {libid}                     (when there is one)
//   CLSID\{clsid}\Version                = version                     (when there is one)
//   CLSID\{clsid}\Control, \Programmable (keys only), \MiscStatus = miscStatus in decimal
//                                                                      (controls only)
//   <progId>                             = description; <progId>\CLSID = {clsid}
//   <versionIndependentProgId>           = description; \CLSID = {clsid}; \CurVer = progId
//   TypeLib\{libid}\<version>            = help text; \0\win32 = the library's host path;
//                                          \FLAGS = "0"; \HELPDIR = the library's folder
// A server that needs other entries or spellings edits the entry list before writing it.
//
// InprocServer32 holds the host path of the library file as it was loaded (an absolute path,
// blanks and all: the loader reads the whole value, so no short form is needed). The loader
// also accepts a Windows path ("C:\KEL\libX.so") and maps it through the prefix.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

struct ClassRegistration {
  CLSID clsid{};
  std::string description{};
  std::string progId{};                    // empty: none
  std::string versionIndependentProgId{};  // empty: none
  std::string threadingModel = "Apartment";
  std::optional<GUID> typeLib{};
  std::string version{};  // "1.0": the class key's Version; empty: none
  // ActiveX control entries.
  bool control = false;
  uint32_t miscStatus = 0;
};

struct CoClass {
  ClassRegistration registration{};
  IClassFactory* factory = nullptr;  // a static ClassFactory<T> of the server
};

struct TypeLibRegistration {
  GUID libid{};
  std::string version{};  // "1.0"
  std::string helpText{};
};

struct ServerDeclaration {
  std::vector<CoClass> classes{};
  std::optional<TypeLibRegistration> typeLib{};
};

// One registry entry under HKEY_CLASSES_ROOT: `value` of value `name` ("" for the key's
// default value) of key `key`; no value: the key alone.
struct RegistryEntry {
  std::string key{};
  std::string name{};
  std::optional<std::string> value{};

  friend bool operator==(const RegistryEntry&, const RegistryEntry&) = default;
};

// The host path of the library (or program) this code is linked into: an absolute path.
std::string thisModulePath();

std::vector<RegistryEntry> classEntries(const ClassRegistration& c, std::string_view serverPath);
std::vector<RegistryEntry> typeLibEntries(const TypeLibRegistration& t,
                                          std::string_view serverPath);
// Writes the entries in order, creating keys as needed; stops at the first refusal and gives
// it as an HRESULT (HRESULT_FROM_WIN32 of the registry's code: E_ACCESSDENIED for a read-only
// HKEY_LOCAL_MACHINE).
HRESULT writeEntries(std::span<const RegistryEntry> entries);

// The keys that unregistering a class removes: its class key and its ProgID keys.
std::vector<std::string> classKeys(const ClassRegistration& c);
// Removes each key with everything below it. A key that is not there counts as removed; a
// refused delete is the result (after trying the rest).
HRESULT removeKeys(std::span<const std::string> keys);
// Removes TypeLib\{libid}\<version>, and TypeLib\{libid} when no other version is left.
HRESULT removeTypeLib(const TypeLibRegistration& t);

// The bodies of the four exports.
HRESULT serverGetClassObject(const ServerDeclaration& server, const CLSID& clsid, const IID& id,
                             void** out);
HRESULT serverCanUnloadNow();
// Every class and the type library, with this library's path.
HRESULT serverRegister(const ServerDeclaration& server);
// Every class's keys and the type library's.
HRESULT serverUnregister(const ServerDeclaration& server);

}  // namespace platform::com

// The four exports, as a server defines them (this declaration makes the compiler check the
// signatures) and the loader looks them up.
extern "C" {
HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
using DllGetClassObjectFn = decltype(&DllGetClassObject);
using DllCanUnloadNowFn = decltype(&DllCanUnloadNow);
using DllRegisterServerFn = decltype(&DllRegisterServer);
using DllUnregisterServerFn = decltype(&DllUnregisterServer);
}

// Defines the four exports of a server that `declaration` describes: an expression giving its
// `const platform::com::ServerDeclaration&`, evaluated at each call. Used once at file scope.
#define KEL_COM_SERVER_EXPORTS(declaration)                                              \
  extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& id, void** out) {  \
    return ::platform::com::serverGetClassObject((declaration), clsid, id, out);         \
  }                                                                                      \
  extern "C" HRESULT DllCanUnloadNow() { return ::platform::com::serverCanUnloadNow(); } \
  extern "C" HRESULT DllRegisterServer() {                                               \
    return ::platform::com::serverRegister((declaration));                               \
  }                                                                                      \
  extern "C" HRESULT DllUnregisterServer() {                                             \
    return ::platform::com::serverUnregister((declaration));                             \
  }
