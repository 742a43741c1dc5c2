#pragma once
// The TT8810's screens as pure functions: what is drawn on the pad's 320 x 240 display for the
// card swipe, the yes/no question, the credit/debit choice and markup text, as lists of drawing
// calls of the pad library; the boxes and colours as tables; the pen hit test in tablet units;
// and the echo exchange's reading of the pad's bytes. The driver runs the lists through the
// library (tt8810_pad.h); nothing here calls the pad.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pinpad::tt8810 {

// One drawing call of the pad library.
struct PadOp {
  enum class Kind {
    Clear,     // pad8800Clear()
    SetFont,   // pad8800SetFont(a)
    SetColor,  // pad8800SetColor(a)
    PutText,   // pad8800PutText(a, b, text)
    Line,      // pad8800Line(a, b, c, d)
    Frame,     // pad8800Frame(a, b, c, d): left, top, width, height
    Box,       // pad8800Box(a, b, c, d): left, top, width, height
    SetPixel,  // pad8800SetPixel(a, b)
  };
  Kind kind = Kind::Clear;
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string text = {};

  friend bool operator==(const PadOp&, const PadOp&) = default;
};

// A touch box of the yes/no and credit/debit screens, in display pixels.
struct ScreenBox {
  int32_t left, top, right, bottom;
  std::string_view label;
  int32_t labelX, labelY, labelFont;
  int32_t answer;  // what a touch in it answers: 1 yes or credit, 0 no or debit

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

inline constexpr ScreenBox kYesBox{60, 165, 130, 225, "YES", 71, 184, 5, 1};
inline constexpr ScreenBox kNoBox{190, 165, 260, 225, "NO", 210, 184, 5, 0};
inline constexpr ScreenBox kCreditBox{60, 120, 130, 180, "Credit", 71, 146, 3, 1};
inline constexpr ScreenBox kDebitBox{190, 120, 260, 180, "Debit", 204, 146, 3, 0};

// Pad colours: text, frames and the card stripe; the card picture; the box shadows.
inline constexpr int32_t kColorBlack = 0, kColorCard = 5, kColorShadow = 98;
// The pen area of the swipe screen and of the box screens (pad8800SetArea).
inline constexpr int32_t kSwipeArea[4] = {1500, 3000, 2500, 3500};
inline constexpr int32_t kBoxScreenArea[4] = {1, 1, 4000, 4000};
// The message the pad library posts to the window when input waits (pad8800Record).
inline constexpr int32_t kPadInputMessage = 1104;

// The pad colour of a markup colour index (0 black to 10 purple); nothing for any other index,
// which leaves the colour as it is.
std::optional<int32_t> MarkupColorValue(int32_t index);

// The card swipe screen after the font was read as `font`: "Please Swipe" / "Your Card", the card
// with its stripe and the arrow above it; ends with colour 0.
std::vector<PadOp> CardSwipeScreen(int32_t font);
// The yes/no screen: the first seven of the question's lines, trimmed and centred for a 26-
// character line, then the Yes and No boxes. `font` is put back after the lines and each label.
std::vector<PadOp> YesNoScreen(std::span<const std::string> questionLines, int32_t font);
// The credit/debit screen: "Credit or Debit?" and the Credit and Debit boxes.
std::vector<PadOp> CreditDebitScreen(int32_t font);
// A box as the screens draw it: frame, shadows, label in its font, `font` put back.
std::vector<PadOp> BoxDrawing(const ScreenBox& box, int32_t font);
// The two inner frames that mark a box the customer touched.
std::vector<PadOp> HitFrames(const ScreenBox& box);
// Markup text on the free text screen (HTMLParser lines, 15 pixels apart, 8 pixels a character):
// rules as 1 to 6 lines across the display, runs in their colours; bold, underline, strike-
// through and a rule's alignment and width are not shown.
std::vector<PadOp> DisplayTextScreen(std::string_view markup);

// The pad's extents: the tablet in tablet units, the display in pixels.
struct PadMetrics {
  int32_t tabletWidth = 0, tabletHeight = 0, lcdWidth = 0, lcdHeight = 0;
};
struct TabletRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// A display box in tablet units: each coordinate v becomes trunc(E * ((v * 100) div L) * 0.01)
// with E, L the tablet and display extents of its axis. A display extent of 0 or less (a pad
// that reports none) gives an empty rectangle, which no touch hits.
TabletRect MapBoxToTablet(const ScreenBox& box, const PadMetrics& metrics);
// The point-in-rectangle rule: left and top inside, right and bottom outside.
bool PointInRect(const TabletRect& r, int32_t x, int32_t y);

// The echo exchange's reply: the pad answers the variable FF FF FF FF behind 04 00. Reads up to
// `tries` starts of a reply with `readByte` (nothing: a read failed): true when the reply came;
// false when a read failed or the tries ran out. A byte that breaks a reply is examined as the
// start of the next try.
bool ScanEchoReply(int32_t tries, const std::function<std::optional<uint8_t>()>& readByte);

}  // namespace pinpad::tt8810
