#pragma once
// Ink geometry: the scale pairs through which an ink is drawn, and the operations that move
// its points (resolution changes, scaling, offsetting, mirroring, cropping, smoothing, point
// reduction) or clip against its area.
//
// A scale pair maps ink points to drawing units: drawn x = x * x numerator / x denominator (0
// for a 0 denominator). Operations that move points refuse an ink that is not editable; the
// scale-pair operations work on any ink. Arithmetic is 32-bit, division truncated toward zero;
// "scaled up" adds 1 when a division leaves a remainder.
#include <cstdint>

#include "pinpad/penware/ink/ink.h"

namespace penware {

// Scale pairs.
int PwGetInkScale(const PwInk* ink, int32_t* xNum, int32_t* xDen, int32_t* yNum, int32_t* yDen);
int PwSetInkScale(PwInk* ink, int32_t xNum, int32_t xDen, int32_t yNum, int32_t yDen);
int PwResetInkScale(PwInk* ink);
int PwSetInkScaleRatio(PwInk* ink, int32_t a, int32_t b);
int PwSetInkZoom(PwInk* ink, int32_t percent);
int PwSetInkUnitsPerInch(PwInk* ink, int32_t ux, int32_t uy);
int PwScaleInkToLoEnglish(PwInk* ink);  // 0.01 inch, y grows upward
int PwScaleInkToHiEnglish(PwInk* ink);  // 0.001 inch
int PwScaleInkToLoMetric(PwInk* ink);   // 0.1 mm
int PwScaleInkToHiMetric(PwInk* ink);   // 0.01 mm
int PwStretchInk(PwInk* ink, int32_t w, int32_t h);
// Pairs that fit the ink into w x h units with the same units per inch on both axes; the signs
// of w and h go into the pairs. 0 when any size or resolution is 0.
int PwFitInk(PwInk* ink, int32_t w, int32_t h);
int PwFitInkWidth(PwInk* ink, int32_t w);
int PwFitInkHeight(PwInk* ink, int32_t h);

// Point operations.
int PwSetInkResolution(PwInk* ink, int32_t rx, int32_t ry);
int PwApplyInkScale(PwInk* ink);
int PwSquareInkResolution(PwInk* ink);
int PwOffsetInk(PwInk* ink, int32_t dx, int32_t dy);
int PwMirrorInkX(PwInk* ink);
int PwMirrorInkY(PwInk* ink);
int PwGetInkBounds(const PwInk* ink, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY);
int PwCropInk(PwInk* ink);
int PwSmoothInk(PwInk* ink);
int PwSmoothInkWeighted(PwInk* ink, float a, float b);
int PwReduceAndSmoothInk(PwInk* ink, int32_t percent, int32_t w);
uint32_t PwReduceInk(PwInk* ink, uint32_t percent);
uint32_t PwReduceInkTo(PwInk* ink, uint32_t n);
// Keeps stroke starts, stroke ends and turning points; returns the new number of points.
uint32_t PwReducePoints(PwPoint* points, uint32_t n, uint32_t target);
// Clipping against 0..width by 0..height of the ink, edges included; no point of the ink moves.
int PwClipInkPoint(const PwInk* ink, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* x,
                   int32_t* y);
int PwClipInkSegment(const PwInk* ink, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

namespace detail {
// The clipping of PwClipInkSegment against 0..width by 0..height, edges included, in integer
// arithmetic; false when no part of the segment lies inside.
bool ClipSegmentToBox(int64_t width, int64_t height, int32_t* x1, int32_t* y1, int32_t* x2,
                      int32_t* y2);
}  // namespace detail

}  // namespace penware
