/*
 * Computes the scale pairs of an ink, rewrites its stored points and clips lines against its area.
 * Functions that fit or stretch first put the pairs at 1:1, so that the size they read is the
 * unscaled one, and then store new pairs without touching points. Functions that move points work
 * on block[0..count) in place and check first that the ink is editable. Cropping, mirroring and
 * smoothing build on the smaller operations, and the reducers share one routine that compacts the
 * point array.
 */
#include "pinpad/penware/ink/ink_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace penware {

namespace {

using detail::mulDiv;
using detail::mulDivUp;

// Holds both axes' pairs, so that an operation can work at 1:1 and put them back afterwards.
struct ScalePairs {
  int32_t xNum, xDen, yNum, yDen;
};

ScalePairs savePairs(const PwInk* ink) {
  return {ink->scaleXNum, ink->scaleXDen, ink->scaleYNum, ink->scaleYDen};
}
void restorePairs(PwInk* ink, const ScalePairs& s) {
  ink->scaleXNum = s.xNum;
  ink->scaleXDen = s.xDen;
  ink->scaleYNum = s.yNum;
  ink->scaleYDen = s.yDen;
}
void resetPairs(PwInk* ink) { restorePairs(ink, {1, 1, 1, 1}); }

int32_t x(const PwPoint& p) { return PwWordToCoord(p.x); }
int32_t y(const PwPoint& p) { return PwWordToCoord(p.y); }
// The old word is passed in along with the new coordinate, because the stored word is not built
// from the coordinate alone.
void setX(PwPoint& p, int32_t v) { p.x = PwCoordToWord(p.x, v); }
void setY(PwPoint& p, int32_t v) { p.y = PwCoordToWord(p.y, v); }

// |v| with the sign of s.
int32_t withSign(int32_t v, int32_t s) {
  // Widened before taking the magnitude, since that of the lowest int32_t does not fit in 32 bits.
  const int64_t a = std::llabs(static_cast<int64_t>(v));
  return static_cast<int32_t>(s < 0 ? -a : a);
}

int32_t abs32(int32_t v) { return static_cast<int32_t>(std::llabs(static_cast<int64_t>(v))); }

}  // namespace

int PwGetInkScale(const PwInk* ink, int32_t* xNum, int32_t* xDen, int32_t* yNum, int32_t* yDen) {
  if (!ink) return 0;
  if (xNum) *xNum = ink->scaleXNum;
  if (xDen) *xDen = ink->scaleXDen;
  if (yNum) *yNum = ink->scaleYNum;
  if (yDen) *yDen = ink->scaleYDen;
  return PwIsInkScaled(ink);
}

// A zero argument leaves its field as it was, so (2, 1, 0, 0) changes only the x pair. The result
// tells whether the ink is now scaled, not whether the call succeeded.
int PwSetInkScale(PwInk* ink, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen) {
  if (!ink) return 0;
  if (xNum) ink->scaleXNum = xNum;
  if (xDen) ink->scaleXDen = xDen;
  if (yNum) ink->scaleYNum = yNum;
  if (yDen) ink->scaleYDen = yDen;
  return PwIsInkScaled(ink);
}

int PwResetInkScale(PwInk* ink) {
  if (!ink) return 0;
  resetPairs(ink);
  return 1;
}

int PwSetInkScaleRatio(PwInk* ink, int32_t a, int32_t b) {
  if (!ink) return 0;
  restorePairs(ink, {a, b, a, b});
  return 1;
}

int PwSetInkZoom(PwInk* ink, int32_t percent) { return PwSetInkScaleRatio(ink, percent, 100); }

int PwSetInkUnitsPerInch(PwInk* ink, int32_t ux, int32_t uy) {
  if (!ink) return 0;
  // Points divided by resolution give inches, and inches times ux give units: at resolution 512,
  // 512 points become 100 units when ux is 100. The pairs take the resolution of this moment, so a
  // later resolution change does not update them.
  restorePairs(ink, {ux, ink->resolutionX, uy, ink->resolutionY});
  return 1;
}

