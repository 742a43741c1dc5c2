// The status windows' call frame on a bare dialog offscreen: the message waits for the modal
// loop, the handler's result ends the run, a notice counts only inside the run, and the window
// cannot be closed under a handler.
#include "pinpad/core/device/status_form_frame.h"

#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include <vector>

namespace {

using pinpad::StatusFormFrame;

// A dialog that forwards its events to its frame, as every status window does.
class FramedDialog : public QDialog {
 public:
  explicit FramedDialog(std::function<void(FramedDialog&, int)> handler)
      : frame(*this, [this, handler](int message) { handler(*this, message); }) {}
  StatusFormFrame frame;

 protected:
  bool event(QEvent* e) override { return frame.Event(e) || QDialog::event(e); }
};

TEST(StatusFormFrame, AMessageProcessedBeforeTheModalRunWaitsForIt) {
  std::vector<int> handled;
  FramedDialog window([&](FramedDialog& w, int message) {
    handled.push_back(message);
    EXPECT_TRUE(w.frame.HandlerRunning());
    w.done(message == 1175 ? 1 : 2);
  });
  window.frame.Post(1175);
  // A wait before the window goes modal lets events run: the message is not handled there.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(window.frame.RunModal(), 1);
  EXPECT_EQ(handled, std::vector<int>{1175});
  EXPECT_FALSE(window.frame.HandlerRunning());

  window.frame.Post(1180);
  EXPECT_EQ(window.frame.RunModal(), 2);
  EXPECT_EQ(handled, (std::vector<int>{1175, 1180}));
}

TEST(StatusFormFrame, ACloseAskedWhileTheHandlerRunsIsRefused) {
  bool closedUnderHandler = true;
  FramedDialog window([&](FramedDialog& w, int) {
    closedUnderHandler = w.close();
    EXPECT_TRUE(w.isVisible());
    w.done(1);
  });
  window.frame.Post(1165);
  EXPECT_EQ(window.frame.RunModal(), 1);
  EXPECT_FALSE(closedUnderHandler);
  // Once the handler is done, the window closes as any other.
  window.show();
  EXPECT_TRUE(window.close());
}

// A result given while a handler works (a PC button) ends the run only when the outermost
// handler returns, and the first result of the run stands; a notice delivered inside the wait is
// handled there, one delivered outside the run is dropped.
TEST(StatusFormFrame, AResultGivenDuringAHandlerEndsTheRunWhenItReturns) {
  std::vector<int> handled;
  FramedDialog window([&](FramedDialog& w, int message) {
    handled.push_back(message);
    if (message == 1044) return;
    w.frame.Deliver(1044);  // the notice, inside this handler's wait
    w.frame.Finish(message == 1038 ? 1 : 2);
    w.frame.Finish(3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.frame.Finished());
  });
  window.frame.Deliver(1044);
  EXPECT_TRUE(handled.empty());
  window.frame.Post(1038);
  EXPECT_EQ(window.frame.RunModal(), 1);
  EXPECT_EQ(handled, (std::vector<int>{1038, 1044}));
  EXPECT_FALSE(window.isVisible());

  // The next run starts without a result: its own ends it.
  window.frame.Post(1039);
  EXPECT_EQ(window.frame.RunModal(), 2);
}

}  // namespace
