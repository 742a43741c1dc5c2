/*
 * Checks the customer-wait reader in a temporary registry prefix: a missing value, both ends of
 * the accepted range, refused texts, and one device's value staying out of another's.
 */
#include "pinpad/core/settings/customer_wait.h"

#include <gtest/gtest.h>

#include "pinpad/core/settings/device_settings.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace pinpad {
namespace {

TEST(CustomerWait, ReadsTheDevicesTimeoutInSeconds) {
  testing_support::TempPrefix prefix;
  const std::string key = DeviceSettingsKey("Ingenico 6780");
  EXPECT_EQ(ReadCustomerWaitMs("Ingenico 6780"), 120000u) << "missing";
  // Both limits are inclusive: 1 and 3600 give 1000 and 3600000 ms, while 0 and 3601 fall back to
  // 120 s.
  for (auto [text, ms] : {std::pair{"30", 30000u},
                          {"1", 1000u},
                          {"3600", 3600000u},
                          {"0", 120000u},
                          {"3601", 120000u},
                          {"-5", 120000u},
                          {"soon", 120000u},
                          {"", 120000u}}) {
    platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", text);
    EXPECT_EQ(ReadCustomerWaitMs("Ingenico 6780"), ms) << text;
  }
  EXPECT_EQ(ReadCustomerWaitMs("Ingenico 6550"), 120000u) << "another device's key";
}

}  // namespace
}  // namespace pinpad
