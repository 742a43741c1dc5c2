#pragma once
// Test support for the serial link and the generic status window: a small device class over the
// link with a few commands, a pad simulator mapped to a COM port, and a way to act on the status
// window while an operation runs inside it.
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/test_helpers/serial_test_pad_device.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/link/verifone_serial_device.h"
#include "platform/clock.h"
#include "platform/pumping_wait.h"
#include "sim/verifone/verifone_pad_sim.h"

namespace pinpad_test {

// Makes the tick run faster for the life of the object.
struct FastTicks {
  explicit FastTicks(double factor) { platform::setTickScaleForTest(factor); }
  ~FastTicks() { platform::setTickScaleForTest(1.0); }
};

// True while the library's serial device waits for a reply, that is once its command went out and
// was acknowledged: an operator's key from then on ends the wait, never the send itself.
inline bool deviceAwaitsReply() {
  auto* link = dynamic_cast<pinpad::VeriFoneSerialDevice*>(pinpad::Library().CurrentPINPad.get());
  return link && link->WithReceive([](pinpad::RcvData& r) { return r.WaitsRunning > 0; });
}

// A pad simulator on a pseudo-terminal behind COM kTestCom.
class PadOnPort {
 public:
  PadOnPort() { setenv(variable().c_str(), pad.linkPath().c_str(), 1); }
  ~PadOnPort() { unsetenv(variable().c_str()); }
  static std::string variable() { return "KEL_SERIAL_COM" + std::to_string(kTestCom); }

  std::string toDevice() { return pad.device().bytes(sim::PtyDevice::Direction::ToDevice); }
  std::string toHost() { return pad.device().bytes(sim::PtyDevice::Direction::ToHost); }

  sim::VeriFonePadSim pad;
};

}  // namespace pinpad_test
