#include "components/report/output_format.h"

#include "platform/text.h"

namespace report {

// Text that reads as a number is shown through the mask; any other text as it is.
std::string applyOutputFormat(std::string_view text, std::string_view mask) {
  if (mask.empty() || !platform::IsNumeric(text)) return std::string(text);
  return platform::Format(platform::CDbl(text), mask);
}

}  // namespace report
