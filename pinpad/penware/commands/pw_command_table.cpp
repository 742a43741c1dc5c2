/*
 * Sends commands to the pad from a constant table of codes and collects each answer in the form
 * its row gives. PwRunCommand finds the row, tests its gate against the model and payload, and
 * checks the reply buffer, all before sending. It then suspends pen input if the row asks for it,
 * sends the packet and reads a fixed or counted answer. The model comes from the shared library
 * state, so what a gate lets through depends on the pad found earlier.
 */
#include "pinpad/penware/commands/pw_command_table.h"

#include <algorithm>
#include <optional>

#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware {

namespace {

using R = PwReplyShape;
using G = PwGate;

// Columns are code, answer shape, pen-input suspension and gate. Lookup takes the first row with a
// matching code, so a second row for the same code would have no effect; the order of the rows
// does not matter to it.
constexpr PwTableRow kTable[] = {
    // System and identification.
    {0x1000, R::Byte, true, G::Any},
    {0x1001, R::None, false, G::Any},
    {0x1020, R::Word, true, G::Any},
    {0x1022, R::Bytes2, true, G::Any},
    {0x102A, R::Bytes2, true, G::Any},
    {0x1034, R::Byte, true, G::Any},
    {0x1035, R::None, true, G::Any},
    {0x1040, R::Byte, true, G::Any},
    {0x1050, R::Byte, true, G::Any},
    {0x1051, R::Bytes2, true, G::Any},
    {0x1054, R::None, true, G::Any},
    // Communication.
    {0x1200, R::Byte, true, G::Any},
    {0x1201, R::None, false, G::Any},
    {0x1220, R::Byte, true, G::Any},
    {0x1221, R::None, true, G::Any},
    {0x1228, R::None, true, G::Any},
    {0x1280, R::Byte, true, G::Any},
    {0x1281, R::None, true, G::Any},
    // Legacy commands.
    {0x1522, R::Byte, false, G::Any},
    {0x1528, R::Byte, false, G::Any},
    {0x1530, R::Byte, false, G::Any},
    {0x1531, R::Byte, false, G::Any},
    {0x1532, R::Byte, false, G::Any},
    {0x1534, R::Byte, false, G::Model1500Flag},
    // Stored items and variables.
    {0x1400, R::Byte, true, G::CommandSet},
    {0x1410, R::Byte, false, G::Any},
    {0x1412, R::Byte, false, G::Any},
    {0x1414, R::Counted, false, G::Any},
    {0x1430, R::Byte, false, G::Any},
    {0x1440, R::None, false, G::Any},
    {0x1441, R::None, false, G::Any},
    {0x1442, R::None, false, G::Any},
    {0x1443, R::None, false, G::Any},
    {0x1490, R::Byte, false, G::Any},
    {0x2614, R::Counted, false, G::Any},
    {0x26A2, R::ByteAfterWait, false, G::Any},
    {0x26A6, R::Counted, false, G::Any},
    {0x2780, R::CountedTries10, false, G::Any},
    {0x2810, R::Byte, false, G::Any},
    // Image memory.
    {0x2000, R::Byte, true, G::Any},
    {0x2001, R::None, true, G::Any},
    {0x2021, R::Bytes2, true, G::Any},
    {0x2030, R::None, true, G::Any},
    {0x2040, R::Byte, true, G::Any},
    {0x2070, R::Byte, false, G::Any},
    {0x2078, R::Counted, false, G::Any},
    // Pen.
    {0x3000, R::Byte, true, G::Any},
    {0x3001, R::None, false, G::Any},
    {0x3022, R::Word, true, G::Any},
    {0x3030, R::None, false, G::Any},
    {0x3032, R::None, false, G::Any},
    {0x3034, R::None, false, G::Any},
    {0x3035, R::None, false, G::Any},
    // Display.
    {0x3200, R::Byte, true, G::Any},
    {0x3228, R::Byte, true, G::Any},
    {0x3229, R::Bytes4, true, G::Any},
    {0x3230, R::None, false, G::Any},
    {0x3231, R::None, false, G::Any},
    {0x3241, R::None, false, G::Any},
    {0x3242, R::None, false, G::Any},
    {0x3252, R::None, false, G::Any},
    {0x3253, R::None, false, G::Any},
    {0x32F4, R::None, true, G::Any},
    {0x32F5, R::None, true, G::Any},
    // Other settings.
    {0x3620, R::None, false, G::Any},
    {0x3630, R::None, false, G::Any},
    {0x3640, R::None, false, G::Any},
    {0x3642, R::None, false, G::Any},
    {0x3800, R::Byte, true, G::CommandSet},
    {0x3801, R::None, true, G::CommandSet},
    {0x3830, R::None, true, G::CommandSet},
    {0x3831, R::Bytes3, true, G::CommandSet},
    {0x8031, R::None, false, G::Any},
    {0x8039, R::Byte, false, G::Any},
    {0x8871, R::Byte, false, G::Any},
    {0x8830, R::None, false, G::Any},
    // Prompts and the card reader.
    {0x6000, R::Byte, true, G::CommandSet},
    {0x6200, R::Byte, true, G::CommandSet},
    {0xE020, R::Byte, true, G::Any},
    {0xE021, R::None, true, G::Any},
    {0xE028, R::Byte, true, G::Any},
    {0xE029, R::Bytes2, true, G::Any},
    {0xE100, R::Byte, false, G::Any},
    {0xE129, R::Word, false, G::Any},
};

// Decides from the model in the library state and, for one gate, from the payload itself, so a
// refusal costs no traffic.
bool gateOpen(const PwTableRow& row, std::span<const uint8_t> payload) {
  const int32_t model = detail::State().model;
  switch (row.gate) {
    case G::Any: return true;
    case G::CommandSet: return detail::IsCommandSetModel();
    // The size test has to stand before payload[0], which must not be read from an empty payload.
    // On a model 1500 the payload {1} passes, while {2}, {} and {0, 1} are refused.
    case G::Model1500Flag: return model == kModel1500 && payload.size() == 1 && payload[0] <= 1;
  }
  // Reached when the gate holds a value outside the enum; such a row stays closed.
  return false;
}

}  // namespace

