// The HHP 3100's screens: where each drawing lands, the bytes each screen puts on the wire of a
// command-set pad, the boxes on the tablet, and the echo exchange.
#include "pinpad/hhp/hhp3100/hhp_screens.h"

#include <gtest/gtest.h>

#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/penware/protocol/byte_feed.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "platform/clock.h"

namespace pinpad::hhp {
namespace {

// Keeps the text operations in drawing order, so a test can index lines and labels without
// counting the fonts, outlines and shadows between them.
std::vector<PadOp> TextsOf(const PadScreen& s) {
  std::vector<PadOp> texts;
  for (const PadOp& op : s)
    if (op.kind == PadOp::Text) texts.push_back(op);
  return texts;
}

TEST(HHPScreens, QuestionLinesAreCentredInTwelvePixelColumns) {
  // Both lines have 15 characters once trimmed: (26 - 15) / 2 = 5 columns, and 5 * 12 + 4 = 64.
  // Measured with its two spaces, the second would start at 52.
  const auto texts = TextsOf(YesNoScreen3100({"ABCDEFGHIJKLMNO", " PQRSTUVWXYZABCD "}));
  ASSERT_EQ(texts.size(), 4u);  // two lines, then the labels
  EXPECT_EQ(texts[0], (PadOp{PadOp::Text, 64, 20, 0, 0, "ABCDEFGHIJKLMNO"}));
  EXPECT_EQ(texts[1], (PadOp{PadOp::Text, 64, 40, 0, 0, "PQRSTUVWXYZABCD"}));  // trimmed
  EXPECT_EQ(texts[2], (PadOp{PadOp::Text, 71, 184, 0, 0, "YES"}));
  EXPECT_EQ(texts[3], (PadOp{PadOp::Text, 210, 184, 0, 0, "NO"}));
}

TEST(HHPScreens, OnlySevenLinesOfTheQuestionAreShown) {
  const std::vector<std::string> nine(9, "line");
  const auto texts = TextsOf(YesNoScreen3100(nine));
  ASSERT_EQ(texts.size(), 7u + 2u);
  // The seventh line lies at 20 * 7; the text after it is already the first label, so lines eight
  // and nine were left out.
  EXPECT_EQ(texts[6].b, 140);
  EXPECT_EQ(texts[7].text, "YES");
}

TEST(HHPScreens, MarkedUpTextLinesAndRules) {
  // Five characters centred on 320 pixels: 160 - 4 * 5 = 140.
  const auto centred = TextsOf(DisplayTextScreen("<CENTER>Hello</CENTER>"));
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0], (PadOp{PadOp::Text, 140, 4, 0, 0, "Hello"}));
  const auto right = TextsOf(DisplayTextScreen("<DIV ALIGN=\"RIGHT\">Total</DIV>"));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].a, 316 - 8 * 5);
  // 160 - 4 * 39 is exactly 4, which makes 39 the longest centred line that still starts at the
  // margin by calculation.
  const auto long_ = TextsOf(DisplayTextScreen("<CENTER>" + std::string(39, 'x') + "</CENTER>"));
  ASSERT_EQ(long_.size(), 1u);
  EXPECT_EQ(long_[0].a, 4) << "never left of the margin";

  PadScreen rule = DisplayTextScreen("<HR SIZE=3>");
  std::vector<int32_t> ys;
  for (const PadOp& op : rule)
    if (op.kind == PadOp::Line) {
      EXPECT_EQ(op.a, 0);
      EXPECT_EQ(op.c, 320);
      ys.push_back(op.b);
    }
  EXPECT_EQ(ys, (std::vector<int32_t>{8, 9, 7}));  // y + 4, y + 5, y + 3 on the line at y 4

  // Runs follow one another, 8 pixels a character; lines 15 pixels apart.
  const auto runs = TextsOf(DisplayTextScreen("<B>Bold</B> plain<BR>next"));
  // The second run starts at 4 + 4 * 8 = 36 and keeps its leading space, which takes up a
  // character cell like any other.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (PadOp{PadOp::Text, 4, 4, 0, 0, "Bold"}));
  EXPECT_EQ(runs[1], (PadOp{PadOp::Text, 36, 4, 0, 0, " plain"}));
  EXPECT_EQ(runs[2], (PadOp{PadOp::Text, 4, 19, 0, 0, "next"}));
}

