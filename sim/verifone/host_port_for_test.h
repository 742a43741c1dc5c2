#pragma once
// The host side of a VeriFone-framed pad simulator, for the simulators' own tests: a plain serial
// port and the link's receive buffer, which acknowledges good frames and refuses bad ones.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "pinpad/core/link/verifone_protocol.h"
#include "platform/pumping_wait.h"
#include "platform/serial_port.h"

namespace sim {

class HostPortForTest {
 public:
  // Opens COM `com` on `device` (the simulator's link path).
  HostPortForTest(int com, const std::string& device)
      : env_("KEL_SERIAL_COM" + std::to_string(com)) {
    setenv(env_.c_str(), device.c_str(), 1);
    port_.SetComNumber(com);
    port_.SetOnTriggerAvail([this](std::size_t count) {
      std::lock_guard lock(mutex_);
      for (char c : port_.ReadAvailable(count)) {
        if (auto reply = pinpad::HandleReceivedChar(rcv_, c, false)) {
          if (*reply == '\x15') ++naksSent_;
          port_.PutString(std::string(1, *reply));
        }
      }
    });
    port_.SetOpen(true);
  }
  ~HostPortForTest() {
    port_.SetOpen(false);
    unsetenv(env_.c_str());
  }

  // Sends the text framed and returns the good frames' texts received within `waitMs`, once
  // `frames` have come (or what came by then).
  std::vector<std::string> exchange(const std::string& text, std::size_t frames,
                                    uint32_t waitMs = 3000) {
    {
      std::lock_guard lock(mutex_);
      rcv_.ClearReceive();
    }
    port_.PutString(pinpad::BuildFrame(text));
    std::vector<std::string> got;
    platform::pumpingWait(
        [&] {
          std::lock_guard lock(mutex_);
          got.clear();
          for (const std::string& f : rcv_.Frames) got.push_back(f.substr(1, f.size() - 3));
          if (rcv_.FrameComplete()) got.push_back(rcv_.ExtractRaw());
          return got.size() >= frames;
        },
        waitMs, 1);
    return got;
  }
  int naksSent() {
    std::lock_guard lock(mutex_);
    return naksSent_;
  }

 private:
  std::string env_;
  platform::SerialPort port_;
  std::mutex mutex_;
  pinpad::RcvData rcv_;
  int naksSent_ = 0;
};

}  // namespace sim
