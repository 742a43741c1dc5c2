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
#include "pinpad/penware/link/pw_link.h"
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

// Waits until `pad` has read and handled every byte the library's link wrote since its count
// stood at `writtenBefore`; bytes lost to an unplugged pad end the wait at its guard.
inline void settlePad(sim::PenWarePadSim& pad, uint64_t writtenBefore) {
  pad.waitHeard(detail::BytesWrittenForTest() - writtenBefore, std::chrono::seconds(5));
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
    writtenBefore_ = detail::BytesWrittenForTest();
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
  // Waits until the pad has read and handled every byte the library wrote to it so far.
  void settle() { settlePad(*pad_, writtenBefore_); }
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
  uint64_t writtenBefore_ = 0;  // the link's count of written bytes when the pad was plugged
};

}  // namespace penware::test_support
