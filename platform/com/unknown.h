#pragma once
// IUnknown and the smart pointer that holds interface references.
//
// An interface is a C++ abstract class derived (singly) from IUnknown or from another
// interface, declaring its own id as `static constexpr IID iid`. Objects count their
// references and delete themselves on the last Release; nobody deletes an interface pointer.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

using ULONG = uint32_t;
using DWORD = uint32_t;

struct IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{00000000-0000-0000-C000-000000000046}");
  // Gives an added reference to the object's interface `id` in `*out`, or E_NOINTERFACE and a
  // null `*out`. Every interface of one object answers the same IUnknown pointer.
  virtual HRESULT QueryInterface(const IID& id, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

namespace platform::com {

template <class T>
concept Interface = std::is_base_of_v<IUnknown, T>;

// Holds one reference. Copying adds a reference, destruction releases it.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference to `p` (as CComPtr does); see attach() for taking one over.
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& o)
      : ComPtr(static_cast<T*>(o.get())) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static ComPtr attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  // Gives up the reference without releasing it.
  T* detach() { return std::exchange(p_, nullptr); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out parameters: releases what is held and gives the slot to fill.
  T** put() {
    reset();
    return &p_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  // QueryInterface for U (by U::iid).
  template <Interface U>
  HRESULT as(ComPtr<U>& out) const {
    out.reset();
    if (!p_) return E_POINTER;
    return p_->QueryInterface(U::iid, out.putVoid());
  }
  template <Interface U>
  ComPtr<U> as() const {
    ComPtr<U> r;
    as(r);
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The identity of an object (its IUnknown as QueryInterface gives it), for comparing objects.
inline ComPtr<IUnknown> identityOf(IUnknown* p) {
  ComPtr<IUnknown> r;
  if (p) p->QueryInterface(IUnknown::iid, r.putVoid());
  return r;
}

}  // namespace platform::com