int PwScaleInkToLoEnglish(PwInk* ink) { return PwSetInkUnitsPerInch(ink, 100, -100); }
int PwScaleInkToHiEnglish(PwInk* ink) { return PwSetInkUnitsPerInch(ink, 1000, -1000); }
// An inch is 254 tenths of a millimetre; the negative y value turns the axis over.
int PwScaleInkToLoMetric(PwInk* ink) { return PwSetInkUnitsPerInch(ink, 254, -254); }
int PwScaleInkToHiMetric(PwInk* ink) { return PwSetInkUnitsPerInch(ink, 2540, -2540); }

// Treats each axis on its own, so proportions may change. An axis whose target or current size is
// 0 stays at 1:1, and the result is 1 if at least one axis was set.
int PwStretchInk(PwInk* ink, int32_t w, int32_t h) {
  if (!ink) return 0;
  resetPairs(ink);
  const int32_t W = PwGetScaledInkWidth(ink), H = PwGetScaledInkHeight(ink);
  bool xSet = false, ySet = false;
  if (W && w) {
    ink->scaleXNum = w;
    ink->scaleXDen = W;
    xSet = true;
  }
  if (H && h) {
    ink->scaleYNum = h;
    ink->scaleYDen = H;
    ySet = true;
  }
  return ySet ? 1 : (xSet ? 1 : 0);
}

int PwFitInk(PwInk* ink, int32_t w, int32_t h) {
  if (!ink) return 0;
  resetPairs(ink);
  const int32_t W = PwGetScaledInkWidth(ink), H = PwGetScaledInkHeight(ink);
  const int32_t rx = ink->resolutionX, ry = ink->resolutionY;
  // A refusal here leaves the pairs at 1:1, not at their earlier values, because the reset has
  // already happened.
  if (!w || !h || !W || !H || !rx || !ry) return 0;
  // Device units per inch on each axis; the smaller one limits.
  const int32_t ex = abs32(mulDivUp(w, rx, W));
  // For 300 x 200 points at resolutions 300 and 100 fitted into 90 x 90, ex is 90 and ey is 45, so
  // the height limits.
  const int32_t ey = abs32(mulDivUp(h, ry, H));
  if (ex < ey) {
    // The limiting axis maps its size straight onto the target. The other takes the same magnitude
    // as numerator, with its own sign, and a denominator converted between the resolutions, so
    // both axes get equal units per inch.
    restorePairs(ink, {w, W, withSign(w, h), mulDivUp(W, ry, rx)});
  } else {
    // In the 90 x 90 case the x pair is 90 / 600, where 600 is 200 * 300 / 100. The 300 points of
    // width are then drawn as 45 units and the height fills all 90.
    restorePairs(ink, {withSign(h, w), mulDivUp(H, rx, ry), h, H});
  }
  return 1;
}

int PwFitInkWidth(PwInk* ink, int32_t w) {
  if (!ink) return 0;
  resetPairs(ink);
  const int32_t W = PwGetScaledInkWidth(ink), H = PwGetScaledInkHeight(ink);
  const int32_t rx = ink->resolutionX, ry = ink->resolutionY;
  if (!w || !W || !H || !rx || !ry) return 0;
  // The y pair is the x ratio corrected for unequal resolutions. With 300 x 200 points at 100 and
  // 50 and w = 90, it is 60 / 100, which draws the height as 120.
  restorePairs(ink, {w, W, mulDivUp(H, w, W), mulDivUp(H, ry, rx)});
  return 1;
}

int PwFitInkHeight(PwInk* ink, int32_t h) {
  if (!ink) return 0;
  resetPairs(ink);
  const int32_t W = PwGetScaledInkWidth(ink), H = PwGetScaledInkHeight(ink);
  const int32_t rx = ink->resolutionX, ry = ink->resolutionY;
  if (!h || !W || !H || !rx || !ry) return 0;
  // Mirror image of the width case: 300 x 200 points at 100 and 50 with h = 120 give an x pair of
  // 180 / 600, so the width is drawn as 90.
  restorePairs(ink, {mulDivUp(W, h, H), mulDivUp(W, rx, ry), h, H});
  return 1;
}

