/*
 * Checks the geometry operations on small inks whose results can be worked out by hand. The
 * helpers build an ink from a point list and gather its four scale values into one tuple, and the
 * tests then compare points, extent, pairs and flags after each call. Several tests reuse one ink,
 * so the order of calls within them matters.
 */
#include "pinpad/penware/ink/ink_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "pinpad/penware/ink/ink_test_support.h"

namespace penware {
namespace {

using test_support::P;
using test_support::points;

// Expects each point to be accepted, so a bad fixture is reported here and not only as a puzzling
// result later.
PwInkPtr inkOf(int32_t w, int32_t h, int32_t rx, int32_t ry, const std::vector<P>& pts) {
  PwInkPtr ink(PwCreateInk(w, h, rx, ry));
  for (const P& p : pts) EXPECT_EQ(PwAddInkPoint(ink.get(), p.x, p.y, p.connected), 1);
  return ink;
}

std::tuple<int32_t, int32_t, int32_t, int32_t> pairs(const PwInk* ink) {
  return {ink->scaleXNum, ink->scaleXDen, ink->scaleYNum, ink->scaleYDen};
}

TEST(InkGeometry, CropMovesToTheOriginAndSetsTheExtent) {
  PwInkPtr ink = inkOf(320, 240, 512, 512, {{10, 20, 0}, {30, 25, 1}});
  // A 2:1 scale shows that cropping works in ink units: the width is 30 - 10 + 1 = 21, not a
  // doubled value, and the pairs survive.
  PwSetInkScale(ink.get(), 2, 1, 2, 1);
  EXPECT_EQ(PwCropInk(ink.get()), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{0, 0, 0}, {20, 5, 1}}));
  EXPECT_EQ(ink->width, 21);
  EXPECT_EQ(ink->height, 6);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(2, 1, 2, 1));

  PwInkPtr empty(PwCreateInk(320, 240, 512, 512));
  EXPECT_EQ(PwCropInk(empty.get()), 0);
}

TEST(InkGeometry, SmoothingChangesPointsAfterTheFirstTwoOfAStroke) {
  PwInkPtr ink =
      inkOf(320, 240, 512, 512, {{0, 0, 0}, {10, 0, 1}, {20, 0, 1}, {0, 50, 0}, {10, 60, 1}});
  // Only the third point moves: 0.2 * 10 + 0.8 * 20 = 18. The second stroke has just two points,
  // so nothing in it changes, and no mixing crosses the stroke break.
  EXPECT_EQ(PwSmoothInk(ink.get()), 1);
  EXPECT_EQ(points(ink.get()),
            (std::vector<P>{{0, 0, 0}, {10, 0, 1}, {18, 0, 1}, {0, 50, 0}, {10, 60, 1}}));
  EXPECT_TRUE(PwIsInkSmoothed(ink.get()));

  // each point mixes with the already smoothed one before it; negatives truncate toward zero
  PwInkPtr chain = inkOf(320, 240, 512, 512, {{0, 0, 0}, {-10, 10, 1}, {-20, 20, 1}, {-30, 30, 1}});
  PwSmoothInkWeighted(chain.get(), 0.8f, 0.2f);
  // -18 then 0.2 * -18 + 0.8 * -30 = -27.6
  EXPECT_EQ(points(chain.get()),
            (std::vector<P>{{0, 0, 0}, {-10, 10, 1}, {-18, 18, 1}, {-27, 27, 1}}));
}

