// Fuzz target: VB's number conversions of texts (Val, CDbl, CLng, CBool, IsNumeric) and Format.
// The input is a number text, then after the first NUL a Format mask. Failures are VB run-time
// errors (platform::Error) and nothing else; IsNumeric agrees with CDbl.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/text.h"

namespace {

template <typename F>
bool succeeds(F&& f) {
  try {
    f();
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view mask =
      nul == std::string_view::npos ? std::string_view("#,##0.00") : input.substr(nul + 1);

  double val = 0;
  succeeds([&] { val = platform::Val(text); });
  double number = 0;
  const bool isNumber = succeeds([&] { number = platform::CDbl(text); });
  if (platform::IsNumeric(text) != isNumber) std::abort();
  succeeds([&] { platform::CLng(text); });
  succeeds([&] { platform::CBool(text); });
  succeeds([&] { (void)platform::Format(val, mask); });
  if (isNumber) succeeds([&] { (void)platform::Format(number, mask); });
  return 0;
}