int PwSetInkResolution(PwInk* ink, int32_t rx, int32_t ry) {
  if (!PwIsInkEditable(ink)) return 0;
  for (uint32_t i = 0; i < ink->count; ++i) {
    PwPoint& p = ink->block[i];
    // Points are truncated while the extent below is rounded up: from 512 to 96, x = 100 becomes
    // 18 and a width of 321 becomes 61. The old resolution is the divisor throughout, so it may be
    // replaced only after both steps.
    setX(p, mulDiv(rx, x(p), ink->resolutionX));
    setY(p, mulDiv(ry, y(p), ink->resolutionY));
  }
  if (ink->width) ink->width = mulDivUp(ink->width, rx, ink->resolutionX);
  if (ink->height) ink->height = mulDivUp(ink->height, ry, ink->resolutionY);
  ink->resolutionX = rx;
  ink->resolutionY = ry;
  if (ink->count)
    ink->flags |= kInkRescaled;
  else
    ink->flags &= static_cast<uint8_t>(~kInkRescaled);
  PwTidyInk(ink);
  return 1;
}

// Moves the scale from the pairs into the points and the extent, leaving the resolution alone. An
// ink already at 1:1 is refused.
int PwApplyInkScale(PwInk* ink) {
  if (!PwIsInkEditable(ink) || !PwIsInkScaled(ink)) return 0;
  for (uint32_t i = 0; i < ink->count; ++i) {
    PwPoint& p = ink->block[i];
    setX(p, mulDiv(x(p), ink->scaleXNum, ink->scaleXDen));
    setY(p, mulDiv(y(p), ink->scaleYNum, ink->scaleYDen));
  }
  PwTidyInk(ink);
  if (ink->width) ink->width = mulDivUp(ink->width, ink->scaleXNum, ink->scaleXDen);
  if (ink->height) ink->height = mulDivUp(ink->height, ink->scaleYNum, ink->scaleYDen);
  // Must follow the extent, which still needs the pairs; left in place, they would scale the moved
  // points a second time when drawn.
  resetPairs(ink);
  ink->flags |= kInkRescaled;
  PwTidyInk(ink);
  return 1;
}

// Brings the finer axis down to the coarser one; equal resolutions need no work and still return
// 1.
int PwSquareInkResolution(PwInk* ink) {
  if (!PwIsInkEditable(ink)) return 0;
  if (ink->resolutionX < ink->resolutionY)
    PwSetInkResolution(ink, ink->resolutionX, ink->resolutionX);
  else if (ink->resolutionY < ink->resolutionX)
    PwSetInkResolution(ink, ink->resolutionY, ink->resolutionY);
  return 1;
}

int PwOffsetInk(PwInk* ink, int32_t dx, int32_t dy) {
  if (!PwIsInkEditable(ink)) return 0;
  for (uint32_t i = 0; i < ink->count; ++i) {
    PwPoint& p = ink->block[i];
    // Added as unsigned, because signed overflow would be undefined while unsigned addition wraps.
    setX(p, static_cast<int32_t>(static_cast<uint32_t>(x(p)) + static_cast<uint32_t>(dx)));
    setY(p, static_cast<int32_t>(static_cast<uint32_t>(y(p)) + static_cast<uint32_t>(dy)));
  }
  return 1;
}

int PwMirrorInkX(PwInk* ink) {
  if (!PwIsInkEditable(ink)) return 0;
  const ScalePairs saved = savePairs(ink);
  resetPairs(ink);
  const int32_t W = PwGetScaledInkWidth(ink);
  for (uint32_t i = 0; i < ink->count; ++i)
    setX(ink->block[i], static_cast<int32_t>(static_cast<int64_t>(W) - x(ink->block[i])));
  // Only the x pair is put back, so the y pair is left at 1:1. PwMirrorInkY does the same with the
  // axes exchanged.
  ink->scaleXNum = saved.xNum;
  ink->scaleXDen = saved.xDen;
  return 1;
}