TEST(InkGeometry, ResolutionChangeScalesPointsAndExtent) {
  PwInkPtr ink = inkOf(320, 240, 512, 512, {{100, 100, 0}, {300, 200, 1}});
  // Truncation shows in the points: 300 * 96 / 512 = 56.25 gives 56 and 200 gives 37. The extent
  // divides evenly here, so rounding up needs the odd width further down.
  EXPECT_EQ(PwSetInkResolution(ink.get(), 96, 96), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{18, 18, 0}, {56, 37, 1}}));
  EXPECT_EQ(ink->width, 60);
  EXPECT_EQ(ink->height, 45);
  EXPECT_EQ(ink->resolutionX, 96);
  EXPECT_TRUE(PwIsInkRescaled(ink.get()));

  PwInkPtr odd = inkOf(321, 240, 512, 512, {{1, 1, 0}});
  odd->height = 0;  // not set: stays 0
  PwSetInkResolution(odd.get(), 96, 96);
  EXPECT_EQ(odd->width, 61);  // scaled up: 321 * 96 / 512 = 60.2
  EXPECT_EQ(odd->height, 0);

  PwInkPtr square = inkOf(320, 240, 279, 455, {{279, 455, 0}});
  // The coarser axis, 279, is kept, so y becomes 455 * 279 / 455 = 279 and x does not move.
  PwSquareInkResolution(square.get());
  EXPECT_EQ(points(square.get()), (std::vector<P>{{279, 279, 0}}));
  EXPECT_EQ(square->resolutionY, 279);
}

TEST(InkGeometry, FitPicksTheLimitingAxis) {
  PwInkPtr ink = inkOf(1000, 1000, 400, 400, {});
  EXPECT_EQ(PwFitInk(ink.get(), 200, 100), 1);  // ex = 80, ey = 40: the height limits
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(100, 1000, 100, 1000));
  EXPECT_EQ(PwFitInk(ink.get(), 100, 200), 1);  // the width limits
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(100, 1000, 100, 1000));
  EXPECT_EQ(PwFitInk(ink.get(), 100, -200), 1);  // signs go into the pairs
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(100, 1000, -100, 1000));

  PwInkPtr tall = inkOf(300, 200, 300, 100, {});  // 1 x 2 inches
  // The height limits, giving pairs 90 / 600 and 90 / 200; the width is then 300 * 90 / 600 = 45.
  EXPECT_EQ(PwFitInk(tall.get(), 90, 90), 1);     // 45 units per inch on both axes
  EXPECT_EQ(PwGetScaledInkWidth(tall.get()), 45);
  EXPECT_EQ(PwGetScaledInkHeight(tall.get()), 90);

  // A refused fit does not keep the pairs of the last successful one; they are back at 1:1.
  EXPECT_EQ(PwFitInk(ink.get(), 0, 100), 0);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(1, 1, 1, 1));
  PwInkPtr noResolution = inkOf(100, 100, 1, 1, {});
  // Set directly on the ink, so that the zero check of each fit function is what gets exercised.
  noResolution->resolutionX = 0;
  EXPECT_EQ(PwFitInk(noResolution.get(), 10, 10), 0);
  EXPECT_EQ(PwFitInkWidth(noResolution.get(), 10), 0);
  EXPECT_EQ(PwFitInkHeight(noResolution.get(), 10), 0);
}

TEST(InkGeometry, FitOneSide) {
  PwInkPtr ink = inkOf(300, 200, 100, 50, {});  // 3 x 4 inches
  // The y pair becomes 60 / 100, so 200 points of height are drawn as 120. Fitting that height
  // afterwards must lead back to a width of 90.
  EXPECT_EQ(PwFitInkWidth(ink.get(), 90), 1);   // 30 units per inch
  EXPECT_EQ(PwGetScaledInkWidth(ink.get()), 90);
  EXPECT_EQ(PwGetScaledInkHeight(ink.get()), 120);
  EXPECT_EQ(PwFitInkHeight(ink.get(), 120), 1);
  EXPECT_EQ(PwGetScaledInkWidth(ink.get()), 90);
  EXPECT_EQ(PwGetScaledInkHeight(ink.get()), 120);
}

