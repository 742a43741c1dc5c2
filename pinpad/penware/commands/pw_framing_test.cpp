/*
 * Runs the framing functions against a test pad and compares the bytes it received, the values
 * returned and the time taken. Each test connects the model it needs, and answers are scripted by
 * command code before the command is sent. Where a read must be cut short, a second thread
 * trickles bytes, cancels or unplugs while the test thread is blocked in the call.
 */
#include "pinpad/penware/commands/pw_framing.h"

#include <gtest/gtest.h>
#include <thread>

#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class PwFramingTest : public test_support::PadTest {};

TEST_F(PwFramingTest, FieldWritersAndTheModelGateOfCommandPackets) {
  connect({.model = 2000});
  EXPECT_EQ(PwSendCommand(0x32, 0x40, 0), 0);  // a byte-command pad: nothing sent
  EXPECT_EQ(PwPutHeader(0x32, 0x40, 0), 1);    // no model check
  EXPECT_EQ(PwPutLong(0x12345678), 1);
  EXPECT_EQ(PwPutCountedText("Hi"), 1);
  const uint8_t raw[] = {1, 2};
  EXPECT_EQ(PwSendBlock(raw, 2), 1);
  EXPECT_EQ(PwSendBytes(raw, 2), 2u);
  EXPECT_EQ(wire(), "40 32 00 00 78 56 34 12 02 00 48 69 02 00 01 02 01 02");
}

TEST_F(PwFramingTest, ACountedReplyLongerThanTheBufferIsReadWhole) {
  connect({.model = 3000});
  // The explicit length of 10 is needed because the count's high byte is zero and would end a
  // plain C string.
  pad().scriptAnswer(0x1021, std::string("\x08\x00"
                                         "ABCDEFGH",
                                         10));
  EXPECT_EQ(PwSendCommand(0x10, 0x21, 0), 1);
  uint8_t buffer[4];
  EXPECT_EQ(PwReadReply(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "ABCD");
  // The next command starts with an empty input.
  EXPECT_EQ(PwSendCommand(0x10, 0x20, 0), 1);
  uint16_t word = 0;
  // Had EFGH stayed in the input, this word would read 0x4645.
  EXPECT_EQ(PwGetWord(&word), 1);
  EXPECT_EQ(word, 0x1234);
}

TEST_F(PwFramingTest, RepliesThatStopOrTrickleEndAtTheirLimit) {
  connect({.model = 3000});
  PwSetReadTimeout(300);
  pad().scriptAnswer(0x1021, std::string("\x10\x00"
                                         "ABC",
                                         5));
  PwSendCommand(0x10, 0x21, 0);
  uint8_t buffer[32];
  // 3 of the 16 bytes announced: no reply, and nothing of it kept.
  EXPECT_EQ(PwReadReply(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), std::string(3, '\0'));
  EXPECT_EQ(PwTakeError(), kErrorBadReply);

  // A count of 10, then a byte every 150 ms: each byte comes within the read time-out, the reply
  // as a whole does not.
  PwSetReadTimeout(1000);
  PwSendCommand(0x10, 0x00, 0);  // answered with one byte: take it away
  uint8_t b;
  PwReadByte(&b);
  std::thread trickle([&] {
    pad().device().send(std::string("\x0A\x00", 2));
    // Ten bytes need 1500 ms. The reply's limit is at most 1000 + 2 * 83 ms after the count, even
    // at the lowest baud rate reckoned with, so the read gives up before the last byte.
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(150ms);
      pad().device().send("x");
    }
  });
  const auto start = Clock::now();
  EXPECT_EQ(PwReadReply(buffer, sizeof buffer), 0);
  EXPECT_LT(Clock::now() - start, 1400ms);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), std::string(10, '\0'));
  EXPECT_EQ(PwTakeError(), kErrorBadReply);
  // The thread goes on sending after the read has given up, and it uses the fixture's pad, so it
  // must end before the test does.
  trickle.join();
}

TEST_F(PwFramingTest, RetriedRepliesEndAtACancelOrAHangUp) {
  connect({.model = 3000});
  pad().scriptAnswer(0x1021, std::string("\x00\x00", 2));
  PwSendCommand(0x10, 0x21, 0);
  uint8_t buffer[8];
  EXPECT_EQ(PwReadReplyRetry(buffer, sizeof buffer, 5), 0);  // a count of 0

  std::thread cancel([] {
    std::this_thread::sleep_for(200ms);
    ++detail::State().cancelCount;
  });
  auto start = Clock::now();
  // The cancel falls into the first try of 1000 ms; one more try follows, which makes about 2 s
  // instead of 600.
  EXPECT_EQ(PwReadReplyRetry(buffer, sizeof buffer, 600), 0);  // nothing ever comes
  EXPECT_LT(Clock::now() - start, 4s);
  cancel.join();

  std::thread pull([&] {
    std::this_thread::sleep_for(200ms);
    pad().unplug();
  });
  start = Clock::now();
  // The cancel above is already in the starting count, so here it is the unplugging that ends the
  // tries.
  EXPECT_EQ(PwReadReplyRetry(buffer, sizeof buffer, 600), 0);
  EXPECT_LT(Clock::now() - start, 4s);
  pull.join();
}

TEST_F(PwFramingTest, ByteCommandsCheckTheirEcho) {
  connect({.model = 2000});
  EXPECT_EQ(PwByteCommand(0xE4), 1);
  // The scripted zero byte arrives in place of the echo, so the command counts as failed.
  pad().scriptAnswer(0xE4, std::string(1, '\0'));
  EXPECT_EQ(PwByteCommand(0xE4), 0);
  const uint8_t track = 2;
  pad().swipeCard("", "TRACK2", "");
  EXPECT_EQ(PwByteCommandData(0xE6, &track, 1), 1);
  uint8_t buffer[4] = {};
  EXPECT_EQ(PwReadReply2000(buffer, sizeof buffer), 4);  // the rest dropped
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "TRAC");
  EXPECT_EQ(PwBeginByteCommand(), 1);
  PwEndByteCommand();
  // Pen input is off, so the bracket adds no bytes of its own.
  EXPECT_EQ(wire(), "E4 E4 E6 02");
  detail::ResetLibraryForTest();
  EXPECT_EQ(PwBeginByteCommand(), 0);  // not connected
}

}  // namespace
}  // namespace penware
