// The simulated pad's form files. Property: a form read is written and read back as the same
// form, within the limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/opos/form_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const sim::FormFileReading reading =
      sim::ReadFormFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reading.form) {
    if (reading.error.empty()) std::abort();
    return 0;
  }
  const sim::FormFile& form = *reading.form;
  if (form.buttons.size() > sim::kMaxFormButtons) std::abort();
  const sim::FormFileReading again = sim::ReadFormFile(sim::WriteFormFile(form));
  if (!again.form || !(*again.form == form)) std::abort();
  return 0;
}
