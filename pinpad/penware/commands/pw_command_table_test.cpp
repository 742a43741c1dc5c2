/*
 * Runs the table commands and the named system and storage commands against a simulated pad and
 * compares the exact bytes on the wire, the returned values and the order of the codes. Packets
 * are written as hex: the code low byte first, a 16-bit length low byte first, then the payload. A
 * test connects a pad of a chosen model first, because the gates and the handshake depend on it,
 * and clears the recorded wire before a new group of expectations.
 */
#include "pinpad/penware/commands/pw_command_table.h"

#include <gtest/gtest.h>
#include <map>

#include "pinpad/penware/commands/pw_system_commands.h"
#include "pinpad/penware/protocol/pw_wire.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"

namespace penware {
namespace {

class PwCommandTableTest : public test_support::PadTest {};

// Every command of the table against a model-3000 pad: the packet on the wire is the header with
// the payload's length and the payload, and the answer has the row's shape.
TEST_F(PwCommandTableTest, EveryCommandGoesOutAsItsPacketAndReadsItsAnswer) {
  connect({.model = 3000});
  // Payloads the pad reads: no baud rate it would switch to.
  const std::map<uint16_t, Bytes> payloads = {{0x1220, {0, 0}}, {0x1221, {0, 0}}};
  std::string expected;
  for (const auto& row : PwCommandTable()) {
    // This gate is closed on a model 3000; the next test covers its row on a model 1500.
    if (row.gate == PwGate::Model1500Flag) continue;
    SCOPED_TRACE(testing::Message() << std::hex << row.code);
    const auto it = payloads.find(row.code);
    const Bytes payload = it != payloads.end() ? it->second : Bytes{0x01, 0x02};
    uint8_t reply[64] = {};
    uint16_t count = 0;
    // 64 bytes hold the largest fixed shape, which is four, and leave room for the counted
    // answers.
    EXPECT_EQ(PwRunCommand(row.code, payload, reply, &count), 1);
    const bool counted =
        row.reply == PwReplyShape::Counted || row.reply == PwReplyShape::CountedTries10;
    // Fixed shapes must report 0 as well, since PwRunCommand fills the count for counted answers
    // alone.
    EXPECT_EQ(count > 0, counted && row.code != 0x1414 && row.code != 0x2614 &&
                             row.code != 0x2078);  // empty variables
    const Bytes packet = CommandPacket(row.code, payload);
    expected += (expected.empty() ? "" : " ") +
                sim::toHex({reinterpret_cast<const char*>(packet.data()), packet.size()});
  }
  // Comparing the whole run at once also catches a wrong order or stray bytes between two
  // commands.
  EXPECT_EQ(wire(), expected);
}

TEST_F(PwCommandTableTest, RefusedWithoutSending) {
  connect({.model = 3000});
  uint8_t b[4];
  EXPECT_EQ(PwRunCommand(0x1234, {}, b), 0);             // not in the table
  EXPECT_EQ(PwRunCommand(0x3229, {}, {b, 3}), 0);        // four bytes do not fit
  EXPECT_EQ(PwRunCommand(0x1534, Bytes{1}, {b, 1}), 0);  // model 1500 only
  EXPECT_EQ(wire(), "");
  // A model once found is kept, so without this reset the next connection would look for a model
  // 3000 again.
  detail::ResetLibraryForTest();

  connect({.model = 1500});
  EXPECT_EQ(PwRunCommand(0x1534, Bytes{2}, {b, 1}), 0);  // 0 or 1 only
  EXPECT_EQ(wire(), "");
  EXPECT_EQ(PwRunCommand(0x1534, Bytes{1}, {b, 1}), 1);
  EXPECT_EQ(b[0], 1);
  // 34 15 is code 0x1534, 01 00 the length 1, and 01 the payload. The refused {2} left nothing in
  // front of it.
  EXPECT_EQ(wire(), "34 15 01 00 01");
}

TEST_F(PwCommandTableTest, NamedSystemAndStorageCommands) {
  connect({.model = 3000});
  EXPECT_STREQ(PwLibraryVersion(), "04.50.0003");
  EXPECT_STREQ(PwLibraryDate(), "October 5, 2001");
  EXPECT_STREQ(PwCommandSetName(), "CommandSet 2.10");

  const uint8_t ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t echo[8] = {};
  clearWire();
  EXPECT_EQ(PwEchoTest(ff, 4, echo, sizeof echo), 4);
  // The length 06 00 covers the two-byte count 04 00 and the four echoed bytes.
  EXPECT_EQ(wire(), "40 12 06 00 04 00 FF FF FF FF");
  EXPECT_EQ(echo[3], 0xFF);

  struct Checked {
    uint16_t code;
    std::string text;
    const char* bytes;
  };
  // The length includes whatever follows the text: "AB" goes out with length 3, its two letters
  // and one more byte, while 0x1253 with no text has length 0.
  for (const auto& c :
       {Checked{0x1251, "A", "51 12 02 00 41 00"}, Checked{0x1254, "AB", "54 12 03 00 41 42 46"},
        Checked{0x1255, "", "55 12 01 00 46"}, Checked{0x1253, "", "53 12 00 00"}}) {
    clearWire();
    EXPECT_EQ(PwCheckedCommand(c.code, c.text), 1) << std::hex << c.code;
    EXPECT_EQ(wire(), c.bytes) << std::hex << c.code;
  }
  EXPECT_EQ(PwCheckedCommand(0x1250, "A"), 0);

  clearWire();
  EXPECT_EQ(PwSetTextVariable("NAME", "Fred"), 1);
  uint8_t text[16] = {};
  EXPECT_EQ(PwGetTextVariable("NAME", text, sizeof text), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4), "Fred");
  EXPECT_EQ(PwGetTextVariable("NAME", text, 2), 2);  // cut to the buffer
  // 513 is 0x0201, so it travels as 01 02, low byte first.
  EXPECT_EQ(PwSetNumberVariable("N", 513), 1);
  uint16_t n = 0;
  EXPECT_EQ(PwGetNumberVariable("N", &n), 1);
  EXPECT_EQ(n, 513);
  // Setting NAME has length 0C: two counts of 2 bytes plus two texts of 4 give 12. The get packet
  // appears twice because the read cut to two bytes asks the pad again, with the same request.
  EXPECT_EQ(wire(),
            "12 28 0C 00 04 00 4E 41 4D 45 04 00 46 72 65 64 "
            "14 28 06 00 04 00 4E 41 4D 45 14 28 06 00 04 00 4E 41 4D 45 "
            "12 24 05 00 01 00 4E 01 02 14 24 03 00 01 00 4E");
  EXPECT_EQ(PwDeleteName("NAME"), 1);
  EXPECT_EQ(PwGetTextVariable("NAME", text, sizeof text), 0);

