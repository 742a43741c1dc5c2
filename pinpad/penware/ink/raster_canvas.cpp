#include "pinpad/penware/ink/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace penware {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

struct Interval {
  double lo = 1;
  double hi = 0;
  bool empty() const { return lo > hi; }
};

Interval unite(Interval a, Interval b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

Interval intersect(Interval a, Interval b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

// The x for which lo <= k * x + c <= hi.
Interval solve(double k, double c, double lo, double hi) {
  constexpr double kAll = 1e18;
  if (k == 0) return (c >= lo && c <= hi) ? Interval{-kAll, kAll} : Interval{};
  double a = (lo - c) / k, b = (hi - c) / k;
  if (a > b) std::swap(a, b);
  return {a, b};
}

}  // namespace

void PwRasterCanvas::logicalInch(int32_t* x, int32_t* y) {
  if (x) *x = kScreenPixelsPerInch;
  if (y) *y = kScreenPixelsPerInch;
}

void PwRasterCanvas::pushPen(int32_t width, int32_t color) {
  pens_.push_back({std::max<int32_t>(width, 1), (color & 0xFFFFFF) != kWhite});
}

void PwRasterCanvas::popPen() {
  if (!pens_.empty()) pens_.pop_back();
}

void PwRasterCanvas::plot(int64_t x, int64_t y, bool ink) {
  if (x < 0 || y < 0 || x >= raster_.width || y >= raster_.height) return;
  uint8_t& byte =
      raster_.pixels[static_cast<size_t>(y) * raster_.bytesPerRow + static_cast<size_t>(x / 8)];
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  if (ink)
    byte |= bit;
  else
    byte &= static_cast<uint8_t>(~bit);
}

void PwRasterCanvas::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t color) {
  const int64_t x0 = std::max<int64_t>(0, std::min(left, right));
  const int64_t x1 = std::min<int64_t>(raster_.width - 1, std::max(left, right));
  const int64_t y0 = std::max<int64_t>(0, std::min(top, bottom));
  const int64_t y1 = std::min<int64_t>(raster_.height - 1, std::max(top, bottom));
  const bool ink = (color & 0xFFFFFF) != kWhite;
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) plot(x, y, ink);
}

void PwRasterCanvas::polyline(const PwDevicePoint* points, size_t n) {
  if (!points || n < 2) return;
  const Pen p = pen();
  for (size_t i = 1; i < n; ++i) {
    if (p.width <= 1)
      thinLine(points[i - 1], points[i], p.ink);
    else
      wideLine(points[i - 1], points[i], p.width, p.ink);
  }
}

// Bresenham's line without its last pixel. A line reaching far outside the raster is first
// cut to a margin around it, so its length in steps stays bounded.
void PwRasterCanvas::thinLine(PwDevicePoint a, PwDevicePoint b, bool ink) {
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  const double margin = 2;
  const double minX = -margin, minY = -margin;
  const double maxX = raster_.width + margin, maxY = raster_.height + margin;
  bool lastIncluded = false;
  if (std::min(x0, x1) < minX || std::max(x0, x1) > maxX || std::min(y0, y1) < minY ||
      std::max(y0, y1) > maxY) {
    // Liang-Barsky clipping of the segment to the margin box.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      if (t0 > t1) return;
    }
    lastIncluded = t1 < 1;  // the true end lies outside: nothing to leave out
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
  }
  int64_t x = std::llround(x0), y = std::llround(y0);
  const int64_t ex = std::llround(x1), ey = std::llround(y1);
  const int64_t dx = std::llabs(ex - x), dy = -std::llabs(ey - y);
  const int64_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
  int64_t err = dx + dy;
  while (x != ex || y != ey) {
    plot(x, y, ink);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (lastIncluded) plot(x, y, ink);
}

// A line of `width` pixels with round ends: every pixel whose centre lies within width / 2 of
// the segment. Odd widths centre the line on pixel centres, even widths between pixels, so a
// line of width w covers w rows (or columns).
void PwRasterCanvas::wideLine(PwDevicePoint a, PwDevicePoint b, int32_t width, bool ink) {
  const double r = width / 2.0;
  const double offset = (width % 2) ? 0.5 : 0.0;
  const double ax = a.x + offset, ay = a.y + offset, bx = b.x + offset, by = b.y + offset;
  const int64_t rowFirst =
      std::max<int64_t>(0, static_cast<int64_t>(std::floor(std::min(ay, by) - r - 1)));
  const int64_t rowLast = std::min<int64_t>(
      raster_.height - 1, static_cast<int64_t>(std::ceil(std::max(ay, by) + r + 1)));
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double length = std::sqrt(length2);
  auto disc = [r](double cx, double cy, double yc) {
    const double h = r * r - (yc - cy) * (yc - cy);
    if (h < 0) return Interval{};
    const double half = std::sqrt(h);
    return Interval{cx - half, cx + half};
  };
  for (int64_t row = rowFirst; row <= rowLast; ++row) {
    const double yc = row + 0.5;
    Interval span = unite(disc(ax, ay, yc), disc(bx, by, yc));
    if (length2 > 0) {
      // Within r of the line through a and b, and between the perpendiculars at a and b.
      const double cross0 = dx * (yc - ay) + dy * ax;  // cross(d, p - a) = cross0 - dy * x
      const Interval band = solve(-dy, cross0, -r * length, r * length);
      const Interval along = solve(dx, -ax * dx + (yc - ay) * dy, 0, length2);
      span = unite(span, intersect(band, along));
    }
    if (span.empty()) continue;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(span.lo - 0.5)));
    const int64_t last =
        std::min<int64_t>(raster_.width - 1, static_cast<int64_t>(std::floor(span.hi - 0.5)));
    for (int64_t x = first; x <= last; ++x) plot(x, row, ink);
  }
}

}  // namespace penware
