#include "pinpad/core/link/verifone_protocol.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace pinpad;
using namespace std::string_literals;

// Feeds bytes one by one, as the port's receive handler does, and returns what the link writes
// back. `filteredFrom`/`filteredTo` mark a range of byte indexes as filtered.
std::string feed(RcvData& rcv, std::string_view bytes, uint32_t now = 1000,
                 std::size_t filteredFrom = 0, std::size_t filteredTo = 0) {
  std::string replies;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bool filtered = i >= filteredFrom && i < filteredTo;
    if (auto r = HandleReceivedChar(rcv, bytes[i], filtered, now)) replies += *r;
  }
  return replies;
}

TEST(VeriFoneProtocol, ControlCharacters) {
  EXPECT_EQ(STX, '\x02');
  EXPECT_EQ(ETX, '\x03');
  EXPECT_EQ(EOT, '\x04');
  EXPECT_EQ(ACK, '\x06');
  EXPECT_EQ(NAK, '\x15');
  EXPECT_EQ(FS, '\x1C');
}

TEST(VeriFoneProtocol, ComputeLRCIsTheXorAfterTheFirstByte) {
  struct Case {
    std::string packet;
    char lrc;
  } cases[] = {
      {"", '\x00'},
      {"\x02", '\x00'},
      {"\x02"s + "A", 'A'},
      {"\x02S01\x03", 'Q'},   // 53 ^ 30 ^ 31 ^ 03
      {"\x02\x03"s, '\x03'},  // empty text
      {"\x02"
       "E@\x03",
       '\x06'},                // an LRC that is ACK
      {"\x02V@\x03", '\x15'},  // an LRC that is NAK
      {"\x02"
       "A\x1C"
       "B\x03",
       '\x1C'},                      // an LRC that is FS
      {"\x02\xFF\x80\x03", '\x7C'},  // high bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComputeLRC(c.packet), c.lrc) << testing::PrintToString(c.packet);
}

TEST(VeriFoneProtocol, FramesAreStxTextEtxLrc) {
  EXPECT_EQ(BuildPacket("S01"), "\x02S01\x03");
  EXPECT_EQ(BuildFrame("S01"), "\x02S01\x03Q");
  EXPECT_EQ(BuildFrame(""), "\x02\x03\x03"s);
  EXPECT_EQ(BuildFrame("E@"),
            "\x02"
            "E@\x03\x06");
  EXPECT_EQ(BuildFrame("XEVT\x1C"
                       "01"),
            "\x02XEVT\x1C"
            "01\x03\x01");
}

// A frame is acknowledged exactly once, on its last byte, and its text is readable, whatever value
// its LRC byte has (ACK, NAK, ETX and STX included).
TEST(VeriFoneProtocol, EveryLrcValueIsTakenAsTheLrc) {
  const char* texts[] = {"S01",          "E@" /* LRC ACK */, "V@" /* NAK */,
                         "AA" /* ETX */, "A@" /* STX */,     ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    RcvData rcv;
    std::string frame = BuildFrame(text);
    std::string replies;
    for (std::size_t i = 0; i < frame.size(); ++i) {
      auto r = HandleReceivedChar(rcv, frame[i], false, 100);
      if (i + 1 < frame.size()) {
        EXPECT_FALSE(r.has_value()) << "byte " << i;
      } else {
        EXPECT_EQ(r, std::optional<char>(ACK));
      }
      EXPECT_EQ(rcv.AwaitingLRC(), i == frame.size() - 2);
    }
    EXPECT_TRUE(rcv.FrameComplete());
    EXPECT_FALSE(rcv.AckFlag);
    EXPECT_FALSE(rcv.NakFlag);
    EXPECT_EQ(rcv.Buffer, frame);
    EXPECT_EQ(rcv.ExtractPrintable(), text);
  }
}

TEST(VeriFoneProtocol, AckAndNakInsideAFrameSetFlagsAndAreNotStored) {
  RcvData rcv;
  std::string bytes =
      "\x02"
      "A\x06"
      "B\x15\x03"s;
  bytes += ComputeLRC(
      "\x02"
      "AB\x03");
  EXPECT_EQ(feed(rcv, bytes), std::string(1, ACK));
  EXPECT_TRUE(rcv.AckFlag);
  EXPECT_TRUE(rcv.NakFlag);
  EXPECT_EQ(rcv.Buffer, BuildFrame("AB"));
}

TEST(VeriFoneProtocol, BareAckAndNakBetweenFramesOnlySetFlags) {
  RcvData rcv;
  EXPECT_EQ(feed(rcv, "\x06"), "");
  EXPECT_TRUE(rcv.AckFlag);
  EXPECT_EQ(feed(rcv, "\x15"), "");
  EXPECT_TRUE(rcv.NakFlag);
  EXPECT_EQ(rcv.Buffer, "");
  EXPECT_EQ(rcv.LastReceiveTick, 0u);
}

TEST(VeriFoneProtocol, NoiseBeforeStxIsNotPartOfTheFrame) {
  RcvData rcv;
  std::string frame = BuildFrame("00ABC");
  EXPECT_EQ(feed(rcv, "xyz\x7F\x1C" + frame), std::string(1, ACK));
  EXPECT_EQ(rcv.Buffer, frame);
  EXPECT_EQ(rcv.ExtractPrintable(), "00ABC");
  EXPECT_EQ(rcv.TakeFrames(), std::vector<std::string>{frame});
}

TEST(VeriFoneProtocol, AFrameWithAWrongLrcIsRefusedOnceAndDiscarded) {
  RcvData rcv;
  std::string bad = BuildFrame("00SECRET");
  bad.back() ^= 0x01;
  EXPECT_EQ(feed(rcv, bad), std::string(1, NAK));
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.Buffer, "");
  EXPECT_EQ(rcv.ExtractPrintable(), "");
  EXPECT_TRUE(rcv.TakeFrames().empty());
  EXPECT_FALSE(rcv.LRCBad);  // taken by the handler

  // The pad sends it again, intact: only the good copy is read.
  std::string good = BuildFrame("00GOOD");
  EXPECT_EQ(feed(rcv, good), std::string(1, ACK));
  EXPECT_EQ(rcv.ExtractPrintable(), "00GOOD");
  EXPECT_EQ(rcv.TakeFrames(), std::vector<std::string>{good});
}

