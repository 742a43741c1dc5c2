// Request and reply lines come from the host and the server: any bytes are masked, and the
// one-pass masking gives what the password, value and card rules give one after the other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/log/log_masking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace paymentcontrol;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (LogLineKind kind : {LogLineKind::Request, LogLineKind::Reply}) {
    std::string stepByStep = MaskUnlistedValues(MaskPasswordValues(text), kind);
    MaskCardData(stepByStep);
    if (MaskExchangeLine(text, kind) != stepByStep) std::abort();
  }
  return 0;
}
