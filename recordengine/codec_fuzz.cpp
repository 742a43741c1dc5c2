// Fuzz target of the field codec: the input read as a record (every op code at every position,
// base-40 text, dates) and as part numbers and amounts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "recordengine/currency.h"
#include "recordengine/do_assist.h"
#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"

// Runs each op code at each of the first positions, then the text, part number and amount routines
// on the same bytes. Only platform::Error is caught, so any other exception ends the run as a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace recordengine;
  // The alphabet starts out empty and no engine object is built here to set it.
  if (Base40Alphabet().empty()) SetBase40Alphabet(kDefaultBase40Alphabet);
  const std::string record(reinterpret_cast<const char*>(data), size);
  for (const char* op : {"B", "C", "D", "I", "J", "K", "L", "x"}) {
    // Positions count from 1, so 0 and size + 1 try both edges; the cap of 64 bounds the work on
    // long inputs.
    for (int32_t pos = 0; pos <= static_cast<int32_t>(size) + 1 && pos < 64; ++pos) {
      try {
        int32_t v = Unpack(op, record, pos);
        // Packing into a copy leaves the record unchanged for the next op code.
        std::string copy = record;
        Pack(op, copy, v, pos);
      } catch (const platform::Error&) {
      }
      for (const char* dateOp : {"C", "D", "R"}) {
        EngineDate d = UnPackDate(dateOp, record, pos);
        std::string copy = record;
        try {
          PackDate(dateOp, copy, pos, d);
        } catch (const platform::Error&) {
        }
      }
    }
  }
  std::string text = record;
  std::string packed = Crm(text);
  (void)Ucm(packed);
  // Ucm also gets bytes that Crm did not produce.
  std::string raw = record;
  (void)Ucm(raw);
  std::string part = record.substr(0, 40), dashes;
  StripDashes(part, dashes);
  RestoreDashes(part, record.substr(0, 8));
  (void)Trun(record, 1);
  try {
    Currency c = Currency::parse(record);
    (void)c.toField(2);
    (void)c.toString();
  } catch (const platform::Error&) {
  }
  return 0;
}