TEST(VeriFoneProtocol, AWrongLrcInTheMiddleOfAStreamOnlyLosesThatFrame) {
  RcvData rcv;
  std::string f1 = BuildFrame("ONE"), f3 = BuildFrame("THREE");
  std::string f2 = BuildFrame("TWO");
  f2[2] = 'X';  // damaged text
  std::string replies = feed(rcv, f1 + f2 + f3);
  EXPECT_EQ(replies, (std::string{ACK, NAK, ACK}));
  EXPECT_EQ(rcv.TakeFrames(), (std::vector<std::string>{f1, f3}));
}

TEST(VeriFoneProtocol, TwoFramesInOneReadAreBothAcknowledgedAndKept) {
  RcvData rcv;
  std::string f1 = BuildFrame("XEVT01"), f2 = BuildFrame("E@");
  EXPECT_EQ(feed(rcv, f1 + f2), (std::string{ACK, ACK}));
  EXPECT_EQ(rcv.Frames, std::vector<std::string>{f1});  // moved when the second began
  EXPECT_EQ(rcv.Buffer, f2);
  EXPECT_EQ(rcv.TakeFrames(), (std::vector<std::string>{f1, f2}));
  EXPECT_EQ(rcv.Buffer, "");
  EXPECT_FALSE(rcv.FrameComplete());
}

TEST(VeriFoneProtocol, GarbageBetweenFramesIsDropped) {
  RcvData rcv;
  std::string f1 = BuildFrame("FIRST"), f2 = BuildFrame("SECOND");
  EXPECT_EQ(feed(rcv, f1 + "zz\x7F\xFF" + f2), (std::string{ACK, ACK}));
  EXPECT_EQ(rcv.ExtractPrintable(), "SECOND");
  EXPECT_EQ(rcv.TakeFrames(), (std::vector<std::string>{f1, f2}));
}