TEST(HHPScreens, BoxesOnTheTablet) {
  EXPECT_EQ(MapBoxToTablet(kYesBox.box, 320, 240, 4096, 4096), (PadBox{737, 2785, 1638, 3809}));
  // The left edge 190 is 59 percent of 320, and 59 percent of 4096 is 2416; the right edge 260 is
  // 81 percent, giving 3317. Without the cut to whole percentages the left edge would be 2432.
  EXPECT_EQ(MapBoxToTablet(kNoBox.box, 320, 240, 4096, 4096), (PadBox{2416, 2785, 3317, 3809}));
  EXPECT_EQ(MapBoxToTablet(kYesBox.box, 0, 0, 4096, 4096), PadBox{}) << "no display";
  const PadBox box{10, 20, 30, 40};
  EXPECT_TRUE(InsideBox(box, 10, 20));
  EXPECT_FALSE(InsideBox(box, 30, 20));
  EXPECT_FALSE(InsideBox(box, 10, 40));
  EXPECT_FALSE(InsideBox(box, 9, 25));
}

TEST(HHPScreens, TheEchoIsFoundBehindWhatThePadStillSent) {
  struct Case {
    std::vector<uint8_t> bytes;
    int passes;
    bool found;
  } cases[] = {
      {{0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 100, true},
      {{0x90, 0x12, 0x34, 0x56, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 100, true},  // pen bytes
      {{0x04, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 100, true},
      {{0x04, 0x00, 0xFF, 0xFF, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 100, true},
      {{0x04, 0x00, 0xFF, 0xFF, 0xFF}, 100, false},  // cut short
      {{0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, 100, false},
      {{0x01, 0x02, 0x03, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 2, false},  // too far behind
      {{}, 100, false},
  };
  // Each case gets a fresh feed, and a failure prints its bytes. In the case with two passes,
  // these skip 01 and 02 and leave 03 as the current byte; a third would reach the 04 and a fourth
  // would find the echo.
  for (const Case& c : cases) {
    penware::ByteFeed feed(c.bytes);
    EXPECT_EQ(ScanEchoReply(feed.fn(), c.passes), c.found) << ::testing::PrintToString(c.bytes);
  }
  // On the wire the command comes low byte first, then the payload length 6, the block's own count
  // 4 and its four bytes.
  EXPECT_EQ(EchoRequest(),
            (penware::Bytes{0x40, 0x12, 0x06, 0x00, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The screens on the wire of a command-set pad (font 0 in force before each).
class HHPScreenBytes : public penware::test_support::PadTest {
 protected:
  // A fresh connection for each test, so that the RestoreFont in a screen shows up as 38 32 01 00
  // 00.
  void SetUp() override { connect({.model = 3000}); }
};

TEST_F(HHPScreenBytes, EachScreenAsThePadReceivesIt) {
  // Each packet is the command, the payload length and the payload, with 16-bit values low byte
  // first. The first one here is command 0x3250 with 8 bytes: x 60, y 165, width 70, height 60. A
  // text carries x, y and a character count before its characters, so YES at 71, 184 has a payload
  // of 9 bytes.
  const std::string yes =
      "50 32 08 00 3C 00 A5 00 46 00 3C 00 51 32 08 00 3F 00 E1 00 46 00 03 00 "
      "51 32 08 00 82 00 A8 00 03 00 3C 00 38 32 01 00 05 "
      "80 32 09 00 47 00 B8 00 03 00 59 45 53 38 32 01 00 00";
  const std::string no =
      "50 32 08 00 BE 00 A5 00 46 00 3C 00 51 32 08 00 C1 00 E1 00 46 00 03 00 "
      "51 32 08 00 04 01 A8 00 03 00 3C 00 38 32 01 00 05 "
      "80 32 08 00 D2 00 B8 00 02 00 4E 4F 38 32 01 00 00";
  struct Case {
    const char* what;
    PadScreen screen;
    std::string bytes;
  } cases[] = {
      {"yes/no", YesNoScreen3100({"Is it right?"}),
       "40 32 00 00 38 32 01 00 04 "
       "80 32 12 00 58 00 14 00 0C 00 49 73 20 69 74 20 72 69 67 68 74 3F "
       "38 32 01 00 00 " +
           yes + " " + no},
      {"credit/debit", CreditDebitScreen(),
       "40 32 00 00 38 32 01 00 05 "
       "80 32 16 00 23 00 3C 00 10 00 43 72 65 64 69 74 20 6F 72 20 44 65 62 69 74 3F "
       "38 32 01 00 00 "
       "50 32 08 00 3C 00 78 00 46 00 3C 00 51 32 08 00 3F 00 B4 00 46 00 03 00 "
       "51 32 08 00 82 00 7B 00 03 00 3C 00 38 32 01 00 03 "
       "80 32 0C 00 47 00 92 00 06 00 43 72 65 64 69 74 38 32 01 00 00 "
       "50 32 08 00 BE 00 78 00 46 00 3C 00 51 32 08 00 C1 00 B4 00 46 00 03 00 "
       "51 32 08 00 04 01 7B 00 03 00 3C 00 38 32 01 00 03 "
       "80 32 0B 00 CC 00 92 00 05 00 44 65 62 69 74 38 32 01 00 00"},
      {"card swipe", CardSwipeScreen(),
       "40 32 00 00 38 32 01 00 05 "
       "80 32 12 00 46 00 32 00 0C 00 50 6C 65 61 73 65 20 53 77 69 70 65 "
       "80 32 0F 00 5F 00 64 00 09 00 59 6F 75 72 20 43 61 72 64 38 32 01 00 00 "
       "43 32 08 00 84 00 96 00 C7 00 96 00 43 32 08 00 C9 00 98 00 C9 00 BB 00 "
       "43 32 08 00 82 00 98 00 82 00 BB 00 43 32 08 00 84 00 BD 00 C7 00 BD 00 "
       "51 32 08 00 82 00 AF 00 47 00 08 00 "
       "41 32 04 00 83 00 97 00 41 32 04 00 C8 00 97 00 "
       "41 32 04 00 83 00 BC 00 41 32 04 00 C8 00 BC 00"},
      {"marked YES box", MarkBoxOps(kYesBox),
       "50 32 08 00 3D 00 A6 00 44 00 3A 00 50 32 08 00 3E 00 A7 00 42 00 38 00"},
      {"text", DisplayTextScreen("<CENTER>Hi</CENTER>"),
       "40 32 00 00 38 32 01 00 03 80 32 08 00 98 00 04 00 02 00 48 69"},
  };
  // The wire is cleared before each case to leave out the connection's traffic and the previous
  // screen. The text screen stands last because it sets font 3 and does not restore it; a screen
  // drawn after it would put back 3, not 0.
  for (const Case& c : cases) {
    clearWire();
    DrawScreen(c.screen);
    EXPECT_EQ(wire(), c.bytes) << c.what;
  }
}

TEST_F(HHPScreenBytes, TheEchoWaitEndsAtItsLimit) {
  EXPECT_TRUE(WaitPadEchoWithin(1000));
  clearWire();
  pad().setBehaviour(sim::PenWarePadSim::Behaviour::Silent);
  // A silent pad must use up the whole limit. The lower bound is 550 and not 600 to leave room for
  // a coarse tick count, and the upper one shows that no read outlasted the limit.
  uint32_t start = platform::tickCount();
  EXPECT_FALSE(WaitPadEchoWithin(600));
  EXPECT_GE(platform::tickCount() - start, 550u);
  EXPECT_LT(platform::tickCount() - start, hhp_test::kShortWaitBoundMs);
  // Here bytes keep the reads from proving silence, so the wait has to end by its own clock or
  // passes; only the upper bound is checked.
  pad().setBehaviour(sim::PenWarePadSim::Behaviour::Garbage);
  start = platform::tickCount();
  EXPECT_FALSE(WaitPadEchoWithin(600));
  EXPECT_LT(platform::tickCount() - start, hhp_test::kShortWaitBoundMs);
  // The limit of two minutes is far above the bound, so passing shows that the failed port ended
  // the wait and not the clock.
  pad().unplug();
  start = platform::tickCount();
  EXPECT_FALSE(WaitPadEchoWithin(120000));
  EXPECT_LT(platform::tickCount() - start, hhp_test::kShortWaitBoundMs)
      << "a pad that is gone ends it at once";
}

}  // namespace
}  // namespace pinpad::hhp
