// The control's installation settings: defaults, hive values, and which download addresses pass.
#include "paymentcontrol/common/control_settings.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

TEST(ControlSettings, AHiveValueReplacesTheBuiltInDefault) {
  testing_support::TempPrefix prefix;
  EXPECT_EQ(ControlSettingValue(ControlSetting::ExpectedSigner),
            ControlSettingDefault(ControlSetting::ExpectedSigner));
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExpectedSigner",
                           "Test Signer");
  EXPECT_EQ(ControlSettingValue(ControlSetting::ExpectedSigner), "Test Signer");
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone),
            ControlSettingDefault(ControlSetting::SupportTelephone));
}

TEST(ControlSettings, TheBuiltInDownloadAddressesAreAllowed) {
  for (auto setting : {ControlSetting::ServerInstallerBase, ControlSetting::DotNetInstallerBase,
                       ControlSetting::UpdaterBase})
    EXPECT_TRUE(IsAllowedDownloadAddress(ControlSettingDefault(setting)))
        << ControlSettingName(setting);
}

TEST(ControlSettings, OnlyHttpsOrLoopbackHttpAddressesAreAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://downloads.example.com/updaterv5/", true},
      {"HTTPS://downloads.example.com:8443/x", true},
      {"http://downloads.example.com/updaterv5/", false},
      {"http://127.0.0.1:8080/updaterv5/", true},
      {"http://127.12.0.1/x", true},
      {"http://localhost:9/x", true},
      {"http://[::1]:8080/x", true},
      {"http://128.0.0.1/x", false},
      {"http://127.0.0.1@evil.example.com/x", false},
      {"http://localhost.example.com/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"127.0.0.1/x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllowedDownloadAddress(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace paymentcontrol
