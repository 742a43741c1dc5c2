/*
 * Checks the wire functions against literal bytes. Built packets are compared as hex text, so a
 * failure prints both sequences. The readers draw from a ByteFeed over a fixed array, and the
 * number of bytes taken is checked too, because a reader that takes one too many or too few would
 * put the next reply out of step.
 */
#include "pinpad/penware/protocol/pw_wire.h"

#include <gtest/gtest.h>

#include "pinpad/penware/protocol/byte_feed.h"

namespace penware {
namespace {

std::string hex(const Bytes& b) {
  std::string out;
  // Room for a space, two hex digits and the terminator; the first byte gets no space.
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", v);
    out += buf;
  }
  return out;
}

TEST(PwWire, PacketsAndFields) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* expected;
  };
  // The payload of 0x3280 is 8 bytes long: two for 10, two for 300 (2C 01), two for the text's
  // count and two for the text. The last check byte is 54 ^ 12 ^ 03 ^ 00 ^ 01 ^ FF = BB.
  const Case cases[] = {
      {"clear display header", CommandHeader(0x3240, 0), "40 32 00 00"},
      {"header with a length", CommandHeader(0x6070, 0x0112), "70 60 12 01"},
      {"packet with payload", CommandPacket(0x3280, Payload().u16(10).u16(300).countedText("Hi")),
       "80 32 08 00 0A 00 2C 01 02 00 48 69"},
      {"32-bit value low half first", Payload().u32(0x12345678).bytes(), "78 56 34 12"},
      {"empty counted block", Payload().countedText("").bytes(), "00 00"},
      {"check packet of 'A'", CheckPacket(0x1251, Payload().text("A")), "51 12 02 00 41 00"},
      {"check packet of two bytes", CheckPacket(0x1254, Payload().u8(0x01).u8(0xFF)),
       "54 12 03 00 01 FF BB"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.bytes), c.expected) << c.what;
  EXPECT_EQ(CheckByte(0x1251, Payload().text("A")), 0x00);
}

TEST(PwWire, BaudCodes) {
  // 115200 and 0 are outside the list and have to come back with code 0 and rate 9600.
  const std::pair<int, BaudCode> cases[] = {
      {1200, {1, 1200}},   {2400, {2, 2400}},   {4800, {3, 4800}},
      {9600, {4, 9600}},   {19200, {5, 19200}}, {38400, {6, 38400}},
      {57600, {7, 57600}}, {115200, {0, 9600}}, {0, {0, 9600}}};
  for (const auto& [rate, code] : cases) {
    EXPECT_EQ(BaudCodeFor(rate).code, code.code) << rate;
    EXPECT_EQ(BaudCodeFor(rate).rate, code.rate) << rate;
  }
}

struct ReplyCase {
  const char* what;
  Bytes wire;
  size_t capacity;
  bool model2000;
  CountedReply expected;
  Bytes stored;
  size_t used;  // bytes taken from the wire
};

TEST(PwWire, CountedReplyReaders) {
  // A trailing 'X', 'N' or 'Z' belongs to no reply and must stay unread. In the last row the count
  // 6 means three data bytes, of which one is stored, and used is 2 + 3 = 5.
  const ReplyCase cases[] = {
      {"whole reply", {3, 0, 'a', 'b', 'c', 'X'}, 8, false, {true, 3, 3, true}, {'a', 'b', 'c'}, 5},
      {"longer than the buffer: the rest is read and dropped",
       {5, 0, 1, 2, 3, 4, 5, 'N'},
       2,
       false,
       {true, 5, 2, true},
       {1, 2},
       7},
      {"stops mid-reply", {4, 0, 9, 8}, 8, false, {true, 4, 2, false}, {9, 8}, 4},
      {"stops mid-reply past the buffer", {4, 0, 9, 8, 7}, 1, false, {true, 4, 1, false}, {9}, 5},
      {"no count", {7}, 8, false, {false, 0, 0, false}, {}, 1},
      {"empty reply", {0, 0, 'N'}, 8, false, {true, 0, 0, true}, {}, 2},
      {"model 2000 counts three more",
       {5, 0, 'x', 'y', 'Z'},
       8,
       true,
       {true, 2, 2, true},
       {'x', 'y'},
       4},
      {"model 2000 count below 3 has no data", {2, 0, 'Z'}, 8, true, {true, 0, 0, true}, {}, 2},
      {"model 2000 into a short buffer", {6, 0, 1, 2, 3, 'Z'}, 1, true, {true, 3, 1, true}, {1}, 5},
  };
  for (const auto& c : cases) {
    ByteFeed feed(c.wire);
    // The 0xEE fill gives the tail check below its meaning: those bytes are 0 only if the reader
    // cleared the buffer.
    Bytes buffer(c.capacity, 0xEE);
    CountedReply r =
        c.model2000 ? ReadCountedReply2000(feed.fn(), buffer) : ReadCountedReply(feed.fn(), buffer);
    EXPECT_EQ(r.gotCount, c.expected.gotCount) << c.what;
    EXPECT_EQ(r.count, c.expected.count) << c.what;
    EXPECT_EQ(r.stored, c.expected.stored) << c.what;
    EXPECT_EQ(r.complete, c.expected.complete) << c.what;
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(r.stored)), c.stored)
        << c.what;
    for (size_t i = r.stored; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0) << c.what;
    EXPECT_EQ(feed.used(), c.used) << c.what;
  }
}

TEST(PwWire, PairSearch) {
  struct Case {
    Bytes wire;
    size_t max;
    bool found;
  };
  // With a limit of 3 the 0x34 is the last byte allowed, so its partner is not read; with 4 the
  // same wire matches.
  const Case cases[] = {
      {{0x00, 0x34, 0x12}, 64, true},
      {{0x34, 0x34, 0x12}, 64, false},  // the second 0x34 is used up by the failed match
      {{0x34, 0x34, 0x34, 0x12}, 64, true},
      {{0x34}, 64, false},
      {{0x11, 0x22, 0x34, 0x12}, 3, false},  // beyond the limit
      {{0x11, 0x22, 0x34, 0x12}, 4, true},
  };
  for (const auto& c : cases) {
    ByteFeed feed(c.wire);
    EXPECT_EQ(ScanForPair(feed.fn(), 0x34, 0x12, c.max), c.found) << hex(c.wire);
    EXPECT_LE(feed.used(), c.max);
  }
}

TEST(PwWire, DrainStopsAtSilenceOrItsCap) {
  // The final 0 is data, not silence, so it has to be counted and reported as the last byte.
  Bytes wire = {1, 2, 3, 0};
  ByteFeed feed(wire);
  Drained d = DrainReplies(feed.fn(), 64);
  EXPECT_EQ(d.count, 4u);
  EXPECT_EQ(d.last, 0);
  EXPECT_FALSE(d.limitReached);
  Bytes flood(1000, 0x55);
  ByteFeed endless(flood);
  d = DrainReplies(endless.fn(), 64);
  EXPECT_EQ(d.count, 64u);
  EXPECT_TRUE(d.limitReached);
}

}  // namespace
}  // namespace penware
