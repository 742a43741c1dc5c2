/*
 * Switches the stay-on-top flag of real Qt widgets and checks the result, visibility and geometry,
 * so a QApplication must exist before these tests run.
 */
#include "common/stay_on_top.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(StayOnTop, KeepsTheWindowShownWhereItWas) {
  QWidget w;
  w.setGeometry(120, 80, 300, 200);
  w.show();
  const QRect before = w.geometry();

  EXPECT_EQ(common::SetStayOnTop(&w, true), 1);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry(), before);

  EXPECT_EQ(common::SetStayOnTop(&w, false), 0);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry(), before);

  // Without a window the result is 0 even when on is true.
  EXPECT_EQ(common::SetStayOnTop(nullptr, true), 0);
}

TEST(StayOnTop, LeavesAHiddenWindowHidden) {
  // This widget was never shown, so setting the flag must not bring it up.
  QWidget w;
  EXPECT_EQ(common::SetStayOnTop(&w, true), 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
