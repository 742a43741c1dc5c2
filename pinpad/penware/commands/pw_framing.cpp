/*
 * Puts PenWare commands on the link and takes their replies off it. A command packet is built
 * whole and goes out in a single write, while the field writers and readers work byte by byte with
 * the low byte first. A counted reply is parsed through ReplyReader, which stops the flow at a
 * deadline, and then judged by WholeReply, which decides whether the caller gets any of it. Byte
 * commands write code and data together and succeed when the pad echoes the code. The model, baud
 * rate, cancel count and last error are shared with other code through State().
 */
#include "pinpad/penware/commands/pw_framing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "pinpad/core/base/trace.h"
#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The byte-command brackets of this thread, each noting whether it held pen input.
thread_local std::vector<bool> byteCommandBrackets;

// Keeps the read time-out at a value for one call.
class ReadTimeoutScope {
 public:
  // The setter hands back the previous value, which the destructor restores on whichever return
  // path leaves the scope.
  explicit ReadTimeoutScope(uint32_t ms) : old_(PwSetReadTimeout(ms)) {}
  ~ReadTimeoutScope() { PwSetReadTimeout(old_); }

 private:
  uint32_t old_;
};

}  // namespace

namespace detail {

void TraceCommand(uint16_t code, size_t length) {
  char line[64];
  std::snprintf(line, sizeof line, "PenWare command %04X, %zu bytes", code, length);
  pinpad::WriteDebugLog(line);
}

int SendPacket(uint16_t code, std::span<const uint8_t> payload, bool modelCheck) {
  if (modelCheck && !IsCommandSetModel()) return 0;
  TraceCommand(code, payload.size());
  const Bytes packet = CommandPacket(code, payload);
  return PwWrite(packet.data(), static_cast<uint32_t>(packet.size())) == packet.size() ? 1 : 0;
}

ReadByteFn LinkReader() {
  return [](uint8_t& b) { return PwReadByte(&b) == 1; };
}

ReadByteFn ReplyReader(std::optional<uint8_t> first) {
  // Held by shared_ptr so that copies of the returned reader go on counting the same reply.
  // Nothing resets it, so a second reply needs a new reader.
  struct Progress {
    size_t bytes = 0;
    uint8_t low = 0;
    std::optional<uint8_t> first;
    // Until both count bytes are in, the length is unknown and just the time-out per byte applies.
    Clock::time_point deadline = Clock::time_point::max();
  };
  auto p = std::make_shared<Progress>();
  p->first = first;
  return [p](uint8_t& b) {
    // A byte read earlier is replayed without touching the port, yet still counts as byte one, so
    // the count is put together correctly.
    if (p->first) {
      b = *p->first;
      p->first.reset();
    } else if (Clock::now() > p->deadline || PwReadByte(&b) != 1) {
      return false;
    }
    if (p->bytes == 0) p->low = b;
    if (++p->bytes == 2) {
      const uint32_t count = p->low | (b << 8);
      // The floor keeps an unset baud rate of 0 from dividing by zero. At 9600 baud a count of
      // 1000 takes 1000 * 10 * 1000 / 9600 = 1041 ms, so with a time-out of 1000 ms the deadline
      // lies 3082 ms ahead.
      const uint32_t baud = std::max<uint32_t>(State().currentBaud, 1200);
      const uint64_t lineMs = uint64_t{count} * 10 * 1000 / baud;
      p->deadline = Clock::now() + milliseconds(PwGetReadTimeout() + 2 * lineMs);
    }
    return true;
  };
}

Drained DrainLink(size_t maxBytes) { return DrainReplies(LinkReader(), maxBytes); }

void NoteCutReply() { State().lastError = kErrorBadReply; }

bool WholeReply(const CountedReply& reply, std::span<uint8_t> out) {
  if (!reply.gotCount) return false;
  if (reply.complete) return true;
  // The full span is cleared, not just the stored part, so a caller that overlooks the 0 finds no
  // fragment of a reply.
  std::fill(out.begin(), out.end(), uint8_t{0});
  NoteCutReply();
  return false;
}

}  // namespace detail

int PwSendCommand(uint8_t group, uint8_t function, uint16_t length) {
  if (!detail::IsCommandSetModel()) return 0;
  return PwPutHeader(group, function, length);
}

int PwPutHeader(uint8_t group, uint8_t function, uint16_t length) {
  // Group 0x32 and function 0x40 make code 0x3240, sent as 40 32. The length announces payload
  // that the caller still has to write.
  const Bytes header = CommandHeader(static_cast<uint16_t>(group << 8 | function), length);
  return PwWrite(header.data(), 4) == 4 ? 1 : 0;
}

int PwSendBlock(const uint8_t* bytes, uint16_t count) {
  // A null pointer with a count of 0 is allowed and sends just the two count bytes.
  if (!bytes && count) return 0;
  Bytes block;
  PutCountedBlock(block, {bytes, count});
  return PwWrite(block.data(), static_cast<uint32_t>(block.size())) == block.size() ? 1 : 0;
}

uint32_t PwSendBytes(const uint8_t* bytes, uint32_t count) {
  if (!bytes) return 0;
  return PwWrite(bytes, count);
}

