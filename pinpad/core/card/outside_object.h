#pragma once
// The library's creation routine for the payment product's outside COM objects (the
// second-generation device server, the card-data object) and the status check of every call
// into them. A failing status never reaches a person: it is raised as a KeystrelError naming the
// call and the status, which the operation or the export turns into 4 (and traces).
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace pinpad {

// A new object of the registered class, asked for interface `id`; KeystrelError when the class
// cannot be created. A first failure with E_INVALIDARG is tried once more.
void CreateOutsideObject(const CLSID& clsid, const IID& id, void** out, std::string_view what);

template <platform::com::Interface I>
platform::com::ComPtr<I> CreateOutsideObject(const CLSID& clsid, std::string_view what) {
  platform::com::ComPtr<I> object;
  CreateOutsideObject(clsid, I::iid, object.putVoid(), what);
  return object;
}

// KeystrelError "'<call>': <the status's text> (<status in hexadecimal>)" when `hr` failed.
void CheckOutsideCall(HRESULT hr, std::string_view call);

// KeystrelError "<call> failed - no <what>" for a call while the library holds no object.
[[noreturn]] void MissingOutsideObject(std::string_view call, std::string_view what);

}  // namespace pinpad