TEST(InkGeometry, ScalePairSetters) {
  // Unequal resolutions show that each axis takes its own as denominator.
  PwInkPtr ink = inkOf(320, 240, 512, 256, {});
  EXPECT_EQ(PwSetInkScale(ink.get(), 2, 1, 0, 0), 1);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(2, 1, 1, 1));
  PwScaleInkToLoEnglish(ink.get());
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(100, 512, -100, 256));
  PwScaleInkToHiMetric(ink.get());
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(2540, 512, -2540, 256));
  PwSetInkZoom(ink.get(), 150);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(150, 100, 150, 100));
  PwResetInkScale(ink.get());
  // All outputs may be null; the 0 means that the ink is not scaled, not that the call failed.
  EXPECT_EQ(PwGetInkScale(ink.get(), nullptr, nullptr, nullptr, nullptr), 0);
  // A height of 0 leaves the y pair at 1:1, yet the call succeeds because x was set.
  EXPECT_EQ(PwStretchInk(ink.get(), 640, 0), 1);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(640, 320, 1, 1));
}

TEST(InkGeometry, ApplyScaleMovesPointsAndResetsThePairs) {
  PwInkPtr ink = inkOf(321, 240, 512, 512, {{10, 10, 0}, {11, 10, 1}, {30, 20, 1}});
  EXPECT_EQ(PwApplyInkScale(ink.get()), 0);  // 1:1 is refused
  PwSetInkScale(ink.get(), 1, 2, 1, 2);
  EXPECT_EQ(PwApplyInkScale(ink.get()), 1);
  // Both 10 and 11 halve to 5, and the two points that now coincide are both kept. The width
  // rounds the other way, from 160.5 to 161.
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{5, 5, 0}, {5, 5, 1}, {15, 10, 1}}));
  EXPECT_EQ(ink->width, 161);
  EXPECT_EQ(ink->height, 120);
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(1, 1, 1, 1));
  EXPECT_EQ(ink->resolutionX, 512);
  EXPECT_TRUE(PwIsInkRescaled(ink.get()));
}

TEST(InkGeometry, MirrorKeepsItsOwnAxisPair) {
  PwInkPtr ink = inkOf(100, 50, 512, 512, {{10, 5, 0}, {30, 20, 1}});
  PwSetInkScale(ink.get(), 2, 1, 2, 1);
  EXPECT_EQ(PwMirrorInkX(ink.get()), 1);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{90, 5, 0}, {70, 20, 1}}));
  // Mirroring x restores the x pair alone, so the y pair drops from 2:1 to 1:1.
  EXPECT_EQ(pairs(ink.get()), std::make_tuple(2, 1, 1, 1));
  PwMirrorInkY(ink.get());
  // The second mirror uses the height: 50 - 5 = 45 and 50 - 20 = 30, with x left as the first
  // mirror made it.
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{90, 45, 0}, {70, 30, 1}}));
}

