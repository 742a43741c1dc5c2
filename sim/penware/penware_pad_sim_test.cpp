/*
 * Drives the simulated pad from the host's side: a serial port opens the pad's pseudo-terminal,
 * sends raw command bytes and checks what comes back. The fixture owns the port, while each test
 * makes its own pad and connects it with plug. Packets start with a little-endian code and length,
 * so 20 10 00 00 is command 0x1020 without payload.
 */
#include "sim/penware/penware_pad_sim.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "platform/serial_port.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// A host port on the pad, driven byte by byte.
class PadSimTest : public testing::Test {
 protected:
  void plug(PenWarePadSim& pad, int baud, bool handshake) {
    // The link path survives unplug and plugIn while the pseudo-terminal behind it is replaced, so
    // a reopened port finds the pad again.
    setenv("KEL_SERIAL_COM6", pad.linkPath().c_str(), 1);
    port.SetComNumber(6);
    port.SetBaud(baud);
    port.SetHandshake(handshake);
    port.SetOpen(true);
  }
  void TearDown() override {
    port.SetOpen(false);
    unsetenv("KEL_SERIAL_COM6");
  }
  std::string exchange(std::string_view bytes, size_t expect,
                       std::chrono::milliseconds limit = 1000ms) {
    port.PutString(bytes);
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    // Ends at the expected count or at the limit, so a test that expects silence waits the full
    // limit, and the result can be longer than `expect`.
    while (got.size() < expect && std::chrono::steady_clock::now() < end) {
      port.WaitForInput(10ms);
      got += port.ReadAvailable();
    }
    return got;
  }
  platform::SerialPort port;
};

TEST_F(PadSimTest, ACommandSetPadAnswersOnlyAtItsOwnRateAndHandshake) {
  PenWarePadSim pad({.model = 3000, .baud = 19200});
  plug(pad, 9600, true);
  EXPECT_EQ(exchange(std::string("\x20\x10\x00\x00", 4), 2, 300ms), "");
  port.SetBaud(19200);
  port.SetHandshake(false);
  EXPECT_EQ(exchange(std::string("\x20\x10\x00\x00", 4), 2, 300ms), "");
  port.SetHandshake(true);
  EXPECT_EQ(toHex(exchange(std::string("\x20\x10\x00\x00", 4), 2)), "34 12");
  // The count 0B 00 is 11, the length of the name; with its own two bytes the reply is 13.
  EXPECT_EQ(exchange(std::string("\x29\x10\x00\x00", 4), 13),
            std::string("\x0B\x00SIGPAD 3100", 13));
  ASSERT_EQ(pad.commands().size(), 2u);
  EXPECT_EQ(pad.commands()[1].code, 0x1029);
}

TEST_F(PadSimTest, TheBaudChangeTakesEffectAtTheCommit) {
  PenWarePadSim pad({.model = 3000});
  plug(pad, 9600, true);
  EXPECT_EQ(toHex(exchange(std::string("\x20\x12\x02\x00\x07\x00", 6), 1)), "01");  // 57600
  EXPECT_EQ(pad.baud(), 9600);
  port.PutString(std::string("\x21\x12\x02\x00\x07\x00", 6));
  // The host may switch only once the pad has, or its next command would arrive at the wrong rate
  // and go unanswered.
  ASSERT_TRUE(pad.waitUntil([&] { return pad.baud() == 57600; }, 2000ms));
  port.SetBaud(57600);
  EXPECT_EQ(toHex(exchange(std::string("\x20\x10\x00\x00", 4), 2)), "34 12");
}

TEST_F(PadSimTest, OlderPadsEchoByteCommandsAndModel100AnswersTheWakeUpPulse) {
  PenWarePadSim pad({.model = 100});
  plug(pad, 9600, false);
  std::this_thread::sleep_for(60ms);
  port.FlushInput();
  port.FlushOutput();
  ASSERT_TRUE(port.WaitForInput(1000ms));
  EXPECT_EQ(port.ReadAvailable(), "P");
  EXPECT_EQ(toHex(exchange("\xC0", 1)), "C0");
  pad.penStrokes({{{10, 20}, {11, 21}}});
  // One echo byte plus 15 for two pen-down points and one pen-up, five bytes each.
  EXPECT_EQ(exchange("\xC1", 16).size(), 16u);  // the echo, then three packets
}

TEST_F(PadSimTest, Model2000IdentifiesItselfAndHasAFramedDisplayBlock) {
  PenWarePadSim pad({.model = 2000});
  plug(pad, 9600, true);
  EXPECT_EQ(exchange("\xE5", 13), "\xE5PW2000 v1.00");
  const std::string text("\xE7\x0B\x00\x01\x00\x04\x00\x14\x00\x03OK", 12);
  EXPECT_EQ(toHex(exchange(text, 1)), "E7");
  ASSERT_EQ(pad.commandsWith(0xE7).size(), 1u);
  // The command byte becomes the code, so the payload is the eleven bytes after it.
  EXPECT_EQ(pad.commandsWith(0xE7)[0].payload, text.substr(1));
}

TEST_F(PadSimTest, MisbehavingPads) {
  PenWarePadSim pad({.model = 3000});
  plug(pad, 9600, true);
  pad.setBehaviour(PenWarePadSim::Behaviour::StopsMidReply);
  // Half of the 13-byte reply, rounded down.
  EXPECT_EQ(exchange(std::string("\x29\x10\x00\x00", 4), 13, 300ms).size(), 6u);
  pad.setBehaviour(PenWarePadSim::Behaviour::Silent);
  EXPECT_EQ(exchange(std::string("\x20\x10\x00\x00", 4), 2, 300ms), "");
  pad.setBehaviour(PenWarePadSim::Behaviour::Garbage);
  EXPECT_GE(exchange("", 200, 1000ms).size(), 200u);  // noise without being asked
}

TEST_F(PadSimTest, UnpluggedAndBack) {
  PenWarePadSim pad({.model = 3000});
  plug(pad, 9600, true);
  pad.unplug();
  ASSERT_TRUE(pad.waitUntil([&] { return port.LastError().has_value(); }, 2000ms));
  // The open port still belongs to the pseudo-terminal that unplug closed; plugIn makes a new one.
  port.SetOpen(false);
  pad.plugIn();
  port.SetOpen(true);
  EXPECT_EQ(toHex(exchange(std::string("\x20\x10\x00\x00", 4), 2)), "34 12");
}

}  // namespace
}  // namespace sim
