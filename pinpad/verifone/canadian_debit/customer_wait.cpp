/*
 * Turns one registry setting into a wait in milliseconds, reading it afresh on each call; a
 * registry exception is logged and leaves the default in force.
 */
#include "pinpad/verifone/canadian_debit/customer_wait.h"

#include <exception>
#include <optional>
#include <string>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/settings/device_settings.h"
#include "platform/registry.h"

namespace pinpad::canadian_debit {

uint32_t ReadCustomerWaitMs(std::string_view displayName) {
  int32_t seconds = kDefaultCustomerTimeoutSeconds;
  try {
    const std::optional<std::string> stored = platform::regReadString(
        HKEY_CURRENT_USER, DeviceSettingsKey(displayName), kCustomerTimeoutValue);
    // Missing and non-numeric values both become 0, which the range check below rejects, so 120
    // seconds stay.
    const int32_t value = stored ? StrToIntDef(*stored, 0) : 0;
    if (value >= 1 && value <= 3600) seconds = value;
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Customer Timeout: ") + e.what());
  }
  return static_cast<uint32_t>(seconds) * 1000u;
}

}  // namespace pinpad::canadian_debit
