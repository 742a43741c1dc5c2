/*
 * Checks the packed stream in both directions against bytes and positions worked out by hand.
 * `inkOf` builds an ink from points, `encoded` stores it, and `decoded` loads a stream into a
 * fresh ink and returns its points. Streams that begin 11 C4 F2 double their start bytes and scale
 * positions by 273 / 68 and 455 / 114. The decoder and encoder keep state per thread, so tests
 * that drive them one byte or one entry at a time reset them first.
 */
#include "pinpad/penware/ink/packed_ink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pinpad/penware/ink/ink_test_support.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::P;
using test_support::points;

std::vector<P> decoded(const Bytes& stream) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  EXPECT_EQ(PwLoadPackedInk(ink.get(), stream.data(), static_cast<uint16_t>(stream.size())), 1);
  return points(ink.get());
}

// A refused store returns 0 and so gives an empty vector.
Bytes encoded(PwInk* ink) {
  Bytes out(0xFFFF);
  out.resize(PwStorePackedInk(ink, out.data(), static_cast<uint16_t>(out.size())));
  return out;
}

// The width also picks the encoder's shift: 4 above 1024, else 2.
PwInkPtr inkOf(int32_t width, const std::vector<P>& pts) {
  PwInkPtr ink(PwCreateInk(width, 240, 512, 512));
  for (const P& p : pts) PwAddInkPoint(ink.get(), p.x, p.y, p.connected);
  return ink;
}

TEST(PackedInk, DecodesTheStartPoint) {
  // 0x32 is 50, doubled to 100: 100 * 273 / 68 = 401. 0x19 is 25, doubled to 50: 50 * 455 / 114 =
  // 199.
  EXPECT_EQ(decoded({0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x32, 0x19}), (std::vector<P>{{401, 199, 0}}));
}

TEST(PackedInk, DirectionBytesStepTwice) {
  // x positions 102 and 104 in stream units
  EXPECT_EQ(decoded({0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x32, 0x19, 0x66}),
            (std::vector<P>{{401, 199, 0}, {409, 199, 1}, {417, 199, 1}}));
}

// The old smoothed flag must go, and the size comes from the resolution, 1920 by 900, not from the
// 320 by 240 the ink was created with.
TEST(PackedInk, LoadedInkTakesThePadAreaAndFlags) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 400));
  ink->flags = kInkSmoothed;
  const Bytes stream = {0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x32, 0x19, 0x66};
  ASSERT_EQ(PwLoadPackedInk(ink.get(), stream.data(), 8), 1);
  EXPECT_EQ(ink->flags, kInkRescaled);
  EXPECT_EQ(ink->width, 512 * 375 / 100);
  EXPECT_EQ(ink->height, 400 * 225 / 100);
}

TEST(PackedInk, DecoderBytes) {
  // Each case: bytes after a start at (100, 50) stream units, and the positions they reach.
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::pair<int, int>> positions;
  };
  // In the pair case 0x10 0x0B enters pair mode, (100, 0) and (-10, 20) keep it, (3, 1) ends it,
  // and 0x99 is then a delta again. In the pen-up case the decoder still reports positions;
  // dropping them is the loader's work.
  const Case cases[] = {
      {"0x25 steps by code 5 then code 2", {0x25}, {{102, 51}, {102, 53}}},
      {"0x00 steps by code 0", {0x00}, {{98, 52}}},
      {"0x05 steps and switches to delta mode", {0x05, 0x99}, {{102, 51}, {103, 52}}},
      {"delta 0x99 moves (1, 1) and returns",
       {0x10, 0x99, 0x66},
       {{101, 51}, {103, 51}, {105, 51}}},
      {"delta 0xF1 moves (-7, 7) and stays", {0x10, 0xF1, 0xF1}, {{93, 57}, {86, 64}}},
      {"delta 0x30: step 0 then step 3",
       {0x10, 0x30, 0x66},
       {{98, 52}, {99, 54}, {101, 54}, {103, 54}}},
      {"byte pairs until a small one",
       {0x10, 0x0B, 100, 0, 0xF6, 20, 3, 1, 0x99},
       {{200, 50}, {190, 70}, {193, 71}, {194, 72}}},
      {"pen up, steps, pen down at (10, 5)",
       {0x90, 0x66, 0x80, 0x0A, 0x05},
       {{102, 50}, {104, 50}, {10, 5}}},
      {"ignored bytes", {0x20, 0x70, 0xB0, 0x10, 0x02, 0x0F, 0x01}, {}},
  };
  for (const Case& c : cases) {
    // Divisors 91: the output is 3 x and 5 y of the position.
    Bytes stream = {0x11, 0x5B, 0xDB, 0xA0, 0x80, 100, 50};
    stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
    PwResetPackedDecoder();
    std::vector<std::pair<int, int>> got;
    uint8_t kind = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
      PwPackedPoint pts[2];
      int n = 0;
      EXPECT_EQ(PwDecodePackedByte(stream[i], pts, &n, &kind), kPackedByteTaken) << c.name;
      // The first seven bytes are the header and the start; the points they give are not compared.
      if (i < 7) continue;
      for (int k = 0; k < n; ++k) got.emplace_back(pts[k].x / 3, pts[k].y / 5);
    }
    EXPECT_EQ(got, c.positions) << c.name;
  }
}