TEST(VeriFoneProtocol, SplitArrivalsMakeOneFrameAndTheLastTickCounts) {
  RcvData rcv;
  std::string frame = BuildFrame("81.%B4111^X^25?\x1C;4111=25?\x1C\x1CM");
  EXPECT_EQ(feed(rcv, frame.substr(0, 7), 5000), "");
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.QuietTime(5600), 600u);
  EXPECT_EQ(feed(rcv, frame.substr(7, frame.size() - 8), 6000), "");
  EXPECT_TRUE(rcv.AwaitingLRC());
  EXPECT_EQ(feed(rcv, frame.substr(frame.size() - 1), 6500), std::string(1, ACK));
  EXPECT_EQ(rcv.Buffer, frame);
  EXPECT_EQ(rcv.LastReceiveTick, 6500u);
  EXPECT_EQ(rcv.QuietTime(7500), 1000u);
  EXPECT_EQ(rcv.ExtractRaw(), "81.%B4111^X^25?\x1C;4111=25?\x1C\x1CM");
}

TEST(VeriFoneProtocol, ExtractPrintableAndRaw) {
  RcvData rcv;
  feed(rcv, BuildFrame("A\x1C"
                       "B"));
  EXPECT_EQ(rcv.ExtractPrintable(), "AB");
  EXPECT_EQ(rcv.ExtractRaw(),
            "A\x1C"
            "B");

  RcvData high;
  feed(high, BuildFrame("a\x7F\x80~ \x01z"));
  EXPECT_EQ(high.ExtractPrintable(), "a~ z");
  EXPECT_EQ(high.ExtractRaw(), "a\x7F\x80~ \x01z");
}

// A signature data frame: STX, "S02", one character, four length digits, payload of any bytes,
// ETX, LRC. The receive filter marks the last length digit and the payload as plain data.
TEST(VeriFoneProtocol, FilteredBytesNeverEndAFrameNorCountAsHandshake) {
  RcvData rcv;
  std::string payload =
      "\x03\x02\x06\x15\x04"
      "AB\x03";
  std::string head = "\x02S02x0008";
  std::string frame = head + payload + "\x03";
  frame += ComputeLRC(frame);
  std::size_t lastDigit = head.size() - 1;
  std::string replies = feed(rcv, frame, 1000, lastDigit, lastDigit + 1 + payload.size());
  EXPECT_EQ(replies, std::string(1, ACK));
  EXPECT_FALSE(rcv.AckFlag);
  EXPECT_FALSE(rcv.NakFlag);
  EXPECT_EQ(rcv.Buffer, frame);

  // The next frame is found although the upload moved the scan position far on.
  std::string next = BuildFrame("XEVT01");
  EXPECT_EQ(rcv.TakeFrames(), std::vector<std::string>{frame});
  EXPECT_EQ(feed(rcv, next), std::string(1, ACK));
  EXPECT_EQ(rcv.ExtractPrintable(), "XEVT01");
}

TEST(VeriFoneProtocol, FindEtxSearchesAfterScanPos) {
  RcvData rcv;
  rcv.Buffer =
      "A\x03"
      "B\x03";
  struct Case {
    int scanPos;
    int etx;
  } cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 4}, {4, 0}, {9, 0}};
  for (const auto& c : cases) {
    rcv.ScanPos = c.scanPos;
    EXPECT_EQ(rcv.FindETX(), c.etx) << "ScanPos " << c.scanPos;
  }
}

TEST(VeriFoneProtocol, ClearReceiveKeepsOnlyTheLastReceiveTick) {
  RcvData rcv;
  feed(rcv,
       "\x06\x15" + BuildFrame("A") +
           "\x02"
           "B",
       4242);
  rcv.LRCGood = rcv.LRCBad = true;
  rcv.ScanPos = 3;
  rcv.ClearReceive();
  EXPECT_EQ(rcv.Buffer, "");
  EXPECT_TRUE(rcv.Frames.empty());
  EXPECT_FALSE(rcv.AckFlag || rcv.NakFlag || rcv.LRCGood || rcv.LRCBad);
  EXPECT_EQ(rcv.ScanPos, 0);
  EXPECT_EQ(rcv.LastReceiveTick, 4242u);
  rcv.ForgetLastReceiveTick();
  EXPECT_EQ(rcv.QuietTime(9999), 0u);
}