int PwMirrorInkY(PwInk* ink) {
  if (!PwIsInkEditable(ink)) return 0;
  const ScalePairs saved = savePairs(ink);
  resetPairs(ink);
  const int32_t H = PwGetScaledInkHeight(ink);
  for (uint32_t i = 0; i < ink->count; ++i)
    setY(ink->block[i], static_cast<int32_t>(static_cast<int64_t>(H) - y(ink->block[i])));
  ink->scaleYNum = saved.yNum;
  ink->scaleYDen = saved.yDen;
  return 1;
}

int PwGetInkBounds(const PwInk* ink, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) {
  if (!PwIsInkEditable(ink) || ink->count == 0) return 0;
  int32_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0;
  int32_t x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
  for (uint32_t i = 0; i < ink->count; ++i) {
    const PwPoint& p = ink->block[i];
    x0 = std::min(x0, x(p));
    x1 = std::max(x1, x(p));
    y0 = std::min(y0, y(p));
    y1 = std::max(y1, y(p));
  }
  // The extremes are found in stored coordinates and mapped once at the end, so results are in
  // drawing units: a smallest x of -25 with a 2 / 1 pair gives -50.
  if (minX) *minX = mulDiv(x0, ink->scaleXNum, ink->scaleXDen);
  if (minY) *minY = mulDiv(y0, ink->scaleYNum, ink->scaleYDen);
  if (maxX) *maxX = mulDiv(x1, ink->scaleXNum, ink->scaleXDen);
  if (maxY) *maxY = mulDiv(y1, ink->scaleYNum, ink->scaleYDen);
  return 1;
}

int PwCropInk(PwInk* ink) {
  if (!PwIsInkEditable(ink) || ink->count == 0) return 0;
  const ScalePairs saved = savePairs(ink);
  // The bounds come back scaled, but the offset and the extent below are in ink units, so the
  // pairs must be 1:1 until both are done.
  resetPairs(ink);
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  PwGetInkBounds(ink, &x0, &y0, &x1, &y1);
  PwOffsetInk(ink, -x0, -y0);
  // Both end points count, so x from 10 to 30 makes a width of 21.
  ink->width = x1 - x0 + 1;
  ink->height = y1 - y0 + 1;
  restorePairs(ink, saved);
  return 1;
}

int PwSmoothInk(PwInk* ink) { return PwSmoothInkWeighted(ink, 0.8f, 0.2f); }

// Weight a applies to the current point and b to the one before it. The pass works in place, so
// each point mixes with an already smoothed neighbour and the effect runs on along the stroke.
int PwSmoothInkWeighted(PwInk* ink, float a, float b) {
  if (!PwIsInkEditable(ink)) return 0;
  // Summed in long double, rounded to float, then truncated to a whole number.
  auto mix = [a, b](int32_t previous, int32_t current) {
    const long double sum =
        static_cast<long double>(b) * previous + static_cast<long double>(a) * current;
    const float rounded = static_cast<float>(sum);
    // Written as a negated range test so that NaN fails it too; converting such a value to int32_t
    // would be undefined.
    if (!(rounded > -2147483648.0f && rounded < 2147483648.0f)) return int32_t{0};
    return static_cast<int32_t>(rounded);
  };
  for (uint32_t i = 1; i < ink->count; ++i) {
    const PwPoint& prev = ink->block[i - 1];
    PwPoint& p = ink->block[i];
    // Skipping when the previous point is unconnected leaves the second point of a stroke as it
    // was, along with the first.
    if (!PwIsConnected(prev) || !PwIsConnected(p)) continue;
    setX(p, mix(x(prev), x(p)));
    setY(p, mix(y(prev), y(p)));
  }
  ink->flags |= kInkSmoothed;
  PwTidyInk(ink);
  return 1;
}

