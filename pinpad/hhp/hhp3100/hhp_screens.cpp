/*
 * Builds the pad's screens and does the arithmetic around them without sending anything: results
 * are lists of drawing operations, scaled boxes or a packet for the caller to pass on. An answer
 * box is used twice, drawn in display pixels and then scaled to tablet units, where pen points are
 * tested against it. Only the echo scan takes input from a pad, through the read function it is
 * given.
 */
#include "pinpad/hhp/hhp3100/hhp_screens.h"

#include <algorithm>

#include "pinpad/core/base/html_parser.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "platform/text.h"

namespace pinpad::hhp {
namespace {

// 26 columns of 12 pixels take 312 of the display's 320; the 4 added to x is half of what remains.
constexpr int32_t kQuestionCharWidth = 12;
constexpr int32_t kQuestionColumns = 26;
constexpr int32_t kTextCharWidth = 8;
constexpr int32_t kTextLineStep = 15;
constexpr int32_t kTextMargin = 4;

PadOp font(uint8_t f) { return {PadOp::Font, f}; }
PadOp restore() { return {PadOp::RestoreFont}; }
PadOp text(int32_t x, int32_t y, std::string t) { return {PadOp::Text, x, y, 0, 0, std::move(t)}; }
PadOp line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return {PadOp::Line, x1, y1, x2, y2}; }
PadOp rect(int32_t x, int32_t y, int32_t w, int32_t h) { return {PadOp::Rect, x, y, w, h}; }
PadOp fill(int32_t x, int32_t y, int32_t w, int32_t h) { return {PadOp::Fill, x, y, w, h}; }
PadOp point(int32_t x, int32_t y) { return {PadOp::Point, x, y}; }

void append(PadScreen& to, const PadScreen& ops) { to.insert(to.end(), ops.begin(), ops.end()); }

}  // namespace

// The YES box gives an outline at 60, 165 of 70 x 60, a bottom shadow at 63, 225 of 70 x 3 and a
// right shadow at 130, 168 of 3 x 60.
PadScreen BoxOps(const AnswerBox& a) {
  const PadBox& b = a.box;
  return {rect(b.left, b.top, b.width(), b.height()),
          fill(b.left + a.shadow, b.bottom, b.width(), a.shadow),
          fill(b.right, b.top + a.shadow, a.shadow, b.height()),
          font(a.font),
          text(a.labelX, a.labelY, a.label),
          restore()};
}

PadScreen MarkBoxOps(const AnswerBox& a) {
  return {rect(a.box.left + 1, a.box.top + 1, a.mark1Width, a.mark1Height),
          rect(a.box.left + 2, a.box.top + 2, a.mark2Width, a.mark2Height)};
}

PadScreen YesNoScreen3100(const std::vector<std::string>& questionLines) {
  PadScreen s{{PadOp::Clear}, font(kQuestionFont)};
  for (size_t i = 0; i < questionLines.size() && i < kQuestionLines3100; ++i) {
    std::string t = platform::trim(questionLines[i]);
    // Measured after trimming and before t is moved from. Fifteen characters leave 11 columns,
    // halved to 5, so x is 5 * 12 + 4 = 64; a line of 28 or more would get a negative x.
    const int32_t length = static_cast<int32_t>(CharacterCount(t));
    s.push_back(text(((kQuestionColumns - length) / 2) * kQuestionCharWidth + 4,
                     20 * static_cast<int32_t>(i + 1), std::move(t)));
  }
  s.push_back(restore());
  append(s, BoxOps(kYesBox));
  append(s, BoxOps(kNoBox));
  return s;
}

PadScreen CreditDebitScreen() {
  PadScreen s{{PadOp::Clear}, font(kBigFont), text(35, 60, "Credit or Debit?"), restore()};
  append(s, BoxOps(kCreditBox));
  append(s, BoxOps(kDebitBox));
  return s;
}