TEST(PackedInk, RejectedHeaderBytesAreSkipped) {
  PwResetPackedDecoder();
  int n = 0;
  uint8_t kind = 0;
  PwPackedPoint pts[2];
  EXPECT_EQ(PwDecodePackedByte(0x42, pts, &n, &kind), kPackedNotHeader);
  EXPECT_EQ(PwDecodePackedByte(0x11, pts, &n, &kind), kPackedByteTaken);
  EXPECT_EQ(PwDecodePackedByte(0xC4, pts, &n, &kind), kPackedByteTaken);
  EXPECT_EQ(PwDecodePackedByte(0xF2, pts, &n, &kind), kPackedByteTaken);
  // The header reports one point of its own before any pen-down.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(pts[0].x, 273);
  EXPECT_EQ(pts[0].y, 455);
  EXPECT_EQ(PwDecodePackedByte(0xA0, pts, &n, &kind), kPackedByteTaken);
  EXPECT_EQ(PwDecodePackedByte(0x33, pts, &n, &kind), kPackedNotPenDown);
  EXPECT_EQ(PwDecodePackedByte(0x80, pts, &n, &kind), kPackedByteTaken);
  // The pen-down has replaced the kind byte 0xA0.
  EXPECT_EQ(kind, 0xB0);

  EXPECT_EQ(decoded({0x00, 0x42, 0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x32, 0x19}),
            (std::vector<P>{{401, 199, 0}}));
  EXPECT_EQ(decoded({0x42, 0x43}), std::vector<P>{});  // no 0x11: an empty ink, and success
}

// 0x80 has its top bit set but divisor bits of 0; it stands first for x, then for y.
TEST(PackedInk, ZeroDivisorIsRefused) {
  for (const Bytes& stream : {Bytes{0x11, 0x80, 0xF2, 0xA0, 0x80, 0x32, 0x19},
                              Bytes{0x11, 0xC4, 0x80, 0xA0, 0x80, 0x32, 0x19}}) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    PwSetInkError(kInkErrorNone);
    EXPECT_EQ(PwLoadPackedInk(ink.get(), stream.data(), static_cast<uint16_t>(stream.size())), 0);
    EXPECT_EQ(PwGetInkError(), kInkErrorPacked);
  }
}

TEST(PackedInk, ThreeByteStartLayout) {
  // s = 0, layout 0: x = A * 16 + (B >> 4), y = (B & 15) * 256 + C; divisors 91
  const Bytes stream = {0x11, 0x5B, 0x5B, 0xA0, 0x80, 0x12, 0x34, 0x56};
  // The position is x = 291, y = 1110, which the divisors of 91 scale by 3 and 5.
  EXPECT_EQ(decoded(stream), (std::vector<P>{{(0x12 * 16 + 3) * 3, (4 * 256 + 0x56) * 5, 0}}));
}

TEST(PackedInk, EncodesOneStroke) {
  PwInkPtr ink = inkOf(1024, {{0, 0, 0}, {16, 0, 1}});
  // 16 >> 2 is 4 units, two steps by code 6, hence the single byte 0x66.
  EXPECT_EQ(encoded(ink.get()), (Bytes{0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x00, 0x00, 0x66}));
  EXPECT_EQ(PwGetInkError(), kInkErrorNone);
}

TEST(PackedInk, WaitingCodeIsFlushedByThePenUp) {
  PwInkPtr one = inkOf(1024, {{0, 0, 0}, {8, 0, 1}});
  // The step to 8 is 2 units, code 6, which still waits for a partner when the entries end.
  EXPECT_EQ(encoded(one.get()), (Bytes{0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x00, 0x00}));
  PwInkPtr two = inkOf(1024, {{0, 0, 0}, {8, 0, 1}, {0, 400, 0}, {40, 400, 1}});
  const Bytes stream = encoded(two.get());
  // 06 09 flushes the code and lifts the pen in delta mode, 08 00 32 puts it down at y = 100, and
  // the 10 units to x = 40 go as two deltas of 5.
  EXPECT_EQ(stream, (Bytes{0x11, 0xC4, 0xF2, 0xA0, 0x80, 0x00, 0x00, 0x06, 0x09, 0x08, 0x00, 0x32,
                           0x8D, 0x8D}));
  // and the decoder follows: the pen-down in delta mode keeps delta mode
  EXPECT_EQ(decoded(stream),
            (std::vector<P>{{0, 0, 0}, {8, 0, 1}, {0, 399, 0}, {20, 399, 1}, {40, 399, 1}}));
}

TEST(PackedInk, WideInksUseTheLargerShift) {
  PwInkPtr wide = inkOf(1600, {{0, 0, 0}, {1600, 0, 1}});
  const std::vector<P> back = decoded(encoded(wide.get()));
  ASSERT_FALSE(back.empty());
  // 1600 >> 4 is 100 units, which decode as 100 * 273 / 68 = 401. The stream does not record the
  // shift, so the ink comes back at about a quarter of its width.
  EXPECT_EQ(back.back(), (P{401, 0, 1}));
}

