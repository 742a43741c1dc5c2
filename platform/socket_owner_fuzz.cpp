// Fuzz target: a /proc/net/tcp or tcp6 text (first byte: which) read into socket entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/socket_owner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool v6 = data[0] & 1;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const auto& e : platform::ParseProcNetTcp(text, v6))
    if (e.v6 != v6) std::abort();
  return 0;
}