int PwReduceAndSmoothInk(PwInk* ink, int32_t percent, int32_t w) {
  if (!PwIsInkEditable(ink) || percent < 0 || percent >= 100 || w < 0 || w > 10) return 0;
  // Smoothing depends on points having been removed: a percent of 0, or a stroke with nothing to
  // remove, returns 0 with the points unsmoothed.
  if (PwReduceInk(ink, static_cast<uint32_t>(percent)) == 0) return 0;
  return PwSmoothInkWeighted(ink, static_cast<float>(w * 0.1), static_cast<float>((10 - w) * 0.1));
}

uint32_t PwReduceInk(PwInk* ink, uint32_t percent) {
  if (!PwIsInkEditable(ink) || percent == 0) return 0;
  const uint32_t n = ink->count;
  // The product is 64-bit because count times percent can exceed 32 bits. Ten points at 50 percent
  // give a target of 5.
  const uint32_t target = n - static_cast<uint32_t>(static_cast<uint64_t>(n) * percent / 100);
  ink->count = PwReducePoints(ink->block.data(), n, target);
  return n - ink->count;
}

uint32_t PwReduceInkTo(PwInk* ink, uint32_t n) {
  if (!PwIsInkEditable(ink) || n >= ink->count) return 0;
  const uint32_t before = ink->count;
  ink->count = PwReducePoints(ink->block.data(), before, n);
  return before - ink->count;
}

// Marks the points to keep, then removes plain ones in passes under a rising length threshold, and
// closes the gaps in place. The target is a goal, not a promise: when only marked points remain
// the result stays above it. If the work arrays cannot be allocated, the points are untouched and
// n is returned.
uint32_t PwReducePoints(PwPoint* points, uint32_t n, uint32_t target) {
  if (!points || n == 0 || target >= n) return n;
  std::vector<char> mark;
  std::vector<int32_t> d;
  try {
    mark.assign(n, ' ');
    d.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return n;
  }
  // Stroke starts '<', stroke ends '>'.
  mark[0] = '<';
  mark[n - 1] = '>';
  for (uint32_t j = 1; j + 1 < n; ++j) {
    if (PwIsConnected(points[j])) continue;
    mark[j] = '<';
    mark[j - 1] = '>';
  }
  // Turning points: where a rising or falling run of more than 3 steps in y ends.
  bool rising = false;
  uint32_t riseCount = 0, fallCount = 0;
  for (uint32_t j = 1; j + 1 < n; ++j) {
    const int32_t yj = y(points[j]), yp = y(points[j - 1]);
    if (rising) {
      if (yj > yp) {
        ++riseCount;
      } else {
        // The step that starts a rise is not counted. With y = 0 10 20 30 40 50 40, riseCount is 4
        // at index 5, so index 6, the first point past the peak, gets the mark.
        if (riseCount > 3) mark[j] = 'x';
        rising = false;
        fallCount = 0;
      }
    } else {
      if (yj <= yp) {
        ++fallCount;
      } else {
        if (fallCount > 3) mark[j] = 'x';
        rising = true;
        riseCount = 0;
      }
    }
  }
  // Step lengths; the threshold starts at the smallest.
  int64_t threshold = 16384;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t px = i ? x(points[i - 1]) : 0, py = i ? y(points[i - 1]) : 0;
    // Lengths are horizontal plus vertical distance, not straight-line distance; the first point
    // is measured from (0, 0).
    d[i] = std::abs(x(points[i]) - px) + std::abs(y(points[i]) - py);
    threshold = std::min<int64_t>(threshold, d[i]);
  }
  uint32_t toRemove = n - target;
  bool metPlain = true;
  while (toRemove > 0 && metPlain) {
    metPlain = false;
    bool markedAny = false;
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (uint32_t j = 2; j + 1 < n && toRemove > 0; ++j) {
      if (mark[j] != ' ') continue;
      metPlain = true;
      int64_t length = d[j];
      // Steps of removed neighbours on both sides are added, so a point beside a gap looks longer
      // and survives more passes. With equal steps of 20, a threshold of 21 takes every second
      // plain point, and the ones between then measure at least 40.
      for (uint32_t k = j + 1; k + 1 < n && mark[k] == 'r'; ++k) length += d[k];
      for (uint32_t k = j - 1; k > 1 && mark[k] == 'r'; --k) length += d[k];
      if (length < threshold) {
        mark[j] = 'r';
        --toRemove;
        markedAny = true;
      } else {
        smallest = std::min(smallest, length);
      }
    }
    ++threshold;
    // A pass that removes nothing changes nothing: the passes after it remove nothing either
    // until the threshold passes the smallest length met, so go there at once.
    if (!markedAny && metPlain && smallest >= threshold) threshold = smallest + 1;
  }
  uint32_t out = 0;
  // Writing over the source is possible because out never runs ahead of i.
  for (uint32_t i = 0; i < n; ++i)
    if (mark[i] != 'r') points[out++] = points[i];
  return out;
}

