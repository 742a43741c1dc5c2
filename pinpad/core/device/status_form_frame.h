#pragma once
// StatusFormFrame: the call frame of the library's status windows (the generic one and the
// device families' own). The driver writes the call's inputs into the window, posts one message
// and runs the window modally; the message is handled only once the modal loop runs (an event
// processed earlier, by a wait before the window went modal, is posted again), the handler
// performs the operation and ends the run with its result: at once (QDialog::done), or through
// Finish, which a PC button may also call while the handler still works. A close asked of the
// window while a handler runs is refused: the handler would be left without its window.
//
// The window owns a frame and forwards its event() to it. UI thread only.
#include <QEvent>
#include <functional>
#include <optional>

class QDialog;

namespace pinpad {

class StatusFormFrame {
 public:
  // `handler` runs a message inside the modal loop; it ends the run (QDialog::done or Finish).
  StatusFormFrame(QDialog& window, std::function<void(int message)> handler);

  // Posts the message to the window.
  void Post(int message);
  // A message that only counts while the window runs (a device's notice): handled at once
  // inside the modal run, dropped outside it.
  void Deliver(int message);
  // Runs the window modally; its result.
  int RunModal();
  // Ends the run with `result`; while a handler runs, when the outermost handler returns. The
  // first result of a run stands.
  void Finish(int result);
  bool Finished() const { return finished_.has_value(); }
  // For the window's event(): true when `e` was the frame's (the message handled or posted
  // again, or a close refused while a handler runs).
  bool Event(QEvent* e);
  // True while a handler runs (a notice may be handled inside a posted message's wait).
  bool HandlerRunning() const { return depth_ > 0; }

  // The type of the event that carries a posted message.
  static QEvent::Type EventType();

 private:
  void handle(int message);

  QDialog& window_;
  std::function<void(int)> handler_;
  bool modalLoop_ = false;
  int depth_ = 0;
  std::optional<int> finished_;
};

}  // namespace pinpad
