#pragma once
// What the display commands carry: packed 1-bit images, the model-2000 display blocks and the
// clipping of shapes to the display.
//
// Packed image: rows top first, each ceil(width / 8) bytes without padding, the leftmost pixel
// in the most significant bit.
//
// Model-2000 display block (sent after byte command 0xE7 or 0xEE), 16-bit fields:
//   total length (header + data), type (1 text, 3 image), x, y,
//   text: font (one byte; header 9 bytes), image: width, height (header 12 bytes).
#include <cstdint>
#include <span>
#include <string_view>

#include "pinpad/penware/protocol/pw_wire.h"

namespace penware {

inline constexpr uint16_t kBlockText = 1;
inline constexpr uint16_t kBlockImage = 3;
// The model-2000 display.
inline constexpr int kDisplay2000Width = 240;
inline constexpr int kDisplay2000Height = 128;
inline constexpr size_t kImage2000Bytes = kDisplay2000Width / 8 * kDisplay2000Height;  // 3840

// Bytes of a packed image of that size (0 for a size that is not positive).
uint64_t PackedImageBytes(int64_t width, int64_t height);

Bytes TextBlock2000(uint16_t x, uint16_t y, uint8_t font, std::span<const uint8_t> text);
// The header says the given size; the data follow as given.
Bytes ImageBlock2000(uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     std::span<const uint8_t> image);

// Clipping against the display from (0, 0) to (width, height), edges included.
enum class ClipKind { Line = 0, Rect = 1, FillRect = 2, Bitmap = 3 };
struct ClipBox {
  int32_t x = 0, y = 0, w = 0, h = 0;  // a line: start and the offsets to its end
  bool operator==(const ClipBox&) const = default;
};
// Shapes entirely off the display give all zeros; a rectangle that fits is returned as is; a
// rectangle with a negative width or height is turned round first. A line comes back as the
// start and offsets of its part inside (truncated), a rectangle as its part inside.
ClipBox ClipToDisplay(ClipKind kind, ClipBox box, int32_t displayWidth, int32_t displayHeight);

}  // namespace penware
