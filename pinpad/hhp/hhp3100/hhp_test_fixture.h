#pragma once
// The tests of the HHP 3100 and 1500 drivers: the library's exports with "Pin Pad" set to the pad,
// the driver tables registered, the PenWare pad simulator on COM3 (every other port missing), the
// simulated card-data object parsing the swipes, the status windows offscreen, and the wait
// limits short enough for a test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/status/hhp_status_form.h"
#include "pinpad/hhp/status/hhp_wait_limits.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "sim/penware/penware_pad_sim.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace hhp_test {

namespace ex = pinpad::exports;
using Pad = sim::PenWarePadSim;
using pinpad_test::actWhen;

inline const std::string kTrack1 = "%B4111111111111111^DOE/JOHN^2512101?";
inline const std::string kTrack2 = ";4111111111111111=25121010000000000000?";

// The options of the simulated pads: an HHP 3100 (command-set pad, 320 x 240 display, a 4096 x
// 4096 tablet over 4 x 3 inches) and an HHP 1500.
inline Pad::Options HHP3100Pad() { return {.model = 3000, .name = "SIGPAD 3100"}; }
inline Pad::Options HHP1500Pad() { return {.model = 1500}; }

// A stroke of points from (x1, y1) to (x2, y2), tablet coordinates.
inline Pad::Stroke Line(int x1, int y1, int x2, int y2, int steps = 8) {
  Pad::Stroke s;
  for (int i = 0; i <= steps; ++i)
    s.push_back({x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps});
  return s;
}

// Milliseconds since `start`.
inline uint32_t Since(uint32_t start) { return platform::tickCount() - start; }
// The most a wait that ends at one of the short limits the tests set (1 or 2 s), or at once, may
// take on a loaded machine: far below the 60 s a test's pad takes to answer when told to be slow
// and the 120 s of the default limits, which a test tells apart from them.
inline constexpr uint32_t kShortWaitBoundMs = 30000;

// The shown HHP status window, when there is one.
inline pinpad::hhp::THHPStatusForm* ShownHHPWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<pinpad::hhp::THHPStatusForm*>(w); form && form->isVisible())
      return form;
  return nullptr;
}

// Clicks a button of the shown HHP window once it is visible and enabled.
inline void ClickWhenShown(QObject* context,
                           std::function<QPushButton*(pinpad::hhp::THHPStatusForm&)> button) {
  actWhen(
      context,
      [button] {
        auto* w = ShownHHPWindow();
        return w && button(*w)->isVisible() && button(*w)->isEnabled();
      },
      [button] { button(*ShownHHPWindow())->click(); });
}

class PadFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    ex::PINDevice_Close(0);
    pinpad::test_support::ForgetLibraryState();
    pinpad::TheSensitiveCCStore().Clear();
    pad_.reset();
    penware::detail::ResetLibraryForTest();
    penware::test_support::unmapPorts();
  }

  // The pad on COM3, configured as `displayName`, with short limits (the customer's 2 s unless
  // told, the echo's 1 s).
  Pad& Plug(Pad::Options options, const std::string& displayName, int customerSeconds = 2) {
    pad_ = std::make_unique<Pad>(std::move(options));
    writtenBefore_ = penware::detail::BytesWrittenForTest();
    penware::test_support::mapPorts(pad_->linkPath().string());
    pinpad::WriteConfiguredDeviceName(displayName);
    SetLimits(displayName, customerSeconds, 1);
    return *pad_;
  }
  void SetLimits(const std::string& displayName, int customerSeconds, int echoSeconds) {
    const std::string key = pinpad::DeviceSettingsKey(displayName);
    platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout",
                             std::to_string(customerSeconds));
    platform::regWriteString(HKEY_CURRENT_USER, key, "Echo Timeout", std::to_string(echoSeconds));
  }
  Pad& pad() { return *pad_; }
  void Settle() { penware::test_support::settlePad(*pad_, writtenBefore_); }
  // The codes of the commands the pad received since the last clear.
  std::vector<uint16_t> Codes() {
    Settle();
    std::vector<uint16_t> codes;
    for (const auto& c : pad_->commands()) codes.push_back(c.code);
    return codes;
  }
  // The commands with `code` the pad received since the last clear, once it has taken in all.
  std::vector<Pad::Command> With(uint16_t code) {
    Settle();
    return pad_->commandsWith(code);
  }
  bool Received(uint16_t code) { return !With(code).empty(); }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  QObject context;

 private:
  std::unique_ptr<Pad> pad_;
  uint64_t writtenBefore_ = 0;
};

}  // namespace hhp_test
