/*
 * Checks pen packets from single bits up to whole point data. One fixed packet with known
 * coordinates serves the decoding and assembler tests, and the helpers packet and entries build
 * the input and the expected output of the conversion table. The assembler test feeds one object
 * throughout, so each step depends on the state the step before it left.
 */
#include "pinpad/penware/protocol/pen_packets.h"

#include <gtest/gtest.h>
#include <vector>

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;

// The reverse of DecodePenPacket without the times 4: the high three bits of x and y share byte 1
// and the low seven get a byte each. packet(0x90, 133, 134) gives 90 09 05 06 1A in hex. Status
// 0x90 is pen down, 0x80 pen up.
Bytes packet(uint8_t status, int x, int y) {
  Bytes p = {status, static_cast<uint8_t>(((x >> 7) & 7) << 3 | ((y >> 7) & 7)),
             static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>(y & 0x7F), 0};
  p[4] = (p[0] ^ p[1] ^ p[2] ^ p[3]) & 0x7F;
  return p;
}

TEST(PenPackets, DecodeAndCheck) {
  const uint8_t p[] = {0x90, 0x09, 0x05, 0x06, 0x1A};
  ASSERT_TRUE(PenPacketCheckOk(p));
  PenSample s = DecodePenPacket(p, false);
  EXPECT_EQ(s.status, 0x90);
  EXPECT_TRUE(s.down());
  // Byte 1 is 0x09, which gives both x and y a high part of 128; bytes 2 and 3 add 5 and 6.
  EXPECT_EQ(s.x, 133);
  EXPECT_EQ(s.y, 134);
  s = DecodePenPacket(p, true);
  EXPECT_EQ(s.x, 532);
  EXPECT_EQ(s.y, 536);
  // Of the 128 values a check byte can have, just one may pass.
  for (int last = 0; last < 0x80; ++last) {
    const uint8_t q[] = {0x90, 0x09, 0x05, 0x06, static_cast<uint8_t>(last)};
    EXPECT_EQ(PenPacketCheckOk(q), last == 0x1A) << last;
  }
  const Bytes corner = packet(0x90, 1023, 1023);
  EXPECT_EQ(DecodePenPacket(corner.data(), false).x, 1023);
  EXPECT_EQ(DecodePenPacket(corner.data(), false).y, 1023);
}

TEST(PenPackets, AssemblerKeepsPartialPacketsAndSkipsForeignBytes) {
  PenPacketAssembler a;
  PenSample s;
  // Bytes before any start byte are ignored; C0..FF are no packet bytes.
  const Bytes noise = {0x12, 0x7F, 0xC5, 0xFF};
  for (uint8_t b : noise) EXPECT_EQ(a.Feed(b, false, s), PenPacketAssembler::Result::NeedMore);
  // Without a start byte nothing is stored, so the noise leaves no partial packet behind.
  EXPECT_EQ(a.pending(), 0u);
  const Bytes p = {0x90, 0x09, 0x05, 0x06, 0x1A};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a.Feed(p[i], false, s), PenPacketAssembler::Result::NeedMore);
  EXPECT_EQ(a.pending(), 3u);
  EXPECT_EQ(a.Feed(0xE0, false, s), PenPacketAssembler::Result::NeedMore);  // skipped
  // This byte still lands in the fourth place, which shows that the skipped 0xE0 did not disturb
  // the three bytes held.
  EXPECT_EQ(a.Feed(p[3], false, s), PenPacketAssembler::Result::NeedMore);
  ASSERT_EQ(a.Feed(p[4], false, s), PenPacketAssembler::Result::Packet);
  EXPECT_EQ(s.x, 133);
  // A start byte in the middle begins a new packet.
  a.Feed(0x90, false, s);
  a.Feed(0x09, false, s);
  for (uint8_t b : p) a.Feed(b, false, s);
  EXPECT_EQ(s.y, 134);
  // A wrong check byte drops the packet.
  const Bytes bad = {0x90, 0x09, 0x05, 0x06, 0x1B};
  PenPacketAssembler::Result r{};
  for (uint8_t b : bad) r = a.Feed(b, false, s);
  EXPECT_EQ(r, PenPacketAssembler::Result::BadCheck);
  // A failed check empties the assembler just as a good packet does, so the next start byte finds
  // it clean.
  EXPECT_EQ(a.pending(), 0u);
}

// Low byte first, as the point data has it: 40 becomes 28 00 in hex, and the marker 0x4000 becomes
// 00 40.
Bytes entries(std::initializer_list<std::pair<int, int>> xy) {
  Bytes out;
  for (auto [x, y] : xy) {
    out.push_back(static_cast<uint8_t>(x));
    out.push_back(static_cast<uint8_t>(x >> 8));
    out.push_back(static_cast<uint8_t>(y));
    out.push_back(static_cast<uint8_t>(y >> 8));
  }
  return out;
}

TEST(PenPackets, PacketsBecomeMarkerFormPoints) {
  struct Case {
    const char* what;
    Bytes packets;
    size_t capacity;
    Bytes expected;
  };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // In the repeat case the packet ends at byte 5 and eight zero bytes follow. The searches at 5
  // and at 10 find nothing, each repeats (20, 24), and position 15 is past the end, which makes
  // three entries. In the case with twelve zero bytes first, the passes at 0 and 5 write nothing,
  // and the one at 10 finds the packet two bytes on.
  const Case cases[] = {
      {"a pen-down point and a pen-up", cat({packet(0x90, 10, 20), packet(0x80, 10, 20)}), 100,
       entries({{40, 80}, {0x4000, 0x4000}})},
      {"every pen-up packet gives a marker",
       cat({packet(0x80, 0, 0), packet(0x80, 0, 0), packet(0x90, 1, 2)}), 100,
       entries({{0x4000, 0x4000}, {0x4000, 0x4000}, {4, 8}})},
      {"a packet found a few bytes on", cat({Bytes{0x01, 0x02}, packet(0x90, 5, 6)}), 100,
       entries({{20, 24}})},
      {"a stretch without a packet repeats the last point",
       cat({packet(0x90, 5, 6), Bytes(5, 0x00), Bytes(3, 0x00)}), 100,
       entries({{20, 24}, {20, 24}, {20, 24}})},
      {"nothing before the first packet", cat({Bytes(12, 0x00), packet(0x90, 1, 1)}), 100,
       entries({{4, 4}})},
      {"the output is never filled to its last four bytes",
       cat({packet(0x90, 1, 1), packet(0x90, 2, 2), packet(0x90, 3, 3)}), 12,
       entries({{4, 4}, {8, 8}})},
      {"no room at all", packet(0x90, 1, 1), 4, {}},
  };
  for (const auto& c : cases) {
    Bytes out(c.capacity, 0xEE);
    const size_t n = PacketsToPoints(c.packets, out);
    // Comparing just the returned length also catches a wrong count, since vectors of different
    // sizes are unequal.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(n)), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace penware
