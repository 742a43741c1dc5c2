#pragma once
// Late binding: IDispatch, and dispatch tables that serve it from a C++ interface.
//
// A dual interface is a C++ interface derived from IDispatch. Its type information is one
// table, written once in code: for every member its name, DISPID, kind and parameter list
// (in, out, in/out, retval), bound to the interface's C++ method. DispatchImpl<I, table> then
// answers GetIDsOfNames (names without regard to case) and Invoke for any object implementing
// I, converting Variant arguments to the method's C++ types and results back:
//
//   in:      int32_t, int16_t, uint8_t, double, bool, std::string (or const&, string_view),
//            std::vector<uint8_t> (a byte array),
//            Variant (const&), and I* for any interface I (a null object gives nullptr)
//   out:     int32_t*, int16_t*, uint8_t*, double*, bool*, std::string*, Variant*, ComPtr<I>*
//
// Arguments come in call order (the first argument first; for a property put the new value
// last). An out or in/out argument must be a by-reference Variant: its target's value is
// handed in, and whatever the method leaves there is written back, also when the method
// fails (as a pointer to the caller's own variable would be). A retval parameter has no
// argument; it becomes the result. A method that fails makes Invoke return
// DISP_E_EXCEPTION, with the thread's error information (or the failure's own text) in the
// ExcepInfo; a C++ exception that escapes a method is caught and reported the same way.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string.h>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/error_info.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

using DISPID = int32_t;
constexpr DISPID DISPID_UNKNOWN = -1;

constexpr uint16_t DISPATCH_METHOD = 0x1;
constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

namespace platform::com {

// What a member that failed reports through Invoke.
struct ExcepInfo {
  HRESULT scode = S_OK;  // the member's own failure code
  std::string source{};
  std::string description{};
};

}  // namespace platform::com

struct IDispatch : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{00020400-0000-0000-C000-000000000046}");
  // The DISPID of a member, by name without regard to case; DISP_E_UNKNOWNNAME (and
  // DISPID_UNKNOWN) for a name the object does not have.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* id) = 0;
  // Calls member `id` as `flags` asks (DISPATCH_METHOD, DISPATCH_PROPERTYGET, ..._PROPERTYPUT;
  // VB's "obj.X" asks METHOD | PROPERTYGET). `result` (may be null) receives the result;
  // `excepInfo` (may be null) is filled when Invoke returns DISP_E_EXCEPTION, and when it is
  // null the error information stays on the thread; `argErr` (may be null) receives the
  // index of the argument that did not convert (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
  virtual HRESULT Invoke(DISPID id, uint16_t flags, std::span<platform::com::Variant> args,
                         platform::com::Variant* result, platform::com::ExcepInfo* excepInfo,
                         uint32_t* argErr) = 0;
};

