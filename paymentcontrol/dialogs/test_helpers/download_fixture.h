#pragma once
// What the download windows' tests share: a prefix, a control whose UserPath is a folder in it,
// the loopback download server at every download setting, a signing authority in the trust
// store, and recorded message boxes.
#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/control/linkwell.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui_services.h"
#include "sim/payment/download_server_sim.h"
#include "testing/code_signing_fixture.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol::testing_dialogs {

inline constexpr const char* kUserPath = "C:\\Tollbrook\\";
inline constexpr const char* kSigner = "Corvane Test Signing";

struct DownloadFixture : ::testing::Test {
  testing_support::TempPrefix prefix;
  sim::DownloadServerSim server;
  testing_support::TestSigningAuthority ca;
  ComPtr<TLinkwell> lw = platform::com::makeObject<TLinkwell>();
  QObject owner;  // the drivers' timers

  void SetUp() override {
    ASSERT_TRUE(platform::createFolder(kUserPath));
    lw->Config().put_UserPath(kUserPath);
    SetSetting("ServerInstallerBase", server.url("/vlxlwserverinstaller-"));
    SetSetting("DotNetInstallerBase", server.url("/LWServer/"));
    SetSetting("UpdaterBase", server.url("/updaterv5/"));
    SetSetting("TrustStore", ca.trustStorePath());
    SetSetting("ExpectedSigner", ca.PinByName(kSigner));
  }
  void TearDown() override { platform::setOffscreenBoxesAnswerAtOnce(true); }

  static void SetSetting(const char* name, const std::string& value) {
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, name, value);
  }
  static void SetDotNet4Installed() {
    platform::regWriteString(HKEY_LOCAL_MACHINE,
                             "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4", "Install", "1");
  }
  bool Exists(const std::string& winPath) const {
    return std::filesystem::exists(prefix.host(winPath));
  }

  // The detached signature of `bytes`: `sign` is called with a host file holding them.
  template <typename SignFn>
  std::string SignatureOf(const std::string& bytes, SignFn sign) const {
    const std::filesystem::path file = prefix.root() / "to-sign.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    sign(file.string());
    std::ifstream in(file.string() + ".sig", std::ios::binary);
    std::ostringstream sig;
    sig << in.rdbuf();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".sig");
    return sig.str();
  }
  std::string SignedBy(const std::string& bytes, const std::string& signer) const {
    return SignatureOf(bytes, [&](const std::string& f) { ca.Sign(f, signer); });
  }
};

}  // namespace paymentcontrol::testing_dialogs
