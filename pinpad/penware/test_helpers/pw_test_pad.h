#pragma once
// The PenWare library's tests against the pad simulator: a pad on COM3 (every other port from
// COM1 to COM9 missing), the library put back as new after each test, and the bytes on the wire.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/test_helpers/recording_notifier.h"
#include "sim/penware/penware_pad_sim.h"
#include "sim/support/pty_device.h"

namespace penware::test_support {

inline constexpr uint16_t kPadPort = 3;

// Maps COM1..COM9: `port` to the pad, every other one to a path that does not exist.
inline void mapPorts(const std::string& padLink, uint16_t port = kPadPort) {
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "KEL_SERIAL_COM" + std::to_string(n);
    setenv(name.c_str(), n == port ? padLink.c_str() : "/nonexistent/penware/port", 1);
  }
}

inline void unmapPorts() {
  for (int n = 1; n <= 9; ++n) unsetenv(("KEL_SERIAL_COM" + std::to_string(n)).c_str());
}

class PadTest : public testing::Test {
 protected:
  void TearDown() override {
    detail::ResetLibraryForTest();
    unmapPorts();
  }
  // A pad of the options on COM3, found with the detection state of its model.
  sim::PenWarePadSim& plug(sim::PenWarePadSim::Options options) {
    pad_ = std::make_unique<sim::PenWarePadSim>(std::move(options));
    mapPorts(pad_->linkPath().string());
    return *pad_;
  }
  void connect(sim::PenWarePadSim::Options options) {
    const int model = options.model;
    plug(std::move(options));
    PwSetPort(kPadPort);
    PwSetDetectState(model);
    if (model == 3000) PwSetConfiguredBaud(9600);
    ASSERT_EQ(PwDetectModel(), 1) << "no pad of model " << model;
    ASSERT_EQ(PwGetModel(), model);
    settle();
    pad_->clearRecords();
  }
  // Waits until the pad has taken in everything sent so far.
  void settle() { pad_->waitIdle(std::chrono::milliseconds(30), std::chrono::seconds(3)); }
  // Forgets what the pad has heard so far.
  void clearWire() {
    settle();
    pad_->clearRecords();
  }
  sim::PenWarePadSim& pad() { return *pad_; }
  // The bytes the pad heard since the last clear, as hex.
  std::string wire() {
    settle();
    return sim::toHex(pad_->received());
  }

 private:
  std::unique_ptr<sim::PenWarePadSim> pad_;
};

}  // namespace penware::test_support
