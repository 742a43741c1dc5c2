/*
 * Provides the bodies of an in-process server's four exports, driven by one ServerDeclaration.
 * Registering finds this module's own path, turns each class and the type library into a list of
 * registry entries, and writes the lists. Unregistering derives the top keys from the same
 * declaration and deletes the trees below them, so the declaration must still name the same ids.
 * Class requests go to the declared factories, and the unload answer comes from the module count.
 */
#include "platform/com/server.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/com/services.h"
#include "platform/registry.h"

namespace platform::com {

namespace {

// An address inside this module (internal linkage, so never resolved to another copy).
void anchor() {}

}  // namespace

// Asks the dynamic loader which file holds the address of anchor. A relative name is resolved
// against the working folder at the time of the call, and "." and ".." are removed from the text
// without following links. If that fails the loader's name is returned as it is; the result is
// empty when the loader does not know the address.
std::string thisModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&anchor), &info) || !info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : p.lexically_normal().string();
}

std::vector<RegistryEntry> classEntries(const ClassRegistration& c, std::string_view serverPath) {
  const std::string clsid = formatGuid(c.clsid);
  const std::string key = "CLSID\\" + clsid;
  std::vector<RegistryEntry> e;
  e.push_back({key, "", c.description});
  e.push_back({key + "\\InprocServer32", "", std::string(serverPath)});
  e.push_back({key + "\\InprocServer32", "ThreadingModel", c.threadingModel});
  if (!c.progId.empty()) e.push_back({key + "\\ProgID", "", c.progId});
  if (!c.versionIndependentProgId.empty())
    e.push_back({key + "\\VersionIndependentProgID", "", c.versionIndependentProgId});
  if (c.typeLib) e.push_back({key + "\\TypeLib", "", formatGuid(*c.typeLib)});
  if (!c.version.empty()) e.push_back({key + "\\Version", "", c.version});
  if (c.control) {
    // An entry without a value makes writeEntries create the key alone; here the key's presence is
    // the whole message.
    e.push_back({key + "\\Control", "", std::nullopt});
    e.push_back({key + "\\Programmable", "", std::nullopt});
    e.push_back({key + "\\MiscStatus", "", std::to_string(c.miscStatus)});
  }
  // The link runs both ways: the class key names its ProgID above, and the ProgID key leads back
  // to the class id here, which is what a lookup by name needs.
  if (!c.progId.empty()) {
    e.push_back({c.progId, "", c.description});
    e.push_back({c.progId + "\\CLSID", "", clsid});
  }
  if (!c.versionIndependentProgId.empty()) {
    e.push_back({c.versionIndependentProgId, "", c.description});
    e.push_back({c.versionIndependentProgId + "\\CLSID", "", clsid});
    // CurVer points to the versioned ProgID, so it is left out when there is none.
    if (!c.progId.empty()) e.push_back({c.versionIndependentProgId + "\\CurVer", "", c.progId});
  }
  return e;
}

std::vector<RegistryEntry> typeLibEntries(const TypeLibRegistration& t,
                                          std::string_view serverPath) {
  const std::string key = "TypeLib\\" + formatGuid(t.libid) + "\\" + t.version;
  // For "/opt/kel/libX.so" the help folder is "/opt/kel".
  std::string folder = std::filesystem::path(serverPath).parent_path().string();
  return {{key, "", t.helpText},
          {key + "\\0\\win32", "", std::string(serverPath)},
          {key + "\\FLAGS", "", "0"},
          {key + "\\HELPDIR", "", folder}};
}

// Entries written before a refusal stay in the registry; nothing is rolled back.
HRESULT writeEntries(std::span<const RegistryEntry> entries) {
  for (const auto& e : entries) {
    LONG st = ERROR_SUCCESS;
    if (e.value) {
      st = regWriteString(HKEY_CLASSES_ROOT, e.key, e.name, *e.value);
    } else {
      HKEY h = nullptr;
      st = RegCreateKeyExA(HKEY_CLASSES_ROOT, e.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                           nullptr);
      // Only the key's existence is wanted, so the handle is closed at once.
      if (st == ERROR_SUCCESS) RegCloseKey(h);
    }
    if (st != ERROR_SUCCESS) return HRESULT_FROM_WIN32(st);
  }
  return S_OK;
}

// Subkeys such as InprocServer32 are not listed, because removeKeys deletes whole trees. A new
// top-level key in classEntries must be added here too, or it would outlive unregistering.
std::vector<std::string> classKeys(const ClassRegistration& c) {
  std::vector<std::string> keys{"CLSID\\" + formatGuid(c.clsid)};
  if (!c.progId.empty()) keys.push_back(c.progId);
  if (!c.versionIndependentProgId.empty()) keys.push_back(c.versionIndependentProgId);
  return keys;
}

HRESULT removeKeys(std::span<const std::string> keys) {
  HRESULT result = S_OK;
  for (const auto& k : keys) {
    LONG st = RegDeleteTreeA(HKEY_CLASSES_ROOT, k.c_str());
    // A missing key is no failure, so unregistering twice succeeds. The first real failure is kept
    // while the remaining keys are still tried.
    if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND && SUCCEEDED(result))
      result = HRESULT_FROM_WIN32(st);
  }
  return result;
}

HRESULT removeTypeLib(const TypeLibRegistration& t) {
  const std::string lib = "TypeLib\\" + formatGuid(t.libid);
  std::string version = lib + "\\" + t.version;
  if (HRESULT hr = removeKeys(std::span<const std::string>(&version, 1)); FAILED(hr)) return hr;
  // The version has to go first, since the parent is deleted only when no subkey is left: with 1.0
  // and 2.0 registered, removing 1.0 keeps the parent.
  if (regKeyExists(HKEY_CLASSES_ROOT, lib) && regSubKeys(HKEY_CLASSES_ROOT, lib).empty())
    return removeKeys(std::span<const std::string>(&lib, 1));
  return S_OK;
}

HRESULT serverGetClassObject(const ServerDeclaration& server, const CLSID& clsid, const IID& id,
                             void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const auto& c : server.classes)
    if (c.registration.clsid == clsid) {
      // A class declared without a factory gets the same answer as an unknown class id, with the
      // output already null.
      if (!c.factory) return CLASS_E_CLASSNOTAVAILABLE;
      // On success QueryInterface has taken the reference that the caller must release.
      return c.factory->QueryInterface(id, out);
    }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT serverCanUnloadNow() {
  // Keeps the services (and KelComAttach beside them) linked into every server.
  (void)detail::processServices();
  return moduleCanUnloadNow();
}

HRESULT serverRegister(const ServerDeclaration& server) {
  const std::string path = thisModulePath();
  // Without a path the InprocServer32 values would be blank, so nothing is written.
  if (path.empty()) return E_UNEXPECTED;
  for (const auto& c : server.classes) {
    auto entries = classEntries(c.registration, path);
    if (HRESULT hr = writeEntries(entries); FAILED(hr)) return hr;
  }
  if (server.typeLib) {
    auto entries = typeLibEntries(*server.typeLib, path);
    if (HRESULT hr = writeEntries(entries); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Unlike serverRegister, goes on after a failure so that as much as possible is removed, and
// returns the first failure.
HRESULT serverUnregister(const ServerDeclaration& server) {
  HRESULT result = S_OK;
  for (const auto& c : server.classes) {
    auto keys = classKeys(c.registration);
    if (HRESULT hr = removeKeys(keys); FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  if (server.typeLib)
    if (HRESULT hr = removeTypeLib(*server.typeLib); FAILED(hr) && SUCCEEDED(result)) result = hr;
  return result;
}

}  // namespace platform::com
