/*
 * Turns screen contents into ordered lists of drawing operations; the order matters because font
 * and colour are state that later text, lines and boxes take up. The builders that are given a
 * font therefore put it back after their own text. BoxDrawing is shared by the two choice screens,
 * and MapBoxToTablet with PointInRect turns the same boxes into a hit test. ScanEchoReply stands
 * apart: it looks for a byte pattern in whatever its callback delivers.
 */
#include "pinpad/hhp/tt8810/tt8810_screens.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "pinpad/core/base/html_parser.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "platform/text.h"

namespace pinpad::tt8810 {
namespace {

using K = PadOp::Kind;

PadOp Op(K kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  return PadOp{kind, a, b, c, d, {}};
}
PadOp Text(int32_t x, int32_t y, std::string text) {
  return PadOp{K::PutText, x, y, 0, 0, std::move(text)};
}

void Append(std::vector<PadOp>& to, const std::vector<PadOp>& ops) {
  to.insert(to.end(), ops.begin(), ops.end());
}

int32_t Chars(std::string_view text) { return static_cast<int32_t>(hhp::CharacterCount(text)); }

// The markup colours' pad values, by colour index.
constexpr std::array<int32_t, 11> kMarkupColors{0, 11, 60, 31, 142, 112, 3, 250, 70, 47, 72};

}  // namespace

std::optional<int32_t> MarkupColorValue(int32_t index) {
  // Both ends are checked before the cast, since a negative index would turn into a huge size_t.
  if (index < 0 || index >= static_cast<int32_t>(kMarkupColors.size())) return std::nullopt;
  return kMarkupColors[static_cast<size_t>(index)];
}

std::vector<PadOp> CardSwipeScreen(int32_t font) {
  std::vector<PadOp> ops{Op(K::Clear), Op(K::SetFont, 5), Op(K::SetColor, kColorBlack)};
  // Eight pixels per character are taken off the middle column 160, half of a 16-pixel character:
  // "Please Swipe" has 12 characters and starts at 160 - 96 = 64.
  for (auto [text, y] : {std::pair<std::string, int32_t>{"Please Swipe", 30}, {"Your Card", 58}})
    ops.push_back(Text(160 - 8 * Chars(text), y, text));
  // The caller's font can go back here because no text follows the two lines above.
  Append(ops, {Op(K::SetFont, font), Op(K::SetColor, kColorCard),
               // The card, its corners rounded by a pixel each.
               Op(K::Line, 135, 152, 135, 219), Op(K::Line, 183, 152, 183, 219),
               Op(K::Line, 137, 150, 181, 150), Op(K::Line, 137, 221, 181, 221),
               Op(K::SetPixel, 136, 151), Op(K::SetPixel, 136, 220), Op(K::SetPixel, 182, 151),
               Op(K::SetPixel, 182, 220), Op(K::SetColor, kColorBlack), Op(K::Box, 143, 150, 8, 71),
               Op(K::SetColor, kColorCard),
               // The arrow: its shaft, then its head line by line.
               Op(K::Box, 152, 114, 17, 26)});
  // Fourteen lines narrow upwards to the tip: i = 0 runs from 147 to 173 at y 113, and i = 13 is
  // the single column 160 at y 100.
  for (int32_t i = 0; i <= 13; ++i) ops.push_back(Op(K::Line, 147 + i, 113 - i, 173 - i, 113 - i));
  ops.push_back(Op(K::SetColor, kColorBlack));
  return ops;
}

// The shadow strips lie just outside the bottom and right edges, shifted by 3 pixels: for Yes they
// are 70 x 3 at 63,225 and 3 x 60 at 130,168. Black is set again after them, or the label would be
// drawn in the shadow colour.
std::vector<PadOp> BoxDrawing(const ScreenBox& box, int32_t font) {
  return {Op(K::SetColor, kColorBlack),
          Op(K::Frame, box.left, box.top, box.width(), box.height()),
          Op(K::SetColor, kColorShadow),
          Op(K::Box, box.left + 3, box.bottom, box.width(), 3),
          Op(K::Box, box.right, box.top + 3, 3, box.height()),
          Op(K::SetColor, kColorBlack),
          Op(K::SetFont, box.labelFont),
          Text(box.labelX, box.labelY, std::string(box.label)),
          Op(K::SetFont, font)};
}

// Each frame moves in by one more pixel on all four sides, so its width and height shrink by 2 and
// then by 4.
std::vector<PadOp> HitFrames(const ScreenBox& box) {
  return {Op(K::SetColor, kColorBlack),
          Op(K::Frame, box.left + 1, box.top + 1, box.width() - 2, box.height() - 2),
          Op(K::Frame, box.left + 2, box.top + 2, box.width() - 4, box.height() - 4)};
}

std::vector<PadOp> YesNoScreen(std::span<const std::string> questionLines, int32_t font) {
  std::vector<PadOp> ops{Op(K::Clear), Op(K::SetFont, 4), Op(K::SetColor, kColorBlack)};
  // The seventh line sits at y 140 and the boxes begin at 165, so further lines are dropped.
  const size_t shown = std::min<size_t>(questionLines.size(), 7);
  for (size_t line = 0; line < shown; ++line) {
    const std::string_view text =
        platform::trimmed(questionLines[line], platform::Blanks::kControls);
    // The division comes before the multiplication, so a line starts on a whole 12-pixel column:
    // 13 characters give 13 / 2 = 6 and x = 76.
    ops.push_back(Text((26 - Chars(text)) / 2 * 12 + 4, 20 * static_cast<int32_t>(line + 1),
                       std::string(text)));
  }
  ops.push_back(Op(K::SetFont, font));
  Append(ops, BoxDrawing(kYesBox, font));
  Append(ops, BoxDrawing(kNoBox, font));
  return ops;
}

std::vector<PadOp> CreditDebitScreen(int32_t font) {
  std::vector<PadOp> ops{Op(K::Clear), Op(K::SetColor, kColorBlack), Op(K::SetFont, 5),
                         Text(35, 60, "Credit or Debit?"), Op(K::SetFont, font)};
  Append(ops, BoxDrawing(kCreditBox, font));
  Append(ops, BoxDrawing(kDebitBox, font));
  return ops;
}

std::vector<PadOp> DisplayTextScreen(std::string_view markup) {
  std::vector<PadOp> ops{Op(K::Clear), Op(K::SetFont, 3), Op(K::SetColor, kColorBlack)};
  HTMLParser parser;
  parser.Parse(markup);
  int32_t y = 2;
  for (int line = 0; line < static_cast<int>(parser.Lines.size()); ++line) {
    int visible = 0, alignment = 0;
    parser.GetLineLayout(line, visible, alignment);
    int32_t x = 4;
    // Half the line's width goes to the left of 160, with 4 as the smallest start: 9 characters
    // give 160 - 36 = 124.
    if (alignment == 2) x = std::max(4, 160 - (8 * visible) / 2);
    // The text ends at 316, so 5 characters start at 276.
    if (alignment == 1) x = std::max(4, 316 - 8 * visible);
    int position = 1;
    TextProperties run;
    // x moves on by the width of each text run, which puts the runs of a line side by side; a rule
    // leaves x where it is.
    while (parser.NextTextRun(line, position, run)) {
      if (run.IsRule) {
        ops.push_back(Op(K::SetColor, kColorBlack));
        // The rule's lines, thickening around y + 4 as its size grows.
        const int32_t offsets[] = {4, 5, 3, 6, 2, 7};
        // The clamp keeps i within the six offsets. A size of 3 draws at y + 4, y + 5 and y + 3.
        const int32_t lines = std::clamp(run.RuleSize, 1, 6);
        for (int32_t i = 0; i < lines; ++i)
          ops.push_back(Op(K::Line, 0, y + offsets[i], 320, y + offsets[i]));
        continue;
      }
      if (auto color = MarkupColorValue(run.Color)) ops.push_back(Op(K::SetColor, *color));
      ops.push_back(Text(x, y, run.Text));
      x += 8 * Chars(run.Text);
    }
    // A line without any runs still takes up its 15 pixels.
    y += 15;
  }
  return ops;
}

TabletRect MapBoxToTablet(const ScreenBox& box, const PadMetrics& m) {
  // This keeps the division in map away from zero.
  if (m.lcdWidth <= 0 || m.lcdHeight <= 0) return {};
  const auto map = [](int32_t v, int32_t extent, int32_t lcd) {
    // The percentage is cut to a whole number before scaling: 165 of 240 gives 68, which on a
    // tablet 2400 high is 1632. The 64-bit product keeps v * 100 from overflowing.
    const int64_t percent = static_cast<int64_t>(v) * 100 / lcd;
    // Extents come from the pad: a product outside the coordinates' range is held at its edge.
    const long double mapped = static_cast<long double>(extent) * percent * 0.01L;
    // The limits are tested before the cast, because converting a floating value outside the range
    // of int32_t is undefined.
    if (mapped >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
    if (mapped <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(mapped);
  };
  return {map(box.left, m.tabletWidth, m.lcdWidth), map(box.top, m.tabletHeight, m.lcdHeight),
          map(box.right, m.tabletWidth, m.lcdWidth), map(box.bottom, m.tabletHeight, m.lcdHeight)};
}

bool PointInRect(const TabletRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Each try begins with b already read, so the byte that broke one reply can open the next: in 04
// 04 00 FF FF FF FF the second 04 starts the try that succeeds.
bool ScanEchoReply(int32_t tries, const std::function<std::optional<uint8_t>()>& readByte) {
  std::optional<uint8_t> b = readByte();
  if (!b) return false;
  for (int32_t t = 0; t < tries; ++t) {
    // A noise byte uses up a try as well, so two of them ahead of a reply need tries to be at
    // least 3.
    if (*b != 0x04) {
      if (!(b = readByte())) return false;
      continue;
    }
    if (!(b = readByte())) return false;
    if (*b != 0x00) continue;  // examined as a new start
    bool whole = true;
    for (int k = 0; k < 4 && whole; ++k) {
      if (!(b = readByte())) return false;
      whole = *b == 0xff;
    }
    if (whole) return true;
  }
  return false;
}

}  // namespace pinpad::tt8810
