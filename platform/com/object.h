#pragma once
// Implementing COM objects: reference counting, QueryInterface from the list of implemented
// interfaces, and the module's count of live objects and locks that DllCanUnloadNow reads.
//
//   class Widget : public ComObject<Widget, DispatchImpl<IWidget, &widgetTable>,
//                                   IConnectionPointContainer> { ... };
//   ComPtr<Widget> w = makeObject<Widget>(args...);
//
// QueryInterface answers IUnknown, each listed interface's iid, and IDispatch when a listed
// interface derives from it (the first such one). A class may add answers with a member
// `void* queryExtra(const IID&)` that returns an interface pointer (not yet AddRef'd) or null.
#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace platform::com {

// The count of this module (the program, or one in-process server library: each carries its
// own) of live objects plus server locks.
[[gnu::visibility("hidden")]] void moduleAddRef();
[[gnu::visibility("hidden")]] void moduleRelease();
[[gnu::visibility("hidden")]] long moduleCount();
// DllCanUnloadNow's answer: S_OK when the count is 0, else S_FALSE.
[[gnu::visibility("hidden")]] HRESULT moduleCanUnloadNow();

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
  static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");
  static_assert((std::is_base_of_v<IUnknown, Interfaces> && ...));

 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& id, void** out) override {
    if (!out) return E_POINTER;
    *out = find(id);
    if (!*out) {
      if constexpr (requires(Derived & d) { d.queryExtra(id); })
        *out = static_cast<Derived*>(this)->queryExtra(id);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

  // The object's identity.
  IUnknown* unknown() { return static_cast<First*>(this); }

 protected:
  // A new object holds one reference, which makeObject hands over.
  ComObject() { moduleAddRef(); }
  virtual ~ComObject() { moduleRelease(); }

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  static_assert(((std::is_same_v<Interfaces, IUnknown> || Interfaces::iid != IUnknown::iid) && ...),
                "an interface must declare its own iid");
  static_assert(((std::is_same_v<Interfaces, IDispatch> || Interfaces::iid != IDispatch::iid) &&
                 ...),
                "an interface must declare its own iid");

  void* find(const IID& id) {
    void* p = nullptr;
    ((p = (!p && id == Interfaces::iid) ? static_cast<Interfaces*>(this) : p), ...);
    if (!p && id == IUnknown::iid) p = unknown();
    if (!p && id == IDispatch::iid) ((p = p ? p : dispatchOf<Interfaces>()), ...);
    return p;
  }
  template <class I>
  void* dispatchOf() {
    if constexpr (std::is_base_of_v<IDispatch, I>)
      return static_cast<IDispatch*>(static_cast<I*>(this));
    else
      return nullptr;
  }

  std::atomic<ULONG> refs_{1};
};

// A new object with its one reference; nothing when memory runs out.
template <class T, class... A>
ComPtr<T> makeObject(A&&... args) {
  return ComPtr<T>::attach(new (std::nothrow) T(std::forward<A>(args)...));
}

}  // namespace platform::com
