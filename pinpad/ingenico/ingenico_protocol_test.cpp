/*
 * Exercises the protocol helpers with fixed inputs and exact expected results; no pad is involved.
 * The cases lean on the edges: indexes just outside a table, text wider or longer than the screen,
 * tracks at and just over their limits, and empty input. Expected screen text includes the padding
 * blanks, so a change in padding or line breaks fails as well.
 */
#include "pinpad/ingenico/ingenico_protocol.h"

#include <gtest/gtest.h>

namespace pinpad {
namespace {

TEST(IngenicoProtocol, NamesTheFormFiles) {
  EXPECT_EQ(IngenicoFormPath("C:\\F", 1), "C:\\F\\Logo.icg");
  EXPECT_EQ(IngenicoFormPath("C:\\F", 5), "C:\\F\\Sign.icg");
  // Slides start at form 6, so form 8 is slide 3.
  EXPECT_EQ(IngenicoFormPath("C:\\F", 8), "C:\\F\\SlideSh3.icg");
  EXPECT_EQ(IngenicoFormPath("C:\\F", 11), "C:\\F\\PIN.icg");
  EXPECT_EQ(IngenicoFormPath("C:\\F", 0), "");
  EXPECT_EQ(IngenicoFormPath("C:\\F", 12), "");
}

TEST(IngenicoProtocol, MapsColoursToPadCodes) {
  // A second copy of the table on purpose of comparison: an entry changed or moved in the code no
  // longer matches.
  const int32_t codes[] = {0, 9, 8, 2, 12, 7, 1, 14, 13, 11, 5, 15};
  for (int32_t color = 0; color < 12; ++color) EXPECT_EQ(IngenicoColorCode(color), codes[color]);
  // 12 is the first number past the table, and -1 would read before it.
  EXPECT_EQ(IngenicoColorCode(12), 0);
  EXPECT_EQ(IngenicoColorCode(-1), 0);
}

std::string Lines(int from, int to) {
  std::string markup;
  // The break comes before each line, so the result can be appended directly to a first line.
  for (int i = from; i <= to; ++i) markup += "<BR>Line " + std::to_string(i);
  return markup;
}

TEST(IngenicoProtocol, LaysTextOutOnTheScreen) {
  struct Case {
    std::string markup;
    std::string text;
  };
  // Every expected text fills the 40 columns. "Hi" is centred at 40/2 - 2/2 = 19, which leaves 40
  // - 19 - 2 = 19 blanks after it, and "Total" starts at 40 - 5 = 35.
  const Case cases[] = {
      {"Hello", "Hello" + std::string(35, ' ')},
      {"<CENTER>Hi</CENTER>", std::string(19, ' ') + "Hi" + std::string(19, ' ')},
      {"<DIV ALIGN=\"RIGHT\">Total</DIV>", std::string(35, ' ') + "Total"},
      // A centred word longer than the screen starts at column 0 and is not cut.
      {"<CENTER>" + std::string(45, 'x') + "</CENTER>", std::string(45, 'x')},
      {"A<HR>B",
       "A" + std::string(39, ' ') + "\r\n" + std::string(40, '-') + "\r\nB" + std::string(39, ' ')},
  };
  for (const Case& c : cases) {
    const IngenicoPadText t = LayoutIngenicoText(c.markup, 40, 14);
    EXPECT_FALSE(t.customLine) << c.markup;
    EXPECT_EQ(t.text, c.text) << c.markup;
  }
}

TEST(IngenicoProtocol, KeepsOnlyTheLastRowsOfALongText) {
  // Sixteen lines on the 6780's fourteen rows: lines 3 to 16 stay.
  const IngenicoPadText t = LayoutIngenicoText("Line 1" + Lines(2, 16), 40, 14);
  std::string expected;
  for (int i = 3; i <= 16; ++i) {
    std::string line = "Line " + std::to_string(i);
    // CR LF stands between lines only, so the sixteenth gets none.
    expected += line + std::string(40 - line.size(), ' ') + (i < 16 ? "\r\n" : "");
  }
  EXPECT_EQ(t.text, expected);
}

TEST(IngenicoProtocol, WritesOneLineAtACustomOptionLine) {
  const IngenicoPadText t = LayoutIngenicoText("<CUSTOMOPTION LINE=3>Please wait<BR>Gone", 40, 14);
  ASSERT_TRUE(t.customLine);
  // The line number comes back as written in the markup; the "Gone" after the break is dropped,
  // and the kept 11 characters are padded with 29 blanks.
  EXPECT_EQ(*t.customLine, 3);
  EXPECT_EQ(t.text, "Please wait" + std::string(29, ' '));
}

TEST(IngenicoProtocol, ReadsASwipesTracks) {
  const auto both =
      ReadIngenicoSwipe("B4111111111111111^DOE/JOHN^2512101", "4111111111111111=2512");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->track1, "%B4111111111111111^DOE/JOHN^2512101?");
  EXPECT_EQ(both->track2, ";4111111111111111=2512?");
  EXPECT_EQ(both->trackData, both->track1 + both->track2);
  // One track is enough: the empty one gains no sentinels, so trackData equals the other track
  // alone.
  const auto only2 = ReadIngenicoSwipe("", "4111111111111111=2512");
  ASSERT_TRUE(only2);
  EXPECT_EQ(only2->track1, "");
  EXPECT_EQ(only2->trackData, ";4111111111111111=2512?");
  const auto only1 = ReadIngenicoSwipe("B41^X^25", "");
  ASSERT_TRUE(only1);
  EXPECT_EQ(only1->trackData, "%B41^X^25?");
}

TEST(IngenicoProtocol, RefusesWhatNoCardCarries) {
  // The 80 and 41 character tracks are one over their limits. The rest hold a sentinel, a control
  // character, or UTF-8 bytes above 0x7E.
  const std::pair<std::string, std::string> refused[] = {
      {"", ""},
      {std::string(80, 'A'), ""},
      {"", std::string(41, '1')},
      {"B41?", ""},
      {"", "41;1"},
      {"%B41", ""},
      {"B41\x01", ""},
      {"", "41\xC3\xA9"},
  };
  for (const auto& [t1, t2] : refused) EXPECT_FALSE(ReadIngenicoSwipe(t1, t2)) << t1 << "|" << t2;
  // The same characters at exactly 79 and 40 are accepted, which shows that length alone caused
  // the refusals above.
  EXPECT_TRUE(ReadIngenicoSwipe(std::string(79, 'A'), std::string(40, '1')));
}

TEST(IngenicoProtocol, TakesThePINKeyFromTheEnd) {
  // Twenty characters in, so the first four are dropped.
  EXPECT_EQ(IngenicoPINKey("0123456789ABCDEFFFFF"), "456789ABCDEFFFFF");
  EXPECT_EQ(IngenicoPINKey("SHORT"), "SHORT");
  EXPECT_EQ(IngenicoPINKey(""), "");
}

TEST(IngenicoProtocol, NamesTheConnection) {
  EXPECT_EQ(IngenicoConnectType("USB"), "USB Device");
  EXPECT_EQ(IngenicoConnectType("TCP/IP"), "TCP/IP Port");
  EXPECT_EQ(IngenicoConnectType("Serial"), "Serial Port");
  // An empty connection type falls back to the serial port.
  EXPECT_EQ(IngenicoConnectType(""), "Serial Port");
  EXPECT_EQ(IngenicoPortText(3), "\\\\.\\COM3");
}

}  // namespace
}  // namespace pinpad