TEST(VeriFoneProtocol, QuietTime) {
  struct Case {
    uint32_t last, now, quiet;
  } cases[] = {
      {0, 5000, 0},  // nothing received
      {1000, 1500, 500},
      {1000, 1000, 0},
      {1500, 1000, 0},                // now earlier (read before the last character came)
      {0xFFFFFF00u, 0x100u, 0x200u},  // across the wrap of the tick
  };
  for (const auto& c : cases) {
    RcvData rcv;
    rcv.LastReceiveTick = c.last;
    EXPECT_EQ(rcv.QuietTime(c.now), c.quiet) << c.last << " " << c.now;
  }
}

TEST(VeriFoneProtocol, ACharacterAtTickZeroStillCountsAsReceived) {
  RcvData rcv;
  feed(rcv, "x", 0);
  EXPECT_NE(rcv.LastReceiveTick, 0u);
  EXPECT_EQ(rcv.QuietTime(1001), 1000u);
}

TEST(VeriFoneProtocol, TakeLrcFlagsReadAndClear) {
  RcvData rcv;
  rcv.AppendReceived(BuildFrame("OK"), false, 10);
  EXPECT_TRUE(rcv.TakeLRCGood());
  EXPECT_FALSE(rcv.TakeLRCGood());
  EXPECT_FALSE(rcv.TakeLRCBad());
}

TEST(VeriFoneProtocol, APacketIsTracedByItsCommandLettersAndSizeOnly) {
  EXPECT_EQ(PacketForTrace(BuildPacket("Z62.4111111111111111\x1C"
                                       "1234")),
            "Z (27 bytes)");
  EXPECT_EQ(PacketForTrace(BuildPacket("72")), "(4 bytes)");
  EXPECT_EQ(PacketForTrace(BuildPacket("ABCDEF")), "ABC (8 bytes)");
  EXPECT_EQ(PacketForTrace(std::string(1, ACK)), "ACK");
  EXPECT_EQ(PacketForTrace(std::string(1, NAK)), "NAK");
  EXPECT_EQ(PacketForTrace(""), "(0 bytes)");
}

TEST(VeriFoneProtocol, ARunWithoutAnEndOfFrameIsDroppedAsItGrowsAndAFrameAfterItStillComes) {
  RcvData rcv;
  // 4 MB byte by byte: a search from the start at every byte would not end in time.
  const std::string chunk(64 * 1024, 'x');
  std::string answers;
  for (int i = 0; i < 64; ++i) answers += feed(rcv, i == 0 ? STX + chunk : chunk);
  EXPECT_EQ(answers, "");
  EXPECT_LE(rcv.PeakHeldBytes, FrameLimits{}.maxFrameBytes);
  EXPECT_GE(rcv.DroppedBytes, 64u * chunk.size() - FrameLimits{}.maxFrameBytes);
  EXPECT_LE(rcv.HeldBytes(), FrameLimits{}.maxFrameBytes);
  EXPECT_EQ(feed(rcv, BuildFrame("00OK")), std::string(1, ACK));
  EXPECT_EQ(rcv.ExtractPrintable(), "00OK");
  // A frame just longer than the bound never completes, is neither acknowledged nor refused, and
  // the next frame is whole.
  rcv.ClearReceive();
  for (std::size_t length : {FrameLimits{}.maxFrameBytes, FrameLimits{}.maxFrameBytes + 1}) {
    EXPECT_EQ(feed(rcv, BuildFrame(std::string(length, 'L'))), "") << length;
    EXPECT_FALSE(rcv.FrameComplete());
  }
  EXPECT_EQ(feed(rcv, "zz" + BuildFrame("00NEXT")), std::string(1, ACK));
  EXPECT_EQ(rcv.ExtractPrintable(), "00NEXT");
  // The longest frame the bound allows still comes.
  rcv.ClearReceive();
  EXPECT_EQ(feed(rcv, BuildFrame(std::string(FrameLimits{}.maxFrameBytes - 3, 'L'))),
            std::string(1, ACK));
}

