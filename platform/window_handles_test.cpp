#include "platform/window_handles.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowHandles, LiveWindowsOnlyAndOneHandleEach) {
  EXPECT_FALSE(platform::IsWindow(0));
  EXPECT_FALSE(platform::IsWindow(12345));
  auto* w = new QWidget;
  platform::HWND h = platform::handleOf(w);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(platform::handleOf(w), h);
  EXPECT_TRUE(platform::IsWindow(h));
  EXPECT_EQ(platform::widgetOf(h), w);
  QWidget other;
  EXPECT_NE(platform::handleOf(&other), h);
  delete w;
  EXPECT_FALSE(platform::IsWindow(h));
  EXPECT_EQ(platform::widgetOf(h), nullptr);
  EXPECT_EQ(platform::handleOf(nullptr), 0u);
}

}  // namespace
