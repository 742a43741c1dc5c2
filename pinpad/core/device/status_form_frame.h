#pragma once
// StatusFormFrame: the call frame of the library's status windows (the generic one and the
// device families' own). The driver writes the call's inputs into the window, posts one message
// and runs the window modally; the message is handled only once the modal loop runs (an event
// processed earlier, by a wait before the window went modal, is posted again), the handler
// performs the operation and closes the window with its result.
//
// The window owns a frame and forwards its event() to it. UI thread only.
#include <QEvent>
#include <functional>

class QDialog;

namespace pinpad {

class StatusFormFrame {
 public:
  // `handler` runs the message inside the modal loop; it ends the run (QDialog::done).
  StatusFormFrame(QDialog& window, std::function<void(int message)> handler);

  // Posts the message to the window.
  void Post(int message);
  // Runs the window modally; its result.
  int RunModal();
  // For the window's event(): true when `e` was the frame's (handled, or posted again).
  bool Event(QEvent* e);

  // The type of the event that carries a posted message.
  static QEvent::Type EventType();

 private:
  QDialog& window_;
  std::function<void(int)> handler_;
  bool modalLoop_ = false;
};

}  // namespace pinpad
