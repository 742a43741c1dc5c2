// Fuzz target: the payment server simulator's request reader and its Command lookup. The first
// byte sets how the rest arrives (the size of each read), as a connection would deliver it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/payment/payment_server_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::size_t kLimit = 4096;  // small, so the limit is reached too
  sim::RequestReader reader(kLimit);
  for (std::size_t at = 0; at < bytes.size() && !reader.complete(); at += step)
    reader.feed(bytes.substr(at, step));
  const std::string& request = reader.request();
  if (request.size() > kLimit) std::abort();
  const std::size_t etx = request.find('\x03');
  if (reader.complete() != (etx != std::string::npos)) std::abort();
  if (reader.complete() && etx + 1 != request.size()) std::abort();  // nothing after the 0x03
  const std::string command = sim::PaymentServerSim::commandOf(request);
  if (command.find('"') != std::string::npos) std::abort();
  return 0;
}
