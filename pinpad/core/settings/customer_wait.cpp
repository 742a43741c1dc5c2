/*
 * Looks up the customer time-out kept per display name in the current user's registry and returns
 * it in milliseconds; when the key does not open or reading throws, the default stands.
 */
#include "pinpad/core/settings/customer_wait.h"

#include <exception>
#include <string>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"

namespace pinpad {

uint32_t ReadCustomerWaitMs(std::string_view displayName) {
  int32_t seconds = kDefaultCustomerTimeoutSeconds;
  try {
    TRMRegistry reg;
    reg.RootKey = hkey_CURRENT_USER;
    reg.SubKey = DeviceSettingsKey(displayName);
    reg.AccessMask.key_ALL_ACCESS = false;
    reg.AccessMask.key_READ = true;
    if (reg.OpenKey(false)) {
      // Text that is no number becomes 0 and fails the range check; 90 gives 90000 ms.
      const int32_t stored = StrToIntDef(reg.ReadString(kCustomerTimeoutValue), 0);
      if (stored >= 1 && stored <= 3600) seconds = stored;
    }
    reg.CloseKey();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Customer Timeout: ") + e.what());
  }
  return static_cast<uint32_t>(seconds) * 1000u;
}

}  // namespace pinpad
