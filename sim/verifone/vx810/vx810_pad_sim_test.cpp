// The Vx 810 simulator's own bytes, read with a plain serial port and the link's receive buffer.
#include "sim/verifone/vx810/vx810_pad_sim.h"

#include <gtest/gtest.h>

#include "sim/verifone/host_port_for_test.h"

namespace {

using Texts = std::vector<std::string>;

// The PIN and the tip are scripted together, and the code of the prompt picks which one is sent.
// Asking for the PIN again finds its script used up.
TEST(Vx810Sim, EachAnswerIsGivenOnceToThePromptOfItsKind) {
  sim::Vx810PadSim pad;
  sim::HostPortForTest host(6, pad.linkPath());
  // Set before the answers are scripted, since each takes the delay in force at that moment.
  pad.setCustomerDelayMs(0);
  pad.enterPin('A', "MAC12345", "0123456789ABCDEF", "SER000001");
  pad.enterTip(250);
  EXPECT_EQ(host.exchange("S700012.50\x1C;4506=1210?\x1CPLACEHOLDER", 1),
            Texts{"00AMAC123450123456789ABCDEFSER000001"});
  EXPECT_EQ(pad.screen(), "pin");
  // The literal is split after the FS because the digits of "100" would be read as part of the
  // escape.
  EXPECT_EQ(host.exchange("S21010.00\x1C"
                          "100\x1C",
                          1),
            Texts{"0025000"});
  // No second answer: the pad waits.
  EXPECT_EQ(host.exchange("S700012.50\x1C;4506=1210?\x1CPLACEHOLDER", 1, 300), Texts{});
}

TEST(Vx810Sim, AResetAbandonsAnAnswerUnderWay) {
  sim::Vx810PadSim pad;
  sim::HostPortForTest host(6, pad.linkPath());
  // At 400 ms the swipe is still pending when "S00" comes. The reset must drop it, so the second
  // exchange gets nothing either.
  pad.setCustomerDelayMs(400);
  pad.swipeCard(";4506=1210?");
  EXPECT_EQ(host.exchange("S20000", 1, 100), Texts{});
  EXPECT_EQ(host.exchange("S00", 1, 700), Texts{});
  EXPECT_EQ(pad.resets(), 1);
}

TEST(Vx810Sim, StandingRepliesAndWhatThePadShows) {
  sim::Vx810PadSim pad;
  sim::HostPortForTest host(6, pad.linkPath());
  pad.setSerialNo("SN0000042");
  const Texts serial = host.exchange("S95", 1);
  ASSERT_EQ(serial.size(), 1u);
  EXPECT_EQ(serial[0].substr(46), "SN0000042");  // positions 47 to 55
  EXPECT_EQ(host.exchange("S66request", 1), Texts{"00MACDATA1"});
  pad.setValidationStatus("05");
  EXPECT_EQ(host.exchange("S710...", 1), Texts{"05"});
  // "S09" gets an ACK but no reply frame, so there is no text to wait for; the wait below follows
  // the screen itself, which the pad's thread sets.
  host.exchange("S09APPROVED\x1CTHANK YOU", 0, 100);
  EXPECT_TRUE(pad.link().waitUntil([&] { return pad.screen() == "APPROVED|THANK YOU"; },
                                   std::chrono::seconds(3)));
}

}  // namespace
