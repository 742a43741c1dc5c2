/*
 * Turns markup and questions into the values and calls the pad's script expects, and reads its
 * answers back, without touching a pad. Both markup functions walk the parser's lines and runs and
 * return an ordered list of ScriptCall for the caller to execute. DisplayText8500 positions text
 * by pixel and tracks the selected colour, while DisplayText8501 aligns with blanks inside
 * fixed-width lines. Lengths are counted in characters rather than UTF-8 bytes, so cutting a line
 * does not split one.
 */
#include "pinpad/hhp/tt8500/tt8500_script.h"

#include <algorithm>
#include <array>

#include "pinpad/core/base/html_parser.h"
#include "pinpad/core/base/utilities.h"
#include "platform/text.h"

namespace pinpad::tt8500 {
namespace {

using K = ScriptCall::Kind;

// The position is the markup colour index and the name becomes part of the label, so reordering or
// renaming entries changes what the pad is asked to select.
constexpr std::array<std::string_view, 11> kColorNames{"Black",  "Blue",   "Gray",  "Green",
                                                       "Red",    "Silver", "Navy",  "Yellow",
                                                       "Maroon", "Teal",   "Purple"};

ScriptCall Label(std::string_view label) { return ScriptCall{K::GotoLabel, std::string(label)}; }

// The first (or last) `n` characters of a UTF-8 text.
std::string FirstChars(std::string_view text, size_t n) {
  std::u32string cp = platform::utf8ToCodePoints(text);
  if (cp.size() > n) cp.resize(n);
  return platform::codePointsToUtf8(cp);
}
std::string LastChars(std::string_view text, size_t n) {
  std::u32string cp = platform::utf8ToCodePoints(text);
  if (cp.size() > n) cp.erase(0, cp.size() - n);
  return platform::codePointsToUtf8(cp);
}

// The text without the blanks and control characters at its start, or at its end.
std::string_view TrimStart(std::string_view s) {
  const std::string_view t = platform::trimmed(s, platform::Blanks::kControls);
  // Only the start is wanted, but trimmed cuts both ends. Its offset within s gives the place to
  // cut: for "  Left " it is 2, which leaves "Left " with its trailing blank.
  return t.empty() ? t : s.substr(static_cast<size_t>(t.data() - s.data()));
}
std::string_view TrimEnd(std::string_view s) {
  return platform::trimmedRight(s, platform::Blanks::kControls);
}

}  // namespace

std::optional<std::string> FontColorLabel(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kColorNames.size())) return std::nullopt;
  return "SetFontColor_" + std::string(kColorNames[static_cast<size_t>(index)]);
}

std::vector<std::string> YesNoTextLines(std::string_view question) {
  std::vector<std::string> lines = hhp::WrapQuestionLines(question, 26);
  // Cuts a longer question to seven lines or adds empty ones; the loop below turns the empty ones
  // into " ".
  lines.resize(7);
  for (std::string& line : lines)
    if (platform::trimmed(line, platform::Blanks::kControls).empty()) line = " ";
  return lines;
}

std::string YesNoTextVariable(int line) { return "YESNOTEXT" + std::to_string(line); }

std::optional<bool> YesNoAnswer(std::string_view answer) {
  if (answer == "Y") return true;
  if (answer == "N") return false;
  return std::nullopt;
}

hhp::PinReply PinFromScript(std::string_view pin) {
  return hhp::ReadPinReply(platform::trimmed(pin, platform::Blanks::kControls));
}

std::vector<ScriptCall> DisplayText8500(std::string_view markup) {
  std::vector<ScriptCall> calls{Label(kLabelText)};
  HTMLParser parser;
  parser.Parse(markup);
  int32_t y = 2;
  // Starting at 0 means that black text at the beginning sends no colour label.
  int32_t color = 0;  // the colour selected last
  for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
    int visible = 0, alignment = 0;
    parser.GetLineLayout(line, visible, alignment);
    int32_t x = 4;
    // Five characters on the right start at 316 - 40 = 276; six in the centre start at 160 - 24 =
    // 136. A right-aligned line of 40 would give -4, which the clamp below moves to the left
    // margin, 4.
    if (alignment == 1) x = 316 - 8 * visible;
    if (alignment == 2) x = 160 - 4 * visible;
    x = std::max(x, 4);
    int position = 1;
    TextProperties run;
    while (parser.NextTextRun(line, position, run)) {
      if (run.IsRule) {
        if (color != 0) {
          calls.push_back(Label(*FontColorLabel(0)));
          // Remembering black makes a coloured run after the rule select its colour again.
          color = 0;
        }
        calls.push_back(ScriptCall{K::SetFont, {}, {}, 0, 0, 2});
        calls.push_back(ScriptCall{K::PutText, {}, std::string(56, '-'), x - 3, y});
        continue;
      }
      if (run.Color != color) {
        if (auto label = FontColorLabel(run.Color)) calls.push_back(Label(*label));
        // Stored even when the index has no label; such a run keeps the colour the pad already
        // has.
        color = run.Color;
      }
      calls.push_back(ScriptCall{K::SetFont, {}, {}, 0, 0, 3});
      calls.push_back(ScriptCall{K::PutText, {}, run.Text, x, y});
      x += 8 * static_cast<int32_t>(hhp::CharacterCount(run.Text));
    }
    // Also applied to lines without runs, so empty lines keep their height: y goes 2, 17, 32.
    y += 15;
  }
  return calls;
}

std::vector<ScriptCall> DisplayText8501(std::string_view markup) {
  HTMLParser parser;
  parser.Parse(markup);
  std::vector<std::string> out;
  for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
    std::string text;
    int position = 1;
    TextProperties run;
    while (parser.NextTextRun(line, position, run)) {
      // A rule replaces the text gathered so far on its line.
      if (run.IsRule)
        text.assign(39, '-');
      else
        text += run.Text;
    }
    int visible = 0, alignment = 0;
    parser.GetLineLayout(line, visible, alignment);
    if (alignment == 2) {
      out.push_back(PadCenter(FirstChars(platform::trimmed(text, platform::Blanks::kControls), 39),
                              U' ', 39));
    } else if (alignment == 1) {
      // Too long a line loses its beginning here, so the end stays against the right edge; the
      // other two alignments keep the beginning.
      out.push_back(PadLeft(LastChars(TrimEnd(text), 39), U' ', 39));
    } else {
      out.push_back(FirstChars(TrimStart(text), 39));
    }
  }
  while (out.size() < 16) out.push_back(" ");
  // Text lines beyond the sixteenth are dropped, as the loop below reads only the first sixteen.
  // The label comes last, once all its variables are set.
  std::vector<ScriptCall> calls;
  for (int i = 0; i < 16; ++i)
    calls.push_back(ScriptCall{K::SetTextVar, "DISPLAYTEXT" + std::to_string(i + 1),
                               out[static_cast<size_t>(i)]});
  calls.push_back(Label(kLabelText8501));
  return calls;
}

}  // namespace pinpad::tt8500
