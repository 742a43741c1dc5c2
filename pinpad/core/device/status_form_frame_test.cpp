// The status windows' call frame on a bare dialog offscreen: the message waits for the modal
// loop, the handler's result ends the run, and the window cannot be closed under the handler.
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
    EXPECT_TRUE(w.frame.Running());
    w.done(message == 1175 ? 1 : 2);
  });
  window.frame.Post(1175);
  // A wait before the window goes modal lets events run: the message is not handled there.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(window.frame.RunModal(), 1);
  EXPECT_EQ(handled, std::vector<int>{1175});
  EXPECT_FALSE(window.frame.Running());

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

}  // namespace