namespace platform::com {

enum class ParamDir { In, Out, InOut, RetVal };

struct Param {
  std::string name{};
  ParamDir dir = ParamDir::In;
  std::optional<Variant> defaultValue{};  // an optional in argument's value when it is left out
};
inline Param in(std::string name) { return {std::move(name), ParamDir::In, {}}; }
inline Param optionalIn(std::string name, Variant defaultValue) {
  return {std::move(name), ParamDir::In, std::move(defaultValue)};
}
inline Param out(std::string name) { return {std::move(name), ParamDir::Out, {}}; }
inline Param inOut(std::string name) { return {std::move(name), ParamDir::InOut, {}}; }
inline Param retVal(std::string name = "Result") { return {std::move(name), ParamDir::RetVal, {}}; }

enum class MemberKind { Method, PropertyGet, PropertyPut };

// One member of a table, bound to a method of interface I.
template <class I>
struct Member {
  std::string name;
  DISPID id = 0;
  MemberKind kind = MemberKind::Method;
  std::vector<Param> params;
  // Converts the arguments (already complete: one per non-retval parameter), calls, writes
  // back. Argument failures come back as they are; a failure of the method as its HRESULT
  // with `*called` set.
  std::function<HRESULT(I& obj, std::span<Variant> args, Variant* result, uint32_t* argErr,
                        bool* called)>
      call;
};

namespace detail {

// Conversions of one C++ value type to and from Variant.
template <class V>
struct Value;
template <>
struct Value<int32_t> {
  static HRESULT load(const Variant& v, int32_t& s) { return v.toInt32(s); }
  static Variant store(int32_t s) { return Variant(s); }
};
template <class N>
requires(std::is_same_v<N, int16_t> || std::is_same_v<N, uint8_t>) struct Value<N> {
  static HRESULT load(const Variant& v, N& s) {
    int32_t i = 0;
    if (HRESULT hr = v.toInt32(i); FAILED(hr)) return hr;
    if (i < std::numeric_limits<N>::min() || i > std::numeric_limits<N>::max())
      return DISP_E_OVERFLOW;
    s = static_cast<N>(i);
    return S_OK;
  }
  static Variant store(N s) { return Variant(static_cast<int32_t>(s)); }
};
template <>
struct Value<double> {
  static HRESULT load(const Variant& v, double& s) { return v.toDouble(s); }
  static Variant store(double s) { return Variant(s); }
};
template <>
struct Value<bool> {
  static HRESULT load(const Variant& v, bool& s) { return v.toBool(s); }
  static Variant store(bool s) { return Variant(s); }
};
template <>
struct Value<std::string> {
  static HRESULT load(const Variant& v, std::string& s) { return v.toText(s); }
  static Variant store(const std::string& s) { return Variant(s); }
};
template <>
struct Value<std::vector<uint8_t>> {
  static HRESULT load(const Variant& v, std::vector<uint8_t>& s) { return v.toBytes(s); }
  static Variant store(const std::vector<uint8_t>& s) { return Variant(s); }
};
template <>
struct Value<Variant> {
  static HRESULT load(const Variant& v, Variant& s) {
    s = v.deref();
    return S_OK;
  }
  static Variant store(const Variant& s) { return s; }
};
template <Interface T>
struct Value<ComPtr<T>> {
  static HRESULT load(const Variant& v, ComPtr<T>& s) { return v.toInterface(s); }
  static Variant store(const ComPtr<T>& s) { return Variant(s); }
};

template <class V>
concept ValueType = requires {
  Value<V>::store;
};

// How a parameter of C++ type A is held and passed.
template <class A>
struct Arg;
template <class A>
requires ValueType<std::remove_cvref_t<A>> &&
    (!std::is_pointer_v<A>)&&(!std::is_lvalue_reference_v<A> ||
                              std::is_const_v<std::remove_reference_t<A>>)struct Arg<A> {
  using V = std::remove_cvref_t<A>;
  using Storage = V;
  static constexpr bool isOut = false;
  static A pass(Storage& s) { return s; }
};
template <>
struct Arg<std::string_view> {
  using V = std::string;
  using Storage = std::string;
  static constexpr bool isOut = false;
  static std::string_view pass(Storage& s) { return s; }
};
template <Interface T>
struct Arg<T*> {
  using V = ComPtr<T>;
  using Storage = ComPtr<T>;
  static constexpr bool isOut = false;
  static T* pass(Storage& s) { return s.get(); }
};
template <class V_>
requires ValueType<V_>
struct Arg<V_*> {
  using V = V_;
  using Storage = V_;
  static constexpr bool isOut = true;
  static V_* pass(Storage& s) { return &s; }
};

[[noreturn]] void badTable(const std::string& member, const std::string& what);

// Checks the argument count against the parameters (retval excluded) and fills left-out
// optional arguments with their defaults: `use` is `args`, or `completed` when it needed
// filling. DISP_E_BADPARAMCOUNT for too many or too few.
HRESULT completeArgs(const std::vector<Param>& params, std::span<Variant> args,
                     std::vector<Variant>& completed, std::span<Variant>& use);
bool equalsName(std::string_view a, std::string_view b);
// The end of a failed member: its failure and the thread's error information into
// `excepInfo` (or, without one, left on the thread); always DISP_E_EXCEPTION.
HRESULT exceptionResult(HRESULT hr, ExcepInfo* excepInfo);

// Overwrites an argument's copy that may hold card data (a text, bytes); other kinds are left.
template <class S>
void wipeArgument(S& s) noexcept {
  if constexpr (std::is_same_v<S, std::string> || std::is_same_v<S, std::vector<uint8_t>>) {
    ::explicit_bzero(s.data(), s.capacity());
    s.clear();
  }
}

template <class I, class... A, size_t... K>
Member<I> bind(std::string name, DISPID id, MemberKind kind, HRESULT (I::*fn)(A...),
               std::vector<Param> params, std::index_sequence<K...>) {
  constexpr bool outs[] = {Arg<A>::isOut..., false};
  if (params.size() != sizeof...(A)) badTable(name, "parameter count differs from the method's");
  for (size_t k = 0; k < params.size(); ++k) {
    bool wantsOut = params[k].dir != ParamDir::In;
    if (wantsOut != outs[k])
      badTable(name, "parameter " + params[k].name + " has the wrong direction for its type");
    if (params[k].dir == ParamDir::RetVal && k + 1 != params.size())
      badTable(name, "retval must be the last parameter");
    if (params[k].defaultValue && params[k].dir != ParamDir::In)
      badTable(name, "only an in parameter can have a default");
  }
  std::vector<ParamDir> dirs;
  for (const auto& p : params) dirs.push_back(p.dir);
  Member<I> m{std::move(name), id, kind, std::move(params), {}};
  m.call = [fn, dirs](I& obj, std::span<Variant> args, Variant* result, uint32_t* argErr,
                      bool* called) -> HRESULT {
    std::tuple<typename Arg<A>::Storage...> st;
    // The arguments' copies are wiped whichever way the call ends, like the Variants they came
    // from: texts and bytes may be card data.
    struct WipeOnExit {
      std::tuple<typename Arg<A>::Storage...>& st;
      ~WipeOnExit() {
        std::apply([](auto&... s) { (wipeArgument(s), ...); }, st);
      }
    } wipeOnExit{st};
    HRESULT hr = S_OK;
    // Arguments in: in and in/out must convert; out takes what converts and starts empty
    // otherwise (its old value is only a courtesy to the method). A member without arguments
    // folds over nothing, so neither step is used there.
    [[maybe_unused]] auto load = [&](auto k, auto& s) {
      using Ar = std::tuple_element_t<decltype(k)::value, std::tuple<A...>>;
      ParamDir dir = dirs[k];
      if (FAILED(hr) || dir == ParamDir::RetVal) return;
      const Variant& v = args[k];
      if (dir != ParamDir::In && !v.isByRef()) {
        hr = DISP_E_TYPEMISMATCH;
      } else {
        HRESULT lr = Value<typename Arg<Ar>::V>::load(v, s);
        if (FAILED(lr) && dir != ParamDir::Out) hr = lr;
      }
      if (FAILED(hr) && argErr) *argErr = static_cast<uint32_t>(decltype(k)::value);
    };
    (load(std::integral_constant<size_t, K>{}, std::get<K>(st)), ...);
    (void)load;  // a member without parameters
    if (FAILED(hr)) return hr;
    *called = true;
    hr = (obj.*fn)(Arg<A>::pass(std::get<K>(st))...);
    // Results out: by-reference targets always, the retval only on success.
    [[maybe_unused]] auto storeBack = [&](auto k, auto& s) {
      using Ar = std::tuple_element_t<decltype(k)::value, std::tuple<A...>>;
      if constexpr (Arg<Ar>::isOut) {
        ParamDir dir = dirs[k];
        if (dir == ParamDir::RetVal) {
          if (SUCCEEDED(hr) && result) *result = Value<typename Arg<Ar>::V>::store(s);
        } else {
          args[k].deref() = Value<typename Arg<Ar>::V>::store(s);
        }
      }
    };
    (storeBack(std::integral_constant<size_t, K>{}, std::get<K>(st)), ...);
    (void)storeBack;
    return hr;
  };
  return m;
}

}  // namespace detail

// Table entries. `fn` is the interface's method; `params` lists every parameter of it in
// order, retval included.
template <class I, class... A>
Member<I> method(std::string name, DISPID id, HRESULT (I::*fn)(A...), std::vector<Param> params) {
  return detail::bind(std::move(name), id, MemberKind::Method, fn, std::move(params),
                      std::index_sequence_for<A...>{});
}
// A property reader: the method's one parameter is the retval.
template <class I, class A>
Member<I> propGet(std::string name, DISPID id, HRESULT (I::*fn)(A)) {
  std::vector<Param> params{retVal(name)};
  return detail::bind(std::move(name), id, MemberKind::PropertyGet, fn, std::move(params),
                      std::index_sequence<0>{});
}
// A property writer: the method's one parameter is the new value.
template <class I, class A>
Member<I> propPut(std::string name, DISPID id, HRESULT (I::*fn)(A)) {
  std::vector<Param> params{in(name)};
  return detail::bind(std::move(name), id, MemberKind::PropertyPut, fn, std::move(params),
                      std::index_sequence<0>{});
}
// Members with parameters beyond these shapes (indexed properties) use this.
template <class I, class... A>
Member<I> member(MemberKind kind, std::string name, DISPID id, HRESULT (I::*fn)(A...),
                 std::vector<Param> params) {
  return detail::bind(std::move(name), id, kind, fn, std::move(params),
                      std::index_sequence_for<A...>{});
}

// The type information of interface I. A table that contradicts itself (two members with the
// same DISPID and kind, one DISPID under two names) throws std::logic_error when it is built.
template <class I>
class DispatchTable {
 public:
  DispatchTable(std::initializer_list<Member<I>> members) : members_(members) {
    for (size_t a = 0; a < members_.size(); ++a)
      for (size_t b = a + 1; b < members_.size(); ++b) {
        const auto &x = members_[a], &y = members_[b];
        if (x.id == y.id && x.kind == y.kind)
          detail::badTable(y.name, "DISPID and kind used twice");
        if (x.id == y.id && x.name != y.name) detail::badTable(y.name, "DISPID used by " + x.name);
        if (x.id != y.id && detail::equalsName(x.name, y.name))
          detail::badTable(y.name, "name has two DISPIDs");
      }
  }

