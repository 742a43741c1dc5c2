/*
 * Checks the bytes of the model-2000 blocks, the packed image sizes and the clipping of shapes to
 * a 320 by 240 display. The clipping cases share one table, whose text names the case that fails.
 */
#include "pinpad/penware/protocol/display_wire.h"

#include <gtest/gtest.h>

namespace penware {
namespace {

TEST(DisplayWire, Model2000Blocks) {
  // The total is 9 header bytes plus 2 of text, 11, and 16-bit fields have their low byte first.
  const Bytes text = TextBlock2000(4, 20, 3, AsBytes("OK"));
  EXPECT_EQ(text, (Bytes{11, 0, 1, 0, 4, 0, 20, 0, 3, 'O', 'K'}));
  const Bytes image = ImageBlock2000(0, 0, 240, 128, Bytes(3840, 0xF0));
  ASSERT_EQ(image.size(), 12u + 3840u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 12),
            (Bytes{0x0C, 0x0F, 3, 0, 0, 0, 0, 0, 240, 0, 128, 0}));  // total 3852
  EXPECT_EQ(PackedImageBytes(241, 2), 62u);
  EXPECT_EQ(PackedImageBytes(0, 5), 0u);
  EXPECT_EQ(PackedImageBytes(240, 128), kImage2000Bytes);
}

TEST(DisplayWire, Clipping) {
  struct Case {
    const char* what;
    ClipKind kind;
    ClipBox in;
    ClipBox out;
  };
  // The diagonal runs from (300, 200) to (340, 280) and meets the bottom edge halfway, at (320,
  // 240), which leaves offsets 20 and 40. The line left of the display ends at x = -1, so no point
  // of it is inside.
  const Case cases[] = {
      {"line wholly inside", ClipKind::Line, {10, 10, 100, 50}, {10, 10, 100, 50}},
      {"line left of the display", ClipKind::Line, {-10, 5, 9, 0}, {0, 0, 0, 0}},
      {"line on the right edge is inside", ClipKind::Line, {320, 0, 0, 240}, {320, 0, 0, 240}},
      {"line crossing the left edge", ClipKind::Line, {-10, 10, 20, 0}, {0, 10, 10, 0}},
      {"line across the display", ClipKind::Line, {-100, 120, 520, 0}, {0, 120, 320, 0}},
      {"diagonal leaving at the bottom", ClipKind::Line, {300, 200, 40, 80}, {300, 200, 20, 40}},
      {"rectangle inside", ClipKind::Rect, {130, 175, 71, 8}, {130, 175, 71, 8}},
      {"rectangle filling the display", ClipKind::FillRect, {0, 0, 320, 240}, {0, 0, 320, 240}},
      {"rectangle off the display", ClipKind::Rect, {400, 10, 20, 20}, {0, 0, 0, 0}},
      {"negative size is turned round", ClipKind::Rect, {50, 60, -20, -30}, {30, 30, 20, 30}},
      {"rectangle partly outside", ClipKind::Bitmap, {300, 230, 64, 64}, {300, 230, 20, 10}},
      {"rectangle above the display", ClipKind::Rect, {10, -50, 10, 20}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipToDisplay(c.kind, c.in, 320, 240), c.out) << c.what;
}

}  // namespace
}  // namespace penware
