#pragma once
// The TT8810 driver tests' setting: the library's exports with "Pin Pad" set to the TT8810 on
// COM3, the driver table registered, short limits (the customer's 2 s, the echo's 1 s), and the
// stand-in of the pad library installed (Install) under the folder registered for the library's
// COM class.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <string>

#include "pinpad/core/base/library_class.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/hhp/tt8810/tt8810_driver.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {

namespace ex = pinpad::exports;

// The most a wait that ends at the tests' short limits (the customer's 2 s, the echo's 1 s), at a
// button or at once may take on a loaded machine: far below the 10 minutes a wait without the
// device's limit would take, and below the 600 s customer limit of the tests that tell a button
// from the limit.
inline constexpr uint32_t kTTWaitBoundMs = 30000;

inline constexpr const char* kFolder = "C:\\Program Files\\Keystrel\\";

class TT8810Test : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP8810", HHP8810DriverEntries());
    sim::RegisterServerFolder(CLSID_PINPad, kFolder);
    WriteConfiguredDeviceName("HHP TT8810");
    WriteTT8810Settings("3", "Serial");
    const std::string key = DeviceSettingsKey("HHP TT8810");
    platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", "2");
    platform::regWriteString(HKEY_CURRENT_USER, key, "Echo Timeout", "1");
  }
  void TearDown() override {
    ex::PINDevice_Close(0);
    HHP8810_Close(0);  // the window goes whatever a test left configured
    test_support::ForgetLibraryState();
  }
  // The stand-in installed in `folder`, which becomes the library's registered folder.
  void Install(const char* library = KEL_SIM_PADCOM8810, const char* folder = kFolder) {
    sim::RegisterServerFolder(CLSID_PINPad, folder);
    stand_ = std::make_unique<sim::TT8810StandIn>(prefix_.root(), library, folder);
  }
  sim::TT8810StandIn& stand() { return *stand_; }
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    stand().clearLog();
  }
  // The customer limit the next window reads.
  void SetCustomerLimit(const char* seconds) {
    platform::regWriteString(HKEY_CURRENT_USER, DeviceSettingsKey("HHP TT8810"), "Customer Timeout",
                             seconds);
  }
  int32_t Signature(bool display, std::string* path = nullptr) {
    char file[256] = "untouched";
    const int32_t r = ex::PINDevice_PromptSignature(0, "Sign here", file, display ? 1 : 0);
    if (path) *path = file;
    return r;
  }
  int32_t YesNo(const char* question, uint8_t* answer) {
    return ex::PINDevice_PromptYesNo(0, question, answer);
  }

  testing_support::TempPrefix prefix_;
  testing_support::RecordingUi ui_;
  std::unique_ptr<sim::TT8810StandIn> stand_;
  QObject context_;
};

}  // namespace pinpad::tt8810
