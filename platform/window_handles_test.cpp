/*
 * Checks handles against live Qt widgets: one stable handle per widget, none once it is deleted,
 * owner lookup through a parent, and the switch to an attached table. The last test leaves its
 * table attached for the rest of the process, since attachWindowTable() ignores both null and the
 * local table.
 */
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

TEST(WindowHandles, TheOwnerIsTheWindowOfTheParent) {
  QWidget top;
  auto* inner = new QWidget(&top);
  // Declared after top so that it is destroyed first and leaves its parent before top deletes its
  // children.
  QWidget dialog(inner, Qt::Dialog);  // a window of its own, owned through a child of `top`
  const platform::HWND topHandle = platform::handleOf(&top);
  EXPECT_EQ(platform::ownerOf(platform::handleOf(&dialog)), topHandle);
  EXPECT_EQ(platform::ownerOf(platform::handleOf(inner)), topHandle);
  EXPECT_EQ(platform::ownerOf(topHandle), 0u);
  EXPECT_EQ(platform::ownerOf(0), 0u);
  // Handles start at 0x10000 and rise by 4, so the odd number 0x12345 is never one of them.
  EXPECT_EQ(platform::ownerOf(0x12345), 0u);
}

TEST(WindowHandles, AnAttachedTableIsTheOneInUse) {
  using namespace platform::detail;
  // A table of another copy: here, one that counts its calls and answers from ours.
  static int calls = 0;
  static const WindowTable other{kWindowTableVersion,
                                 [](QWidget* w) {
                                   ++calls;
                                   return localWindowTable().handleOf(w);
                                 },
                                 [](platform::HWND h) {
                                   ++calls;
                                   return localWindowTable().widgetOf(h);
                                 }};
  // Its entry points are null, so it must be turned away on its version alone.
  static const WindowTable wrongVersion{kWindowTableVersion + 1, nullptr, nullptr};
  attachWindowTable(&wrongVersion);
  attachWindowTable(&localWindowTable());
  EXPECT_EQ(&processWindowTable(), &localWindowTable());
  attachWindowTable(&other);
  QWidget w;
  const platform::HWND h = platform::handleOf(&w);
  EXPECT_TRUE(platform::IsWindow(h));
  // One call is handleOf(), the other the widgetOf() inside IsWindow().
  EXPECT_EQ(calls, 2);
}

}  // namespace
