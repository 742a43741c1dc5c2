// The control's installation settings: defaults, hive values, and which download addresses pass.
#include "paymentcontrol/common/control_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/registry.h"
#include "platform/version_resource.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

// The default is read before the write, so the test also shows that an earlier "not there" answer
// does not outlive a change of the hive. The untouched SupportTelephone shows that one value
// replaces only its own default.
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

// Settings read from a settled hive are kept, and read again once anything writes the hive.
TEST(ControlSettings, AKeptValueGoesWhenTheHiveIsWritten) {
  testing_support::TempPrefix prefix;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "SupportTelephone", "555-1");
  // The pause gives the hive's stamp time to settle. Without a settled stamp nothing is kept, and
  // the two reads that follow would both go to the registry.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-1");
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-1");
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "SupportTelephone", "555-2");
  // No pause is needed here: the fresh write leaves the hive with a stamp that is either unsettled
  // or different from the kept one, and both empty the cache.
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-2");
  // A write to an unrelated key changes the same hive file, so it also drops the kept settings;
  // the value must come back unchanged when it is read anew.
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", "x", "y");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-2");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kControlSettingsKey, 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Deleting the value changes the hive as well, so the kept "555-2" has to give way to the
  // default.
  RegDeleteValueA(key, "SupportTelephone");
  RegCloseKey(key);
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone),
            ControlSettingDefault(ControlSetting::SupportTelephone));
}

// Inside a read-once scope the hive is looked at once; a write made meanwhile is seen as soon as
// the outermost scope has ended.
TEST(ControlSettings, AReadOnceScopeLooksAtTheHiveOnceAndLetsGoAtItsEnd) {
  testing_support::TempPrefix prefix;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "SupportTelephone", "555-1");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  {
    ControlSettingsReadOnce exchange;
    EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-1");
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "SupportTelephone", "555-2");
    // After this pause the new stamp would count as settled and different, so only the scope's
    // earlier look can explain that the reads below still give "555-1".
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    {
      ControlSettingsReadOnce nested;
      EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-1");
    }
    // The nested scope has ended and the depth went from 2 to 1, which must not allow a new look.
    EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-1");
    // Another thread, outside any scope, looks for itself.
    std::string other;
    // The scope count is thread local, so the new thread starts at depth 0 and checks the stamp
    // itself. Joining before the comparison makes its write to the string visible here.
    std::thread([&] { other = ControlSettingValue(ControlSetting::SupportTelephone); }).join();
    EXPECT_EQ(other, "555-2");
  }
  // The next scope looks again.
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "SupportTelephone", "555-3");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  {
    ControlSettingsReadOnce next;
    // The outermost scope above cleared the flag when it ended, so the first read of this scope
    // checks the stamp and finds the third write.
    EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-3");
  }
  EXPECT_EQ(ControlSettingValue(ControlSetting::SupportTelephone), "555-3");
}

TEST(ControlSettings, TimeLimitsAreWholeSecondsWithTheDefaultForAnythingElse) {
  testing_support::TempPrefix prefix;
  // With no value in the hive the built-in texts count: "180" and "1800" seconds, times 1000.
  EXPECT_EQ(ControlSettingLimitMs(ControlSetting::ExchangeTimeLimit), 180000u);
  EXPECT_EQ(ControlSettingLimitMs(ControlSetting::DownloadTimeLimit), 1800000u);
  // The cases sit on the edges of the rule. "1" and "86400" are the ends of the range, "0" and
  // "86401" lie just outside it, and "4294967296", which is 2 to the power of 32, is refused by
  // its length before any conversion. Each refused text gives the default of 180000.
  struct Case {
    const char* value;
    uint32_t ms;
  } cases[] = {{"1", 1000},       {"45", 45000},         {"86400", 86400000}, {"0", 180000},
               {"86401", 180000}, {"-5", 180000},        {"1.5", 180000},     {"", 180000},
               {"soon", 180000},  {"4294967296", 180000}};
  for (const Case& c : cases) {
    // Each round overwrites the same value and reads it back at once, so the loop also relies on a
    // fresh write being seen without a pause.
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExchangeTimeLimitSeconds",
                             c.value);
    EXPECT_EQ(ControlSettingLimitMs(ControlSetting::ExchangeTimeLimit), c.ms) << c.value;
  }
}

// The trust store is the control's own file, installed with it; the system's TLS bundle, which
// trusts every web server's authority, is never what a program is checked against.
TEST(ControlSettings, TheDefaultTrustStoreIsTheControlsOwnFile) {
  testing_support::TempPrefix prefix;
  const std::filesystem::path store = ControlSettingValue(ControlSetting::TrustStore);
  EXPECT_EQ(store.filename(), kTrustStoreFile);
  // The default is built from the address of ControlSettingDefault. ControlSettingValue is
  // compiled into the same library, so its address must lead to the same folder.
  EXPECT_EQ(store.parent_path(),
            std::filesystem::path(
                platform::modulePathOf(reinterpret_cast<const void*>(&ControlSettingValue)))
                .parent_path());
}

// Guards builds that set their own download host: one given with plain http and a host that is not
// loopback fails here. The defaults are asked for directly, so the hive has no influence.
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
