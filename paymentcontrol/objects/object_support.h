#pragma once
// What every object of the payment control shares: the owner link to the
// control, the way from an interface to the control's own implementation class,
// error reporting, and the macros that write the plain stored properties and
// their dispatch-table entries.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "paymentcontrol/typelib/veltrix32.h"
#include "platform/com/error_info.h"
#include "platform/com/object.h"

namespace paymentcontrol {

// A failure inside a member; its text becomes the error information (or the
// ResultMessage of the members that report their failures there).
class ControlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a reply reader could not read, beside the values it did read (an
// attribute that does not convert, a sibling object out of reach). Empty when
// everything was read.
using ReadNotes = std::vector<std::string>;

// The link from an object to the control that made it. It holds no reference:
// the control is destroyed when the host drops it, and then marks the link
// dead, so an object the host still holds fails cleanly instead of reaching a
// freed control.
class OwnerLink {
 public:
  explicit OwnerLink(ILinkwell* control) : control_(control) {}
  // The control; throws ControlError when it is gone.
  ILinkwell& control() const {
    if (!control_)
      throw ControlError("The Linkwell control that made this object has been released");
    return *control_;
  }
  bool alive() const { return control_ != nullptr; }
  void release() { control_ = nullptr; }

 private:
  ILinkwell* control_;
};
using OwnerLinkRef = std::shared_ptr<OwnerLink>;

// The implementation class T behind an interface, when it is one of the
// control's own objects (T answers its private T::kImplIid with itself); null
// for a host's own object or null.
template <class T>
ComPtr<T> ImplOf(IUnknown* p) {
  if (!p) return {};
  void* v = nullptr;
  if (FAILED(p->QueryInterface(T::kImplIid, &v)) || !v) return {};
  return ComPtr<T>::attach(static_cast<T*>(v));
}
template <class T, class I>
ComPtr<T> ImplOf(const ComPtr<I>& p) {
  return ImplOf<T>(static_cast<IUnknown*>(p.get()));
}

// An interface property of the control through the owner link, as its
// implementation class; throws ControlError when the link is dead, the property
// is null or holds a host's own object.
template <class T, class I>
ComPtr<T> SiblingOf(const OwnerLinkRef& link, HRESULT (ILinkwell::*getter)(ComPtr<I>*),
                    const char* what) {
  if (!link)
    throw ControlError(std::string("This object has no Linkwell control to reach its ") + what);
  ComPtr<I> sibling;
  HRESULT hr = (link->control().*getter)(&sibling);
  if (FAILED(hr) || !sibling)
    throw ControlError(std::string("The control's ") + what + " object is not available");
  ComPtr<T> impl = ImplOf<T>(sibling);
  if (!impl)
    throw ControlError(std::string("The control's ") + what + " object is not one of its own");
  return impl;
}

// Hands a value out through a caller's pointer; E_POINTER when there is none.
template <class T>
HRESULT SetOut(T* out, const T& value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// Runs a member's body: an exception becomes error information (source
// `progId`) and a failed HRESULT; nothing escapes.
template <class Body>
HRESULT Guard(const char* progId, const IID& iid, Body&& body) noexcept {
  return platform::com::guarded(progId, iid, [&]() -> HRESULT {
    body();
    return S_OK;
  });
}

}  // namespace paymentcontrol

// Plain stored properties: the reader returns the member F<Name>, the writer
// stores the value.
#define VLX_STORED_TEXT(Name)                             \
  HRESULT get_##Name(std::string* Value) override {       \
    if (!Value) return E_POINTER;                         \
    *Value = F##Name;                                     \
    return S_OK;                                          \
  }                                                       \
  HRESULT put_##Name(const std::string& Value) override { \
    F##Name = Value;                                      \
    return S_OK;                                          \
  }
#define VLX_STORED_VALUE(Type, Name)         \
  HRESULT get_##Name(Type* Value) override { \
    if (!Value) return E_POINTER;            \
    *Value = F##Name;                        \
    return S_OK;                             \
  }                                          \
  HRESULT put_##Name(Type Value) override {  \
    F##Name = Value;                         \
    return S_OK;                             \
  }

// The two table entries of a property with reader and writer.
#define VLX_PROPERTY_ENTRIES(I, Name, Id) \
  propGet(#Name, Id, &I::get_##Name), propPut(#Name, Id, &I::put_##Name)
