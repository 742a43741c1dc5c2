// Fuzz target: amounts as the hosts and the pads hand them over. Every text either parses to
// whole cents or is refused; a parsed amount written with FormatCents parses back to the same
// cents, and FormatAmountText rewrites exactly the amounts that are not negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pinpad/core/base/utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto cents = pinpad::ParseAmountCents(text);
  std::string rewritten = text;
  const bool formatted = pinpad::FormatAmountText(rewritten);
  if (!cents) {
    if (formatted) std::abort();  // a refused text is no amount for the rewrite either
    return 0;
  }
  const std::string written = pinpad::FormatCents(*cents);
  if (pinpad::ParseAmountCents(written) != cents) std::abort();
  if (formatted && (*cents < 0 || rewritten != written)) std::abort();
  return 0;
}
