#include "pinpad/core/base/html_parser.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace pinpad;

// A run as "flags'text'": b bold, u underline, s strike, c<n> colour, a<n> alignment,
// rule<width>x<size>; runs of one line separated by blanks.
std::string describeRun(const TextProperties& p) {
  std::string out;
  if (p.Bold) out += "b";
  if (p.Underline) out += "u";
  if (p.Strike) out += "s";
  if (p.Color) out += "c" + std::to_string(p.Color);
  if (p.Alignment) out += "a" + std::to_string(p.Alignment);
  if (p.IsRule) out += "rule" + std::to_string(p.RuleWidth) + "x" + std::to_string(p.RuleSize);
  return out + "'" + p.Text + "'";
}

std::vector<std::string> describe(const HTMLParser& parser) {
  std::vector<std::string> lines;
  for (int i = 0; i < static_cast<int>(parser.Lines.size()); ++i) {
    std::string line;
    TextProperties p;
    for (int position = 1; parser.NextTextRun(i, position, p) != 0;)
      line += (line.empty() ? "" : " ") + describeRun(p);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> parse(const std::string& text) {
  HTMLParser parser;
  EXPECT_TRUE(parser.Parse(text));
  return describe(parser);
}

using Lines = std::vector<std::string>;

TEST(Markup, TextsIntoLinesAndRuns) {
  const std::string long45 = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";  // 49 characters
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"Hello <B>world</B> again", {"'Hello ' b'world' ' again'"}},
      {"x", {"'x'"}},
      {"", {}},
      {"<CENTER>Title</CENTER>", {"a2'Title'"}},
      {"<DIV ALIGN=\"RIGHT\">Right</DIV>left", {"a1'Right'", "'left'"}},
      {"<div align=\"center\">mid</div>", {"a2'mid'"}},
      {"<b>x</b> <u>y</u> <strike>z</strike>", {"b'x' ' ' u'y' ' ' s'z'"}},
      // An open tag goes on at the start of the next line.
      {"<B>one<BR>two</B>", {"b'one'", "b'two'"}},
      // One </FONT> closes both colours, so neither is carried.
      {"<FONT COLOR=\"RED\">r</FONT><FONT COLOR=\"BLUE\">b<BR>next", {"c4'r' c1'b'", "'next'"}},
      {"<font color=\"purple\">p<BR>q", {"c10'p'", "c10'q'"}},
      {"<FONT>plain", {"'plain'"}},
      {"<FONT COLOR=\"ORANGE\">o", {"'o'"}},
      // Rules stand on lines of their own; carried tags skip them.
      {"before<HR WIDTH=\"50%\" ALIGN=\"RIGHT\">after", {"'before'", "a1rule50x1''", "'after'"}},
      {"<HR SIZE=3 WIDTH=abc ALIGN=center>", {"a2rule100x3''"}},
      {"<B>bold<HR>more</B>", {"b'bold'", "rule100x1''", "b'more'"}},
      // Breaks: line ends in the text join, <BR> breaks; a line holding only <BR> stays.
      {"ab\r\ncd", {"'abcd'"}},
      {"a<BR><BR>b", {"'a'", "", "'b'"}},
      {"a<br>b", {"'a'", "'b'"}},
      // Wrapping at the last blank before the 39th visible character is passed.
      {long45, {"'aaaa bbbb cccc dddd eeee ffff gggg hhhh'", "'iiii jjjj'"}},
      {"<B>" + long45 + "</B>", {"b'aaaa bbbb cccc dddd eeee ffff gggg hhhh'", "b'iiii jjjj'"}},
      {std::string(45, 'w'), {"'" + std::string(45, 'w') + "'"}},
      {"<CENTER>" + long45 + "</CENTER>",
       {"a2'aaaa bbbb cccc dddd eeee ffff gggg hhhh'", "a2'iiii jjjj'"}},
      // A stray ">" ends the block search: one line, and the run loses what stood before it.
      {"abc>def<B>x</B><BR>y", {"'def' b'x' 'y'"}},
      {"<CUSTOMOPTION LINE=2>Total", {"'Total'"}},
      // A "<" that no ">" follows is plain text.
      {"Amount < 5", {"'Amount < 5'"}},
      {"abc<B", {"'abc<B'"}},
      {"<B>bold <i", {"b'bold <i'"}},
      {"<B>x</B> a<b", {"b'x' ' a<b'"}},
      {"<", {"'<'"}},
      {"<>", {}},
      {"   \r\n  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.lines) << c.text;
}

TEST(Markup, LineLayoutAndCustomOption) {
  HTMLParser parser;
  int line = -1;
  EXPECT_FALSE(parser.GetCustomOptionLine(line));
  EXPECT_EQ(line, 0);
  parser.Parse("<CUSTOMOPTION LINE=2><CENTER><B>Total</B> 12.50</CENTER><HR ALIGN=\"LEFT\">");
  EXPECT_TRUE(parser.GetCustomOptionLine(line));
  EXPECT_EQ(line, 2);
  ASSERT_EQ(parser.Lines.size(), 2u);
  int visible = -1, alignment = -1;
  parser.GetLineLayout(0, visible, alignment);
  EXPECT_EQ(visible, 11);
  EXPECT_EQ(alignment, 2);
  parser.GetLineLayout(1, visible, alignment);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(alignment, 0);
  parser.GetLineLayout(7, visible, alignment);  // no such line
  EXPECT_EQ(visible, 0);

  HTMLParser other;
  other.Parse("<CUSTOMOPTION LINE=\"4\">x");
  EXPECT_TRUE(other.GetCustomOptionLine(line));
  EXPECT_EQ(line, 0);  // not a number
}

TEST(Markup, RunPositionsMoveForward) {
  HTMLParser parser;
  parser.Parse("ab<B>cd</B>ef");
  TextProperties p;
  int position = 1;
  EXPECT_EQ(parser.NextTextRun(0, position, p), 3);
  EXPECT_EQ(p.Text, "ab");
  EXPECT_EQ(parser.NextTextRun(0, position, p), 8);
  EXPECT_EQ(p.Text, "cd");
  EXPECT_EQ(parser.NextTextRun(0, position, p), 14);
  EXPECT_EQ(p.Text, "ef");
  EXPECT_EQ(parser.NextTextRun(0, position, p), 0);
  EXPECT_EQ(position, 14);  // beyond the line: left as it was
  position = 13;
  EXPECT_EQ(parser.NextTextRun(0, position, p), 14);
  EXPECT_EQ(p.Text, "f");  // the run starts at the position; earlier tags still count
  EXPECT_EQ(p.Bold, 0);
}

TEST(Markup, ParseEndsOnAnyText) {
  // Random texts over an alphabet heavy in markup fragments: Parse ends, and walking the runs of
  // every line ends, each run moving forward.
  const std::vector<std::string> pieces = {"<",         ">",
                                           "/",         "B",
                                           "BR",        "HR",
                                           " ",         "\"",
                                           "=",         "x",
                                           "1",         "\r",
                                           "\n",        "<B>",
                                           "</B>",      "<CENTER>",
                                           "</CENTER>", "<DIV ALIGN=\"RIGHT\">",
                                           "</DIV>",    "<HR",
                                           "<BR>",      "<FONT COLOR=\"RED\">",
                                           "</FONT>",   "CUSTOMOPTION LINE=",
                                           "WIDTH=",    "\xC3\xA9",
                                           "   ",       "<<",
                                           ">>"};
  std::mt19937 random(20240615);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int count = std::uniform_int_distribution<int>(0, 80)(random);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    HTMLParser parser;
    ASSERT_TRUE(parser.Parse(text)) << text;
    for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
      TextProperties p;
      int position = 1, steps = 0, previous = 0;
      while (parser.NextTextRun(line, position, p) != 0) {
        ASSERT_GT(position, previous) << text;
        ASSERT_TRUE(!p.Text.empty() || p.IsRule) << text;
        previous = position;
        ASSERT_LT(++steps, 1000) << text;
      }
    }
  }
}

