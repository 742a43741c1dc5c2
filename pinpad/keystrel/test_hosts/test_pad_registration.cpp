// Built only into libKeystrelTestPad.so, the tests' variant of the library: the test device class
// over the serial link serves the VeriFone Mx 850 (COM 7), so an outside host can run a
// status-window operation against the pad simulator.
#include <memory>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/test_helpers/serial_test_pad_device.h"

namespace {

const bool g_registered = [] {
  pinpad::RegisterDeviceClass(pinpad::kVeriFoneMx850,
                              [] { return std::make_unique<pinpad_test::SerialTestPad>(); });
  return true;
}();

}  // namespace
