/*
 * Reads the limits from the registry on each call, the customer's through the shared reader and
 * the echo's here, as text in seconds turned into milliseconds.
 */
#include "pinpad/hhp/status/hhp_wait_limits.h"

#include <exception>
#include <optional>
#include <string>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/settings/customer_wait.h"
#include "pinpad/core/settings/device_settings.h"
#include "platform/registry.h"

namespace pinpad::hhp {

HHPWaitLimits ReadWaitLimits(std::string_view displayName) {
  HHPWaitLimits limits;
  limits.customerMs = ReadCustomerWaitMs(displayName);
  int32_t seconds = kDefaultEchoTimeoutSeconds;
  try {
    const std::optional<std::string> stored = platform::regReadString(
        HKEY_CURRENT_USER, DeviceSettingsKey(displayName), kEchoTimeoutValue);
    // Missing or unparsable text becomes 0, which the range check below turns away.
    const int32_t value = stored ? StrToIntDef(*stored, 0) : 0;
    // Out-of-range values are dropped, not clamped: "61" leaves 3, so echoMs is 3000.
    if (value >= 1 && value <= 60) seconds = value;
  } catch (const std::exception& e) {
    // A failed read is only logged; seconds still holds the default.
    WriteDebugLog(std::string("Echo Timeout: ") + e.what());
  }
  limits.echoMs = static_cast<uint32_t>(seconds) * 1000u;
  return limits;
}

}  // namespace pinpad::hhp
