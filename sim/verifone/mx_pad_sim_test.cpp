// The Mx pad simulator's own bytes: a file transfer whose chunks hold ETX, and an upload that
// stalls, read with a plain serial port and the link's receive buffer.
#include "sim/verifone/mx_pad_sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "pinpad/core/link/verifone_protocol.h"
#include "platform/pumping_wait.h"
#include "platform/serial_port.h"

namespace {

using pinpad::BuildFrame;

// Has to agree with the digit in KEL_SERIAL_COM5, the variable that leads this port to the
// simulator.
constexpr int kMxCom = 5;

// The fixture is the host's side: the port's callback feeds each byte to HandleReceivedChar and
// writes back the handshake byte it returns, if there is one. rcv is filled by that callback and
// read by exchange(), so both take the mutex.
class MxSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KEL_SERIAL_COM5", sim.linkPath().c_str(), 1);
    port.SetComNumber(kMxCom);
    port.SetBaud(115200);
    port.SetOnTriggerAvail([this](std::size_t count) {
      std::lock_guard lock(mutex);
      for (char c : port.ReadAvailable(count))
        if (auto reply = pinpad::HandleReceivedChar(rcv, c, false))
          port.PutString(std::string(1, *reply));
    });
    port.SetOpen(true);
  }
  void TearDown() override {
    // Closed here rather than left to the destructors: members are destroyed in reverse order, so
    // rcv and mutex, which the callback uses, would go before the port.
    port.SetOpen(false);
    unsetenv("KEL_SERIAL_COM5");
  }
  // Sends a frame and waits until the pad has answered it with `frames` frames.
  std::vector<std::string> exchange(const std::string& text, std::size_t frames) {
    {
      // Cleared before the frame is sent, so that a quick reply cannot be wiped and old frames are
      // not counted.
      std::lock_guard lock(mutex);
      rcv.ClearReceive();
    }
    port.PutString(BuildFrame(text));
    std::vector<std::string> got;
    platform::pumpingWait(
        [&] {
          std::lock_guard lock(mutex);
          // Rebuilt on each pass, so a finished frame still in Buffer is added once to those
          // already in Frames. After 5 seconds the frames received so far are returned and the
          // caller's comparison fails.
          got = rcv.Frames;
          if (rcv.FrameComplete()) got.push_back(rcv.Buffer);
          return got.size() >= frames;
        },
        5000, 1);
    return got;
  }

  sim::MxPadSim sim;
  platform::SerialPort port;
  std::mutex mutex;
  pinpad::RcvData rcv;
};

TEST_F(MxSimTest, ChunksHoldingEtxAreStoredWhole) {
  // 452 bytes, so it takes a full chunk of 450 and a last one of 2. The bytes are ETX, STX and
  // ACK, which would upset the framing if chunk data were not counted.
  const std::string file = std::string(450, '\x03') + "\x02\x06";
  EXPECT_EQ(exchange("SFL\x1C"
                     "a.jpg\x1C"
                     "452\x1C"
                     "0450\x1C"
                     "1",
                     1),
            std::vector<std::string>{BuildFrame("SFL\x1C"
                                                "1")});
  EXPECT_EQ(exchange("XDAT\x1CY04500001" + file.substr(0, 450), 1),
            std::vector<std::string>{BuildFrame("XDAT\x1C"
                                                "1")});
  // The last chunk brings two replies: one for the chunk, then the result of the whole file.
  EXPECT_EQ(exchange("XDAT\x1CN00020002" + file.substr(450), 2),
            (std::vector<std::string>{BuildFrame("XDAT\x1C"
                                                 "1"),
                                      BuildFrame("SFL\x1C"
                                                 "1")}));
  EXPECT_EQ(sim.files().at("a.jpg"), file);
  EXPECT_EQ(sim.chunkHeads(), (std::vector<std::string>{"Y04500001", "N00020002"}));

  // A chunk out of order spoils the file.
  exchange(
      "SFL\x1C"
      "b.jpg\x1C"
      "2\x1C"
      "0450\x1C"
      "1",
      1);
  // The size fits the announced 2 bytes; only the number is wrong, 0002 where a new transfer
  // expects 0001.
  EXPECT_EQ(exchange("XDAT\x1CN00020002ab", 2), (std::vector<std::string>{BuildFrame("XDAT\x1C"
                                                                                     "0"),
                                                                          BuildFrame("SFL\x1C"
                                                                                     "0")}));
  EXPECT_EQ(sim.files().count("b.jpg"), 0u);
}

TEST_F(MxSimTest, AStalledUploadSendsItsFirstBytesOnlyAndAResetDropsTheRest) {
  sim.setCustomerDelayMs(0);
  sim.sign(std::string(100, 'x'), 60);
  // The reply to "S00" is 17 characters plus STX, ETX and LRC, 20 bytes on the wire. The limit of
  // 25 therefore lets it through whole and cuts the first data frame after 5 bytes.
  sim.stallUploadAfter(20 + 5);
  const auto frames = exchange("S00", 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], BuildFrame("S0100100"
                                  "0060BL096"));
  EXPECT_TRUE(
      sim.link().waitUntil([&] { return sim.uploadBytesSent() == 25; }, std::chrono::seconds(5)));
  // With 0 frames asked for, exchange() returns at its first check; the wait below is what gives
  // the pad time to see the command.
  exchange("72", 0);
  EXPECT_TRUE(sim.link().waitUntil([&] { return sim.resets() == 1; }, std::chrono::seconds(5)));
}

}  // namespace