PadScreen CardSwipeScreen() {
  return {{PadOp::Clear},
          font(kBigFont),
          text(70, 50, "Please Swipe"),
          text(95, 100, "Your Card"),
          restore(),
          line(132, 150, 199, 150),
          line(201, 152, 201, 187),
          line(130, 152, 130, 187),
          line(132, 189, 199, 189),
          fill(130, 175, 71, 8),
          point(131, 151),
          point(200, 151),
          point(131, 188),
          point(200, 188)};
}

PadScreen DisplayTextScreen(std::string_view markup, int32_t displayWidth) {
  // The extra lines of a thick rule, by size: 2 adds y + 5, 3 adds y + 3, and so on.
  constexpr int32_t kRuleOffsets[] = {4, 5, 3, 6, 2, 7};
  HTMLParser parser;
  parser.Parse(markup);
  PadScreen s{{PadOp::Clear}, font(kTextFont)};
  int32_t y = kTextMargin;
  for (int i = 0; i < static_cast<int>(parser.Lines.size()); ++i) {
    int visible = 0, alignment = 0;
    parser.GetLineLayout(i, visible, alignment);
    int32_t x = kTextMargin;
    if (alignment == 2) x = displayWidth / 2 - (kTextCharWidth / 2) * visible;
    if (alignment == 1) x = displayWidth - kTextMargin - kTextCharWidth * visible;
    // A centred line of 40 characters would start at 160 - 160 = 0; this puts it at 4.
    x = std::max(x, kTextMargin);
    TextProperties props;
    int position = 1;
    while (parser.NextTextRun(i, position, props) != 0) {
      if (props.IsRule) {
        // The clamp keeps k within the six offsets; the thickest rule covers y + 2 to y + 7.
        const int32_t size = std::clamp(props.RuleSize, 1, 6);
        for (int32_t k = 0; k < size; ++k)
          s.push_back(line(0, y + kRuleOffsets[k], displayWidth, y + kRuleOffsets[k]));
      } else {
        s.push_back(text(x, y, props.Text));
        x += kTextCharWidth * static_cast<int32_t>(CharacterCount(props.Text));
      }
    }
    // Advances even when the line had no runs, so an empty line keeps its height.
    y += kTextLineStep;
  }
  return s;
}

PadBox MapBoxToTablet(const PadBox& box, int32_t displayWidth, int32_t displayHeight,
                      int32_t tabletWidth, int32_t tabletHeight) {
  if (displayWidth <= 0 || displayHeight <= 0) return {};
  auto mapX = [&](int32_t x) {
    // For x 60 on a 320 pixel display, 6000 / 320 gives 18 percent, and 18 percent of 4096
    // truncates to 737.
    return static_cast<int32_t>(tabletWidth * ((x * 100) / displayWidth) * 0.01);
  };
  auto mapY = [&](int32_t y) {
    return static_cast<int32_t>(tabletHeight * ((y * 100) / displayHeight) * 0.01);
  };
  return {mapX(box.left), mapY(box.top), mapX(box.right), mapY(box.bottom)};
}

// With the right and bottom edges outside, the zero box of a pad without a display contains no
// point.
bool InsideBox(const PadBox& box, int32_t x, int32_t y) {
  return box.left <= x && x < box.right && box.top <= y && y < box.bottom;
}

penware::Bytes EchoRequest() {
  const uint8_t data[] = {0xFF, 0xFF, 0xFF, 0xFF};
  return penware::CommandPacket(0x1240, penware::Payload().counted(data));
}

// The byte in b carries over between passes, so in 04 04 00 the second 04 fails as the 00 and then
// starts the next pass. A pass reads one to five further bytes, which bounds the scan when the pad
// never stops sending.
bool ScanEchoReply(const penware::ReadByteFn& read, int passes) {
  uint8_t b = 0;
  if (!read(b)) return false;
  for (int pass = 0; pass < passes; ++pass) {
    if (b != 0x04) {
      if (!read(b)) return false;
      continue;
    }
    if (!read(b)) return false;
    if (b != 0x00) continue;
    int matched = 0;
    while (matched < 4) {
      if (!read(b)) return false;
      if (b != 0xFF) break;
      ++matched;
    }
    if (matched == 4) return true;
  }
  return false;
}

}  // namespace pinpad::hhp
