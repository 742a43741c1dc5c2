/*
 * Pins names, geometry and fallbacks of the model table to literal values, so an edited row shows
 * up here.
 */
#include "pinpad/penware/protocol/pw_models.h"

#include <gtest/gtest.h>

namespace penware {
namespace {

TEST(PwModels, NamesAndGeometry) {
  EXPECT_EQ(PwModelTableName(100), "PENWARE100");
  EXPECT_EQ(PwModelTableName(1500), "PENWARE1500");
  EXPECT_EQ(PwModelTableName(2000), "PENWARE2000");
  EXPECT_EQ(PwModelTableName(0), "NONE");
  EXPECT_EQ(PwModelTableName(-1), "UNKNOWN");
  // This row exists but its name is empty, so it takes the same fallback as the unlisted 42.
  EXPECT_EQ(PwModelTableName(3000), "UNKNOWN");  // asked of the pad
  EXPECT_EQ(PwModelTableName(42), "UNKNOWN");
  const PwGeometry g1500 = FindPwModel(1500)->geometry;
  EXPECT_EQ(g1500.tabletResX, 419);
  EXPECT_EQ(g1500.displayWidth, 160);
  EXPECT_FALSE(FindPwModel(100)->geometry.hasDisplay);
  EXPECT_EQ(FindPwModel(2000)->geometry.displayResY, 64);
  EXPECT_EQ(FindPwModel(7), nullptr);
  // 4096 * 100 / 400 is 1024: 4096 points across 4.00 inches.
  EXPECT_EQ(ResolutionFromActiveSize(4096, 400), 1024);
  EXPECT_EQ(ResolutionFromActiveSize(320, 0), 0);
}

}  // namespace
}  // namespace penware
