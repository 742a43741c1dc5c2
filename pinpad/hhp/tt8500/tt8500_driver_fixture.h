#pragma once
// The TT8500 and TT8501 driver tests' setting: the library's exports with "Pin Pad" set to one
// of the pads (the TT8500 on serial COM2, the TT8501 on USB port 4), both driver tables
// registered, the customer's limit of 2 s, and the stand-ins of the script servers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/hhp/tt8500/tt8500_driver.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8500 {

namespace ex = pinpad::exports;

// The most a wait that ends at the tests' customer limit (2 s), at a button or at once may take on
// a loaded machine: far below the 10 minutes a wait without the device's limit would take, and
// below the 600 s customer limit of the tests that tell a button from the limit.
inline constexpr uint32_t kTTWaitBoundMs = 30000;

class TT8500Test : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP8500", HHP8500DriverEntries());
    RegisterDriverEntries("HHP8501", HHP8501DriverEntries());
    WriteTT8500Settings("2", "Serial");
    WriteTT8501Settings("4", "USB");
    Configure("HHP TT8500");
  }
  void TearDown() override {
    ex::PINDevice_Close(0);
    HHP8500_Close(0);  // the windows go whatever a test left configured
    HHP8501_Close(0);
    test_support::ForgetLibraryState();
  }
  // `name` configured with a customer limit of `customerSeconds`; the next window reads it.
  void Configure(const std::string& name, const char* customerSeconds = "2") {
    ex::PINDevice_Close(0);
    WriteConfiguredDeviceName(name);
    const std::string key = DeviceSettingsKey(name);
    platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", customerSeconds);
  }
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    server_.clearLog();
  }
  // The calls of the log without the thread lines.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const std::string& l : server_.log())
      if (l.rfind("thread", 0) != 0) out.push_back(l);
    return out;
  }
  int32_t Signature(std::string* path) {
    char file[256] = "untouched";
    const int32_t r = ex::PINDevice_PromptSignature(0, "Please sign", file, 0);
    *path = file;
    return r;
  }

  testing_support::TempPrefix prefix_;
  testing_support::RecordingUi ui_;
  sim::ScriptServerStandIn server_{prefix_.root(), KEL_SIM_SCRIPTIFACE};
};

}  // namespace pinpad::tt8500
