#pragma once
// The commands of the pad that take fixed fields and answer with a fixed shape, as one table:
// system and identification, communication, legacy, stored items, and the further pen, display,
// image-memory, card and prompt commands that the library offers without an operation of their
// own. PwRunCommand sends one of them and reads its answer as its row says; a code outside the
// table is refused without sending anything.
#include <cstdint>
#include <span>

namespace penware {

enum class PwReplyShape {
  None,            // no answer
  Byte,            // one byte
  Bytes2,          // two bytes
  Bytes3,          // three bytes
  Bytes4,          // four bytes
  Word,            // a 16-bit value (two bytes, low first)
  Counted,         // a counted reply
  CountedTries10,  // a counted reply whose count is tried for 10 times
  ByteAfterWait,   // one byte after waiting up to 5 s for input
};

enum class PwGate {
  Any,
  CommandSet,     // sent as a command packet: models 1500 and 3000 only
  Model1500Flag,  // model 1500 only, with a payload of one byte 0 or 1
};

struct PwTableRow {
  uint16_t code;
  PwReplyShape reply;
  bool suspends;  // holds pen input suspended while it runs
  PwGate gate;
};

std::span<const PwTableRow> PwCommandTable();
const PwTableRow* PwFindCommand(uint16_t code);
// The number of answer bytes of a fixed shape (0 for None and the counted shapes).
size_t PwReplyBytes(PwReplyShape shape);

// Sends the command with its payload and reads the answer into `reply`: the fixed bytes (the
// buffer must hold them), or a counted reply up to the buffer's size, the rest read and dropped,
// its stored length in *count. 1 when the command went out and its whole answer arrived; a
// counted answer cut short leaves the buffer cleared and *count 0.
int PwRunCommand(uint16_t code, std::span<const uint8_t> payload = {},
                 std::span<uint8_t> reply = {}, uint16_t* count = nullptr);

}  // namespace penware
