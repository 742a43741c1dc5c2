/*
 * Exercises the ink calls on small hand-built inks and compares the points that come out with
 * plain lists. Tests that start from ordinary input build it with inkOf, which goes through
 * PwAddInkPoint and so merges points on the way in; tests that need repeats or an exact bit layout
 * write the slots of the block directly and raise count themselves. Each ink sits in a PwInkPtr
 * and is freed at the end of its scope. The error code outlives an ink, so the test that sets it
 * also puts it back.
 */
#include "pinpad/penware/ink/ink.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "pinpad/penware/ink/ink_test_support.h"

namespace penware {
namespace {

using test_support::P;
using test_support::points;

// Every add must report 1, also when the point is merged away, so the result may hold fewer points
// than pts. EXPECT is used because the ASSERT macros need a function that returns void.
PwInkPtr inkOf(const std::vector<P>& pts) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  for (const P& p : pts) EXPECT_EQ(PwAddInkPoint(ink.get(), p.x, p.y, p.connected), 1);
  return ink;
}

// Zero asks for the default in each of the four arguments. Colours and pen width read -1 until
// they are set, and an ink without points already has room for 63.
TEST(Ink, CreateTakesDefaultsForZeroArguments) {
  PwInkPtr ink(PwCreateInk(0, 0, 0, 0));
  int32_t w, h, rx, ry;
  PwGetInkGeometry(ink.get(), &w, &h, &rx, &ry);
  EXPECT_EQ(std::tie(w, h, rx, ry), std::make_tuple(1024, 1024, 279, 455));
  EXPECT_TRUE(PwIsValidInk(ink.get()));
  EXPECT_EQ(ink->capacity, 63u);
  EXPECT_EQ(PwGetInkPenColor(ink.get()), -1);
  EXPECT_EQ(PwGetInkPenWidth(ink.get()), -1);
  EXPECT_EQ(PwGetInkBackColor(ink.get()), -1);
  EXPECT_FALSE(PwIsInkScaled(ink.get()));
  EXPECT_EQ(PwGetInkByteSize(ink.get()), 69u);
}

// Emptiness is the exception to the zeros: a null ink counts as empty and gives 1. The last call
// only has to return.
TEST(Ink, NullInkGivesZeroEverywhere) {
  EXPECT_EQ(PwAddInkPoint(nullptr, 1, 1, 0), 0);
  EXPECT_EQ(PwGetInkPointCount(nullptr), 0u);
  EXPECT_EQ(PwGetInkByteSize(nullptr), 0u);
  EXPECT_EQ(PwIsInkEmpty(nullptr), 1);
  EXPECT_EQ(PwDuplicateInk(nullptr), nullptr);
  EXPECT_EQ(PwCopyInk(nullptr, nullptr), 0);
  EXPECT_EQ(PwLastInkIndex(nullptr), 0u);
  EXPECT_EQ(PwVoidInk(nullptr), 0);
  PwFreeInk(nullptr);
}

// A start directly after another start replaces it, since no line was drawn from the first one;
// that is why the second ink holds (5, 5) alone.
TEST(Ink, RepeatedPointIsKeptOnceAndLoneStartIsReplaced) {
  PwInkPtr ink = inkOf({{1, 1, 0}, {5, 5, 1}, {5, 5, 1}});
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{1, 1, 0}, {5, 5, 1}}));

  PwInkPtr moved = inkOf({{1, 1, 0}, {5, 5, 0}});
  EXPECT_EQ(points(moved.get()), (std::vector<P>{{5, 5, 0}}));
}

TEST(Ink, GrowsInStepsOf64KeepingPoints) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  // Only point 0 is a start. A second start here would replace the first and the count would fall
  // behind i.
  for (int i = 0; i < 63; ++i) PwAddInkPoint(ink.get(), i, i, i ? 1 : 0);
  EXPECT_EQ(ink->capacity, 63u);
  // The 64th point no longer fits, so capacity goes from 63 to 127. The block keeps one slot more
  // than the capacity says, here 128.
  PwAddInkPoint(ink.get(), 63, 63, 1);
  EXPECT_EQ(ink->capacity, 127u);
  EXPECT_EQ(ink->block.size(), 128u);
  for (uint32_t i = 0; i < 64; ++i) {
    int32_t x = -1, y = -1;
    PwGetInkPoint(ink.get(), i, &x, &y, nullptr);
    EXPECT_EQ(x, static_cast<int32_t>(i));
    EXPECT_EQ(y, static_cast<int32_t>(i));
  }
  // Clearing gives up the grown block too, not just the points.
  EXPECT_EQ(PwClearInk(ink.get()), 1);
  EXPECT_EQ(ink->capacity, 63u);
  EXPECT_TRUE(PwIsInkEmpty(ink.get()));
}

