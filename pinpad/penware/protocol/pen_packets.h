#pragma once
// The 5-byte pen packets of the PenWare pads and the signature data built from them.
//
//   byte 0  bit 7 = 1, bit 6 = 0: the status byte; bit 4 = pen down
//   byte 1  bit 7 = 0; bits 5-3: x bits 9-7; bits 2-0: y bits 9-7
//   byte 2  bit 7 = 0; x bits 6-0
//   byte 3  bit 7 = 0; y bits 6-0
//   byte 4  bit 7 = 0; (byte 0 ^ byte 1 ^ byte 2 ^ byte 3) & 0x7F
//
// A byte with bits 7 and 6 both set is no pen-packet byte.
#include <cstddef>
#include <cstdint>
#include <span>

namespace penware {

inline constexpr size_t kPenPacketSize = 5;
inline constexpr uint8_t kPenDownBit = 0x10;
// The marker entry of the "MP" point data that stands for a pen-up packet.
inline constexpr uint16_t kPenUpMarker = 0x4000;

struct PenSample {
  uint8_t status = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool down() const { return (status & kPenDownBit) != 0; }
};

bool PenPacketCheckOk(const uint8_t* packet);
// x and y from a packet (0..1023), times 4 when `times4` (the command-set pads).
PenSample DecodePenPacket(const uint8_t* packet, bool times4);

// Assembles packets from single bytes as they arrive; a partial packet is kept between calls.
class PenPacketAssembler {
 public:
  enum class Result { NeedMore, Packet, BadCheck };
  // Takes one byte. Packet: `out` holds the decoded packet. BadCheck: a whole packet whose check
  // byte is wrong, dropped.
  Result Feed(uint8_t byte, bool times4, PenSample& out);
  void Reset() { count_ = 0; }
  size_t pending() const { return count_; }

 private:
  uint8_t bytes_[kPenPacketSize] = {};
  size_t count_ = 0;
};

// Turns the pen packets of a signature reply into "MP" point data in `out`: a valid packet is
// looked for at the next six offsets; found, it is decoded (times 4) and passed; not found, five
// bytes are passed and the last point counts again (nothing before the first point). A pen-up
// point gives the entry (0x4000, 0x4000), a pen-down point its x and y (top bits clear). Entries
// are added while fewer than out.size() - 4 bytes are held. Returns the bytes written.
size_t PacketsToPoints(std::span<const uint8_t> packets, std::span<uint8_t> out);

}  // namespace penware
