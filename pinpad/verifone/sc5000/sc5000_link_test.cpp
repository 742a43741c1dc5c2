// The SC 5000's line against its simulator on a pseudo-terminal: retries, EOT, refused and
// damaged frames, cancel, a silent pad and a pulled plug.
#include "pinpad/verifone/sc5000/sc5000_link.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pinpad/verifone/sc5000/sc5000_protocol.h"
#include "platform/clock.h"
#include "sim/verifone/sc5000/sc5000_pad_sim.h"

namespace {

using namespace pinpad::sc5000;
using namespace std::chrono_literals;

constexpr int kCom = 4;

class SC5000LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable's name ends in the number kCom holds, so a change of kCom must also change this
    // name and the one TearDown unsets.
    setenv("KEL_SERIAL_COM4", pad.linkPath().c_str(), 1);
    link.SetComNumber(kCom);
  }
  void TearDown() override {
    link.Close();
    // The scale is process-wide and one test raises it; without this reset the tests after it
    // would run on the fast clock.
    platform::setTickScaleForTest(1);
    unsetenv("KEL_SERIAL_COM4");
  }
  // The host's writes as the pad saw them: frames' texts and bare EOTs, in order.
  int eots() { return pad.link().eotsReceived(); }

  // Declared before the link, so the link is destroyed, and its port closed, while the pad still
  // exists.
  sim::SC5000PadSim pad;
  SC5000Link link;
  const SC5000Link::Cancelled never = [] { return false; };
};

TEST_F(SC5000LinkTest, AnAcknowledgedCommandAndItsReply) {
  pad.setSerialNo("654321");
  ASSERT_TRUE(link.SendFrameWithRetry(SerialNoCommand(), true, never));  // opens the port
  ASSERT_TRUE(link.WaitForFrame(3000, never));
  EXPECT_EQ(ReadSerialNo(link.FrameText().view()), "654321");
  EXPECT_EQ(pad.commands(), std::vector<std::string>{"S95"});
  EXPECT_EQ(eots(), 0);
}

// The first copy meets a NAK and the second an ACK, so the pad has seen "S01" twice, and a send
// that succeeded in the end sends no EOT.
TEST_F(SC5000LinkTest, ARefusedCopyIsSentAgainAndTheNextAckCounts) {
  pad.link().nakNextFrames(1);
  EXPECT_TRUE(link.SendFrameWithRetry(IdleCommand(), true, never));
  EXPECT_EQ(pad.commands(), (std::vector<std::string>{"S01", "S01"}));
  EXPECT_EQ(eots(), 0);
}

TEST_F(SC5000LinkTest, APadThatRefusesEverythingGetsFourCopiesAndAnEot) {
  // 100 is far above kMaxTries, so the sender's own limit ends the tries and not the pad.
  pad.link().nakNextFrames(100);
  EXPECT_FALSE(link.SendFrameWithRetry(IdleCommand(), true, never));
  // Nothing answers a bare EOT, so the send can return before the pad has read it; hence a wait
  // and not a direct check.
  EXPECT_TRUE(pad.link().waitUntil([&] { return eots() == 1; }, 3s));
  EXPECT_EQ(pad.commands().size(), 4u);
}

TEST_F(SC5000LinkTest, ASilentPadGetsFourCopiesEachWaitedForThenAnEot) {
  pad.link().setSilent(true);
  platform::setTickScaleForTest(20);  // 4 x 2000 ms of line time
  const uint32_t start = platform::tickCount();
  EXPECT_FALSE(link.SendFrameWithRetry(IdleCommand(), true, never));
  EXPECT_GE(platform::tickCount() - start, 4 * kAckWaitMs);
  EXPECT_TRUE(pad.link().waitUntil([&] { return eots() == 1; }, 3s));
  EXPECT_EQ(pad.commands().size(), 4u);
}

TEST_F(SC5000LinkTest, WithoutAckAwaitedTheFirstWriteIsTheOutcome) {
  pad.link().setSilent(true);
  EXPECT_TRUE(link.SendFrameWithRetry(DisplayResponseCommand(1, "001", "00"), false, never));
  EXPECT_TRUE(pad.link().waitUntil([&] { return pad.commands().size() == 1; }, 3s));
  EXPECT_EQ(eots(), 0);
}

// Cancel is asked before the first write, so no copy goes out, yet the send still counts as failed
// and closes with its EOT.
TEST_F(SC5000LinkTest, CancelledBeforehandWritesOnlyTheEot) {
  EXPECT_FALSE(link.SendFrameWithRetry(IdleCommand(), true, [] { return true; }));
  EXPECT_TRUE(pad.link().waitUntil([&] { return eots() == 1; }, 3s));
  EXPECT_TRUE(pad.commands().empty());
}

TEST_F(SC5000LinkTest, ADamagedReplyIsRefusedAndNeverRead) {
  // With a resend allowed, the pad would repeat the reply intact and the wait below would succeed.
  pad.link().setMaxResends(0);  // the pad gives up after the refusal
  pad.damageNextReply();
  pad.setValidationStatus("00");
  ASSERT_TRUE(link.SendFrameWithRetry("S71...", true, never));
  EXPECT_FALSE(link.WaitForFrame(1000, never));
  EXPECT_EQ(pad.link().naksReceived(), 1);
  EXPECT_EQ(link.FrameText().view(), "");
}

TEST_F(SC5000LinkTest, ADamagedReplySentAgainIntactIsRead) {
  pad.damageNextReply();
  pad.setValidationStatus("00");
  ASSERT_TRUE(link.SendFrameWithRetry("S71...", true, never));
  ASSERT_TRUE(link.WaitForFrame(3000, never));
  EXPECT_EQ(link.FrameText().view(), "00");
  EXPECT_EQ(pad.link().naksReceived(), 1);
}

TEST_F(SC5000LinkTest, TheWaitEndsOnCancelAndOnAPulledPlug) {
  pad.enterPin('A', "MAC12345", "0123456789ABCDEF", "SER001");
  // The delay is as long as the waits' limit, so no reply can end the first wait before its cancel
  // does.
  pad.setCustomerDelayMs(60000);
  ASSERT_TRUE(
      link.SendFrameWithRetry(PinEntryCommand(1, 0, "1.00", "01", "4506=1210"), true, never));
  const uint32_t start = platform::tickCount();
  int checks = 0;
  // The 51st check cancels. Ending within 5000 ms shows that the cancel stopped the wait and not
  // its 60000 ms limit.
  EXPECT_FALSE(link.WaitForFrame(60000, [&] { return ++checks > 50; }));
  EXPECT_LT(platform::tickCount() - start, 5000u);

  pad.link().unplug();
  EXPECT_FALSE(link.WaitForFrame(60000, never));
  // `start` is still the time before the cancelled wait, so the 10000 ms cover both waits
  // together.
  EXPECT_LT(platform::tickCount() - start, 10000u);
  EXPECT_TRUE(link.LinkDown());
  // The next command finds no pad: refused without a wait, and no EOT reaches anybody.
  EXPECT_FALSE(link.SendFrameWithRetry(IdleCommand(), true, never));
}

}  // namespace
