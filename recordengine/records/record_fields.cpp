/*
 * Moves single fields between a raw record string and typed values, with positions counted from 1.
 * Numbers, money, dates and bits go through the shared engine, so they raise error 91 when there
 * is none; plain text needs only the record. The helpers throw on failure, and a caller's Step
 * turns that into a skipped field. ReadJoined supplies a whole record to work on, base bytes
 * first.
 */
#include "recordengine/records/record_fields.h"

#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"

namespace recordengine::records {

namespace {
// A field of `bytes` bytes at `position` must lie inside the record (error 31 otherwise).
void RequireInside(const std::string& record, int32_t position, int32_t bytes) {
  // The sum is taken in 64 bits so a huge position cannot wrap round. In a 150-byte record, 3
  // bytes at 148 fit (147 + 3 = 150) while 3 bytes at 149 raise error 31.
  if (position < 1 || bytes < 0 ||
      static_cast<int64_t>(position) - 1 + bytes > static_cast<int64_t>(record.size()))
    raise(31, "Record", "Field past the end of the record");
}
}  // namespace

cBusinessBasic& Engine() {
  const auto& engine = Module().engine;
  if (!engine) raiseRuntime(91);
  return *engine;
}

void SetAlphabetFour(const char* four) {
  EngineValue mode = int32_t{10}, zero = int32_t{0}, text = std::string(four), a, b, c;
  Engine().Stma(mode, zero, text, a, b, c);
}

int32_t GetInt(const char* op, const std::string& record, int32_t position) {
  std::string code = op;
  return Engine().Unpack(code, record, position);
}

void PutInt(const char* op, std::string& record, int64_t value, int32_t position) {
  std::string code = op;
  Engine().Pack(code, record, value, position);
}

Currency GetMoney(const char* op, const std::string& record, int32_t position, int decimals) {
  return Currency::fromField(GetInt(op, record, position), decimals);
}

void PutMoney(const char* op, std::string& record, Currency value, int32_t position, int decimals) {
  PutInt(op, record, value.toField(decimals), position);
}

EngineDate GetDate(const char* op, const std::string& record, int32_t position) {
  return Engine().UnPackDate(op, record, position);
}

void PutDate(const char* op, std::string& record, const EngineDate& value, int32_t position) {
  Engine().PackDate(op, record, position, value);
}

std::string GetText40(const std::string& record, int32_t position, int32_t bytes) {
  RequireInside(record, position, bytes);
  std::string field = record.substr(position - 1, bytes);
  return Engine().Ucm(field);
}

void PutText40(std::string& record, int32_t position, int32_t bytes, std::string text) {
  RequireInside(record, position, bytes);
  // The zero bytes make up for a packed text shorter than the field, so replace gets exactly
  // `bytes` bytes and the record keeps its length.
  std::string packed = Engine().Crm(text) + std::string(bytes, '\0');
  record.replace(position - 1, bytes, packed.substr(0, bytes));
}

std::string GetPlain(const std::string& record, int32_t position, int32_t bytes) {
  RequireInside(record, position, bytes);
  return record.substr(position - 1, bytes);
}

void PutPlain(std::string& record, int32_t position, int32_t bytes, const std::string& text) {
  RequireInside(record, position, bytes);
  record.replace(position - 1, bytes, (text + std::string(bytes, ' ')).substr(0, bytes));
}

void PutChar(std::string& record, int32_t position, const std::string& text) {
  PutPlain(record, position, 1, text.empty() ? std::string(" ") : text.substr(0, 1));
}

int16_t GetBit(const char* op, const std::string& record, int32_t position, int32_t bit) {
  return (GetInt(op, record, position) & bit) ? 1 : 0;
}

void PutBit(const char* op, std::string& record, int32_t position, int32_t bit, int32_t value) {
  // The bit must lie inside the mask, as the subtraction then clears just that bit: 0xFF - 4 =
  // 0xFB. Any non-zero value sets it, -1 included.
  const int32_t mask = std::string_view(op) == "C" ? 0xFFFF : 0xFF;
  int32_t field = GetInt(op, record, position) & (mask - bit);
  if (value != 0) field |= bit;
  PutInt(op, record, field, position);
}

std::string ReadJoined(const std::shared_ptr<cLogicalFile>& base,
                       const std::shared_ptr<cLogicalFile>& extension, int32_t n, int16_t orb,
                       const char* illegalDescription) {
  if (!base) raiseRuntime(91);
  int32_t last = base->LastRecord;
  if (n > last || n <= 0) throw platform::Error(81, "", illegalDescription);
  cBusinessBasic& engine = Engine();
  std::string joined = engine.LreadFile(base, n, orb);
  // Checked only after the base read, so a bad number gives error 81 even when the extension is
  // missing.
  if (!extension) raiseRuntime(91);
  joined += engine.LreadFile(extension, n, orb);
  return joined;
}

}  // namespace recordengine::records
