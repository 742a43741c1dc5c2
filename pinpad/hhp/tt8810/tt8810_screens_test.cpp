/*
 * Compares the screen builders' lists with lists written out call by call, so a changed
 * coordinate, colour, font or order fails a test. Op and Text build the expected entries, and
 * PrintTo makes a mismatch readable. The other tests check how boxes map to tablet units,
 * including the edges and the range limits, and feed the echo scan from a queue of bytes.
 */
#include "pinpad/hhp/tt8810/tt8810_screens.h"

#include <gtest/gtest.h>

#include <deque>

namespace pinpad::tt8810 {
namespace {

using K = PadOp::Kind;
using Ops = std::vector<PadOp>;

// Operands a call does not use stay 0 here too, because PadOp's equality compares all of its
// fields, whatever the kind.
PadOp Op(K kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  return PadOp{kind, a, b, c, d, {}};
}
PadOp Text(int32_t x, int32_t y, std::string t) { return PadOp{K::PutText, x, y, 0, 0, t}; }

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to stand in PadOp's own namespace;
// the unnamed namespace is closed before it and opened again after it.
void PrintTo(const PadOp& op, std::ostream* os) {
  // The names are indexed by the enum's value and must keep the order of Kind.
  static const char* names[] = {"Clear", "SetFont", "SetColor", "PutText",
                                "Line",  "Frame",   "Box",      "SetPixel"};
  *os << names[static_cast<int>(op.kind)] << "(" << op.a << "," << op.b << "," << op.c << ","
      << op.d << (op.text.empty() ? "" : ",\"" + op.text + "\"") << ")";
}

namespace {

TEST(Tt8810Screens, CardSwipeScreen) {
  // The text columns are 160 less 8 pixels per character: 12 characters give 64 and 9 give 88.
  Ops expected{Op(K::Clear),
               Op(K::SetFont, 5),
               Op(K::SetColor, 0),
               Text(64, 30, "Please Swipe"),
               Text(88, 58, "Your Card"),
               Op(K::SetFont, 3),
               Op(K::SetColor, 5),
               Op(K::Line, 135, 152, 135, 219),
               Op(K::Line, 183, 152, 183, 219),
               Op(K::Line, 137, 150, 181, 150),
               Op(K::Line, 137, 221, 181, 221),
               Op(K::SetPixel, 136, 151),
               Op(K::SetPixel, 136, 220),
               Op(K::SetPixel, 182, 151),
               Op(K::SetPixel, 182, 220),
               Op(K::SetColor, 0),
               Op(K::Box, 143, 150, 8, 71),
               Op(K::SetColor, 5),
               Op(K::Box, 152, 114, 17, 26)};
  for (int32_t i = 0; i <= 13; ++i)
    expected.push_back(Op(K::Line, 147 + i, 113 - i, 173 - i, 113 - i));
  expected.push_back(Op(K::SetColor, 0));
  EXPECT_EQ(CardSwipeScreen(3), expected);
  // Entries 0 to 18 come before the arrow head, so entry 20 is its second line, i = 1. Spelling it
  // out checks the formula that the loop above shares with the code under test.
  EXPECT_EQ(expected[20], Op(K::Line, 148, 112, 172, 112));
}

TEST(Tt8810Screens, YesNoScreenCentresSevenLinesAndDrawsBothBoxes) {
  // The eighth line must not appear, and the blanks around "padded" must not count: its 6
  // characters give (26 - 6) / 2 = 10 columns.
  const std::vector<std::string> lines{"Is $25.00 ok?", "  padded  ", "3", "4", "5", "6", "7", "8"};
  const Ops ops = YesNoScreen(lines, 2);
  Ops expected{Op(K::Clear), Op(K::SetFont, 4), Op(K::SetColor, 0),
               Text(6 * 12 + 4, 20, "Is $25.00 ok?"),  // 13 characters: (26 - 13) div 2 = 6
               Text(10 * 12 + 4, 40, "padded")};
  // A single character gives (26 - 1) / 2 = 12 in whole numbers, so x is 148.
  for (int i = 3; i <= 7; ++i) expected.push_back(Text(12 * 12 + 4, 20 * i, std::to_string(i)));
  expected.push_back(Op(K::SetFont, 2));
  // The Yes box: frame, shadows below and to the right, label in font 5, font put back.
  for (const PadOp& op :
       {Op(K::SetColor, 0), Op(K::Frame, 60, 165, 70, 60), Op(K::SetColor, 98),
        Op(K::Box, 63, 225, 70, 3), Op(K::Box, 130, 168, 3, 60), Op(K::SetColor, 0),
        Op(K::SetFont, 5), Text(71, 184, "YES"), Op(K::SetFont, 2)})
    expected.push_back(op);
  // The nine further entries are the No box, which takes the same nine operations as Yes. The size
  // is asserted because the range below would otherwise run past the end of ops.
  ASSERT_EQ(ops.size(), expected.size() + 9);
  EXPECT_EQ(Ops(ops.begin(), ops.begin() + static_cast<long>(expected.size())), expected);
  // The label is second from last because a box ends by putting the font back.
  EXPECT_EQ(ops[ops.size() - 2], Text(210, 184, "NO"));
}

TEST(Tt8810Screens, CreditDebitScreenLabelsInFontThree) {
  const Ops ops = CreditDebitScreen(4);
  EXPECT_EQ(Ops(ops.begin(), ops.begin() + 5),
            (Ops{Op(K::Clear), Op(K::SetColor, 0), Op(K::SetFont, 5),
                 Text(35, 60, "Credit or Debit?"), Op(K::SetFont, 4)}));
  // Five entries come before the Credit box; the seventh and eighth operations of a box are its
  // label's font and text.
  EXPECT_EQ(ops[5 + 6], Op(K::SetFont, 3));
  EXPECT_EQ(ops[5 + 7], Text(71, 146, "Credit"));
  EXPECT_EQ(ops.back(), Op(K::SetFont, 4));
  EXPECT_EQ(ops[ops.size() - 2], Text(204, 146, "Debit"));
  EXPECT_EQ(HitFrames(kDebitBox), (Ops{Op(K::SetColor, 0), Op(K::Frame, 191, 121, 68, 58),
                                       Op(K::Frame, 192, 122, 66, 56)}));
}

// Each case gives one markup text and the calls expected after the common start. "Navy" begins at
// 28 because the three characters of "Red" take 24 pixels from 4, and the text after the break
// sits at 2 + 15 = 17. The lines of the rule are listed in drawing order, from the middle
// outwards, not from top to bottom.
TEST(Tt8810Screens, DisplayTextPlacesRunsRulesAndColours) {
  struct Case {
    const char* markup;
    Ops tail;  // after Clear, font 3, colour 0
  } cases[] = {
      {"Hello", {Op(K::SetColor, 0), Text(4, 2, "Hello")}},
      {"<DIV ALIGN=\"RIGHT\">Total</DIV>", {Op(K::SetColor, 0), Text(316 - 40, 2, "Total")}},
      {"<CENTER>Thank you</CENTER>", {Op(K::SetColor, 0), Text(160 - 36, 2, "Thank you")}},
      // A centred line of 40 visible characters starts at 4, not at 0.
      {"<CENTER>0123456789012345678901234567890123456789</CENTER>",
       {Op(K::SetColor, 0), Text(4, 2, "0123456789012345678901234567890123456789")}},
      {"<FONT COLOR=\"RED\">Red</FONT><FONT COLOR=\"NAVY\">Navy</FONT><BR>Two",
       {Op(K::SetColor, 142), Text(4, 2, "Red"), Op(K::SetColor, 3), Text(28, 2, "Navy"),
        Op(K::SetColor, 0), Text(4, 17, "Two")}},
      {"<HR SIZE=6>",
       {Op(K::SetColor, 0), Op(K::Line, 0, 6, 320, 6), Op(K::Line, 0, 7, 320, 7),
        Op(K::Line, 0, 5, 320, 5), Op(K::Line, 0, 8, 320, 8), Op(K::Line, 0, 4, 320, 4),
        Op(K::Line, 0, 9, 320, 9)}},
  };
  for (const auto& c : cases) {
    Ops expected{Op(K::Clear), Op(K::SetFont, 3), Op(K::SetColor, 0)};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // The markup is printed on a failure, since all cases share this one comparison.
    EXPECT_EQ(DisplayTextScreen(c.markup), expected) << c.markup;
  }
  // 10 is the last index in the colour table, so 11 and -1 are the nearest values outside it.
  EXPECT_EQ(MarkupColorValue(10), 72);
  EXPECT_FALSE(MarkupColorValue(11));
  EXPECT_FALSE(MarkupColorValue(-1));
}

TEST(Tt8810Screens, BoxesMapToTabletUnitsAndAPadWithoutExtentsIsNeverHit) {
  // The tablet has ten units to the pixel on both axes, yet 60 maps to 576 and not to 600, because
  // 18.75 percent is cut to 18 first.
  const PadMetrics metrics{3200, 2400, 320, 240};
  const TabletRect yes = MapBoxToTablet(kYesBox, metrics);
  EXPECT_EQ(yes.left, 576);     // 60 * 100 div 320 = 18 percent
  EXPECT_EQ(yes.top, 1632);     // 165 * 100 div 240 = 68
  EXPECT_EQ(yes.right, 1280);   // 40
  EXPECT_EQ(yes.bottom, 2232);  // 93
  // The top left corner belongs to the box. The right and bottom edges do not, and each is tried
  // with its other coordinate well inside.
  EXPECT_TRUE(PointInRect(yes, 576, 1632));
  EXPECT_FALSE(PointInRect(yes, 1280, 2000));
  EXPECT_FALSE(PointInRect(yes, 1000, 2232));
  // One pad reports a width of 0 and the other a negative height, so either axis alone must empty
  // the rectangle; even its own corner 0,0 is then outside.
  for (const PadMetrics& none : {PadMetrics{3200, 2400, 0, 240}, PadMetrics{3200, 2400, 320, -5}}) {
    const TabletRect r = MapBoxToTablet(kYesBox, none);
    EXPECT_FALSE(PointInRect(r, 0, 0));
    EXPECT_FALSE(PointInRect(r, 1000, 2000));
  }
}

// The extents are the pad's: a tablet far larger than any coordinate holds its box at the edge.
TEST(Tt8810Screens, ABoxOnATabletBeyondTheCoordinatesStaysAtTheirEdge) {
  // With a display extent of 1, the left edge 60 becomes 6000 percent, or 60 times a tablet width
  // that is already INT32_MAX. The negative height drives top and bottom to the other limit.
  const TabletRect r = MapBoxToTablet(kYesBox, PadMetrics{INT32_MAX, INT32_MIN, 1, 1});
  EXPECT_EQ(r.left, INT32_MAX);
  EXPECT_EQ(r.right, INT32_MAX);
  EXPECT_EQ(r.top, INT32_MIN);
  EXPECT_EQ(r.bottom, INT32_MIN);
}

// The same noisy input appears with 3 tries and with 2: the bytes 33 and 07 use one each, so only
// the larger number reaches the reply. In the case with 04 after a single FF, that 04 breaks the
// first reply and opens the second.
TEST(Tt8810Screens, EchoReplyIsFoundBehindNoiseWithinItsTries) {
  struct Case {
    std::vector<int> bytes;  // -1: the read fails
    int32_t tries;
    bool found;
  } cases[] = {
      {{0x04, 0x00, 0xff, 0xff, 0xff, 0xff}, 1, true},
      {{0x33, 0x07, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff}, 3, true},
      {{0x33, 0x07, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff}, 2, false},  // tries used up
      {{0x04, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff}, 2, true},         // 04 04: the second starts
      {{0x04, 0x00, 0xff, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff}, 2, true},
      {{0x04, 0x00, 0xff, 0xff}, 5, false},  // the pad stopped answering
      {{}, 100, false},
  };
  for (const auto& c : cases) {
    std::deque<int> pad(c.bytes.begin(), c.bytes.end());
    const auto read = [&]() -> std::optional<uint8_t> {
      // A drained queue counts as a failed read, so input that stops halfway ends the scan at
      // once, whatever tries remain.
      if (pad.empty() || pad.front() < 0) return std::nullopt;
      const int b = pad.front();
      pad.pop_front();
      return static_cast<uint8_t>(b);
    };
    EXPECT_EQ(ScanEchoReply(c.tries, read), c.found) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace pinpad::tt8810
