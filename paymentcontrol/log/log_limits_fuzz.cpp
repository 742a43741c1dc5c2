// The limits file is edited by hand: any bytes must read as limits or be refused,
// and what was read must stay within the limits the log can honour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "paymentcontrol/log/log_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  paymentcontrol::LogLimits limits;
  if (paymentcontrol::ReadLogLimits(std::string_view(reinterpret_cast<const char*>(data), size),
                                    limits)) {
    if (limits.MaxFiles < 1 || limits.MaxSize < 0) std::abort();
    paymentcontrol::LogLimits again;
    if (!paymentcontrol::ReadLogLimits(paymentcontrol::LogLimitsText(limits), again) ||
        !(again == limits))
      std::abort();
  }
  return 0;
}
