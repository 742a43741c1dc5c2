/*
 * Checks the script contract as plain data: text goes in, and the resulting lines, replies or call
 * lists are compared with literal expectations, so no pad or server is needed. Small helpers build
 * the expected calls, and ScriptCall's own equality compares them in order. Much of the input sits
 * on a limit, such as the last colour index, a question of exactly 26 characters or a line too
 * long for the display.
 */
#include "pinpad/hhp/tt8500/tt8500_script.h"

#include <gtest/gtest.h>

namespace pinpad::tt8500 {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ScriptCall's own
// namespace, outside the unnamed one.
void PrintTo(const ScriptCall& c, std::ostream* os) {
  // Indexed by the enum's value, so the order must match ScriptCall::Kind.
  static const char* kinds[] = {"GotoLabel", "SetFont", "PutText", "SetTextVar"};
  *os << kinds[static_cast<int>(c.kind)] << "(" << c.name << "|" << c.text << "|" << c.x << ","
      << c.y << "|" << c.font << ")";
}

namespace {

using K = ScriptCall::Kind;
using Calls = std::vector<ScriptCall>;

ScriptCall Label(std::string l) { return {K::GotoLabel, l}; }
// The initializers follow the field order kind, name, text, x, y, font.
ScriptCall Font(int32_t f) { return {K::SetFont, {}, {}, 0, 0, f}; }
ScriptCall Put(int32_t x, int32_t y, std::string t) { return {K::PutText, {}, t, x, y}; }

TEST(Tt8500Script, ColourLabelsByIndex) {
  EXPECT_EQ(FontColorLabel(0), "SetFontColor_Black");
  EXPECT_EQ(FontColorLabel(4), "SetFontColor_Red");
  EXPECT_EQ(FontColorLabel(10), "SetFontColor_Purple");
  EXPECT_FALSE(FontColorLabel(11));
  EXPECT_FALSE(FontColorLabel(-1));
}

TEST(Tt8500Script, YesNoQuestionFillsSevenLines) {
  using L = std::vector<std::string>;
  // Up to 26 characters without a break: the first line; the other six " ".
  EXPECT_EQ(YesNoTextLines("Is the amount of $25.00 ok"),
            (L{"Is the amount of $25.00 ok", " ", " ", " ", " ", " ", " "}));
  // An empty line and one of blanks only both become " " and keep their place, so "Four" stays on
  // the fourth line.
  EXPECT_EQ(YesNoTextLines("One\r\n\r\n   \r\nFour"), (L{"One", " ", " ", "Four", " ", " ", " "}));
  // Nine lines go in; the last two are cut.
  EXPECT_EQ(YesNoTextLines("1\n2\n3\n4\n5\n6\n7\n8\n9"), (L{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(YesNoTextVariable(7), "YESNOTEXT7");
}

TEST(Tt8500Script, PinIsTrimmedAndSplit) {
  using K = hhp::PinReply::Kind;
  auto pin = PinFromScript("  123FFFF9876543210E00001ABCDEF0123456789\r\n");
  ASSERT_EQ(pin.kind, K::kPin);
  EXPECT_EQ(pin.entry.pinBlock, "ABCDEF0123456789");
  EXPECT_EQ(pin.entry.pinKey, "FFFF9876543210E00001");
  EXPECT_EQ(PinFromScript(" 710 ").kind, K::kNoPin);
  EXPECT_EQ(PinFromScript(" ").kind, K::kNoPin);
  // Text that is neither a PIN nor a refusal has its own kind, separate from kNoPin.
  EXPECT_EQ(PinFromScript("123 PIN ENTERED OK").kind, K::kNotAPin);
  EXPECT_EQ(YesNoAnswer("Y"), true);
  EXPECT_EQ(YesNoAnswer("N"), false);
  // The match is exact: lower case, whole words and even a trailing blank are no answer, since
  // YesNoAnswer does not trim.
  for (const char* other : {"y", "n", " ", "", "Q", "YES", "Y "})
    EXPECT_EQ(YesNoAnswer(other), std::nullopt) << '"' << other << '"';
  EXPECT_TRUE(IsCreditAnswer("C"));
  EXPECT_FALSE(IsCreditAnswer("D"));
}

TEST(Tt8500Script, DisplayTextOnTheFreeTextScreen) {
  struct Case {
    const char* markup;
    Calls calls;
  } cases[] = {
      {"Hello", {Label("padText"), Font(3), Put(4, 2, "Hello")}},
      {"<CENTER>Thanks</CENTER>", {Label("padText"), Font(3), Put(160 - 24, 2, "Thanks")}},
      {"<DIV ALIGN=\"RIGHT\">Total</DIV>", {Label("padText"), Font(3), Put(316 - 40, 2, "Total")}},
      // A red run after a rule selects red again: the rule went back to black.
      {"<FONT COLOR=\"RED\">A</FONT><HR><FONT COLOR=\"RED\">B</FONT>",
       {Label("padText"), Label("SetFontColor_Red"), Font(3), Put(4, 2, "A"),
        Label("SetFontColor_Black"), Font(2), Put(1, 17, std::string(56, '-')),
        Label("SetFontColor_Red"), Font(3), Put(4, 32, "B")}},
  };
  // The markup is added to the failure message to show which case broke.
  for (const auto& c : cases) EXPECT_EQ(DisplayText8500(c.markup), c.calls) << c.markup;
}

TEST(Tt8500Script, DisplayTextOnTheTt8501sSixteenLines) {
  const Calls calls = DisplayText8501("<CENTER>Hello</CENTER>");
  ASSERT_EQ(calls.size(), 17u);
  // Seventeen blanks in front, none behind; the other lines " ".
  EXPECT_EQ(calls[0], (ScriptCall{K::SetTextVar, "DISPLAYTEXT1", std::string(17, ' ') + "Hello"}));
  for (int i = 1; i < 16; ++i)
    EXPECT_EQ(calls[static_cast<size_t>(i)],
              (ScriptCall{K::SetTextVar, "DISPLAYTEXT" + std::to_string(i + 1), " "}));
  EXPECT_EQ(calls[16], Label("padText2"));

  const Calls mixed = DisplayText8501(
      "  Left<BR><DIV ALIGN=\"RIGHT\">Right  "
      "</DIV><HR>x<BR>0123456789012345678901234567890123456789X");
  EXPECT_EQ(mixed[0].text, "Left");
  // The trailing blanks are removed before padding, so 39 - 5 = 34 blanks come in front.
  EXPECT_EQ(mixed[1].text, std::string(34, ' ') + "Right");
  EXPECT_EQ(mixed[2].text, std::string(39, '-'));
  EXPECT_EQ(mixed[3].text, "x");
  // The input line has 41 characters, so its last two are cut.
  EXPECT_EQ(mixed[4].text.size(), 39u);
}

}  // namespace
}  // namespace pinpad::tt8500
