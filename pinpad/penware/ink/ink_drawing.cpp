/*
 * Draws an ink on a canvas and renders it into a one-bit raster. The box-drawing calls go through
 * paint(), which fits the ink into the box, sets pen and scale, hands a Paint to the drawing body
 * and then restores the ink's scale pairs. Bodies turn stored points into device points with
 * Paint::map and send polylines to the canvas. Rendering works on a duplicate: it resolves size
 * and resolution from the shared render settings, makes a raster and draws the duplicate into it
 * with PwDrawInk.
 */
#include "pinpad/penware/ink/ink_drawing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "pinpad/penware/ink/ink_geometry.h"
#include "pinpad/penware/ink/raster_canvas.h"

namespace penware {

namespace {

// Shared by the whole process. The render calls take a copy of these values at their start, so a
// later setter call does not alter a rendering already under way.
std::atomic<int32_t> renderWidth{0};
std::atomic<int32_t> renderHeight{0};
std::atomic<int32_t> renderResolutionX{0};
std::atomic<int32_t> renderResolutionY{0};

// Callers form their sums in 64 bits and narrow them here, so a coordinate past the 32-bit range
// sticks to the limit instead of overflowing: INT32_MAX + 1 becomes INT32_MAX.
int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// What a drawing body needs for one call. It is valid only while paint() runs, because map()
// relies on the fitted, positive scale pairs that paint() puts into the ink for that time.
struct Paint {
  PwCanvas* dc;
  const PwInk* ink;
  int32_t left;
  int32_t top;
  int32_t yDirection;