// A frame the link has no room for is dropped as it completes and never acknowledged: the pad
// cannot take it for delivered. Both bounds, the number of frames and their bytes, by a table.
TEST(VeriFoneProtocol, FramesBeyondTheLimitsAreDroppedAndNeverAcknowledged) {
  const std::string frame = BuildFrame("S02" + std::string(500, 'F'));  // 506 bytes
  struct Case {
    FrameLimits limits;
    std::size_t kept;
  } cases[] = {
      {{}, 64},  // the defaults: the number of frames bounds first
      {{.maxFrameBytes = 600, .maxFrames = 1000, .maxHeldBytes = 10 * 506}, 10},
      {{.maxFrameBytes = 600, .maxFrames = 1000, .maxHeldBytes = 10 * 506 - 1}, 9},
      {{.maxFrameBytes = 600, .maxFrames = 2000, .maxHeldBytes = 1u << 20}, 1000},
  };
  for (const Case& c : cases) {
    RcvData rcv;
    rcv.Limits = c.limits;
    std::string stream;
    for (int i = 0; i < 1000; ++i) stream += frame;
    EXPECT_EQ(feed(rcv, stream), std::string(c.kept, ACK)) << c.kept;
    EXPECT_EQ(rcv.DroppedFrames, 1000u - c.kept);
    EXPECT_LE(rcv.PeakHeldBytes, c.kept * frame.size() + frame.size());
    EXPECT_EQ(rcv.TakeFrames().size(), c.kept);
    // Taken frames make room again: the next frame is kept and acknowledged.
    rcv.ClearReceive();
    EXPECT_EQ(feed(rcv, frame), std::string(1, ACK));
  }
}

TEST(VeriFoneProtocol, WithDiscardUnawaitedOnlyFramesSomebodyWaitsForAreKept) {
  RcvData rcv;
  rcv.DiscardUnawaited = true;
  // Nobody waits: acknowledged and gone.
  EXPECT_EQ(feed(rcv, BuildFrame("IDLE")), std::string(1, ACK));
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.DiscardedFrames, 1u);
  // A wait runs: kept.
  ++rcv.WaitsRunning;
  EXPECT_EQ(feed(rcv, BuildFrame("00A")), std::string(1, ACK));
  EXPECT_EQ(rcv.ExtractPrintable(), "00A");
  --rcv.WaitsRunning;
  // After a send, every frame until the state is cleared.
  rcv.ClearReceive();
  rcv.ReplyAwaited = true;
  EXPECT_EQ(feed(rcv, BuildFrame("00B") + BuildFrame("00C")), std::string(2, ACK));
  EXPECT_EQ(rcv.TakeFrames(), (std::vector<std::string>{BuildFrame("00B"), BuildFrame("00C")}));
  rcv.ClearReceive();
  EXPECT_EQ(feed(rcv, BuildFrame("LATE")), std::string(1, ACK));
  EXPECT_FALSE(rcv.FrameComplete());
  EXPECT_EQ(rcv.DiscardedFrames, 2u);
}

TEST(RcvData, ReceivedCharactersAreWipedWhenTheyAreDroppedOrCleared) {
  RcvData rcv;
  rcv.AppendReceived("noise", false, 1);
  rcv.AppendReceived(BuildFrame("4111111111111111=2512"), false, 2);
  ASSERT_TRUE(rcv.TakeLRCGood());
  const char* buffer = rcv.Buffer.data();
  // Only the bytes that held something are looked at: the block's unused room was never written
  // (an allocator may fill it with a pattern of its own).
  size_t held = rcv.Buffer.size();
  ASSERT_EQ(rcv.TakeFrames().size(), 1u);  // the frame moves out; the buffer keeps nothing of it
  EXPECT_EQ(rcv.Buffer.data(), buffer);
  for (size_t i = rcv.Buffer.size(); i < held; ++i) EXPECT_EQ(buffer[i], '\0') << i;
  rcv.AppendReceived(
      "\x02"
      "4111",
      false, 3);  // half a frame, then the link gives up
  EXPECT_EQ(rcv.Buffer.data(), buffer);
  held = std::max(held, rcv.Buffer.size());
  rcv.ClearReceive();
  EXPECT_EQ(rcv.Buffer.data(), buffer);
  for (size_t i = 0; i < held; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

}  // namespace
