/*
 * Exercises Variant through its public calls: the kind each constructor gives, the conversions to
 * numbers, booleans, text, objects and byte arrays, and what is left in memory when a text goes
 * away. A conversion returns an HRESULT and writes its result through an out parameter, so status
 * and value are checked separately. Conversions on a by-reference value act on the value it
 * finally refers to.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/connection_point.h"

namespace {

using platform::com::ComPtr;
using platform::com::EventSink;
using platform::com::makeObject;
using platform::com::Variant;

TEST(Variant, HoldsEachKind) {
  EXPECT_EQ(Variant().type(), Variant::Type::Empty);
  EXPECT_EQ(Variant::null().type(), Variant::Type::Null);
  EXPECT_EQ(Variant(7).int32(), 7);
  EXPECT_EQ(Variant(2.5).dbl(), 2.5);
  EXPECT_EQ(Variant(true).variantBool(), VARIANT_TRUE);
  EXPECT_EQ(Variant(false).variantBool(), VARIANT_FALSE);
  // A literal is text, not a boolean.
  EXPECT_EQ(Variant("caf\u00E9").type(), Variant::Type::Text);
  EXPECT_EQ(Variant("caf\u00E9").text(), "caf\u00E9");
  EXPECT_EQ(Variant(std::string_view("x")), Variant(std::string("x")));
  // Equality takes the kind into account: the integer 1 and the double 1.0 differ although they
  // are the same number, and Empty differs from Null.
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_NE(Variant(), Variant::null());
}

TEST(Variant, ByReferenceReadsAndWritesItsTarget) {
  Variant target(5);
  Variant ref = Variant::byRef(&target);
  // Two levels of reference are followed in one call: the read gives 5, and the assignment through
  // deref() lands in target and changes its kind from integer to text.
  Variant refToRef = Variant::byRef(&ref);
  int32_t i = 0;
  EXPECT_EQ(refToRef.toInt32(i), S_OK);
  EXPECT_EQ(i, 5);
  refToRef.deref() = Variant("now text");
  EXPECT_EQ(target, Variant("now text"));
}

// One input with the expected status and result of four conversions. A result beside a failing
// status is only a filler, which the loop does not compare.
struct Coercion {
  Variant from;
  HRESULT toInt;
  int32_t i;
  HRESULT toDouble;
  double d;
  HRESULT toBool;
  bool b;
  HRESULT toText;
  const char* t;
};

TEST(Variant, CoercesAsVisualBasicDoes) {
  const HRESULT ok = S_OK, tm = DISP_E_TYPEMISMATCH, ov = DISP_E_OVERFLOW;
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. True is -1 as
  // a number. The text "true" converts to a boolean but not to a number, while "0" is false
  // through its numeric value. 1e20 overflows an int32 and still fits a double.
  const Coercion cases[] = {
      {Variant(), ok, 0, ok, 0, ok, false, ok, ""},
      {Variant::null(), tm, 0, tm, 0, tm, false, tm, ""},
      {Variant(-3), ok, -3, ok, -3, ok, true, ok, "-3"},
      {Variant(0), ok, 0, ok, 0, ok, false, ok, "0"},
      {Variant(2.5), ok, 2, ok, 2.5, ok, true, ok, "2.5"},
      {Variant(3.5), ok, 4, ok, 3.5, ok, true, ok, "3.5"},
      {Variant(-2.5), ok, -2, ok, -2.5, ok, true, ok, "-2.5"},
      {Variant(1e20), ov, 0, ok, 1e20, ok, true, ok, "1E+20"},
      {Variant(true), ok, -1, ok, -1, ok, true, ok, "True"},
      {Variant(false), ok, 0, ok, 0, ok, false, ok, "False"},
      {Variant("42"), ok, 42, ok, 42, ok, true, ok, "42"},
      {Variant(" 1,234.5 "), ok, 1234, ok, 1234.5, ok, true, ok, " 1,234.5 "},
      {Variant("&H10"), ok, 16, ok, 16, ok, true, ok, "&H10"},
      {Variant("true"), tm, 0, tm, 0, ok, true, ok, "true"},
      {Variant("0"), ok, 0, ok, 0, ok, false, ok, "0"},
      {Variant("abc"), tm, 0, tm, 0, tm, false, ok, "abc"},
      {Variant(""), tm, 0, tm, 0, tm, false, ok, ""},
      {Variant("3000000000"), ov, 0, ok, 3e9, ok, true, ok, "3000000000"},
  };
  for (const auto& c : cases) {
    // Rows share the same checks, so the trace tells which input failed.
    SCOPED_TRACE(c.from.debugText());
    int32_t i = 0;
    double d = 0;
    bool b = false;
    std::string t;
    EXPECT_EQ(c.from.toInt32(i), c.toInt);
    if (c.toInt == S_OK) {
      EXPECT_EQ(i, c.i);
    }
    EXPECT_EQ(c.from.toDouble(d), c.toDouble);
    if (c.toDouble == S_OK) {
      EXPECT_EQ(d, c.d);
    }
    EXPECT_EQ(c.from.toBool(b), c.toBool);
    if (c.toBool == S_OK) {
      EXPECT_EQ(b, c.b);
    }
    EXPECT_EQ(c.from.toText(t), c.toText);
    if (c.toText == S_OK) {
      EXPECT_EQ(t, c.t);
    }
  }
}

TEST(Variant, NumbersAsTextKeepThePointInADecimalCommaLocale) {
  // The returned pointer may be overwritten by the next setlocale call, so the name is copied
  // before the locale changes.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  std::string t;
  double d = 0;
  EXPECT_EQ(Variant(12.5).toText(t), S_OK);
  EXPECT_EQ(Variant("12.5").toDouble(d), S_OK);
  // The locale belongs to the whole process; it is put back before the results are compared so
  // that later tests run in the old one.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(t, "12.5");
  EXPECT_EQ(d, 12.5);
}

TEST(Variant, ObjectsConvertOnlyToObjects) {
  ComPtr<EventSink> sink = makeObject<EventSink>(IDispatch::iid, nullptr);
  Variant v(sink);
  ComPtr<IUnknown> unk;
  EXPECT_EQ(v.toObject(unk), S_OK);
  // Interface pointers to one object can have different addresses, so the objects are compared by
  // identity.
  EXPECT_EQ(platform::com::identityOf(unk.get()), platform::com::identityOf(sink.get()));
  ComPtr<IDispatch> disp;
  EXPECT_EQ(v.toInterface(disp), S_OK);
  EXPECT_TRUE(disp);
  ComPtr<IConnectionPoint> missing;
  EXPECT_EQ(v.toInterface(missing), DISP_E_TYPEMISMATCH);
  int32_t i = 0;
  std::string t;
  EXPECT_EQ(v.toInt32(i), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(v.toText(t), DISP_E_TYPEMISMATCH);
  // Empty is Nothing; Nothing stays Nothing.
  EXPECT_EQ(Variant().toInterface(disp), S_OK);
  // disp still held the sink from the earlier conversion, so this shows that a successful
  // conversion of Empty clears the out parameter.
  EXPECT_FALSE(disp);
  EXPECT_EQ(Variant(ComPtr<IDispatch>()).toInterface(disp), S_OK);
  EXPECT_FALSE(disp);
  EXPECT_EQ(Variant(3).toObject(unk), DISP_E_TYPEMISMATCH);
}

TEST(Variant, ByteArraysConvertOnlyToByteArrays) {
  // Every byte value survives, zeros included (a text would stop at the first).
  const std::vector<uint8_t> bytes{0x41, 0x00, 0xff, 0x00};
  Variant v(bytes);
  Variant ref = Variant::byRef(&v);
  // Starts with other content to show that the conversion replaces the output instead of appending
  // to it.
  std::vector<uint8_t> out{1, 2};
  EXPECT_EQ(ref.toBytes(out), S_OK);
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(Variant().toBytes(out), S_OK);
  EXPECT_TRUE(out.empty());
  std::string t;
  int32_t i = 0;
  EXPECT_EQ(v.toText(t), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(v.toInt32(i), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Variant("AB").toBytes(out), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(v.debugText(), "Bytes 4");
}

// Whether the object's own bytes still hold `text` (a short text lives inside the object).
bool HoldsInside(const void* object, std::size_t size, std::string_view text) {
  // The view has an explicit size, so zero bytes inside the object do not end the search.
  return std::string_view(static_cast<const char*>(object), size).find(text) !=
         std::string_view::npos;
}

// Texts may be card data: the value is wiped, not merely dropped, when the Variant is destroyed,
// given another value, or moved from.
TEST(Variant, TextIsWipedWhenItGoes) {
  const std::string_view secret = "=3012101?";
  // The test owns this storage, so the bytes can still be examined after the destructor has run.
  alignas(Variant) unsigned char storage[sizeof(Variant)];
  auto* v = new (storage) Variant(std::string(secret));
  // Without this the later checks could pass for the wrong reason: a text kept on the heap would
  // never appear in these bytes.
  ASSERT_TRUE(HoldsInside(storage, sizeof storage, secret));
  v->~Variant();
  EXPECT_FALSE(HoldsInside(storage, sizeof storage, secret)) << "destroyed";

  Variant reassigned{std::string(secret)};
  reassigned = Variant(int32_t{5});
  EXPECT_FALSE(HoldsInside(&reassigned, sizeof reassigned, secret)) << "reassigned";
  Variant other{std::string(secret)};
  // Wiping must spare values still in use: after a copy in either direction the receiving Variant
  // has to hold the whole text.
  reassigned = other;
  EXPECT_EQ(reassigned.text(), secret);
  other = reassigned.deref();  // a copy of the same value
  EXPECT_EQ(other.text(), secret);

  Variant movedFrom{std::string(secret)};
  const Variant movedTo(std::move(movedFrom));
  EXPECT_EQ(movedTo.text(), secret);
  EXPECT_FALSE(HoldsInside(&movedFrom, sizeof movedFrom, secret)) << "moved from";
}

}  // namespace