// The span views static storage, so callers may keep it, and the row pointers of PwFindCommand,
// without owning anything.
std::span<const PwTableRow> PwCommandTable() { return kTable; }

const PwTableRow* PwFindCommand(uint16_t code) {
  for (const auto& row : kTable)
    if (row.code == code) return &row;
  return nullptr;
}

size_t PwReplyBytes(PwReplyShape shape) {
  switch (shape) {
    case R::Byte:
    case R::ByteAfterWait: return 1;
    case R::Bytes2:
    case R::Word: return 2;
    case R::Bytes3: return 3;
    case R::Bytes4: return 4;
    // With 0 for the counted shapes, the size check in PwRunCommand accepts any buffer for them,
    // even an empty one.
    default: return 0;
  }
}

int PwRunCommand(uint16_t code, std::span<const uint8_t> payload, std::span<uint8_t> reply,
                 uint16_t* count) {
  // Cleared before the first check, so a refused or failed command does not leave the caller an
  // old count.
  if (count) *count = 0;
  const PwTableRow* row = PwFindCommand(code);
  // For example, 0x3229 answers with Bytes4, so a 3-byte buffer fails 3 < 4 and nothing is sent.
  if (!row || !gateOpen(*row, payload) || reply.size() < PwReplyBytes(row->reply)) return 0;
  // Declared at function level so that the suspension lasts through the reading of the answer and
  // ends on whichever return is taken. Inside the if it would end before the packet went out.
  std::optional<detail::PenInputBracket> bracket;
  if (row->suspends) bracket.emplace();
  if (!detail::SendPacket(code, payload, false)) return 0;
  switch (row->reply) {
    case R::None: return 1;
    case R::Counted:
    case R::CountedTries10: {
      // The count is reported in 16 bits, so a buffer of 70000 bytes is used as one of 65535.
      const uint16_t n = static_cast<uint16_t>(std::min<size_t>(reply.size(), 0xFFFF));
      if (row->reply == R::CountedTries10) {
        const uint16_t stored = PwReadReplyRetry(reply.data(), n, 10);
        if (count) *count = stored;
        // An empty answer counts as failure for this shape, whereas Counted below can succeed with
        // a count of 0.
        return stored > 0 ? 1 : 0;
      }
      const CountedReply r = ReadCountedReply(detail::ReplyReader(), reply.first(n));
      if (!detail::WholeReply(r, reply.first(n))) return 0;
      if (count) *count = static_cast<uint16_t>(r.stored);
      return 1;
    }
    case R::ByteAfterWait:
      // The wait comes before the read, so a pad that stays quiet ends the command here without a
      // read attempt.
      if (!PwWaitInput(5)) return 0;
      [[fallthrough]];
    // Takes the remaining fixed shapes. The length is the one already checked against the buffer,
    // and a shorter read gives 0. A Word is left in the buffer as its two bytes, low first, for
    // the caller to combine.
    default: {
      const uint32_t n = static_cast<uint32_t>(PwReplyBytes(row->reply));
      return PwReadBytes(reply.data(), n) == n ? 1 : 0;
    }
  }
}

}  // namespace penware
