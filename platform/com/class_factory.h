#pragma once
// Class factories: what DllGetClassObject hands out, one per creatable class.
#include "platform/com/object.h"
#include "platform/com/unknown.h"

struct IClassFactory : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{00000001-0000-0000-C000-000000000046}");
  // A new object, asked for interface `id`. `outer` (aggregation) must be null:
  // CLASS_E_NOAGGREGATION otherwise.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& id, void** out) = 0;
  // Keeps the server loaded while locked (counts in DllCanUnloadNow).
  virtual HRESULT LockServer(bool lock) = 0;
};

namespace platform::com {

// The factory of class T (default-constructible, a ComObject). The server holds one as a
// static object for its lifetime: its own references are not counted, so a factory alone
// never keeps the library loaded; a caller that keeps one across CoFreeUnusedLibraries locks
// the server.
template <class T>
class ClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& id, void** out) override {
    if (!out) return E_POINTER;
    if (id == IUnknown::iid || id == IClassFactory::iid) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, const IID& id, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<T> obj = makeObject<T>();
    if (!obj) return E_OUTOFMEMORY;
    return obj->QueryInterface(id, out);
  }
  HRESULT LockServer(bool lock) override {
    if (lock)
      moduleAddRef();
    else
      moduleRelease();
    return S_OK;
  }
};

}  // namespace platform::com