TEST(PackedInk, EncodeDecodeFollowsTheInk) {
  // Steps of every size: direction codes, nibble deltas, halves and byte pairs, several strokes.
  PwInkPtr ink(PwCreateInk(1024, 1024, 273, 455));
  const int steps[] = {8, 12, 16, 20, 36, 60, 100, 200, 400, 4, 8, 0};
  int x = 400, y = 400;
  for (int stroke = 0; stroke < 3; ++stroke) {
    PwAddInkPoint(ink.get(), x, y, 0);
    for (int i = 0; i < 12; ++i) {
      x += steps[i] * ((i % 3) - 1) + 8;
      y += steps[(i + 5) % 12] * ((i % 2) ? 1 : -1) / 2;
      PwAddInkPoint(ink.get(), x, y, 1);
    }
    x -= 300;
    y += 50;
  }
  PwInkPtr back(PwCreateInk(1024, 1024, 273, 455));
  const Bytes stream = encoded(ink.get());
  ASSERT_EQ(PwLoadPackedInk(back.get(), stream.data(), static_cast<uint16_t>(stream.size())), 1);
  // Stream units are 4 ink units, a start loses its lowest bit, steps of one unit are dropped
  // and units scale by 273 / 68: no point strays further than 16.
  const std::vector<P> a = points(ink.get()), b = points(back.get());
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(a.front().connected, b.front().connected);
  EXPECT_EQ(PwCountInkStrokes(back.get()), PwCountInkStrokes(ink.get()));
  size_t j = 0;
  // `j` stays where it is on a match, so one decoded point may serve several ink points; those
  // whose steps were dropped need that.
  for (const P& p : a) {  // every ink point is met, in order, by a decoded point near it
    while (j < b.size() && (std::abs(b[j].x - p.x) > 16 || std::abs(b[j].y - p.y) > 16)) ++j;
    ASSERT_LT(j, b.size()) << p.x << "," << p.y;
  }
}

TEST(PackedInk, EncoderRefusalsAndLimits) {
  PwInkPtr voided = inkOf(1024, {{0, 0, 0}, {16, 0, 1}});
  PwVoidInk(voided.get());
  uint8_t buffer[64];
  EXPECT_EQ(PwStorePackedInk(voided.get(), buffer, 64), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorBadType);

  PwInkPtr ink = inkOf(1024, {{0, 0, 0}, {16, 0, 1}});
  // The stream takes 8 bytes, one more than the size given.
  EXPECT_EQ(PwStorePackedInk(ink.get(), buffer, 7), 0);
  EXPECT_EQ(PwGetInkError(), kInkErrorTooSmall);

  // One entry at a time.
  PwResetPackedEncoder();
  int16_t x = 0, y = 0;
  uint8_t kind = 0xA0, out[kPackedPointMaxBytes];
  int n = 0;
  EXPECT_EQ(PwEncodePackedPoint(&x, &y, &kind, &n, out), 0);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0x11, 0xC4, 0xF2, 0xA0}));
  kind = 0xB0;
  EXPECT_EQ(PwEncodePackedPoint(&x, &y, &kind, &n, out), 0);
  // The reset kept the shift of 2 set by the store above, so x = 8 becomes 2 units.
  x = 8;
  EXPECT_EQ(PwEncodePackedPoint(&x, &y, &kind, &n, out), 0);
  EXPECT_EQ(n, 0);  // code 6 waits
  kind = 0xC0;      // pen up flushes the waiting code (06 09), then the kind change in delta mode
  EXPECT_EQ(PwEncodePackedPoint(&x, &y, &kind, &n, out), 0);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0x06, 0x09, 0x0A, 0xC0}));
}

TEST(PackedInk, StreamWriterWritesTheStoredBytes) {
  PwInkPtr ink = inkOf(1024, {{0, 0, 0}, {16, 0, 1}, {40, 8, 1}});
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(PwWritePackedInkStream(ink.get(), f), 1);
  const Bytes expected = encoded(ink.get());
  // Has room for one byte more than expected, so that a longer file would show.
  Bytes got(expected.size() + 1);
  std::rewind(f);
  got.resize(std::fread(got.data(), 1, got.size(), f));
  EXPECT_EQ(got, expected);
  PwVoidInk(ink.get());
  EXPECT_EQ(PwWritePackedInkStream(ink.get(), f), 0);
  std::fclose(f);
}

TEST(PackedInk, SavedFileReadsBack) {
  testing_support::TempPrefix prefix;
  PwInkPtr ink = inkOf(1024, {{0, 0, 0}, {16, 0, 1}});
  // 8 is the byte count: the handle writer counts bytes where the stream writer returns 1.
  ASSERT_EQ(PwSavePackedInkFile(ink.get(), "C:\\ink.pak"), 8);
  // The length is given because the bytes include zeros.
  EXPECT_EQ(prefix.readFile("C:\\ink.pak"), std::string("\x11\xC4\xF2\xA0\x80\x00\x00\x66", 8));
}

}  // namespace
}  // namespace penware
