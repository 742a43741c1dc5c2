#pragma once
// The limit of a pad's wait for the customer (a swipe, a PIN entry, a signature, a key) where the
// pad itself would wait for ever: "Customer Timeout" in seconds in the device's settings key, 120
// when it is missing, not a whole number or outside 1 to 3600. A wait that reaches it ends as a
// cancelled prompt.
#include <cstdint>
#include <string_view>

namespace pinpad {

inline constexpr std::string_view kCustomerTimeoutValue = "Customer Timeout";
inline constexpr int32_t kDefaultCustomerTimeoutSeconds = 120;

// The limit in milliseconds for the device of that display name.
uint32_t ReadCustomerWaitMs(std::string_view displayName);

}  // namespace pinpad
