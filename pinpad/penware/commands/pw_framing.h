#pragma once
// The framing of the PenWare command layer over the link: command packets with a 16-bit code and
// length, counted replies, single-byte commands with their echo, and the small field writers and
// readers. Functions return 1 for success and 0 for failure unless stated otherwise.
//
// Every reply read has a limit: each byte the link's read time-out, and a counted reply as a
// whole the read time-out plus twice the time its announced bytes take on the line, so a pad that
// trickles or floods cannot hold the caller beyond the reply it owes.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pinpad/penware/protocol/pw_wire.h"

namespace penware {

// Writes the 4-byte header in one write; 0 unless the model is 1500 or 3000.
int PwSendCommand(uint8_t group, uint8_t function, uint16_t length);
// The same 4 bytes with no model check (probing, and most operations).
int PwPutHeader(uint8_t group, uint8_t function, uint16_t length);
// A counted block: the 16-bit count and the bytes.
int PwSendBlock(const uint8_t* bytes, uint16_t count);
// Raw bytes; the count written.
uint32_t PwSendBytes(const uint8_t* bytes, uint32_t count);
// Up to `count` bytes, stopping at the first time-out; the count read.
uint32_t PwReadBytes(uint8_t* buffer, uint32_t count);
// Models 1500 and 3000: a counted reply into the buffer (cleared first), the rest of a longer
// reply read and dropped; the bytes stored, 0 when the count did not come. A reply that ends
// before its announced bytes have come stores nothing and gives 0 (PwTakeError: kErrorBadReply);
// the same holds for the two readers below.
uint16_t PwReadReply(uint8_t* buffer, uint16_t capacity);
// The same, trying up to `tries` times (1000 ms each) for the count; a count of 0 gives 0. The
// tries end early when the port hangs up, and one try after a prompt cancel.
uint16_t PwReadReplyRetry(uint8_t* buffer, uint16_t capacity, int32_t tries);
// Model 2000's counted reply (three more than the data).
uint16_t PwReadReply2000(uint8_t* buffer, uint16_t capacity);
// A byte command: the byte, its data, then the echo.
int PwByteCommand(uint8_t command);
int PwByteCommandData(uint8_t command, const uint8_t* data, uint32_t length);
int PwByteCommandData2(uint8_t command, const uint8_t* data1, uint32_t length1,
                       const uint8_t* data2, uint32_t length2);
// Waits up to 30 s for input, reads one byte: 1 when it is the expected one.
int PwReadEcho(uint8_t expected);
// 0 when not connected; otherwise holds pen input suspended (when it is on) until the matching
// PwEndByteCommand.
int PwBeginByteCommand();
void PwEndByteCommand();

// Field writers (byte by byte) and readers (each byte within the read time-out).
int PwPutByte(uint8_t value);
int PwPutWord(uint16_t value);
int PwPutLong(uint32_t value);  // two 16-bit halves, the low half first
int PwPutText(std::string_view text);
int PwPutCountedText(std::string_view text);
int PwGetByte(uint8_t* value);
int PwGetWord(uint16_t* value);
int PwGetWords(uint16_t* first, uint16_t* second);

namespace detail {
// The trace line of a command: its code and payload length, never its data.
void TraceCommand(uint16_t code, size_t length);
// A command packet in one write (header and payload); `modelCheck` as PwSendCommand.
int SendPacket(uint16_t code, std::span<const uint8_t> payload, bool modelCheck);
// One byte within the read time-out, as a byte source for the reply readers.
ReadByteFn LinkReader();
// A reader for one counted reply: each byte within the read time-out, the reply within its
// whole limit (see above). `first`: the reply's first byte, already read.
ReadByteFn ReplyReader(std::optional<uint8_t> first = std::nullopt);
// Reads and drops what the pad still sends, at most `maxBytes`.
Drained DrainLink(size_t maxBytes);
// Notes a counted reply that ended before its announced bytes (kErrorBadReply).
void NoteCutReply();
// True when a counted reply came whole. One cut short is wiped from `out` and noted; one whose
// count never came is no reply (false, nothing noted).
bool WholeReply(const CountedReply& reply, std::span<uint8_t> out);
}  // namespace detail

}  // namespace penware