// Bit 14 is the sign, so 16384 (0x4000) reads back as -16384 while 16383 is the largest value that
// survives. The top bit is masked off before the stored word is compared.
TEST(Ink, CoordinatesAre15BitTwosComplement) {
  struct Case {
    int32_t in;
    int32_t out;
    uint16_t low15;
  };
  for (const Case& c : {Case{-1, -1, 0x7FFF}, Case{16384, -16384, 0x4000},
                        Case{16383, 16383, 0x3FFF}, Case{-16384, -16384, 0x4000}, Case{0, 0, 0}}) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    PwAddInkPoint(ink.get(), c.in, c.in, 1);
    EXPECT_EQ(ink->block[0].x & 0x7FFF, c.low15) << c.in;
    int32_t x, y;
    PwGetInkPoint(ink.get(), 0, &x, &y, nullptr);
    EXPECT_EQ(x, c.out) << c.in;
    EXPECT_EQ(y, c.out) << c.in;
  }
}

// Storing 7 over 0x8000 has to give 0x8007, and the reader must ignore the top bit and return 7.
TEST(Ink, WritersKeepBit15OfX) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  ink->block[0].x = 0x8000;  // bit 15 of x belongs to nobody: kept as found
  PwAddInkPoint(ink.get(), 7, 9, 0);
  EXPECT_EQ(ink->block[0].x, 0x8007);
  int32_t x;
  PwGetInkPoint(ink.get(), 0, &x, nullptr, nullptr);
  EXPECT_EQ(x, 7);
}

// A start is dropped only when another start follows it; a lone start at the end, such as (9, 9),
// stays. The same holds for a single point.
TEST(Ink, TidyRemovesRepeatsAndLoneStarts) {
  struct Case {
    std::vector<P> in;
    std::vector<P> out;
  };
  const Case cases[] = {
      {{{1, 1, 0}, {2, 2, 0}, {3, 3, 1}}, {{2, 2, 0}, {3, 3, 1}}},
      {{{1, 1, 0}}, {{1, 1, 0}}},
      {{{1, 1, 0}, {3, 3, 1}, {3, 3, 1}, {4, 4, 1}, {9, 9, 0}},
       {{1, 1, 0}, {3, 3, 1}, {4, 4, 1}, {9, 9, 0}}},
      {{{1, 1, 1}, {2, 2, 1}}, {{1, 1, 0}, {2, 2, 1}}},  // point 0 becomes a start
  };
  for (const Case& c : cases) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    for (const P& p : c.in) {  // raw, so that nothing is merged on the way in
      PwPoint& slot = ink->block[ink->count++];
      slot.x = PwCoordToWord(0, p.x);
      slot.y = static_cast<uint16_t>(PwCoordToWord(0, p.y) | (p.connected ? 0x8000 : 0));
    }
    // The result counts removed points only. Turning point 0 into a start, as in the last case,
    // changes the ink but gives 0.
    EXPECT_EQ(PwTidyInk(ink.get()), c.in.size() - c.out.size());
    EXPECT_EQ(points(ink.get()), c.out);
  }
}

// Voiding adds two strokes that cross the full 320 x 240 area from corner to corner, four points
// after the original two. From then on each editing call gives 0 and the count stays at 6.
TEST(Ink, VoidedInkIsReadOnlyButCopiesCarryTheFlag) {
  PwInkPtr ink = inkOf({{1, 1, 0}, {2, 2, 1}});
  EXPECT_EQ(PwVoidInk(ink.get()), 1);
  EXPECT_EQ(
      points(ink.get()),
      (std::vector<P>{{1, 1, 0}, {2, 2, 1}, {0, 0, 0}, {320, 240, 1}, {0, 240, 0}, {320, 0, 1}}));
  EXPECT_EQ(PwAddInkPoint(ink.get(), 5, 5, 1), 0);
  EXPECT_EQ(PwClearInk(ink.get()), 0);
  EXPECT_EQ(PwTidyInk(ink.get()), 0u);
  EXPECT_EQ(PwDeleteLastInkPoint(ink.get()), 0);
  EXPECT_EQ(PwSetInkGeometry(ink.get(), 1, 1, 1, 1), 0);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 6u);

  // The target starts with default geometry, so a width of 320 afterwards shows that the copy
  // takes over the geometry along with points and flag.
  PwInkPtr fresh(PwCreateInk(0, 0, 0, 0));
  EXPECT_EQ(PwCopyInk(fresh.get(), ink.get()), 1);
  EXPECT_TRUE(PwIsInkVoided(fresh.get()));
  EXPECT_EQ(points(fresh.get()), points(ink.get()));
  EXPECT_EQ(fresh->width, 320);
}

