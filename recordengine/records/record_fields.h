#pragma once
// What every record class shares: its fields go through the shared engine, each field is one
// guarded step (a field past the end of the record, a value its field cannot hold or a missing
// engine skips that field and leaves its bytes or its property as they were), and the plain
// field kinds of a record table.
#include <cstdint>
#include <string>
#include <vector>

#include "recordengine/business_basic.h"
#include "recordengine/currency.h"
#include "recordengine/field_codec.h"
#include "platform/errors.h"

namespace recordengine::records {

// The shared engine; error 91 when there is none.
cBusinessBasic& Engine();

// The first four characters of the base-40 alphabet: the default's slash, or a dash (part
// numbers' dash codes, descriptions and comments of detail lines, customer names and addresses).
inline constexpr const char* kSlashFour = " ,/.";
inline constexpr const char* kDashFour = " ,-.";
// Sets the first four characters of the shared alphabet through the engine. A class that does
// so holds a Base40AlphabetScope first, so its caller's alphabet comes back.
void SetAlphabetFour(const char* four);

// Runs one field's step; an engine error skips it.
template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const platform::Error&) {
  }
}

int32_t GetInt(const char* op, const std::string& record, int32_t position);
void PutInt(const char* op, std::string& record, int64_t value, int32_t position);
// A money or quantity field holding the value with `decimals` places (2 hundredths, 1 tenths,
// 0 whole units); written rounded half to even.
Currency GetMoney(const char* op, const std::string& record, int32_t position, int decimals);
void PutMoney(const char* op, std::string& record, Currency value, int32_t position, int decimals);
EngineDate GetDate(const char* op, const std::string& record, int32_t position);
void PutDate(const char* op, std::string& record, const EngineDate& value, int32_t position);
// Base-40 text of `bytes` bytes: 3 x bytes / 2 characters, trailing blanks kept. Writing puts
// Crm of the text followed by zero bytes, cut to the width.
std::string GetText40(const std::string& record, int32_t position, int32_t bytes);
// Part of a decoded text as VB's Mid gives it: empty from past the end, never an error (a
// decoded base-40 text can be shorter than its field).
inline std::string MidText(const std::string& text, size_t from, size_t count = std::string::npos) {
  return from < text.size() ? text.substr(from, count) : std::string();
}
void PutText40(std::string& record, int32_t position, int32_t bytes, std::string text);
// Characters taken as they are; writing pads with blanks and cuts to the width.
std::string GetPlain(const std::string& record, int32_t position, int32_t bytes);
void PutPlain(std::string& record, int32_t position, int32_t bytes, const std::string& text);
// One character: written as the text's first character, a blank for an empty text.
void PutChar(std::string& record, int32_t position, const std::string& text);
// A bit of a "B" (1-byte) or "C" (2-byte) field: 1 when set. Writing clears the bit, sets it for
// a non-zero value and keeps the field's other bits.
int16_t GetBit(const char* op, const std::string& record, int32_t position, int32_t bit);
void PutBit(const char* op, std::string& record, int32_t position, int32_t bit, int32_t value);

// One field of a record class's table: a property and where and how the record holds it, read
// by Unpack and written by Pack unless it is marked for one direction only.
template <class T>
struct FieldDef {
  enum Kind { Int, Money, Date, Text40, Plain, Flag } kind;
  const char* op;
  int32_t position;
  int32_t bytes;  // Text40, Plain
  int32_t scale;  // Money: decimals; Flag: bit value
  int32_t T::*i = nullptr;
  Currency T::*m = nullptr;
  EngineDate T::*d = nullptr;
  std::string T::*s = nullptr;
  int16_t T::*f = nullptr;
  enum Use { Both, ReadOnly, WriteOnly } use = Both;
};

template <class T>
FieldDef<T> ReadOnly(FieldDef<T> f) {
  f.use = FieldDef<T>::ReadOnly;
  return f;
}
template <class T>
FieldDef<T> WriteOnly(FieldDef<T> f) {
  f.use = FieldDef<T>::WriteOnly;
  return f;
}

template <class T>
FieldDef<T> IntField(int32_t T::*p, const char* op, int32_t pos) {
  FieldDef<T> f{FieldDef<T>::Int, op, pos, 0, 0};
  f.i = p;
  return f;
}
template <class T>
FieldDef<T> MoneyField(Currency T::*p, const char* op, int32_t pos, int decimals) {
  FieldDef<T> f{FieldDef<T>::Money, op, pos, 0, decimals};
  f.m = p;
  return f;
}
template <class T>
FieldDef<T> DateField(EngineDate T::*p, const char* op, int32_t pos) {
  FieldDef<T> f{FieldDef<T>::Date, op, pos, 0, 0};
  f.d = p;
  return f;
}
template <class T>
FieldDef<T> Text40Field(std::string T::*p, int32_t pos, int32_t bytes) {
  FieldDef<T> f{FieldDef<T>::Text40, "", pos, bytes, 0};
  f.s = p;
  return f;
}
template <class T>
FieldDef<T> PlainField(std::string T::*p, int32_t pos, int32_t bytes) {
  FieldDef<T> f{FieldDef<T>::Plain, "", pos, bytes, 0};
  f.s = p;
  return f;
}
// A bit of a "B" field, or of a "C" field when `op` says so.
template <class T>
FieldDef<T> FlagField(int16_t T::*p, int32_t pos, int32_t bit, const char* op = "B") {
  FieldDef<T> f{FieldDef<T>::Flag, op, pos, 0, bit};
  f.f = p;
  return f;
}

template <class T>
void UnpackField(T& obj, const FieldDef<T>& f, const std::string& record) {
  if (f.use == FieldDef<T>::WriteOnly) return;
  Step([&] {
    switch (f.kind) {
      case FieldDef<T>::Int: obj.*f.i = GetInt(f.op, record, f.position); break;
      case FieldDef<T>::Money: obj.*f.m = GetMoney(f.op, record, f.position, f.scale); break;
      case FieldDef<T>::Date: obj.*f.d = GetDate(f.op, record, f.position); break;
      case FieldDef<T>::Text40: obj.*f.s = GetText40(record, f.position, f.bytes); break;
      case FieldDef<T>::Plain: obj.*f.s = GetPlain(record, f.position, f.bytes); break;
      case FieldDef<T>::Flag: obj.*f.f = GetBit(f.op, record, f.position, f.scale); break;
    }
  });
}

template <class T>
void PackField(const T& obj, const FieldDef<T>& f, std::string& record) {
  if (f.use == FieldDef<T>::ReadOnly) return;
  Step([&] {
    switch (f.kind) {
      case FieldDef<T>::Int: PutInt(f.op, record, obj.*f.i, f.position); break;
      case FieldDef<T>::Money: PutMoney(f.op, record, obj.*f.m, f.position, f.scale); break;
      case FieldDef<T>::Date: PutDate(f.op, record, obj.*f.d, f.position); break;
      case FieldDef<T>::Text40: PutText40(record, f.position, f.bytes, obj.*f.s); break;
      case FieldDef<T>::Plain: PutPlain(record, f.position, f.bytes, obj.*f.s); break;
      case FieldDef<T>::Flag: PutBit(f.op, record, f.position, f.scale, obj.*f.f); break;
    }
  });
}

// The joined record of a base and an extension logical file: record n of each, base first.
std::string ReadJoined(const std::shared_ptr<cLogicalFile>& base,
                       const std::shared_ptr<cLogicalFile>& extension, int32_t n, int16_t orb,
                       const char* illegalDescription);

}  // namespace recordengine::records