namespace {

// Moves (x1, y1) along the segment to (x2, y2) onto the box.
bool clipPoint(int64_t W, int64_t H, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* px,
               int32_t* py) {
  auto insideX = [W](int64_t v) { return v >= 0 && v <= W; };
  auto insideY = [H](int64_t v) { return v >= 0 && v <= H; };
  // Kept in 64 bits for the products below. The outputs are written only on success, and either
  // pointer may be null.
  int64_t cx = x1, cy = y1;
  auto done = [&](bool result) {
    if (result) {
      if (px) *px = static_cast<int32_t>(cx);
      if (py) *py = static_cast<int32_t>(cy);
    }
    return result;
  };
  if (insideX(cx) && insideY(cy)) return done(true);
  if (!insideY(cy)) {
    const bool above = cy < 0;
    // When both ends lie beyond the same edge there is no crossing. Past this test cy and y2
    // differ, so the division below cannot be by zero.
    if (above ? y2 < 0 : y2 > H) return false;
    const int64_t edge = above ? 0 : H;
    // In a 100 x 100 box, (150, -50) towards (50, 50) meets y = 0 at x = 50 + 100 * -50 / -100 =
    // 100, which counts as inside.
    cx = x2 + (cx - x2) * (edge - y2) / (cy - y2);
    cy = edge;
    if (insideX(cx)) return done(true);
  }
  // Here cx is outside, either from the start or after the move onto the top or bottom edge; the
  // second move starts from that updated point.
  const bool left = cx < 0;
  if (left ? x2 < 0 : x2 > W) return false;
  const int64_t edge = left ? 0 : W;
  cy = y2 + (cy - y2) * (edge - x2) / (cx - x2);
  cx = edge;
  return done(insideY(cy));
}

}  // namespace

int PwClipInkPoint(const PwInk* ink, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* px,
                   int32_t* py) {
  if (!ink) return 0;
  return clipPoint(ink->width, ink->height, x1, y1, x2, y2, px, py) ? 1 : 0;
}

int PwClipInkSegment(const PwInk* ink, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (!ink || !x1 || !y1 || !x2 || !y2) return 0;
  return detail::ClipSegmentToBox(ink->width, ink->height, x1, y1, x2, y2) ? 1 : 0;
}

namespace detail {

bool ClipSegmentToBox(int64_t width, int64_t height, int32_t* x1, int32_t* y1, int32_t* x2,
                      int32_t* y2) {
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  if (!clipPoint(width, height, *x1, *y1, *x2, *y2, &ax, &ay)) return false;
  // The second end is clipped towards the first one's new position. Results stay in locals until
  // both succeed, so a rejected segment leaves the caller's values alone.
  if (!clipPoint(width, height, *x2, *y2, ax, ay, &bx, &by)) return false;
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
  return true;
}

}  // namespace detail

}  // namespace penware