TEST(Ink, DuplicateCopiesEverything) {
  PwInkPtr ink = inkOf({{1, 2, 0}, {3, 4, 1}});
  PwSetInkPenColor(ink.get(), 0x0000FF);
  PwSetInkPenWidth(ink.get(), 20);
  ink->scaleXNum = 2;
  PwMarkInkSmoothed(ink.get());
  PwInkPtr copy(PwDuplicateInk(ink.get()));
  EXPECT_EQ(points(copy.get()), points(ink.get()));
  EXPECT_EQ(PwGetInkPenColor(copy.get()), 0x0000FF);
  EXPECT_EQ(PwGetInkPenWidth(copy.get()), 20);
  EXPECT_EQ(copy->scaleXNum, 2);
  EXPECT_TRUE(PwIsInkSmoothed(copy.get()));
  EXPECT_EQ(copy->resolutionY, 512);
}

// The arguments are a first index and a count. A count past the end is cut to what is there: 10
// from index 1 of three points removes 2. An index equal to the point count removes nothing.
TEST(Ink, DeletingPoints) {
  PwInkPtr ink = inkOf({{1, 1, 0}, {2, 2, 1}, {3, 3, 1}, {4, 4, 0}, {5, 5, 1}});
  EXPECT_EQ(PwDeleteInkPoints(ink.get(), 1, 2), 2u);
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{1, 1, 0}, {4, 4, 0}, {5, 5, 1}}));
  EXPECT_EQ(PwDeleteInkPoints(ink.get(), 1, 10), 2u);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 1u);
  EXPECT_EQ(PwDeleteInkPoints(ink.get(), 1, 1), 0u);
  EXPECT_EQ(PwDeleteInkPoints(ink.get(), 0, 0), 0u);

  PwInkPtr strokes = inkOf({{1, 1, 0}, {2, 2, 1}, {3, 3, 0}, {4, 4, 1}, {5, 5, 1}});
  // The last stroke runs from its start at (3, 3), so three points go and two remain.
  EXPECT_EQ(PwDeleteLastInkStroke(strokes.get()), 1);
  EXPECT_EQ(PwGetInkPointCount(strokes.get()), 2u);
  EXPECT_EQ(PwDeleteLastInkStroke(strokes.get()), 1);
  EXPECT_EQ(PwGetInkPointCount(strokes.get()), 0u);  // every point was connected to the first
  EXPECT_EQ(PwDeleteLastInkStroke(strokes.get()), 0);
}

TEST(Ink, StrokeNavigation) {
  // 0 start, 1-2 connected, 3 start, 4 connected, 5 lone start
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  const std::vector<P> pts = {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 3, 0}, {4, 4, 1}, {9, 9, 0}};
  for (const P& p : pts) {
    PwPoint& slot = ink->block[ink->count++];
    slot.x = PwCoordToWord(0, p.x);
    slot.y = static_cast<uint16_t>(PwCoordToWord(0, p.y) | (p.connected ? 0x8000 : 0));
  }
  const PwInk* k = ink.get();
  // Connected points are 1, 2 and 4. The lone start at 5 draws nothing and is not counted as a
  // stroke.
  EXPECT_EQ(PwCountInkPenDownPoints(k), 3u);
  EXPECT_EQ(PwCountInkStrokes(k), 2u);
  EXPECT_EQ(PwLastInkIndex(k), 5u);
  EXPECT_EQ(PwNextInkIndex(k, 2), 3u);
  EXPECT_EQ(PwNextInkIndex(k, 5), 5u);
  EXPECT_EQ(PwPrevInkIndex(k, 0), 0u);
  EXPECT_EQ(PwFirstInkStrokeStart(k), 0u);
  EXPECT_EQ(PwLastPenDownIndex(k), 4u);
  // A segment is named by the index it starts from, here 0, 1 and 3. With none left in the wanted
  // direction the answer is 0, as from 4 onwards.
  EXPECT_EQ(PwNextInkSegment(k, 0), 1u);
  EXPECT_EQ(PwNextInkSegment(k, 2), 3u);
  EXPECT_EQ(PwNextInkSegment(k, 4), 0u);
  EXPECT_EQ(PwPrevInkSegment(k, 5), 3u);
  EXPECT_EQ(PwPrevInkSegment(k, 2), 1u);
  EXPECT_EQ(PwPrevInkSegment(k, 0), 0u);
  // From 3 there is no later stroke with a line in it, so the index comes back unchanged, although
  // PwLastInkStrokeStart does accept the lone start at 5.
  EXPECT_EQ(PwNextInkStrokeStart(k, 1), 3u);
  EXPECT_EQ(PwNextInkStrokeStart(k, 3), 3u);
  EXPECT_EQ(PwPrevInkStrokeStart(k, 2), 0u);
  EXPECT_EQ(PwPrevInkStrokeStart(k, 4), 3u);
  EXPECT_EQ(PwLastInkStrokeStart(k), 5u);
}

