/*
 * Builds the model-2000 display blocks and cuts shapes down to the display, keeping no state
 * between calls. Both block builders cap their data and give its length to blockHeader, which
 * writes the eight bytes that text and image blocks share; the builder then adds its own fields
 * and the data. ClipToDisplay sends lines to the ink's segment clipping and the other kinds to
 * rectangle arithmetic.
 */
#include "pinpad/penware/protocol/display_wire.h"

#include <algorithm>

#include "pinpad/penware/ink/ink_geometry.h"

namespace penware {

uint64_t PackedImageBytes(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  // Rounds a row up to whole bytes: width 241 gives 248 / 8 = 31, so two rows take 62.
  return static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>(height);
}

namespace {
// The block header's first four fields; `headerLength` counts the whole header.
Bytes blockHeader(uint16_t headerLength, size_t dataLength, uint16_t type, uint16_t x, uint16_t y) {
  Bytes out;
  PutU16(out, static_cast<uint16_t>(headerLength + dataLength));
  PutU16(out, type);
  PutU16(out, x);
  PutU16(out, y);
  return out;
}
}  // namespace

Bytes TextBlock2000(uint16_t x, uint16_t y, uint8_t font, std::span<const uint8_t> text) {
  // The 16-bit total includes the 9 header bytes, so text is cut at 65526 bytes to keep the sum
  // from wrapping.
  const size_t n = std::min<size_t>(text.size(), 0xFFFF - 9);
  Bytes out = blockHeader(9, n, kBlockText, x, y);
  PutU8(out, font);
  PutBytes(out, text.first(n));
  return out;
}

Bytes ImageBlock2000(uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     std::span<const uint8_t> image) {
  const size_t n = std::min<size_t>(image.size(), 0xFFFF - 12);
  Bytes out = blockHeader(12, n, kBlockImage, x, y);
  PutU16(out, width);
  PutU16(out, height);
  PutBytes(out, image.first(n));
  return out;
}

namespace {

// The ink's segment clipping, in integer arithmetic.
ClipBox clipLine(ClipBox b, int32_t W, int32_t H) {
  int32_t x1 = b.x, y1 = b.y;
  int32_t x2 = static_cast<int32_t>(int64_t{b.x} + b.w),
          y2 = static_cast<int32_t>(int64_t{b.y} + b.h);
  if (!detail::ClipSegmentToBox(W, H, &x1, &y1, &x2, &y2)) return {};
  return {x1, y1, x2 - x1, y2 - y1};
}

ClipBox clipRect(ClipBox b, int32_t W, int32_t H) {
  // Held in 64 bits so that neither negating the smallest int32 nor adding position and size
  // overflows.
  int64_t x = b.x, y = b.y, w = b.w, h = b.h;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  const int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
  const int64_t x2 = std::min<int64_t>(x + w, W), y2 = std::min<int64_t>(y + h, H);
  // A rectangle that only touches an edge still counts as inside: at x 320 on a 320-wide display
  // it comes back with width 0.
  if (x1 > x2 || y1 > y2) return {};
  return {static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2 - x1),
          static_cast<int32_t>(y2 - y1)};
}

}  // namespace

ClipBox ClipToDisplay(ClipKind kind, ClipBox box, int32_t displayWidth, int32_t displayHeight) {
  if (displayWidth < 0 || displayHeight < 0) return {};
  return kind == ClipKind::Line ? clipLine(box, displayWidth, displayHeight)
                                : clipRect(box, displayWidth, displayHeight);
}

}  // namespace penware
