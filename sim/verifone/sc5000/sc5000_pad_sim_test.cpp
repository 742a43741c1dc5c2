// The SC 5000 simulator's own bytes, read with a plain serial port and the link's receive buffer.
#include "sim/verifone/sc5000/sc5000_pad_sim.h"

#include <gtest/gtest.h>

#include "sim/verifone/host_port_for_test.h"

namespace {

using Texts = std::vector<std::string>;

TEST(SC5000Sim, TheCustomerAnswersThePinEntryOnceWithAnyStatus) {
  sim::SC5000PadSim pad;
  sim::HostPortForTest host(8, pad.linkPath());
  pad.setCustomerDelayMs(0);
  pad.enterPin('A', "MAC12345", "0123456789ABCDEF", "SER001", "125");
  const std::string pin =
      "S70001.00\x1C"
      "01\x1C;4506=1210?";
  EXPECT_EQ(host.exchange(pin, 1), Texts{"00AMAC123450123456789ABCDEFSER001125"});
  // A whole reply text replaces the built one, so a bare status goes out without account, MAC or
  // PIN block.
  pad.answerPin("06");
  EXPECT_EQ(host.exchange(pin, 1), Texts{"06"});
  EXPECT_EQ(host.exchange(pin, 1, 300), Texts{});  // no answer: the pad waits
  EXPECT_EQ(pad.screen(), "pin");
}

TEST(SC5000Sim, TheCancelCommandAbandonsTheAnswerUnderWay) {
  sim::SC5000PadSim pad;
  sim::HostPortForTest host(8, pad.linkPath());
  pad.setCustomerDelayMs(400);
  pad.swipeCard(";4506=1210?");
  // The answer is due after 400 ms, so the 100 ms look finds nothing and the answer is still
  // pending when the cancel arrives.
  EXPECT_EQ(host.exchange("S20000", 1, 100), Texts{});
  // 700 ms outlasts the rest of the 400 ms delay; an answer that had not been dropped would show
  // up here.
  EXPECT_EQ(host.exchange("03", 1, 700), Texts{});
  EXPECT_EQ(pad.cancels(), 1);
  EXPECT_EQ(pad.screen(), "idle");
}

TEST(SC5000Sim, ADamagedReplyIsSentAgainIntactAfterTheNak) {
  sim::SC5000PadSim pad;
  sim::HostPortForTest host(8, pad.linkPath());
  pad.damageNextReply();
  EXPECT_EQ(host.exchange("S66request", 1), Texts{"00MACDATA1"});
  // The single NAK is the host's for the damaged copy. badFrames() counts frames damaged on their
  // way to the pad, so it stays 0.
  EXPECT_EQ(host.naksSent(), 1);
  EXPECT_EQ(pad.link().badFrames(), 0);
}

TEST(SC5000Sim, WhatThePadShows) {
  sim::SC5000PadSim pad;
  sim::HostPortForTest host(8, pad.linkPath());
  host.exchange(
      "S090001\x1C"
      "00",
      0, 100);
  // The command is handled on the pad's thread, so the screen is polled rather than read once.
  EXPECT_TRUE(
      pad.link().waitUntil([&] { return pad.screen() == "001|00"; }, std::chrono::seconds(3)));
  // "S02", the language digit "0", then the six characters expected on the screen.
  host.exchange("S020007012", 0, 100);
  EXPECT_TRUE(
      pad.link().waitUntil([&] { return pad.screen() == "007012"; }, std::chrono::seconds(3)));
  host.exchange("S01", 0, 100);
  EXPECT_TRUE(
      pad.link().waitUntil([&] { return pad.screen() == "idle"; }, std::chrono::seconds(3)));
}

}  // namespace
