#pragma once
// The screens the HHP 3100 and 1500 status windows draw on the pad themselves, as pure data:
// each screen is a list of drawing commands in display pixels (origin top left), which
// hhp_pad.h sends through the PenWare library. Also the answer boxes and how a pen point is
// tested against them, and the echo exchange by which a window waits until the pad has caught up
// with its commands.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/penware/protocol/pw_wire.h"

namespace pinpad::hhp {

// One drawing command. Text is UTF-8 (the pad receives Windows-1252).
struct PadOp {
  enum Kind {
    Clear,        // the whole display
    Font,         // a = the pad's font number
    RestoreFont,  // back to the font the screen found
    Text,         // a, b = x, y
    Line,         // a, b to c, d
    Rect,         // a, b = x, y; c, d = width, height
    Fill,         // as Rect, filled
    Point,        // a, b = x, y (command 0x3241)
  };
  Kind kind = Clear;
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string text = {};
  bool operator==(const PadOp&) const = default;
};
using PadScreen = std::vector<PadOp>;

// A rectangle: left and top inside, right and bottom outside.
struct PadBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const PadBox&) const = default;
};

// An answer box with its label and the two inner outlines that mark it when it is hit.
struct AnswerBox {
  PadBox box;
  const char* label;
  uint8_t font;
  int32_t labelX, labelY;
  int32_t mark1Width, mark1Height;  // first inner outline, from (left + 1, top + 1)
  int32_t mark2Width, mark2Height;  // second, from (left + 2, top + 2)
  int32_t shadow = 3;               // the shadow's thickness below and right of the box
};

// The HHP 3100's boxes (320 x 240 display).
inline constexpr AnswerBox kYesBox{{60, 165, 130, 225}, "YES", 5, 71, 184, 68, 58, 66, 56};
inline constexpr AnswerBox kNoBox{{190, 165, 260, 225}, "NO", 5, 210, 184, 68, 58, 66, 56};
inline constexpr AnswerBox kCreditBox{{60, 120, 130, 180}, "Credit", 3, 71, 146, 68, 58, 67, 57};
inline constexpr AnswerBox kDebitBox{{190, 120, 260, 180}, "Debit", 3, 204, 146, 68, 58, 67, 57};

// The fonts the screens use.
inline constexpr uint8_t kQuestionFont = 4;
inline constexpr uint8_t kBigFont = 5;
inline constexpr uint8_t kTextFont = 3;
// Lines of the question the HHP 3100 shows; the rest stays on the PC's window.
inline constexpr size_t kQuestionLines3100 = 7;

// The box outline, its shadow and its label (the font put back after the label).
PadScreen BoxOps(const AnswerBox& box);
// The two inner outlines of a box that was hit.
PadScreen MarkBoxOps(const AnswerBox& box);

// The yes/no screen of the HHP 3100: the question's lines (as the window wrapped them, at most 26
// characters) trimmed and centred in font 4, 20 pixels apart from y 20, then the two boxes.
PadScreen YesNoScreen3100(const std::vector<std::string>& questionLines);
// The credit/debit screen: "Credit or Debit?" in font 5 and the two boxes.
PadScreen CreditDebitScreen();
// The card-swipe screen: "Please Swipe" / "Your Card" in font 5 and the picture of a card.
PadScreen CardSwipeScreen();
// Marked-up text (the core's HTMLParser) in font 3: 15 pixels a line from y 4, 8 pixels a
// character, left, centred or right; rules across the whole width, as thick as their size (at
// most 6 lines).
PadScreen DisplayTextScreen(std::string_view markup, int32_t displayWidth = 320);

// Scales a box from display pixels to tablet units: x is first taken as a whole percentage of
// the display width (x * 100 div width), then applied to the tablet width and truncated; y alike. A
// box of zeros when the pad reports no display.
PadBox MapBoxToTablet(const PadBox& box, int32_t displayWidth, int32_t displayHeight,
                      int32_t tabletWidth, int32_t tabletHeight);
// left <= x < right and top <= y < bottom.
bool InsideBox(const PadBox& box, int32_t x, int32_t y);

// The echo exchange: command 0x1240 with the counted block FF FF FF FF, which the pad answers with
// 04 00 FF FF FF FF behind whatever it was still sending.
penware::Bytes EchoRequest();
// Reads the pad's bytes looking for the echo: a pass starts at the current byte; a 04 followed by
// 00 and four FF ends it with true, a mismatch makes the mismatching byte the current one. False
// when a byte does not come or after `passes` passes without the echo.
bool ScanEchoReply(const penware::ReadByteFn& read, int passes);

}  // namespace pinpad::hhp