TEST(PlainText, WrapsAndCentres) {
  EXPECT_EQ(CreateWrappedLines("abcd efgh ijkl", 10), (Lines{"abcd efgh", "   ijkl"}));
  EXPECT_EQ(CreateWrappedLines("line one\nline two", 20),
            (Lines{"      line one", "      line two"}));
  EXPECT_EQ(CreateWrappedLines("a\r\nb\n\rc\rd", 3), (Lines{" a", " b", " c", " d"}));
  // A word longer than the width is cut to it.
  EXPECT_EQ(CreateWrappedLines("abcdefghijklmnop qr", 10), (Lines{"abcdefghij", "    qr"}));
  EXPECT_EQ(CreateWrappedLines("", 10), Lines{});
  Lines list = {"old"};
  WrapTextToList(list, "x", 5);
  EXPECT_EQ(list, Lines{"  x"});

  EXPECT_EQ(CenterText(std::string(39, 'z'), 39), std::string(39, 'z'));
  EXPECT_EQ(CenterText("abc", 10), "   abc");
  EXPECT_EQ(CenterText("\u00e9t\u00e9", 7), "  \u00e9t\u00e9");

  EXPECT_EQ(JoinedListText({"a", "b"}), "a\r\nb");
  EXPECT_EQ(JoinedListText({"a"}), "a");
  EXPECT_EQ(JoinedListText({}), "");
  EXPECT_EQ(JoinedListText({"a", ""}), "a\r\n");
}

}  // namespace
