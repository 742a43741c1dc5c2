/*
 * Turns command codes and payloads into bytes, and pulls replies out of a byte source one byte at
 * a time. The packet builders append through the Put functions; CommandHeader splits the command
 * code itself, low byte first like PutU16. Both counted readers clear the buffer, take the count
 * through readCount and share readData for the body. A false from the source ends the read at
 * once.
 */
#include "pinpad/penware/protocol/pw_wire.h"

#include <algorithm>
#include <cstring>

namespace penware {

void PutU8(Bytes& out, uint8_t v) { out.push_back(v); }

void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

void PutBytes(Bytes& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutText(Bytes& out, std::string_view text) { PutBytes(out, AsBytes(text)); }

void PutCountedBlock(Bytes& out, std::span<const uint8_t> bytes) {
  // The cut comes before the count is written, so the count matches the bytes that follow; 70000
  // bytes go out as 65535.
  const size_t n = std::min<size_t>(bytes.size(), 0xFFFF);
  PutU16(out, static_cast<uint16_t>(n));
  PutBytes(out, bytes.first(n));
}

void PutCountedText(Bytes& out, std::string_view text) { PutCountedBlock(out, AsBytes(text)); }

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

Bytes CommandHeader(uint16_t code, uint16_t length) {
  Bytes out;
  PutU8(out, static_cast<uint8_t>(code));
  PutU8(out, static_cast<uint8_t>(code >> 8));
  PutU16(out, length);
  return out;
}

Bytes CommandPacket(uint16_t code, std::span<const uint8_t> payload) {
  const size_t n = std::min<size_t>(payload.size(), 0xFFFF);
  Bytes out = CommandHeader(code, static_cast<uint16_t>(n));
  PutBytes(out, payload.first(n));
  return out;
}

uint8_t CheckByte(uint16_t code, std::span<const uint8_t> payload) {
  // This length includes the check byte and must equal the one in the header, so CheckPacket
  // passes its already cut payload.
  const uint16_t length = static_cast<uint16_t>(payload.size() + 1);
  uint8_t x = static_cast<uint8_t>(code) ^ static_cast<uint8_t>(code >> 8) ^
              static_cast<uint8_t>(length) ^ static_cast<uint8_t>(length >> 8);
  for (uint8_t b : payload) x ^= b;
  return x;
}

Bytes CheckPacket(uint16_t code, std::span<const uint8_t> payload) {
  // One below 0xFFFF leaves room for the check byte; with 0xFFFF, n + 1 would wrap to 0 in the
  // header.
  const size_t n = std::min<size_t>(payload.size(), 0xFFFE);
  Bytes out = CommandHeader(code, static_cast<uint16_t>(n + 1));
  PutBytes(out, payload.first(n));
  PutU8(out, CheckByte(code, payload.first(n)));
  return out;
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

BaudCode BaudCodeFor(int rate) {
  switch (rate) {
    case 1200: return {1, 1200};
    case 2400: return {2, 2400};
    case 4800: return {3, 4800};
    case 9600: return {4, 9600};
    case 19200: return {5, 19200};
    case 38400: return {6, 38400};
    case 57600: return {7, 57600};
    default: return {0, 9600};
  }
}

namespace {

// The count, then the data: stored up to the buffer's size, the rest dropped.
CountedReply readData(const ReadByteFn& read, std::span<uint8_t> out, CountedReply r) {
  const size_t keep = std::min<size_t>(r.count, out.size());
  size_t got = 0;
  uint8_t b = 0;
  // The count is tested before the read, so the byte after the reply stays in the source. The loop
  // runs on past keep: count 5 with room for 2 stores two and reads all five.
  while (got < r.count && read(b)) {
    if (got < keep) out[got] = b;
    ++got;
  }
  b = 0;
  r.stored = std::min(got, keep);
  r.complete = got == r.count;
  return r;
}

bool readCount(const ReadByteFn& read, uint16_t& count) {
  uint8_t lo = 0, hi = 0;
  if (!read(lo) || !read(hi)) return false;
  count = static_cast<uint16_t>(lo | (hi << 8));
  return true;
}

}  // namespace

CountedReply ReadCountedReply(const ReadByteFn& read, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  CountedReply r;
  if (!readCount(read, r.count)) return r;
  r.gotCount = true;
  return readData(read, out, r);
}

CountedReply ReadCountedReply2000(const ReadByteFn& read, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  CountedReply r;
  uint16_t raw = 0;
  if (!readCount(read, raw)) return r;
  r.gotCount = true;
  // A raw count of 5 means two data bytes; 3 or less gives 0 instead of wrapping to a huge value.
  r.count = raw > kReply2000Extra ? static_cast<uint16_t>(raw - kReply2000Extra) : 0;
  return readData(read, out, r);
}

bool ScanForPair(const ReadByteFn& read, uint8_t first, uint8_t second, size_t maxBytes) {
  size_t used = 0;
  uint8_t b = 0;
  while (used < maxBytes && read(b)) {
    ++used;
    if (b != first) continue;
    // The byte read here is used up even when it does not match, so 34 34 12 misses the pair 34
    // 12. It counts towards the limit too.
    if (used >= maxBytes || !read(b)) return false;
    ++used;
    if (b == second) return true;
  }
  return false;
}

Drained DrainReplies(const ReadByteFn& read, size_t maxBytes) {
  Drained d;
  uint8_t b = 0;
  while (read(b)) {
    d.last = b;
    if (++d.count >= maxBytes) {
      d.limitReached = true;
      break;
    }
  }
  return d;
}

}  // namespace penware
