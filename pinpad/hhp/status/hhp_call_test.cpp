/*
 * Checks three things around the pad calls: the codes returned before any pad work, the device
 * that the library's initialised flag belongs to, and the wait limits read from a device's
 * settings. The tests write a configured device name or a registry value, call the function and
 * look at its result or at Library(). Because that state is shared by the process, the fixture
 * forgets it before and after each test.
 */
#include "pinpad/hhp/status/hhp_call.h"

#include <gtest/gtest.h>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace pinpad::hhp {
namespace {

class HHPCall : public ::testing::Test {
 protected:
  void SetUp() override { test_support::ForgetLibraryState(); }
  void TearDown() override { test_support::ForgetLibraryState(); }
  testing_support::TempPrefix prefix;
};

// The checks run in a fixed order: 5 with no device configured, 6 with another device configured,
// 7 when the initialisation fails, 0 when it succeeds.
TEST_F(HHPCall, TheChecksBeforeThePadWork) {
  int inits = 0;
  int32_t initResult = kSuccess;
  const InitFunction init = [&](platform::HWND) {
    ++inits;
    return initResult;
  };
  EXPECT_EQ(CheckConfiguredDevice(kWelchAllynHHP3100, 0, init), 5);
  WriteConfiguredDeviceName("VeriFone Mx 850");
  EXPECT_EQ(CheckConfiguredDevice(kWelchAllynHHP3100, 0, init), 6);
  WriteConfiguredDeviceName("WelchAllyn HHP 3100");
  initResult = kDeviceInitializationError;
  EXPECT_EQ(CheckConfiguredDevice(kWelchAllynHHP3100, 0, init), 7);
  initResult = kSuccess;
  EXPECT_EQ(CheckConfiguredDevice(kWelchAllynHHP3100, 0, init), 0);
  // One failed and one successful initialisation; the results 5 and 6 came back without calling
  // init.
  EXPECT_EQ(inits, 2);
  Library().DeviceInitialized = true;
  EXPECT_EQ(CheckConfiguredDevice(kWelchAllynHHP3100, 0, init), 0);
  EXPECT_EQ(inits, 2) << "no initialisation once initialised";
}

TEST_F(HHPCall, TheInitialisedFlagBelongsToTheConfiguredDevice) {
  WriteConfiguredDeviceName("VeriFone Mx 850");
  MarkInitialized(kWelchAllynHHP3100, true);
  EXPECT_FALSE(Library().DeviceInitialized) << "a pad opened for the set-up only";

  // The Mx pad's flag stays when the HHP 3100's close runs.
  Library().DeviceInitialized = true;
  // Clearing goes by ActiveDeviceType, while marking goes by the configured name, so the test sets
  // the two apart.
  Library().ActiveDeviceType = kVeriFoneMx850;
  ClearInitializedFor(kWelchAllynHHP3100);
  EXPECT_TRUE(Library().DeviceInitialized);

  WriteConfiguredDeviceName("WelchAllyn HHP 3100");
  Library().ActiveDeviceType = 0;
  MarkInitialized(kWelchAllynHHP3100, true);
  EXPECT_TRUE(Library().DeviceInitialized);
  // Configured elsewhere meanwhile: the flag is still the HHP 3100's, which the library opened.
  Library().ActiveDeviceType = kWelchAllynHHP3100;
  WriteConfiguredDeviceName("VeriFone Mx 850");
  ClearInitializedFor(kWelchAllynHHP3100);
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(HHPCall, WaitLimitsFromTheDevicesKey) {
  const std::string key = DeviceSettingsKey("WelchAllyn HHP 3100");
  EXPECT_EQ(ReadWaitLimits("WelchAllyn HHP 3100").customerMs, 120000u);
  EXPECT_EQ(ReadWaitLimits("WelchAllyn HHP 3100").echoMs, 3000u);
  // Whole seconds from 1 to 60 are taken. Anything else gives the default and is not clamped: "61"
  // yields 3000, not 60000.
  for (auto [text, ms] : {std::pair{"10", 10000u},
                          {"1", 1000u},
                          {"60", 60000u},
                          {"0", 3000u},
                          {"61", 3000u},
                          {"soon", 3000u}}) {
    platform::regWriteString(HKEY_CURRENT_USER, key, "Echo Timeout", text);
    EXPECT_EQ(ReadWaitLimits("WelchAllyn HHP 3100").echoMs, ms) << text;
  }
  platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", "30");
  EXPECT_EQ(ReadWaitLimits("WelchAllyn HHP 3100").customerMs, 30000u);
  // The 30 seconds stored for the HHP 3100 must not leak into another device's limits.
  EXPECT_EQ(ReadWaitLimits("WelchAllyn HHP 1500").customerMs, 120000u);
}

}  // namespace
}  // namespace pinpad::hhp