  clearWire();
  uint8_t out[32] = {};
  const uint16_t got = PwRunWithVariables("ITEM7", out, sizeof out, 42);
  // Built from the returned length, as the answer is not assumed to end in a zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), got), "ITEM7=42");
  std::vector<uint16_t> codes;
  for (const auto& c : pad().commands()) codes.push_back(c.code);
  // The order matters: the text variable (0x2812) and the number (0x2412) are set before the run
  // (0x26A4), and the result is fetched afterwards with 0x2814.
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x2061, 0x2061, 0x2812, 0x2412, 0x26A4, 0x2814}));
  const auto run = pad().commandsWith(0x26A4);
  // Stops the test here if the run is missing, as run[0] is read next.
  ASSERT_EQ(run.size(), 1u);
  // Three counted strings: 5 bytes for ITEM7, then two of 12 bytes.
  EXPECT_EQ(sim::toHex(run[0].payload),
            "05 00 49 54 45 4D 37 0C 00 4B 52 41 4D 41 4E 4B 56 41 53 54 55 "
            "0C 00 41 4E 55 4B 52 41 4D 41 4E 49 4B 41");
}

// 0x1252 goes out without the handshake, which a pad without its own (a model 1500 whose legacy
// handshake is off) still hears.
TEST_F(PwCommandTableTest, TheLegacyHandshakeAndTheUnhandshakedCheckPacket) {
  connect({.model = 1500});
  EXPECT_EQ(PwSetLegacyHandshake(0), 1);
  EXPECT_EQ(wire(), "22 15 01 00 00");
  clearWire();
  EXPECT_EQ(PwCheckedCommand(0x1252, "Z"), 1);
  EXPECT_EQ(wire(), "52 12 02 00 5A 18");
  ASSERT_FALSE(pad().lineLog().empty());
  EXPECT_FALSE(pad().lineLog()[0].rtsCts);
}

}  // namespace
}  // namespace penware