uint32_t PwReadBytes(uint8_t* buffer, uint32_t count) {
  if (!buffer) return 0;
  uint32_t n = 0;
  while (n < count && PwReadByte(buffer + n)) ++n;
  return n;
}

uint16_t PwReadReply(uint8_t* buffer, uint16_t capacity) {
  // A null buffer with capacity 0 passes, which reads the reply away without keeping it.
  if (!detail::IsCommandSetModel() || (!buffer && capacity)) return 0;
  const std::span<uint8_t> out(buffer, capacity);
  const CountedReply r = ReadCountedReply(detail::ReplyReader(), out);
  return detail::WholeReply(r, out) ? static_cast<uint16_t>(r.stored) : 0;
}

uint16_t PwReadReplyRetry(uint8_t* buffer, uint16_t capacity, int32_t tries) {
  if (!detail::IsCommandSetModel() || (!buffer && capacity)) return 0;
  ReadTimeoutScope scope(1000);
  // Taken at the start so that cancels from before this call do not shorten its wait.
  const uint32_t cancelsAtStart = detail::State().cancelCount;
  std::optional<uint8_t> first;
  uint8_t b = 0;
  for (int32_t i = 0; i < tries && !first; ++i) {
    if (PwReadByte(&b) == 1) {
      first = b;
    } else if (!PwPortIsOpen() || PwPortFailed()) {
      break;  // nothing more can come
    } else if (detail::State().cancelCount != cancelsAtStart) {
      // A cancelled prompt answers within one more try, or not at all.
      if (PwReadByte(&b) == 1) first = b;
      break;
    }
  }
  if (!first) return 0;
  const std::span<uint8_t> out(buffer, capacity);
  // The byte that ended the wait is the low half of the count, so it is handed on to the reader.
  // The 1000 ms time-out still holds for the rest.
  const CountedReply r = ReadCountedReply(detail::ReplyReader(first), out);
  if (!detail::WholeReply(r, out) || r.count == 0) return 0;
  return static_cast<uint16_t>(r.stored);
}

uint16_t PwReadReply2000(uint8_t* buffer, uint16_t capacity) {
  if (!buffer && capacity) return 0;
  const std::span<uint8_t> out(buffer, capacity);
  const CountedReply r = ReadCountedReply2000(detail::ReplyReader(), out);
  return detail::WholeReply(r, out) ? static_cast<uint16_t>(r.stored) : 0;
}

int PwReadEcho(uint8_t expected) {
  uint8_t b = 0;
  // The long wait leaves the pad time to do its work before it answers. A byte that differs from
  // the expected one has been consumed all the same.
  if (!PwWaitInput(30) || !PwReadByte(&b)) return 0;
  return b == expected ? 1 : 0;
}

int PwByteCommand(uint8_t command) { return PwByteCommandData(command, nullptr, 0); }

int PwByteCommandData(uint8_t command, const uint8_t* data, uint32_t length) {
  return PwByteCommandData2(command, data, length, nullptr, 0);
}

int PwByteCommandData2(uint8_t command, const uint8_t* data1, uint32_t length1,
                       const uint8_t* data2, uint32_t length2) {
  detail::TraceCommand(command, length1 + length2);
  Bytes out{command};
  if (data1) PutBytes(out, {data1, length1});
  if (data2) PutBytes(out, {data2, length2});
  if (PwWrite(out.data(), static_cast<uint32_t>(out.size())) != out.size()) return 0;
  return PwReadEcho(command);
}

int PwBeginByteCommand() {
  // On 0 no bracket was entered, so PwEndByteCommand belongs only after a 1.
  if (!detail::State().connected) return 0;
  detail::EnterPenBracket();
  return 1;
}

void PwEndByteCommand() { detail::LeavePenBracket(); }

int PwPutByte(uint8_t value) { return PwWriteByte(value); }

int PwPutWord(uint16_t value) {
  return PwWriteByte(static_cast<uint8_t>(value)) && PwWriteByte(static_cast<uint8_t>(value >> 8));
}

int PwPutLong(uint32_t value) {
  return PwPutWord(static_cast<uint16_t>(value)) && PwPutWord(static_cast<uint16_t>(value >> 16));
}

int PwPutText(std::string_view text) {
  for (char c : text)
    if (!PwWriteByte(static_cast<uint8_t>(c))) return 0;
  return 1;
}

int PwPutCountedText(std::string_view text) {
  // Tested before anything is written, because 65536 would otherwise be announced as a count of 0.
  if (text.size() > 0xFFFF) return 0;
  return PwPutWord(static_cast<uint16_t>(text.size())) && PwPutText(text);
}

int PwGetByte(uint8_t* value) { return value && PwReadByte(value) ? 1 : 0; }

int PwGetWord(uint16_t* value) {
  uint8_t lo = 0, hi = 0;
  // Both bytes are read before the store, so the caller's word stays unchanged when the second one
  // times out.
  if (!value || !PwReadByte(&lo) || !PwReadByte(&hi)) return 0;
  *value = static_cast<uint16_t>(lo | (hi << 8));
  return 1;
}

int PwGetWords(uint16_t* first, uint16_t* second) {
  return PwGetWord(first) && PwGetWord(second) ? 1 : 0;
}

}  // namespace penware
