// Fuzz target: the Windows-1252 and UTF-8 conversions. Every byte of Windows-1252 survives a
// round trip through UTF-8; any bytes taken as UTF-8 convert without fault, and well-formed UTF-8
// survives a round trip through code points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = platform::ansiToUtf8(bytes);
  if (platform::utf8ToAnsi(utf8) != bytes) std::abort();
  if (platform::codePointsToUtf8(platform::utf8ToCodePoints(utf8)) != utf8) std::abort();

  const std::string ansi = platform::utf8ToAnsi(bytes);  // the bytes as UTF-8, malformed or not
  if (ansi.size() > bytes.size()) std::abort();
  const std::u32string points = platform::utf8ToCodePoints(bytes);
  if (points.size() > bytes.size()) std::abort();
  const std::string again = platform::codePointsToUtf8(points);
  if (platform::utf8ToCodePoints(again) != points) std::abort();
  (void)platform::toUpper(bytes);
  (void)platform::trim(bytes);
  return 0;
}