TEST(InkGeometry, BoundsAndOffset) {
  PwInkPtr ink = inkOf(100, 50, 512, 512, {{10, 5, 0}, {-30, 20, 1}});
  PwOffsetInk(ink.get(), 5, -5);
  int32_t x0, y0, x1, y1;
  // Scaling only x separates the axes: after the offset x runs from -25 to 15 and is reported as
  // -50 to 30, while y stays 0 to 15.
  ink->scaleXNum = 2;
  ASSERT_EQ(PwGetInkBounds(ink.get(), &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(-50, 0, 30, 15));
  // From here on the ink is no longer editable, so each operation that follows must refuse it.
  PwVoidInk(ink.get());
  EXPECT_EQ(PwGetInkBounds(ink.get(), &x0, &y0, &x1, &y1), 0);
  EXPECT_EQ(PwOffsetInk(ink.get(), 1, 1), 0);
  EXPECT_EQ(PwSmoothInk(ink.get()), 0);
}

TEST(InkGeometry, ReductionKeepsStrokeEndsAndTurningPoints) {
  // one stroke of 10 points, y rising for 5 steps and then falling: point 6 is a turning point
  PwInkPtr ink = inkOf(1000, 1000, 512, 512,
                       {{0, 0, 0},
                        {10, 10, 1},
                        {20, 20, 1},
                        {30, 30, 1},
                        {40, 40, 1},
                        {50, 50, 1},
                        {60, 40, 1},
                        {70, 30, 1},
                        {80, 20, 1},
                        {90, 10, 1}});
  const std::vector<P> before = points(ink.get());
  // The goal is 5 removals. The bounds are loose because the result may stop short of the goal,
  // but must not go past it.
  const uint32_t removed = PwReduceInk(ink.get(), 50);
  EXPECT_GT(removed, 0u);
  EXPECT_LE(removed, 5u);
  const std::vector<P> after = points(ink.get());
  EXPECT_EQ(after.front(), before.front());
  EXPECT_EQ(after.back(), before.back());
  EXPECT_NE(std::find(after.begin(), after.end(), before[6]), after.end());
  EXPECT_EQ(PwCountInkStrokes(ink.get()), 1u);

  PwInkPtr two = inkOf(1000, 1000, 512, 512,
                       {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {50, 50, 0}, {51, 50, 1}});
  // A target of 2 cannot be met: the four stroke ends are kept and the point after the first is
  // not considered, so only the third point can go.
  PwReduceInkTo(two.get(), 2);
  EXPECT_EQ(PwCountInkStrokes(two.get()), 2u);  // starts and ends stay
  EXPECT_EQ(PwReduceInkTo(two.get(), 100), 0u);
  EXPECT_EQ(PwReduceInk(two.get(), 0), 0u);
  // A percent of 100 is outside the accepted range and is refused before any reduction.
  EXPECT_EQ(PwReduceAndSmoothInk(two.get(), 100, 5), 0);
}

TEST(InkGeometry, ReductionOfALongStrokeEnds) {
  // Large steps make the threshold climb far; the passes must still end quickly.
  PwInkPtr ink(PwCreateInk(32000, 32000, 512, 512));
  // Steps along x are 16000 while the threshold starts at 8000, the first point's distance from
  // (0, 0). Raised by one per pass, it would need thousands of walks over the points before the
  // first removal.
  for (int i = 0; i < 2000; ++i) PwAddInkPoint(ink.get(), (i % 2) * 16000 - 8000, i % 7, i ? 1 : 0);
  EXPECT_GT(PwReduceInkTo(ink.get(), 100), 0u);
}

TEST(InkGeometry, ClipAgainstTheInkArea) {
  PwInkPtr ink = inkOf(100, 100, 512, 512, {});
  int32_t x1 = -10, y1 = 5, x2 = 10, y2 = 5;
  ASSERT_EQ(PwClipInkSegment(ink.get(), &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(std::make_tuple(x1, y1, x2, y2), std::make_tuple(0, 5, 10, 5));

  int32_t x = 0, y = 0;
  // The end below the area moves up to y = 100, which is itself inside because edges count.
  EXPECT_EQ(PwClipInkPoint(ink.get(), 50, 150, 50, 50, &x, &y), 1);
  EXPECT_EQ(std::make_tuple(x, y), std::make_tuple(50, 100));
  EXPECT_EQ(PwClipInkPoint(ink.get(), -5, -5, -1, 50, &x, &y), 0);  // both left of the area
  // Clipping to y = 0 lands exactly on x = 100, so the corner is accepted without a second move.
  EXPECT_EQ(PwClipInkPoint(ink.get(), 150, -50, 50, 50, &x, &y), 1);
  EXPECT_EQ(std::make_tuple(x, y), std::make_tuple(100, 0));

  int32_t a = -5, b = -5, c = -5, d = 200;
  // The whole segment lies left of the area; the four values must come back as they went in.
  EXPECT_EQ(PwClipInkSegment(ink.get(), &a, &b, &c, &d), 0);
  EXPECT_EQ(std::make_tuple(a, b, c, d), std::make_tuple(-5, -5, -5, 200));
}

}  // namespace
}  // namespace penware
