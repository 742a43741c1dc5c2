#include "platform/com/activation.h"

#include <cctype>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/error_info.h"
#include "platform/com/server.h"
#include "platform/com/services.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shared_library.h"
#include "platform/text.h"

namespace platform::com {

namespace {

struct Library {
  void* handle = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// The libraries this copy of the runtime loaded, by host path. Recursive: a server may create
// objects of other servers while it is being asked for a class.
std::recursive_mutex g_mutex;
std::map<std::string, Library>& libraries() {
  static std::map<std::string, Library> table;
  return table;
}

// A value below HKEY_CLASSES_ROOT: ERROR_FILE_NOT_FOUND when the key or value is missing.
LONG readClassesValue(const std::string& key, const char* name, std::string& out) {
  HKEY h = nullptr;
  if (LONG st = RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h)) return st;
  DWORD type = 0, size = 0;
  LONG st = RegQueryValueExA(h, name, nullptr, &type, nullptr, &size);
  if (st == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) st = ERROR_FILE_NOT_FOUND;
  if (st == ERROR_SUCCESS) {
    std::string buf(size, '\0');
    st = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<uint8_t*>(buf.data()), &size);
    if (st == ERROR_SUCCESS) {
      buf.resize(buf.find('\0') == std::string::npos ? size : buf.find('\0'));
      out = platform::ansiToUtf8(buf);
    }
  }
  RegCloseKey(h);
  return st;
}

HRESULT registryFailure(LONG st, HRESULT missing) {
  return st == ERROR_FILE_NOT_FOUND ? missing : REGDB_E_READREGDB;
}

// Loads a library for the COM runtime; null after reporting why it cannot be loaded.
void* openLibrary(const std::string& path) {
  std::string why;
  void* handle = openSharedLibrary(path, &why);
  if (!handle)
    reportError(CO_E_DLLNOTFOUND, "COM", why.empty() ? hresultText(CO_E_DLLNOTFOUND) : why);
  return handle;
}

// Hands a library that takes them this process's services.
void attachServices(void* handle) {
  if (auto attach =
          reinterpret_cast<decltype(&KelComAttach)>(sharedLibraryEntry(handle, "KelComAttach")))
    attach(&detail::processServices());
}

// Loads a library (or finds it loaded) and hands it this process's services.
HRESULT loadLibrary(const std::string& path, Library** out) {
  auto& table = libraries();
  if (auto it = table.find(path); it != table.end()) {
    *out = &it->second;
    return S_OK;
  }
  void* handle = openLibrary(path);
  if (!handle) return CO_E_DLLNOTFOUND;
  Library lib;
  lib.handle = handle;
  lib.getClassObject =
      reinterpret_cast<DllGetClassObjectFn>(sharedLibraryEntry(handle, "DllGetClassObject"));
  lib.canUnloadNow =
      reinterpret_cast<DllCanUnloadNowFn>(sharedLibraryEntry(handle, "DllCanUnloadNow"));
  if (!lib.getClassObject) {
    closeSharedLibrary(handle);
    return reportError(CO_E_ERRORINDLL, "COM", path + " has no DllGetClassObject");
  }
  attachServices(handle);
  *out = &table.emplace(path, lib).first->second;
  return S_OK;
}

}  // namespace

namespace detail {

HRESULT localGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string value;
  LONG st = readClassesValue("CLSID\\" + formatGuid(clsid) + "\\InprocServer32", nullptr, value);
  if (st != ERROR_SUCCESS) return registryFailure(st, REGDB_E_CLASSNOTREG);
  if (value.empty()) return REGDB_E_CLASSNOTREG;
  // An absolute host path or a Windows path, never a bare name the library search would resolve.
  auto path = platform::libraryHostPath(value);
  if (!path)
    return reportError(
        CO_E_DLLNOTFOUND, "COM",
        "InprocServer32 of " + formatGuid(clsid) + " is not an absolute path: " + value);
  std::lock_guard lock(g_mutex);
  Library* lib = nullptr;
  if (HRESULT hr = loadLibrary(path->string(), &lib); FAILED(hr)) return hr;
  return lib->getClassObject(clsid, id, out);
}

HRESULT localGetLockedClassFactory(const CLSID& clsid, IClassFactory** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Under the lock that CoFreeUnusedLibraries takes: the server cannot go before it is locked.
  std::lock_guard lock(g_mutex);
  IClassFactory* factory = nullptr;
  if (HRESULT hr =
          localGetClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
      FAILED(hr))
    return hr;
  if (HRESULT hr = factory->LockServer(true); FAILED(hr)) {
    factory->Release();
    return hr;
  }
  *out = factory;
  return S_OK;
}

