/*
 * Turns an error number, source and text into a thrown platform::Error; the engine's other
 * routines fail through these functions, and none of the three raising ones returns.
 */
#include "recordengine/engine_error.h"

namespace recordengine {

// The blank takes the place of the minus sign, so 0 gives " 0".
std::string StrForm(int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

void raise(long number, std::string_view source, std::string description) {
  throw platform::Error(number, std::string(source), std::move(description));
}

void raiseRuntime(long number, std::string_view source) {
  throw platform::Error::runtime(number, std::string(source));
}

void raiseDamaged(std::string_view source, std::string_view what, std::string_view fileName) {
  raise(kDamagedFile, source,
        "Damaged file: " + std::string(what) + " in File: " + std::string(fileName));
}

}  // namespace recordengine
