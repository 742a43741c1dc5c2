#pragma once
// The limits of the HHP windows' waits that the pads themselves leave open, from the device's
// settings key: the customer's ("Customer Timeout", see core/settings/customer_wait.h: the swipe
// loop, the answer screens, the entry and signature prompts) and the pad's echo that the windows
// wait for after switching pen input off ("Echo Timeout" in seconds, 3 when missing, not a whole
// number or outside 1 to 60). A wait that reaches its limit ends its call as failed: prompts with
// 3, display and logo with 4, initialisation with 7.
#include <cstdint>
#include <string_view>

namespace pinpad::hhp {

inline constexpr std::string_view kEchoTimeoutValue = "Echo Timeout";
inline constexpr int32_t kDefaultEchoTimeoutSeconds = 3;

struct HHPWaitLimits {
  uint32_t customerMs = 120000;
  uint32_t echoMs = 3000;
};

HHPWaitLimits ReadWaitLimits(std::string_view displayName);

}  // namespace pinpad::hhp
