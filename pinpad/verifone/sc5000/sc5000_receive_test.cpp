/*
 * Feeds bytes one at a time into the pad's receive buffer and checks what it answers, which flags
 * it sets and which text it offers as the reply. One helper builds a correct frame, which the
 * tests then cut, damage or mix with noise and handshakes; the other collects the answers in
 * order. An empty answer string therefore means that nothing would go back to the pad.
 */
#include "pinpad/verifone/sc5000/sc5000_receive.h"

#include <gtest/gtest.h>

namespace {

using pinpad::sc5000::TRcvData;
using namespace std::string_literals;

constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06', NAK = '\x15';

std::string frame(const std::string& text) {
  std::string f = STX + text + ETX;
  // Starts at 1 to leave out the STX, and takes in the ETX: for "00" the LRC is 0x30 ^ 0x30 ^ 0x03
  // = 0x03.
  char lrc = 0;
  for (std::size_t i = 1; i < f.size(); ++i) lrc ^= f[i];
  return f + lrc;
}

// Feeds the bytes and returns what the window answered, in order.
std::string feed(TRcvData& rcv, const std::string& bytes) {
  std::string answers;
  for (char c : bytes)
    if (auto a = rcv.Receive(c)) answers += *a;
  return answers;
}

TEST(SC5000Receive, AGoodFrameIsAcknowledgedOnceItsLrcArrives) {
  TRcvData rcv;
  // Split after the FS, since "\x1C" followed directly by "12" would be read as one longer hex
  // escape.
  const std::string f = frame(
      "00A\x1C"
      "12");
  EXPECT_EQ(feed(rcv, f.substr(0, f.size() - 1)), "");
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(feed(rcv, f.substr(f.size() - 1)), std::string(1, ACK));
  EXPECT_TRUE(rcv.FrameComplete());
  EXPECT_EQ(rcv.FrameText().view(), "00A12");  // field separators are not printable
}

TEST(SC5000Receive, ABadFrameIsRefusedAndNeverReadTheResentOneIs) {
  TRcvData rcv;
  std::string bad = frame("00MAC12345");
  // One flipped bit in the LRC is enough for a refusal.
  bad.back() ^= 0x40;
  EXPECT_EQ(feed(rcv, bad), std::string(1, NAK));
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.FrameText().view(), "");  // discarded, not even as a partial status
  EXPECT_EQ(feed(rcv, frame("00MAC12345")), std::string(1, ACK));
  EXPECT_EQ(rcv.FrameText().view(), "00MAC12345");
}

TEST(SC5000Receive, AnLrcWithTheValueOfAckOrNakEndsItsFrame) {
  // "0050": the XOR of 0, 0, 5, 0 and ETX is 0x06; "00FP" gives 0x15.
  for (const std::string& text : {"0050"s, "00FP"s}) {
    TRcvData rcv;
    const std::string f = frame(text);
    ASSERT_TRUE(f.back() == ACK || f.back() == NAK) << text;
    EXPECT_EQ(feed(rcv, f), std::string(1, ACK)) << text;
    EXPECT_TRUE(rcv.FrameComplete()) << text;
    EXPECT_FALSE(rcv.AckReceived() || rcv.NakReceived()) << text;
    EXPECT_EQ(rcv.FrameText().view(), text);
  }
}

TEST(SC5000Receive, HandshakesSetTheirFlagsAlsoInsideAFrameAndAreNotStored) {
  TRcvData rcv;
  EXPECT_EQ(feed(rcv, std::string(1, ACK)), "");
  EXPECT_TRUE(rcv.AckReceived());
  EXPECT_FALSE(rcv.NakReceived());
  std::string f = frame("0012");
  // The NAK goes in after the LRC was worked out, so the ACK below shows that a handshake inside a
  // frame does not count towards the LRC.
  f.insert(2, 1, NAK);
  EXPECT_EQ(feed(rcv, f), std::string(1, ACK));
  EXPECT_TRUE(rcv.NakReceived());
  EXPECT_EQ(rcv.FrameText().view(), "0012");
  rcv.Clear();
  EXPECT_FALSE(rcv.AckReceived() || rcv.NakReceived() || rcv.FrameComplete());
  EXPECT_EQ(rcv.FrameText().view(), "");
}

TEST(SC5000Receive, TheFirstGoodFrameStaysTheReplyLaterOnesAreStillAcknowledged) {
  TRcvData rcv;
  // Line noise before the reply is not part of it.
  EXPECT_EQ(feed(rcv, "xy" + frame("00FIRST") + frame("00FIRST") + frame("05OTHER")),
            "\x06\x06\x06");
  EXPECT_EQ(rcv.FrameText().view(), "00FIRST");
}

TEST(SC5000Receive, WithoutAFrameTheTextIsWhatArrivedSoFar) {
  TRcvData rcv;
  // No ETX comes, so the frame stays under way and its two characters are readable as a bare
  // status.
  feed(rcv,
       "\x02"
       "05");
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.FrameText().view(), "05");
}

TEST(SC5000Receive, AnEndlessFrameIsNeitherAcknowledgedNorKept) {
  TRcvData rcv;
  // 100000 characters are far beyond the 1024 allowed for a frame, so even its ETX and the wrong
  // LRC after it draw no NAK.
  std::string flood = "\x02" + std::string(100000, 'A') + "\x03" + "x";
  EXPECT_EQ(feed(rcv, flood), "");
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_LE(rcv.FrameText().size(), 8192u);
  // The next frame is read normally.
  EXPECT_EQ(feed(rcv, frame("00")), std::string(1, ACK));
  EXPECT_EQ(rcv.FrameText().view(), "00");
}

}  // namespace
