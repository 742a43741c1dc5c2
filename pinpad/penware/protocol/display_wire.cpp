#include "pinpad/penware/protocol/display_wire.h"

#include <algorithm>
#include <cmath>

namespace penware {

uint64_t PackedImageBytes(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>(height);
}

Bytes TextBlock2000(uint16_t x, uint16_t y, uint8_t font, std::span<const uint8_t> text) {
  const size_t n = std::min<size_t>(text.size(), 0xFFFF - 9);
  Bytes out;
  PutU16(out, static_cast<uint16_t>(9 + n));
  PutU16(out, kBlockText);
  PutU16(out, x);
  PutU16(out, y);
  PutU8(out, font);
  PutBytes(out, text.first(n));
  return out;
}

Bytes ImageBlock2000(uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                     std::span<const uint8_t> image) {
  const size_t n = std::min<size_t>(image.size(), 0xFFFF - 12);
  Bytes out;
  PutU16(out, static_cast<uint16_t>(12 + n));
  PutU16(out, kBlockImage);
  PutU16(out, x);
  PutU16(out, y);
  PutU16(out, width);
  PutU16(out, height);
  PutBytes(out, image.first(n));
  return out;
}

namespace {

ClipBox clipLine(ClipBox b, int32_t W, int32_t H) {
  const double x = b.x, y = b.y, dx = b.w, dy = b.h;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x, W - x, y, H - y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return {};
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return {};
  }
  const auto sx = static_cast<int32_t>(std::trunc(x + t0 * dx));
  const auto sy = static_cast<int32_t>(std::trunc(y + t0 * dy));
  const auto ex = static_cast<int32_t>(std::trunc(x + t1 * dx));
  const auto ey = static_cast<int32_t>(std::trunc(y + t1 * dy));
  return {sx, sy, ex - sx, ey - sy};
}

ClipBox clipRect(ClipBox b, int32_t W, int32_t H) {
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
