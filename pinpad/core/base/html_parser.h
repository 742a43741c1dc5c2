#pragma once
// The tag markup of texts shown on pads, split into display lines of at most 39 visible
// characters and handed out as runs of text with their attributes; and the plain-text wrapping
// and centring for pads with a fixed character grid.
//
// Markup (matched in upper case): <B>, <U>, <STRIKE>, <FONT COLOR="BLACK"> and the ten other
// colours, <CENTER>, <DIV ALIGN="LEFT|CENTER|RIGHT">, <BR>, any tag holding HR (a horizontal
// rule with optional ALIGN=, WIDTH= and SIZE=), and CUSTOMOPTION LINE=n, which only records n.
// Line breaks in the text are dropped; lines come from block tags, <BR>, rules and wrapping.
// A "<" with no ">" after it is plain text.
//
// Texts are UTF-8; widths and positions count characters, positions from 1; line indexes from 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pinpad {

struct TextProperties {
  uint8_t Bold = 0;
  uint8_t Underline = 0;
  uint8_t Strike = 0;
  uint8_t Color = 0;      // 0 BLACK, 1 BLUE, 2 GRAY, 3 GREEN, 4 RED, 5 SILVER, 6 NAVY, 7 YELLOW,
                          // 8 MAROON, 9 TEAL, 10 PURPLE
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
  uint8_t IsRule = 0;
  int32_t RuleWidth = 100;
  int32_t RuleSize = 1;
  std::string Text;
};

class HTMLParser {
 public:
  std::string SourceText;
  bool CustomOptionSeen = false;
  int32_t CustomOptionLine = 1;
  int32_t LineWidth = 39;
  std::vector<std::string> Lines;  // the display lines, each still holding its tags

  // Builds Lines from the text; always ends, whatever the text. Returns true.
  bool Parse(std::string_view text);
  // The next run of the line at or after `position`: fills `props`, moves `position` past the
  // run and returns it; 0 (position 0) when the line has no further run. A rule line gives one
  // run with empty Text. Start with position 1 and call until 0.
  int NextTextRun(int lineIndex, int& position, TextProperties& props) const;
  // The line's count of characters outside tags and the alignment of its first run.
  void GetLineLayout(int lineIndex, int& visibleLength, int& alignment) const;
  // Whether a CUSTOMOPTION tag was seen; `line` is its number then, else 0.
  bool GetCustomOptionLine(int& line) const;
};

// Plain text laid out in lines of `width` characters, each centred, breaking at blanks and line
// breaks; a word longer than the width is cut.
std::vector<std::string> CreateWrappedLines(std::string_view text, int width);
void WrapTextToList(std::vector<std::string>& list, std::string_view text, int width);
// (width - length) / 2 blanks in front of the text; nothing appended.
std::string CenterText(std::string_view text, int width);
// The lines joined by CR LF; empty for an empty list.
std::string JoinedListText(const std::vector<std::string>& list);

}  // namespace pinpad
