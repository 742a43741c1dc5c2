#pragma once
// Variant: the value that late-bound calls carry (arguments, results, properties, events).
//
// Kinds: empty, null, 32-bit integer, double, boolean (VARIANT_BOOL: -1 true, 0 false), text
// (UTF-8), object (an interface reference, possibly null: VB's Nothing), by-reference (a
// pointer to another Variant that the callee writes: out and in/out arguments) and bytes (an
// array of bytes with lower bound 0, as a SAFEARRAY of VT_UI1 carries it). The coercions
// follow VB (CLng, CDbl, CBool, CStr) and give DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when a
// value does not convert; they look through a by-reference Variant to its target.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/unknown.h"

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

namespace platform::com {

class Variant {
 public:
  enum class Type { Empty, Null, Int32, Double, Bool, Text, Object, ByRef, Bytes };

  Variant() = default;
  Variant(int32_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::vector<uint8_t> v) : v_(std::move(v)) {}
  template <Interface I>
  Variant(const ComPtr<I>& p) : v_(ComPtr<IUnknown>(static_cast<IUnknown*>(p.get()))) {}
  // A raw pointer would silently become a boolean; wrap it in a ComPtr or use object().
  template <class T>
  Variant(T*) = delete;
  Variant(std::nullptr_t) = delete;

  // Text and bytes may be card data or secrets: their memory is wiped when the Variant is
  // destroyed or given another value, and a moved-from Variant is wiped too.
  Variant(const Variant&) = default;
  Variant(Variant&& other) noexcept : v_(std::move(other.v_)) { other.wipe(); }
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { wipe(); }

  static Variant null();
  static Variant object(IUnknown* p);
  // A reference to `target`, which must outlive every use of this Variant.
  static Variant byRef(Variant* target);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isEmpty() const { return type() == Type::Empty; }
  bool isByRef() const { return type() == Type::ByRef; }

  // The stored value of the kind; the kind must match (no coercion, no dereference).
  int32_t int32() const { return std::get<int32_t>(v_); }
  double dbl() const { return std::get<double>(v_); }
  bool boolean() const { return std::get<bool>(v_); }
  VARIANT_BOOL variantBool() const { return boolean() ? VARIANT_TRUE : VARIANT_FALSE; }
  const std::string& text() const { return std::get<std::string>(v_); }
  const ComPtr<IUnknown>& obj() const { return std::get<ComPtr<IUnknown>>(v_); }
  Variant* ref() const { return std::get<Variant*>(v_); }
  const std::vector<uint8_t>& bytes() const { return std::get<std::vector<uint8_t>>(v_); }

  // The Variant a by-reference one points to (through any chain), else this one.
  const Variant& deref() const;
  Variant& deref();

  // VB coercions. Empty gives 0, 0.0, false and ""; null converts to nothing. Integer from a
  // double rounds half to even; text reads as CLng/CDbl/CBool read it ("True", "&H10",
  // "1,234.5"). Boolean to number gives -1 or 0; to text "True" or "False". A double as text
  // takes the general form with "." whatever the locale. An object converts only to an object,
  // and empty to a null object.
  HRESULT toInt32(int32_t& out) const;
  HRESULT toDouble(double& out) const;
  HRESULT toBool(bool& out) const;
  HRESULT toText(std::string& out) const;
  HRESULT toObject(ComPtr<IUnknown>& out) const;
  // Bytes only; empty gives no bytes. Nothing else converts to a byte array.
  HRESULT toBytes(std::vector<uint8_t>& out) const;
  // The object as interface I (QueryInterface); a null object gives a null pointer and S_OK, an
  // object without I gives DISP_E_TYPEMISMATCH.
  template <Interface I>
  HRESULT toInterface(ComPtr<I>& out) const {
    out.reset();
    ComPtr<IUnknown> unk;
    if (HRESULT hr = toObject(unk); FAILED(hr)) return hr;
    if (!unk) return S_OK;
    return SUCCEEDED(unk.as(out)) ? S_OK : DISP_E_TYPEMISMATCH;
  }

  // Same kind and value; objects compare by pointer, references by target.
  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

  // A short description for test messages: "Int32 5", "Text \"x\"".
  std::string debugText() const;

 private:
  void wipe() noexcept;

  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  // The order follows Type.
  std::variant<std::monostate, NullTag, int32_t, double, bool, std::string, ComPtr<IUnknown>,
               Variant*, std::vector<uint8_t>>
      v_;
};

}  // namespace platform::com
