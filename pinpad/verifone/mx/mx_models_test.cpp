/*
 * Checks the model table against a second, hand-written copy of its values, so that a slip in a
 * form name, event or metric shows up as a failed comparison. Each expected row is looked up by
 * device type through FindModel and compared member by member. Forms missing from those rows are
 * spot-checked afterwards, then the picture sizes, then types that must not be found.
 */
#include "pinpad/verifone/mx/mx_models.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using namespace pinpad::mx;

TEST(MxModels, FiveModelsByDeviceType) {
  // The expected values stand as literals rather than being taken from the table, since a
  // comparison with the table's own data could not fail.
  struct Row {
    int32_t type;
    std::string_view name, yesNo, blank, idle, tip, eventYes, eventDebit, eventCredit;
    int chars, width, lines;
    bool prepare;
  } rows[] = {
      {13, "VeriFone Mx 850", "850_FA_CBYN", "850_FA_BLANK", "850_FA_GENERIC", "850_FA_TIP2",
       "XEVT210850_FA_CBYN", "XEVT260850_FA_TRANS", "XEVT250850_FA_TRANS", 39, 320, 16, false},
      {14, "VeriFone Mx 870", "FA_CBYN", "850_FA_BLANK", "850_FA_GENERIC", "FA_TIP",
       "XEVT210FA_CBYN", "XEVT2110FA_TRANS", "XEVT2100FA_TRANS", 39, 320, 15, false},
      {15, "VeriFone Mx 830", "850_FA_CBYN", "850_FA_BLANK", "850_FA_GENERIC", "850_FA_TIP2",
       "XEVT210850_FA_CBYN", "XEVT260850_FA_TRANS", "XEVT250850_FA_TRANS", 39, 320, 16, false},
      {16, "VeriFone Mx 880", "880_FA_CBYN", "880_FA_BLANK", "880_FA_GENERIC", "880_FA_TIP2",
       "XEVT210880_FA_CBYN", "XEVT260880_FA_TRANS", "XEVT250880_FA_TRANS", 39, 320, 16, false},
      {17, "VeriFone Mx 860", "860_FA_CBYN", "860_FA_BLANK", "860_FA_GENERIC", "860_FA_TIP2",
       "XEVT210860_FA_CBYN", "XEVT260860_FA_TRANS", "XEVT250860_FA_TRANS", 60, 480, 16, true},
  };
  // Catches a row added to the table without one here, which the loop below would not notice.
  ASSERT_EQ(Models().size(), 5u);
  for (const Row& r : rows) {
    const Model* m = FindModel(r.type);
    // An ASSERT rather than an EXPECT: it leaves the test on a null pointer, before the lines
    // below go through it. The later checks on FindModel(14) and the others also rely on this.
    ASSERT_NE(m, nullptr) << r.type;
    EXPECT_EQ(m->DeviceName, r.name);
    EXPECT_EQ(m->FormYesNo, r.yesNo);
    EXPECT_EQ(m->FormBlank, r.blank);
    EXPECT_EQ(m->FormIdle, r.idle);
    EXPECT_EQ(m->FormTip, r.tip);
    EXPECT_EQ(m->EventYes, r.eventYes);
    EXPECT_EQ(m->EventDebit, r.eventDebit);
    EXPECT_EQ(m->EventCredit, r.eventCredit);
    EXPECT_EQ(m->screen.CharsPerLine, r.chars);
    EXPECT_EQ(m->screen.ScreenWidth, r.width);
    EXPECT_EQ(m->screen.LinesPerScreen, r.lines);
    // These five metrics are not set by any row, so they pin the defaults of Screen that the table
    // depends on.
    EXPECT_EQ(m->screen.CharWidth, 8);
    EXPECT_EQ(m->screen.LineHeight, 15);
    EXPECT_EQ(m->screen.FontSize, 12);
    EXPECT_EQ(m->screen.OriginX, 0);
    EXPECT_EQ(m->screen.OriginY, 0);
    EXPECT_EQ(m->PrepareSignature, r.prepare);
  }
  // The forms the rows above leave out.
  EXPECT_EQ(FindModel(14)->FormSwipe, "FA_SLDCD");
  // The Mx 870 gets all three checks because its names lack the prefix that the other models use
  // here.
  EXPECT_EQ(FindModel(14)->FormSignature, "FA_SIGN");
  EXPECT_EQ(FindModel(14)->FormTransaction, "FA_TRANS");
  EXPECT_EQ(FindModel(17)->FormSwipe, "860_FA_SLDCD");
  EXPECT_EQ(FindModel(16)->FormSignature, "880_FA_SIGN");
  EXPECT_EQ(FindModel(15)->FormTransaction, "850_FA_TRANS");
  // Full-screen pictures: 320 x 240, but 320 x 234 on the Mx 870 and 480 x 272 on the Mx 860.
  for (const auto& [type, width, height] :
       {std::tuple{13, 320, 240}, {14, 320, 234}, {15, 320, 240}, {16, 320, 240}, {17, 480, 272}}) {
    // The type is printed on failure, since the loop runs the same two checks for all five models.
    EXPECT_EQ(FindModel(type)->PictureWidth, width) << type;
    EXPECT_EQ(FindModel(type)->PictureHeight, height) << type;
  }
  // 12 and 18 lie just outside the range 13 to 17, so they catch a lookup that is off by one at
  // either end.
  for (int32_t other : {0, 11, 12, 18}) EXPECT_EQ(FindModel(other), nullptr);
}

}  // namespace
