// Fuzz target: one datagram of a socket-diagnostics dump read into socket entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/socket_owner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool done = false, failed = false;
  std::string_view datagram(reinterpret_cast<const char*>(data), size);
  for (const auto& e : platform::ParseSockDiag(datagram, done, failed))
    if (e.state < 0 || e.state > 0xff) std::abort();
  if (failed && !done) std::abort();
  return 0;
}