// A zero argument keeps the present value, so only width and horizontal resolution change. Going
// from 512 to 256 turns x = 300 into 150 and leaves y alone.
TEST(Ink, GeometryChangeConvertsPointsAndTidies) {
  PwInkPtr ink = inkOf({{100, 50, 0}, {101, 51, 1}, {300, 200, 1}});
  EXPECT_EQ(PwSetInkGeometry(ink.get(), 640, 0, 256, 0), 1);
  // x halves: 100 and 101 both become 50, so the line shrinks and nothing repeats exactly
  EXPECT_EQ(points(ink.get()), (std::vector<P>{{50, 50, 0}, {50, 51, 1}, {150, 200, 1}}));
  EXPECT_EQ(ink->width, 640);
  EXPECT_EQ(ink->height, 240);
  EXPECT_EQ(ink->resolutionX, 256);
  EXPECT_TRUE(PwIsInkRescaled(ink.get()));

  // With no points there is nothing that was converted, so the rescaled mark is taken away.
  PwInkPtr empty(PwCreateInk(320, 240, 512, 512));
  PwMarkInkRescaled(empty.get());
  PwSetInkGeometry(empty.get(), 0, 0, 96, 96);
  EXPECT_FALSE(PwIsInkRescaled(empty.get()));
}

// Readings are multiplied by num / den without touching the stored point: 30 * 3 / 2 = 45. A zero
// denominator gives 0 instead of a division.
TEST(Ink, ScaledReadings) {
  PwInkPtr ink = inkOf({{-10, 5, 0}, {30, 25, 1}});
  ink->scaleXNum = 3;
  ink->scaleXDen = 2;
  ink->scaleYDen = 0;
  int32_t x, y;
  PwGetScaledInkPoint(ink.get(), 1, &x, &y, nullptr);
  EXPECT_EQ(x, 45);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(PwGetScaledInkWidth(ink.get()), 480);
  // The extent is 40 units, which the same 3 / 2 scale turns into 60.
  ink->width = 0;  // from the points: max(0, 30) - min(0, -10)
  EXPECT_EQ(PwGetScaledInkWidth(ink.get()), 60);
}

// Points are converted from the source resolution to the target's: x by 512 / 1024 and y by 512 /
// 256, so (100, 100) arrives as (50, 200).
TEST(Ink, AppendConvertsResolution) {
  PwInkPtr target = inkOf({{1, 1, 0}, {2, 2, 1}});
  PwInkPtr source(PwCreateInk(640, 480, 1024, 256));
  PwAddInkPoint(source.get(), 100, 100, 0);
  PwAddInkPoint(source.get(), 200, 50, 1);
  EXPECT_EQ(PwAppendInk(target.get(), source.get()), 1);
  EXPECT_EQ(points(target.get()),
            (std::vector<P>{{1, 1, 0}, {2, 2, 1}, {50, 200, 0}, {100, 100, 1}}));
  // Source and target are the same ink here, so the append must stop at the four points present
  // when it began.
  EXPECT_EQ(PwAppendInk(target.get(), target.get()), 1);
  EXPECT_EQ(PwGetInkPointCount(target.get()), 8u);
}

// Successful calls must leave an earlier error in place; only PwSetInkError clears it here, which
// also keeps it from leaking into other tests.
TEST(Ink, ErrorCodeIsKeptUntilSet) {
  PwSetInkError(kInkErrorNoMemory);
  PwInkPtr ink = inkOf({{1, 1, 0}});
  PwTidyInk(ink.get());
  EXPECT_EQ(PwGetInkError(), kInkErrorNoMemory);
  PwSetInkError(kInkErrorNone);
}

}  // namespace
}  // namespace penware
