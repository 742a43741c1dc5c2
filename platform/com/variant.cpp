/*
 * Implements how a Variant is copied, wiped, followed through references and converted. Each
 * conversion first goes to the end of a by-reference chain and then switches on the kind found
 * there. A platform::Error thrown by the VB conversion functions is turned into a dispatch code,
 * and a conversion that fails leaves its output untouched.
 */
#include "platform/com/variant.h"

#include <cmath>
#include <string.h>

#include "platform/errors.h"
#include "platform/text.h"

namespace platform::com {

namespace {

// A VB conversion error as the dispatch code: 6 (overflow) or anything else (type mismatch).
HRESULT fromVbError(const platform::Error& e) {
  return e.number() == 6 ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
}

}  // namespace

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    Variant copy(other);  // first, so that assigning a value from inside this one works
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // Before the move, because taking over the new value may free or reuse the old buffer with its
    // contents still in it.
    wipe();
    v_ = std::move(other.v_);
    // A short string is stored inside the object, so moving it copies the characters and can leave
    // them behind in the source.
    other.wipe();
  }
  return *this;
}

// Clears the whole capacity and not just the size, so remains of a longer earlier value go too.
// The kind is kept: a wiped text is an empty text, not Empty. Other kinds are left alone.
void Variant::wipe() noexcept {
  if (auto* text = std::get_if<std::string>(&v_)) {
    ::explicit_bzero(text->data(), text->capacity());
    text->clear();
  } else if (auto* bytes = std::get_if<std::vector<uint8_t>>(&v_)) {
    ::explicit_bzero(bytes->data(), bytes->capacity());
    bytes->clear();
  }
}

// Null is not Empty: Empty converts to 0 or "", while null is refused by every conversion.
Variant Variant::null() {
  Variant v;
  v.v_ = NullTag{};
  return v;
}

// Adds a reference to `p`. A null `p` still gives the kind Object, which is VB's Nothing.
Variant Variant::object(IUnknown* p) {
  Variant v;
  v.v_ = ComPtr<IUnknown>(p);
  return v;
}

Variant Variant::byRef(Variant* target) {
  Variant v;
  v.v_ = target;
  return v;
}

// Stops at the first Variant that is no reference or whose target is null. In the second case the
// result is itself ByRef, which the conversions refuse as a type mismatch. The chain must not lead
// back into itself.
const Variant& Variant::deref() const {
  const Variant* v = this;
  while (v->isByRef() && v->ref()) v = v->ref();
  return *v;
}

Variant& Variant::deref() {
  Variant* v = this;
  while (v->isByRef() && v->ref()) v = v->ref();
  return *v;
}

HRESULT Variant::toInt32(int32_t& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out = 0; return S_OK;
    case Type::Int32: out = v.int32(); return S_OK;
    case Type::Bool: out = v.boolean() ? -1 : 0; return S_OK;
    case Type::Double:
      // Infinity and NaN have no integer value and are answered here, before CLng sees them.
      if (!std::isfinite(v.dbl())) return DISP_E_OVERFLOW;
      try {
        out = platform::CLng(v.dbl());
        return S_OK;
      } catch (const platform::Error& e) {
        return fromVbError(e);
      }
    case Type::Text:
      try {
        out = platform::CLng(std::string_view(v.text()));
        return S_OK;
      } catch (const platform::Error& e) {
        return fromVbError(e);
      }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::toDouble(double& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out = 0; return S_OK;
    case Type::Int32: out = v.int32(); return S_OK;
    case Type::Double: out = v.dbl(); return S_OK;
    case Type::Bool: out = v.boolean() ? -1 : 0; return S_OK;
    case Type::Text:
      try {
        out = platform::CDbl(v.text());
        return S_OK;
      } catch (const platform::Error& e) {
        return fromVbError(e);
      }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::toBool(bool& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out = false; return S_OK;
    case Type::Int32: out = v.int32() != 0; return S_OK;
    // NaN compares unequal to 0 and therefore gives true.
    case Type::Double: out = v.dbl() != 0; return S_OK;
    case Type::Bool: out = v.boolean(); return S_OK;
    case Type::Text:
      try {
        out = platform::CBool(v.text());
        return S_OK;
      } catch (const platform::Error& e) {
        return fromVbError(e);
      }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::toText(std::string& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out.clear(); return S_OK;
    case Type::Int32: out = std::to_string(v.int32()); return S_OK;
    case Type::Double: out = platform::Format(v.dbl(), ""); return S_OK;
    case Type::Bool: out = v.boolean() ? "True" : "False"; return S_OK;
    case Type::Text: out = v.text(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The caller gets its own reference. An object that is null succeeds just as Empty does, so S_OK
// does not promise a non-null pointer.
HRESULT Variant::toObject(ComPtr<IUnknown>& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out.reset(); return S_OK;
    case Type::Object: out = v.obj(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::toBytes(std::vector<uint8_t>& out) const {
  const Variant& v = deref();
  switch (v.type()) {
    case Type::Empty: out.clear(); return S_OK;
    case Type::Bytes: out = v.bytes(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Looks at this Variant's own kind without following it first, so a reference shows as one: "ByRef
// -> Int32 5". Bytes show only their count, as in "Bytes 3".
std::string Variant::debugText() const {
  switch (type()) {
    case Type::Empty: return "Empty";
    case Type::Null: return "Null";
    case Type::Int32: return "Int32 " + std::to_string(int32());
    case Type::Double: return "Double " + platform::Format(dbl(), "");
    case Type::Bool: return boolean() ? "Bool True" : "Bool False";
    case Type::Text: return "Text \"" + text() + "\"";
    case Type::Object: return obj() ? "Object" : "Object Nothing";
    case Type::ByRef: return ref() ? "ByRef -> " + ref()->debugText() : "ByRef null";
    case Type::Bytes: return "Bytes " + std::to_string(bytes().size());
  }
  return {};
}

}  // namespace platform::com