namespace {
std::atomic<void (*)()> g_createInstanceHook{nullptr};
}

void setCreateInstanceHookForTest(void (*hook)()) { g_createInstanceHook = hook; }

void localFreeUnusedLibraries() {
  std::lock_guard lock(g_mutex);
  auto& table = libraries();
  // A library's answer may load or free others (re-entering here): walk a list of names.
  std::vector<std::string> paths;
  for (const auto& [path, lib] : table) paths.push_back(path);
  for (const auto& path : paths) {
    auto it = table.find(path);
    if (it == table.end() || !it->second.canUnloadNow) continue;
    if (it->second.canUnloadNow() != S_OK) continue;
    void* handle = it->second.handle;
    table.erase(it);
    closeSharedLibrary(handle);
  }
}

}  // namespace detail

namespace {

HRESULT callServerExport(const std::filesystem::path& library, const char* name, ServerCall* call) {
  ServerCall reached = ServerCall::kNotLoaded;
  if (!call) call = &reached;
  *call = ServerCall::kNotLoaded;
  const std::string path = std::filesystem::absolute(library).lexically_normal().string();
  void* handle = openLibrary(path);
  if (!handle) return CO_E_DLLNOTFOUND;
  HRESULT hr = CO_E_ERRORINDLL;
  if (auto fn = reinterpret_cast<DllRegisterServerFn>(sharedLibraryEntry(handle, name))) {
    attachServices(handle);
    *call = ServerCall::kCalled;
    hr = fn();
  } else {
    *call = ServerCall::kNoExport;
    reportError(hr, "COM", path + " has no " + name);
  }
  // The library stays loaded while the loaded-library table (or anyone else) holds it.
  closeSharedLibrary(handle);
  return hr;
}

}  // namespace

HRESULT registerServerLibrary(const std::filesystem::path& library, ServerCall* call) {
  return callServerExport(library, "DllRegisterServer", call);
}

HRESULT unregisterServerLibrary(const std::filesystem::path& library, ServerCall* call) {
  return callServerExport(library, "DllUnregisterServer", call);
}

}  // namespace platform::com

HRESULT CoGetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return platform::com::detail::processServices().getClassObject(clsid, id, out);
}

HRESULT CoCreateInstance(const CLSID& clsid, const IID& id, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The server stays locked from fetching its factory until the object exists (which then keeps
  // it loaded): CoFreeUnusedLibraries on another thread cannot unload it in between.
  IClassFactory* factory = nullptr;
  if (HRESULT hr = platform::com::detail::processServices().getLockedClassFactory(clsid, &factory);
      FAILED(hr))
    return hr;
  if (auto hook = platform::com::detail::g_createInstanceHook.load()) hook();
  HRESULT hr = factory->CreateInstance(nullptr, id, out);
  factory->Release();
  factory->LockServer(false);  // a server's factory lives as long as the server
  return hr;
}

HRESULT CoCreateInstance(std::string_view clsidOrProgId, const IID& id, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CLSID clsid;
  if (!clsidOrProgId.empty() && clsidOrProgId.front() == '{') {
    auto parsed = platform::com::parseGuid(clsidOrProgId);
    if (!parsed) return CO_E_CLASSSTRING;
    clsid = *parsed;
  } else if (HRESULT hr = CLSIDFromProgID(clsidOrProgId, &clsid); FAILED(hr)) {
    return hr;
  }
  return CoCreateInstance(clsid, id, out);
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  // A ProgID is one key name: a "\" would reach into other keys.
  if (progId.empty() || progId.find('\\') != std::string_view::npos ||
      progId.find('\0') != std::string_view::npos)
    return CO_E_CLASSSTRING;
  std::string value;
  LONG st = platform::com::readClassesValue(std::string(progId) + "\\CLSID", nullptr, value);
  if (st != ERROR_SUCCESS) return platform::com::registryFailure(st, CO_E_CLASSSTRING);
  auto parsed = platform::com::parseGuid(value);
  if (!parsed) return CO_E_CLASSSTRING;
  *clsid = *parsed;
  return S_OK;
}

HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string* progId) {
  if (!progId) return E_POINTER;
  progId->clear();
  std::string value;
  const std::string key = "CLSID\\" + platform::com::formatGuid(clsid) + "\\ProgID";
  LONG st = platform::com::readClassesValue(key, nullptr, value);
  if (st != ERROR_SUCCESS) return platform::com::registryFailure(st, REGDB_E_CLASSNOTREG);
  if (value.empty()) return REGDB_E_CLASSNOTREG;
  *progId = value;
  return S_OK;
}

void CoFreeUnusedLibraries() { platform::com::detail::processServices().freeUnusedLibraries(); }
