#pragma once
// The wire of the PenWare pads as pure functions: command packets (a 16-bit command code and a
// payload length, little-endian), counted blocks, the check-byte packets, baud-rate codes, and
// the readers of what the pads answer (counted replies, the model-2000 counted reply, byte-pair
// searches), each over a byte source so that the link and the tests feed them alike.
//
// Command packet:  function (low byte of the code), group (high byte), length (16-bit), payload.
// Counted block:   a 16-bit count, then that many bytes.
// Check packet:    the header with length = payload + 1, the payload, then the XOR of the four
//                  header bytes and every payload byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace penware {

using Bytes = std::vector<uint8_t>;

// Byte commands of the older pads (models 100, 1500, 2000): one byte, optional data, the echo.
namespace byte_cmd {
inline constexpr uint8_t kPenOff = 0xC0;
inline constexpr uint8_t kPenOn = 0xC1;
inline constexpr uint8_t kOptionC3On = 0xC3;
inline constexpr uint8_t kOptionC3Off = 0xC4;
inline constexpr uint8_t kPenOption = 0xCC;
inline constexpr uint8_t kLegacyOption = 0xD6;
inline constexpr uint8_t kClearDisplay = 0xE4;
inline constexpr uint8_t kIdentify = 0xE5;
inline constexpr uint8_t kReadTrack = 0xE6;
inline constexpr uint8_t kDisplayBlock = 0xE7;
inline constexpr uint8_t kDisplayOptionE8 = 0xE8;
inline constexpr uint8_t kPinEntry = 0xE9;
inline constexpr uint8_t kGoodbye = 0xEA;
inline constexpr uint8_t kCardStatus = 0xEB;
inline constexpr uint8_t kCaptureWindow = 0xED;
inline constexpr uint8_t kIdleScreen = 0xEE;
inline constexpr uint8_t kPinRecord = 0xEF;
}  // namespace byte_cmd

// The model-100 pad's answer to the wake-up pulse.
inline constexpr uint8_t kWakeAnswer = 'P';
// What 0x1020 answers on a command-set pad.
inline constexpr uint16_t kCommandSetSignature = 0x1234;
// Model-2000 counted replies count three bytes more than the data that follows.
inline constexpr uint16_t kReply2000Extra = 3;

// --- Building ------------------------------------------------------------------------------
void PutU8(Bytes& out, uint8_t v);
void PutU16(Bytes& out, uint16_t v);
// Two 16-bit halves, the low half first (so plain little-endian).
void PutU32(Bytes& out, uint32_t v);
void PutBytes(Bytes& out, std::span<const uint8_t> bytes);
void PutText(Bytes& out, std::string_view text);
// A 16-bit count and the bytes; longer than 65535 bytes is cut to 65535.
void PutCountedBlock(Bytes& out, std::span<const uint8_t> bytes);
void PutCountedText(Bytes& out, std::string_view text);
std::span<const uint8_t> AsBytes(std::string_view text);

// A payload built field by field: Payload().u16(x).u16(y).countedText(text).
class Payload {
 public:
  Payload& u8(uint8_t v) { return PutU8(bytes_, v), *this; }
  Payload& u16(uint16_t v) { return PutU16(bytes_, v), *this; }
  Payload& u32(uint32_t v) { return PutU32(bytes_, v), *this; }
  Payload& raw(std::span<const uint8_t> b) { return PutBytes(bytes_, b), *this; }
  Payload& text(std::string_view t) { return PutText(bytes_, t), *this; }
  Payload& counted(std::span<const uint8_t> b) { return PutCountedBlock(bytes_, b), *this; }
  Payload& countedText(std::string_view t) { return PutCountedText(bytes_, t), *this; }
  const Bytes& bytes() const { return bytes_; }
  operator std::span<const uint8_t>() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The 4-byte header of a command packet.
Bytes CommandHeader(uint16_t code, uint16_t length);
// Header and payload; the length is the payload's (cut to 65535).
Bytes CommandPacket(uint16_t code, std::span<const uint8_t> payload = {});
// A check packet: header with length payload + 1, payload, check byte.
Bytes CheckPacket(uint16_t code, std::span<const uint8_t> payload);
uint8_t CheckByte(uint16_t code, std::span<const uint8_t> payload);

uint16_t GetU16(const uint8_t* p);

// Commands 0x1220 and 0x1221 code a baud rate as its rank among 1200, 2400, ... 57600 (1 to
// 7); a rate not in that list is treated as 9600 and coded 0.
struct BaudCode {
  uint16_t code;
  int rate;  // the rate the code stands for
};
BaudCode BaudCodeFor(int rate);

// --- Reading -------------------------------------------------------------------------------
// One byte from the pad: true with the byte, false when none came within the source's limit.
using ReadByteFn = std::function<bool(uint8_t& byte)>;

struct CountedReply {
  bool gotCount = false;  // both count bytes arrived
  uint16_t count = 0;     // the count the pad announced (for model 2000: less the extra 3)
  size_t stored = 0;      // bytes stored in the caller's buffer
  bool complete = false;  // every announced byte arrived (stored and dropped)
};

// A counted reply into `out`: the 16-bit count, then min(count, out.size()) bytes stored and the
// rest read and dropped one by one; reading stops at the first byte that does not come. The
// buffer is cleared first. Nothing is ever written past `out`.
CountedReply ReadCountedReply(const ReadByteFn& read, std::span<uint8_t> out);
// The model-2000 form: the count includes three bytes more than the data; a count below 3 has
// no data.
CountedReply ReadCountedReply2000(const ReadByteFn& read, std::span<uint8_t> out);

// Reads bytes until `first` is directly followed by `second`, at most `maxBytes` bytes; true when
// the pair was found. A byte other than `second` after `first` starts the search again with the
// byte after it.
bool ScanForPair(const ReadByteFn& read, uint8_t first, uint8_t second, size_t maxBytes);

// Reads until a byte does not come, at most `maxBytes`; the number read and the last byte.
struct Drained {
  size_t count = 0;
  uint8_t last = 0;
  bool limitReached = false;  // the cap was reached: the pad may still be sending
};
Drained DrainReplies(const ReadByteFn& read, size_t maxBytes);

}  // namespace penware
