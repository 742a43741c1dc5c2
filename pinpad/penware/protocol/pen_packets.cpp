/*
 * Decodes pen packets in two ways. PenPacketAssembler takes live bytes one at a time and keeps a
 * partial packet between calls, while PacketsToPoints searches a finished buffer and writes
 * four-byte point entries. Both rely on the same check and decoding, and the check has to pass
 * before a packet is decoded.
 */
#include "pinpad/penware/protocol/pen_packets.h"

namespace penware {

namespace {
bool isStart(uint8_t b) { return (b & 0xC0) == 0x80; }
bool isForeign(uint8_t b) { return (b & 0xC0) == 0xC0; }

void putEntry(uint8_t* p, uint16_t x, uint16_t y) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
  p[2] = static_cast<uint8_t>(y);
  p[3] = static_cast<uint8_t>(y >> 8);
}
}  // namespace

// The mask drops the status byte's bit 7, which the check byte can't carry: 0x90 ^ 0x09 ^ 0x05 ^
// 0x06 is 0x9A, so the check byte is 0x1A.
bool PenPacketCheckOk(const uint8_t* p) { return p[4] == ((p[0] ^ p[1] ^ p[2] ^ p[3]) & 0x7F); }

PenSample DecodePenPacket(const uint8_t* p, bool times4) {
  PenSample s;
  s.status = p[0];
  s.x = (p[2] & 0x7F) | ((p[1] & 0x38) << 4);
  s.y = (p[3] & 0x7F) | ((p[1] & 0x07) << 7);
  if (times4) {
    s.x *= 4;
    s.y *= 4;
  }
  return s;
}

PenPacketAssembler::Result PenPacketAssembler::Feed(uint8_t b, bool times4, PenSample& out) {
  if (isForeign(b)) return Result::NeedMore;
  if (isStart(b)) {
    // A start byte restarts the packet even in the middle of one, so after a lost byte the
    // assembler is in step again at the next packet.
    bytes_[0] = b;
    count_ = 1;
  } else if (count_ > 0) {
    bytes_[count_++] = b;
  }
  if (count_ < kPenPacketSize) return Result::NeedMore;
  count_ = 0;
  if (!PenPacketCheckOk(bytes_)) return Result::BadCheck;
  out = DecodePenPacket(bytes_, times4);
  return Result::Packet;
}

size_t PacketsToPoints(std::span<const uint8_t> packets, std::span<uint8_t> out) {
  size_t pos = 0, held = 0;
  bool havePoint = false;
  PenSample last;
  // The bound is strict: with 12 bytes of room, writing stops at 8. Every pass moves pos on by at
  // least five bytes, so the loop ends.
  while (pos < packets.size() && held + 4 < out.size()) {
    bool found = false;
    for (size_t off = 0; off <= 5 && pos + off + kPenPacketSize <= packets.size(); ++off) {
      const uint8_t* p = packets.data() + pos + off;
      if ((p[0] & 0x80) && PenPacketCheckOk(p)) {
        last = DecodePenPacket(p, true);
        havePoint = found = true;
        pos += off + kPenPacketSize;
        break;
      }
    }
    if (!found) pos += kPenPacketSize;
    if (!havePoint) continue;
    const bool up = !last.down() || last.x > 4096 || last.y > 4096;
    // A decoded coordinate is at most 1023 * 4 = 4092, so a pen-down entry can't be mistaken for
    // the 0x4000 marker.
    if (up)
      putEntry(out.data() + held, kPenUpMarker, kPenUpMarker);
    else
      putEntry(out.data() + held, static_cast<uint16_t>(last.x & 0x7FFF),
               static_cast<uint16_t>(last.y & 0x7FFF));
    held += 4;
  }
  return held;
}

}  // namespace penware
