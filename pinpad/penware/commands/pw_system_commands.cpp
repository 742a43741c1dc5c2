/*
 * Sends system and variable commands and reduces the pad's replies to a count, an answer byte, or
 * 1 and 0. A failed send returns before any read, so nobody waits for an answer that cannot come.
 * Counted replies go through readCounted or, for the command-set name, into the shared state.
 * PwRunWithVariables chains the variable commands around one stored item.
 */
#include "pinpad/penware/commands/pw_system_commands.h"

#include <cstring>

#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware {

namespace {

using detail::State;

constexpr std::string_view kInputVariable = "ANUKRAMANIKA";
constexpr std::string_view kOutputVariable = "KRAMANKVASTU";
// Bytes searched at most for the answer of 0x1252.
constexpr size_t kSyncSearchLimit = 256;

// A null buffer is accepted only with capacity 0. A result of 0 can mean an empty answer as well
// as a failed one.
uint16_t readCounted(uint8_t* buffer, uint16_t capacity) {
  if (!buffer && capacity) return 0;
  const std::span<uint8_t> out(buffer, capacity);
  const CountedReply r = ReadCountedReply(detail::ReplyReader(), out);
  return detail::WholeReply(r, out) ? static_cast<uint16_t>(r.stored) : 0;
}

// A missing answer and an answer byte of 0 look the same to the caller.
int answerByte() {
  uint8_t b = 0;
  return PwReadByte(&b) ? b : 0;
}

}  // namespace

const char* PwLibraryVersion() { return "04.50.0003"; }
const char* PwLibraryDate() { return "October 5, 2001"; }

const char* PwCommandSetName() {
  auto& s = State();
  detail::PenInputBracket bracket;
  // The old name is overwritten first, so each failure below returns "UNKNOWN" and not the name
  // from an earlier call.
  std::strcpy(s.commandSetName, "UNKNOWN");
  // One byte shorter than the name array, so 31 bytes of text still leave room for the terminator.
  uint8_t text[sizeof s.commandSetName - 1];
  if (!detail::SendPacket(0x1021, {}, false)) return s.commandSetName;
  const CountedReply r = ReadCountedReply(detail::ReplyReader(), text);
  if (detail::WholeReply(r, text)) {
    std::memcpy(s.commandSetName, text, r.stored);
    s.commandSetName[r.stored] = '\0';
  }
  return s.commandSetName;
}

uint16_t PwEchoTest(const uint8_t* data, uint16_t length, uint8_t* buffer, uint16_t capacity) {
  if (!data && length) return 0;
  // Taken before the send and held until the answer is read, so pen input stays suspended for the
  // whole exchange.
  detail::PenInputBracket bracket;
  if (!detail::SendPacket(0x1240, Payload().counted({data, length}), false)) return 0;
  return readCounted(buffer, capacity);
}

int PwCheckedCommand(uint16_t code, std::string_view text) {
  auto& s = State();
  auto answersWithCode = [code] {
    uint16_t answer = 0;
    return PwGetWord(&answer) && answer == code;
  };
  switch (code) {
    case 0x1253: return detail::SendPacket(code, {}, false) && answersWithCode() ? 1 : 0;
    case 0x1251:
    case 0x1254:
    case 0x1255: {
      const Bytes packet = CheckPacket(code, AsBytes(text));
      if (PwWrite(packet.data(), static_cast<uint32_t>(packet.size())) != packet.size()) return 0;
      if (!answersWithCode()) return 0;
      if (code == 0x1251) PwSetHandshake(s.savedHandshake ? 1 : 0);
      return 1;
    }
    case 0x1252: {
      PwSetHandshake(0);
      PwSetRts(1);
      const Bytes packet = CheckPacket(code, AsBytes(text));
      const bool sent =
          PwWrite(packet.data(), static_cast<uint32_t>(packet.size())) == packet.size();
      // 0x52 0x12 is the code 0x1252, low byte first. After a short write the search is skipped,
      // but the handshake is still put back below.
      const bool found = sent && ScanForPair(detail::LinkReader(), 0x52, 0x12, kSyncSearchLimit);
      PwSetHandshake(s.handshakeWanted ? 1 : 0);
      return found ? 1 : 0;
    }
    default: return 0;
  }
}

int PwSetLegacyHandshake(uint8_t on) {
  if (!detail::SendPacket(0x1522, Payload().u8(on), false)) return 0;
  const int answer = answerByte();
  PwDelay(100);
  return answer;
}

int PwDeleteName(std::string_view name) {
  return detail::SendPacket(0x2061, Payload().countedText(name), false);
}

int PwSetNumberVariable(std::string_view name, uint16_t value) {
  if (!detail::SendPacket(0x2412, Payload().countedText(name).u16(value), false)) return 0;
  return answerByte();
}

int PwGetNumberVariable(std::string_view name, uint16_t* value) {
  // A null pointer is refused before the send, so no answer is left unread on the link.
  if (!value || !detail::SendPacket(0x2414, Payload().countedText(name), false)) return 0;
  return PwGetWord(value);
}

int PwSetTextVariable(std::string_view name, std::string_view value) {
  if (!detail::SendPacket(0x2812, Payload().countedText(name).countedText(value), false)) return 0;
  return answerByte();
}

uint16_t PwGetTextVariable(std::string_view name, uint8_t* buffer, uint16_t capacity) {
  if (!detail::SendPacket(0x2814, Payload().countedText(name), false)) return 0;
  return readCounted(buffer, capacity);
}

uint16_t PwRunWithVariables(std::string_view item, uint8_t* buffer, uint16_t capacity,
                            uint16_t input) {
  // The results of both deletes are ignored, so a name that cannot be deleted does not stop the
  // run.
  PwDeleteName(kInputVariable);
  PwDeleteName(kOutputVariable);
  // The output starts as the text "0", so an item that never writes it gives a count of 1, not an
  // error. The input is a number variable, the output a text one.
  if (!PwSetTextVariable(kOutputVariable, "0") || !PwSetNumberVariable(kInputVariable, input))
    return 0;
  const Payload run =
      Payload().countedText(item).countedText(kOutputVariable).countedText(kInputVariable);
  if (!detail::SendPacket(0x26A4, run, false) || answerByte() == 0) return 0;
  return PwGetTextVariable(kOutputVariable, buffer, capacity);
}

}  // namespace penware
