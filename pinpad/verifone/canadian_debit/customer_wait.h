#pragma once
// The limit of the Canadian-debit pads' waits for the customer (a swipe, a PIN entry), which
// would otherwise have none: "Customer Timeout" in seconds in the device's settings key, 120 when
// it is missing, not a whole number or outside 1 to 3600. When the limit passes the prompt ends
// as cancelled.
#include <cstdint>
#include <string_view>

namespace pinpad::canadian_debit {

inline constexpr std::string_view kCustomerTimeoutValue = "Customer Timeout";
inline constexpr int32_t kDefaultCustomerTimeoutSeconds = 120;

// The limit in milliseconds for the device of that display name.
uint32_t ReadCustomerWaitMs(std::string_view displayName);

}  // namespace pinpad::canadian_debit