  // Scales first and moves afterwards. At half size with the origin (10, 20), point (50, 10)
  // becomes (25, 5) and then (35, 25). With top 100, scale 1 and yDirection -1, a y of 10 lands on
  // 90.
  PwDevicePoint map(const PwPoint& p) const {
    const int32_t x = detail::mulDiv(PwWordToCoord(p.x), ink->scaleXNum, ink->scaleXDen);
    const int32_t y = detail::mulDiv(PwWordToCoord(p.y), ink->scaleYNum, ink->scaleYDen);
    return {clamp32(static_cast<int64_t>(left) + x),
            clamp32(static_cast<int64_t>(top) + static_cast<int64_t>(y) * yDirection)};
  }
};

bool samePosition(const PwDevicePoint& a, const PwDevicePoint& b) {
  return a.x == b.x && a.y == b.y;
}

// Fits the ink into the box, paints at (left, top) with the absolute values of the fitted
// pairs and the ink's pen, and puts the pairs back as they were.
template <typename Body>
int paint(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right, int32_t bottom,
          Body body) {
  if (!dc || !ink) return 0;
  const int32_t saved[4] = {ink->scaleXNum, ink->scaleXDen, ink->scaleYNum, ink->scaleYDen};
  // The extents may be negative: on a surface whose y grows upward a box from top 100 to bottom 0
  // gives -100. A sign that ends up in the pairs is removed below, since yDirection alone decides
  // which way y runs.
  PwFitInk(ink, clamp32(static_cast<int64_t>(right) - left),
           clamp32(static_cast<int64_t>(bottom) - top));
  int32_t unitsX = 0, unitsY = 0;
  PwGetLogicalInch(dc, &unitsX, &unitsY);
  // Pen width is in thousandths of an inch: 500 at 96 units per inch gives 48 units. Without a
  // positive width the canvas keeps the pen it already has, and nothing may be popped later.
  const bool ownPen = ink->penWidth > 0;
  if (ownPen)
    dc->pushPen(detail::mulDiv(ink->penWidth, unitsX, 1000),
                ink->penColor == kNoColor ? 0 : ink->penColor);
  ink->scaleXNum = std::abs(ink->scaleXNum);
  ink->scaleXDen = std::abs(ink->scaleXDen);
  ink->scaleYNum = std::abs(ink->scaleYNum);
  ink->scaleYDen = std::abs(ink->scaleYDen);
  // The body must run between the change to absolute pairs and their restoration, as both map()
  // and the scaled ink sizes read the pairs from the ink.
  const int result = body(Paint{dc, ink, left, top, unitsY < 0 ? -1 : 1});
  if (ownPen) dc->popPen();
  ink->scaleXNum = saved[0];
  ink->scaleXDen = saved[1];
  ink->scaleYNum = saved[2];
  ink->scaleYDen = saved[3];
  return result;
}

int paintWhole(const Paint& p) {
  const PwInk* ink = p.ink;
  // Covers the ink's own scaled area, which can be smaller than the box. It must come before the
  // lines, or it would paint over them.
  if (ink->backColor != kNoColor) {
    const int32_t w = PwGetScaledInkWidth(ink), h = PwGetScaledInkHeight(ink);
    p.dc->fillRect(p.left, p.top, clamp32(static_cast<int64_t>(p.left) + w),
                   clamp32(static_cast<int64_t>(p.top) + static_cast<int64_t>(h) * p.yDirection),
                   ink->backColor);
  }
  // One polyline per stroke; a point that repeats the one before it is left out.
  std::vector<PwDevicePoint> line;
  PwDevicePoint previous{0, 0};
  bool previousConnected = false;
  // Ends the current stroke. A stroke of one point is dropped here, as it has no line to draw.
  auto flush = [&] {
    if (line.size() > 1) p.dc->polyline(line.data(), line.size());
    line.clear();
  };
  for (uint32_t i = 0; i < ink->count; ++i) {
    const PwPoint& pt = ink->block[i];
    const PwDevicePoint d = p.map(pt);
    const bool connected = PwIsConnected(pt);
    // Index 0 opens a stroke whatever its word says, so the initial value of previous is never
    // compared and a first point at (0, 0) is not taken for a repeat.
    if (i == 0 || !connected) {
      flush();
      line.push_back(d);  // a stroke always keeps its first point
    } else if (!samePosition(d, previous) || connected != previousConnected) {
      // The second test lets the first connected point through even where it repeats the start. A
      // stroke of (5, 5), (5, 5) thus still reaches the canvas as two points, while a third (5, 5)
      // is dropped.
      line.push_back(d);
    }
    previous = d;
    previousConnected = connected;
  }
  // No further stroke start follows to send the last line.
  flush();
  return 1;
}

// Lines leave out their last pixel, so a line from x to x + 1 marks one unit.
void dash(const Paint& p, const PwDevicePoint& d) {
  const PwDevicePoint pts[2] = {d, {clamp32(static_cast<int64_t>(d.x) + 1), d.y}};
  p.dc->polyline(pts, 2);
}

}  // namespace

void PwGetLogicalInch(PwCanvas* dc, int32_t* x, int32_t* y) {
  int32_t ux = kScreenPixelsPerInch, uy = kScreenPixelsPerInch;
  if (dc) dc->logicalInch(&ux, &uy);
  // One zero axis replaces both values, so the two stay consistent. At 1000 units per inch a pen
  // width in thousandths of an inch equals its width in units.
  if (ux == 0 || uy == 0) {
    ux = 1000;
    uy = -1000;
  }
  if (x) *x = ux;
  if (y) *y = uy;
}

int PwFillInkBox(PwCanvas* dc, const PwInk* ink, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
  if (!dc || !ink) return 0;
  if (ink->backColor != kNoColor) dc->fillRect(left, top, right, bottom, ink->backColor);
  return 1;
}

int PwDrawInk(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Tested here as well as in paint(), because the box is filled before paint() is reached.
  if (!dc || !ink) return 0;
  PwFillInkBox(dc, ink, left, top, right, bottom);
  return paint(dc, ink, left, top, right, bottom, paintWhole);
}

int PwDrawInkSegment(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
  return paint(dc, ink, left, top, right, bottom, [i](const Paint& p) {
    // The segments ending at points 1 and 2 are refused too. A stroke start from index 3 on draws
    // nothing but still returns i + 1, so a caller stepping through the ink moves on.
    if (i < 3 || i >= p.ink->count) return 0;
    const PwPoint& pt = p.ink->block[i];
    if (PwIsConnected(pt)) {
      const PwDevicePoint pts[2] = {p.map(p.ink->block[i - 1]), p.map(pt)};
      p.dc->polyline(pts, 2);
    }
    return static_cast<int>(i + 1);
  });
}

int PwDrawInkLastSegment(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  // The ink is needed for the index lookup before paint() makes its own null check.
  if (!ink) return 0;
  return PwDrawInkSegment(dc, ink, PwLastPenDownIndex(ink), left, top, right, bottom);
}

int PwDrawInkStroke(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
  return paint(dc, ink, left, top, right, bottom, [i](const Paint& p) {
    const PwInk* ink = p.ink;
    if (i >= ink->count) return 0;
    std::vector<PwDevicePoint> line{p.map(ink->block[i])};
    bool previousConnected = PwIsConnected(ink->block[i]);
    uint32_t k = i + 1;
    // Runs up to the next stroke start or the end of the ink, and k is then the index to continue
    // from. If i lies inside a stroke, the part from i on is drawn.
    for (; k < ink->count && PwIsConnected(ink->block[k]); ++k) {
      const PwDevicePoint d = p.map(ink->block[k]);
      if (!samePosition(d, line.back()) || !previousConnected) line.push_back(d);
      previousConnected = true;
    }
    if (line.size() > 1) p.dc->polyline(line.data(), line.size());
    return static_cast<int>(k);
  });
}

int PwDrawInkPoint(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
  return paint(dc, ink, left, top, right, bottom, [i](const Paint& p) {
    if (i >= p.ink->count) return 0;
    dash(p, p.map(p.ink->block[i]));
    return 1;
  });
}

int PwDrawInkDots(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
  return paint(dc, ink, left, top, right, bottom, [](const Paint& p) {
    for (uint32_t i = 0; i < p.ink->count; ++i) {
      const PwDevicePoint d = p.map(p.ink->block[i]);
      // Neighbours that scaling puts on the same device point give one dash, even where one stroke
      // ends and the next begins.
      if (i > 0 && samePosition(d, p.map(p.ink->block[i - 1]))) continue;
      dash(p, d);
    }
    return 1;
  });
}

PwRaster* PwCreateRaster(int32_t width, int32_t height, int32_t resolutionX, int32_t resolutionY) {
  // The sides are bounded before the row size is computed, so width + 7 cannot overflow.
  if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide)
    return nullptr;
  const int32_t bytesPerRow = (width + 7) / 8;
  // Sides within their limit can still be too much together: 16384 x 16384 needs 2048 * 16384
  // bytes, 32 MiB against the 16 MiB allowed.
  if (static_cast<int64_t>(bytesPerRow) * height > kMaxRasterBytes) return nullptr;
  PwRaster* raster = new (std::nothrow) PwRaster;
  if (!raster) return nullptr;
  try {
    raster->memory.assign(static_cast<size_t>(bytesPerRow) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    delete raster;
    return nullptr;
  }
  raster->width = width;
  raster->height = height;
  raster->resolutionX = resolutionX;
  raster->resolutionY = resolutionY;
  raster->bytesPerRow = bytesPerRow;
  // Points into the vector's storage, so it is set after the allocation and memory must not be
  // resized afterwards.
  raster->pixels = raster->memory.data();
  return raster;
}

void PwFreeRaster(PwRaster* raster) { delete raster; }

int PwGetRasterPixel(const PwRaster* raster, int32_t x, int32_t y) {
  if (!raster || x < 0 || y < 0 || x >= raster->width || y >= raster->height) return 0;
  // Returns the masked bit, not 1: x = 10 reads byte 1 with mask 0x20 and gives 32 for ink.
  // Compare the result with 0.
  return raster->pixels[static_cast<size_t>(y) * raster->bytesPerRow + x / 8] & (0x80 >> (x % 8));
}

int32_t PwSetRenderSettings(int32_t width, int32_t height, int32_t resolutionX,
                            int32_t resolutionY) {
  renderWidth = width;
  renderHeight = height;
  renderResolutionX = resolutionX;
  renderResolutionY = resolutionY;
  return resolutionY;
}
int32_t PwSetRenderWidth(int32_t width) { return renderWidth = width; }
int32_t PwSetRenderHeight(int32_t height) { return renderHeight = height; }
int32_t PwSetRenderResolutionX(int32_t resolution) { return renderResolutionX = resolution; }
int32_t PwSetRenderResolutionY(int32_t resolution) { return renderResolutionY = resolution; }

PwRenderSettings PwGetRenderSettings() {
  return {renderWidth.load(), renderHeight.load(), renderResolutionX.load(),
          renderResolutionY.load()};
}

namespace detail {

PwRaster* renderInk(const PwInk* ink, const PwRenderSettings& settings, bool fit) {
  PwInkPtr copy(PwDuplicateInk(ink));
  if (!copy) return nullptr;
  // For an ink of 500 per inch, a setting of 250 stays 250, 0 and -1 give 500, and -2 gives 96.
  auto resolve = [](int32_t setting, int32_t own) {
    if (setting > 0) return setting;
    if (setting == 0 || setting == -1) return own;
    return kScreenPixelsPerInch;
  };
  int32_t rx = resolve(settings.resolutionX, ink->resolutionX);
  int32_t ry = resolve(settings.resolutionY, ink->resolutionY);
  PwInk* c = copy.get();
  PwSetInkResolution(c, rx, ry);
  const int32_t w = settings.width, h = settings.height;
  // With one side set, the fit follows that side alone; with both at 0 no fit takes place.
  if (w && h)
    PwFitInk(c, w, h);
  else if (w)
    PwFitInkWidth(c, w);
  else if (h)
    PwFitInkHeight(c, h);
  PwApplyInkScale(c);
  PwSetInkGeometry(c, w, h, 0, 0);
  if (!PwIsInkEditable(c)) return nullptr;

  // An ink may have no resolution of its own. A missing axis borrows from the other, as a
  // resolution of 0 would give a side of 0 and no raster.
  if (rx == 0 && ry == 0)
    rx = ry = kScreenPixelsPerInch;
  else if (rx == 0)
    rx = ry;
  else if (ry == 0)
    ry = rx;
  const int32_t scaledW = PwGetScaledInkWidth(c), scaledH = PwGetScaledInkHeight(c);
  // Converts the size from ink units to pixels at the resolution tried. Sides are compared in 64
  // bits before they are narrowed for PwCreateRaster.
  auto make = [&](int32_t x, int32_t y) {
    const int64_t width = std::llabs(static_cast<int64_t>(mulDiv(scaledW, x, c->resolutionX)));
    const int64_t height = std::llabs(static_cast<int64_t>(mulDiv(scaledH, y, c->resolutionY)));
    if (width > kMaxRasterSide || height > kMaxRasterSide) return static_cast<PwRaster*>(nullptr);
    return PwCreateRaster(static_cast<int32_t>(width), static_cast<int32_t>(height), x, y);
  };
  PwRaster* raster = make(rx, ry);
  // A 5000-unit ink at 100 per inch needs 15000 pixels a side at 300 and 12500 at 250, both over
  // the byte limit. At 200 it needs 10000, which is 1250 * 10000 bytes and fits.
  while (fit && !raster && rx > 0 && ry > 0) {
    rx -= 50;
    ry -= 50;
    raster = make(rx, ry);
  }
  if (!raster) return nullptr;

  // Black on white: the pen of the ink's width at the raster's resolution, else one pixel.
  PwRasterCanvas canvas(*raster);
  // Read before penWidth is overwritten below: a width of 20 at 200 per inch gives 4 pixels.
  const int32_t penPixels = c->penWidth > 0 ? mulDiv(c->penWidth, raster->resolutionX, 1000) : 1;
  canvas.pushPen(penPixels, 0);
  // Without a width of its own the ink makes paint() keep the pen pushed above. Without a
  // background nothing is filled, and the raster's pixels are already 0.
  c->penWidth = -1;
  c->penColor = kNoColor;
  c->backColor = kNoColor;
  PwDrawInk(&canvas, c, 0, 0, raster->width, raster->height);
  canvas.popPen();
  return raster;
}

}  // namespace detail

PwRaster* PwRenderInkExact(const PwInk* ink) {
  return detail::renderInk(ink, PwGetRenderSettings(), false);
}

PwRaster* PwRenderInkFit(const PwInk* ink) {
  return detail::renderInk(ink, PwGetRenderSettings(), true);
}

namespace {

constexpr Rgb kPalette[16] = {
    {0, 0, 0},     {0, 0, 255},     {0, 255, 0},   {0, 255, 255},   {255, 0, 0},   {255, 0, 255},
    {170, 170, 0}, {170, 170, 170}, {85, 85, 85},  {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 0}, {255, 255, 255},
};

}  // namespace

// The range is tested before the table is read. An index outside it gives 255 for all three parts,
// which is white.
int PwPaletteRed(int index) { return index >= 0 && index < 16 ? kPalette[index].r : 255; }
int PwPaletteGreen(int index) { return index >= 0 && index < 16 ? kPalette[index].g : 255; }
int PwPaletteBlue(int index) { return index >= 0 && index < 16 ? kPalette[index].b : 255; }

}  // namespace penware
