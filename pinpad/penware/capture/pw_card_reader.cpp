/*
 * Reads magnetic card data in the protocol of the connected model: packets for command-set models,
 * single command bytes for model 2000. PwReadCardTrack refuses unusable calls, opens a
 * CardExchange and hands over to the reader that fits. Block and buffer reads need a command-set
 * model and hold pen input with PenInputBracket. Cut replies are recorded through NoteCutReply,
 * which tells them apart from an empty track.
 */
#include "pinpad/penware/capture/pw_card_reader.h"

#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/protocol/track_reply.h"

namespace penware {

namespace {

using detail::State;

// Holds pen input through one card exchange (the byte-command bracket).
class CardExchange {
 public:
  CardExchange() : open_(PwBeginByteCommand() == 1) {}
  ~CardExchange() {
    // Only a bracket that was begun is ended; this runs after the reply is read.
    if (open_) PwEndByteCommand();
  }
  bool open() const { return open_; }

 private:
  bool open_;
};

// One track reply; a reply cut short keeps nothing and is noted.
size_t readTrack(bool model2000, uint16_t capacity, pinpad::SecureText& out) {
  CountedReply r;
  const size_t kept = ReadTrackReply(detail::ReplyReader(), model2000, capacity, out, &r);
  if (r.gotCount && !r.complete) detail::NoteCutReply();
  return kept;
}

int readTrackCommandSet(uint8_t track, pinpad::SecureText* out, uint16_t capacity) {
  uint8_t b = 0;
  if (track == 0) {
    if (!detail::SendPacket(0xE000, {}, false) || !PwReadByte(&b) || b == 0) return 0;
    // The waiting card is already known here, so a failed reset still gives 1.
    detail::SendPacket(0xE001, {}, false);
    return 1;
  }
  if (!detail::SendPacket(0xE040, Payload().u8(track), false) || !PwReadByte(&b) || b == 0)
    return 0;
  // Capacity goes out low byte first: 128 travels as 80 00.
  if (!detail::SendPacket(0xE041, Payload().u8(track).u16(0).u16(capacity), false)) return 0;
  return static_cast<int>(readTrack(false, capacity, *out));
}

int readTrack2000(uint8_t track, pinpad::SecureText* out, uint16_t capacity) {
  uint8_t b = 0;
  if (track == 0) {
    if (!PwWriteByte(byte_cmd::kCardStatus) || !PwWaitInput(30) || !PwReadByte(&b)) return 0;
    // The pad reports a waiting card by echoing the status byte; silence or another byte counts as
    // no card.
    return b == byte_cmd::kCardStatus ? 1 : 0;
  }
  if (!PwByteCommandData(byte_cmd::kReadTrack, &track, 1)) return 0;
  return static_cast<int>(readTrack(true, capacity, *out));
}

}  // namespace

int PwReadCardTrack(uint8_t track, pinpad::SecureText* out, uint16_t capacity) {
  const int32_t model = State().model;
  const bool commandSet = detail::IsCommandSetModel();
  if (!commandSet && model != kModel2000) return 0;
  if (track != 0 && (!out || capacity == 0)) return 0;
  // Cleared after the checks: a refused call leaves the caller's old text in place, a failed
  // exchange leaves it empty.
  if (out) out->clear();
  CardExchange exchange;
  if (!exchange.open()) return 0;
  return commandSet ? readTrackCommandSet(track, out, capacity)
                    : readTrack2000(track, out, capacity);
}

int PwCheckCard() { return PwReadCardTrack(0, nullptr, 0); }

int PwReadCardBlocks(pinpad::SecureText (&out)[3], uint16_t capacity) {
  for (auto& o : out) o.clear();
  if (!detail::IsCommandSetModel()) return 0;
  detail::PenInputBracket bracket;
  // Only the first byte is used, as the count; the second must still be consumed before the first
  // block's reply.
  uint8_t head[2];
  if (!detail::SendPacket(0xE060, {}, false) || PwReadBytes(head, 2) != 2) return 0;
  // The count comes from the pad: only 1 to 3 blocks are read.
  if (head[0] < 1 || head[0] > 3) return 0;
  for (int i = 0; i < head[0]; ++i) {
    CountedReply r;
    ReadTrackReply(detail::ReplyReader(), false, capacity, out[i], &r);
    // A complete block without data is accepted, so the result counts announced blocks, not filled
    // ones.
    if (r.gotCount && r.complete) continue;
    // A block announced but missing or cut short: the reply was cut, and no part of the card is
    // handed out.
    detail::NoteCutReply();
    for (auto& o : out) o.clear();
    return 0;
  }
  return head[0];
}

uint16_t PwReadCardBuffer(uint16_t capacity, pinpad::SecureText& out) {
  out.clear();
  if (!detail::IsCommandSetModel()) return 0;
  detail::PenInputBracket bracket;
  if (!detail::SendPacket(0xE128, Payload().u16(capacity), false)) return 0;
  return static_cast<uint16_t>(readTrack(false, capacity, out));
}

}  // namespace penware