  const std::vector<Member<I>>& members() const { return members_; }

  HRESULT idOfName(std::string_view name, DISPID* id) const {
    if (!id) return E_POINTER;
    for (const auto& m : members_)
      if (detail::equalsName(m.name, name)) {
        *id = m.id;
        return S_OK;
      }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT invoke(I& obj, DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excepInfo, uint32_t* argErr) const {
    if (result) *result = Variant();
    const Member<I>* m = find(id, flags);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> completed;
    std::span<Variant> use;
    if (HRESULT hr = detail::completeArgs(m->params, args, completed, use); FAILED(hr)) return hr;
    ClearErrorInfo();
    bool called = false;
    HRESULT hr;
    try {
      hr = m->call(obj, use, result, argErr, &called);
    } catch (...) {
      called = true;
      hr = detail::reportCurrentException({}, I::iid);
    }
    if (!called || SUCCEEDED(hr)) return hr;
    return detail::exceptionResult(hr, excepInfo);
  }

 private:
  const Member<I>* find(DISPID id, uint16_t flags) const {
    for (const auto& m : members_) {
      if (m.id != id) continue;
      if ((m.kind == MemberKind::Method && (flags & DISPATCH_METHOD)) ||
          (m.kind == MemberKind::PropertyGet && (flags & DISPATCH_PROPERTYGET)) ||
          (m.kind == MemberKind::PropertyPut &&
           (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))))
        return &m;
    }
    return nullptr;
  }

  std::vector<Member<I>> members_;
};

// IDispatch for interface I from its table: derive the object from this in place of I.
template <class I, const DispatchTable<I>& (*Table)()>
class DispatchImpl : public I {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    return Table().idOfName(name, id);
  }
  HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excepInfo, uint32_t* argErr) override {
    return Table().invoke(*this, id, flags, args, result, excepInfo, argErr);
  }

 protected:
  ~DispatchImpl() = default;
};

// IDispatch of an interface that its clients call early-bound only: no name is known and no
// member can be invoked. Derive the object from this in place of I.
template <class I>
class EarlyBoundOnly : public I {
 public:
  HRESULT GetIDsOfNames(std::string_view, DISPID* id) override {
    if (id) *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID, uint16_t, std::span<Variant>, Variant*, ExcepInfo*, uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  ~EarlyBoundOnly() = default;
};

// Late-bound call by name: GetIDsOfNames, then Invoke.
HRESULT invokeByName(IDispatch& target, std::string_view name, uint16_t flags,
                     std::span<Variant> args, Variant* result, ExcepInfo* excepInfo = nullptr);

}  // namespace platform::com
