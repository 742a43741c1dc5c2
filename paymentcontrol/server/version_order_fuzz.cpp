// Fuzz target: the version order of server programs, over version texts read from program
// files. No text is older than itself, and two texts are never each older than the other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "paymentcontrol/server/local_server_management.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\n');
  const std::string a = bytes.substr(0, cut);
  const std::string b =
      cut == std::string::npos ? paymentcontrol::kMinimumServerVersion : bytes.substr(cut + 1);
  if (paymentcontrol::IsVersionOlder(a, a)) std::abort();
  if (paymentcontrol::IsVersionOlder(a, b) && paymentcontrol::IsVersionOlder(b, a)) std::abort();
  return 0;
}
