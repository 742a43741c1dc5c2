// Fuzz target: the signature command line, as an outside caller passes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/signature_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const common::SignatureCommand c = common::ParseSignatureCommand(line);
  if (c.text.size() < 4) std::abort();
  if (common::IsSignatureNumber(c.number)) {
    const std::string path = common::SignatureImagePath("\\\\S\\KELLINK\\D", c);
    // A number that passed may only add one file name under the signature folder.
    if (path.find("..") != std::string::npos || path.find('/') != std::string::npos ||
        path.rfind('\\') < std::string_view("\\\\S\\KELLINK\\D\\sign\\shop").size())
      std::abort();
  }
  return 0;
}
