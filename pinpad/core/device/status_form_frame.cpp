/*
 * Carries an integer message through Qt's event queue to a handler that may run only inside the
 * window's modal loop. Post queues it, RunModal raises the flag around exec(), and Event either
 * calls the handler or, with the flag down, queues the message again. The window is held by
 * reference and must outlive the frame.
 */
#include "pinpad/core/device/status_form_frame.h"

#include <QCoreApplication>
#include <QDialog>

namespace pinpad {
namespace {

const QEvent::Type kFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class FrameEvent : public QEvent {
 public:
  explicit FrameEvent(int message) : QEvent(kFrameEvent), message_(message) {}
  int message() const { return message_; }

 private:
  int message_;
};

}  // namespace

StatusFormFrame::StatusFormFrame(QDialog& window, std::function<void(int message)> handler)
    : window_(window), handler_(std::move(handler)) {}

void StatusFormFrame::Post(int message) {
  // Qt owns a posted event and deletes it after delivery, hence the plain new.
  QCoreApplication::postEvent(&window_, new FrameEvent(message));
}

int StatusFormFrame::RunModal() {
  modalLoop_ = true;
  const int result = window_.exec();
  modalLoop_ = false;
  return result;
}

bool StatusFormFrame::Event(QEvent* e) {
  if (e->type() != kFrameEvent) return false;
  const int message = static_cast<FrameEvent*>(e)->message();
  if (!modalLoop_) {
    // Events were processed before the window went modal: the message waits for the loop.
    Post(message);
    return true;
  }
  handler_(message);
  return true;
}

QEvent::Type StatusFormFrame::EventType() { return kFrameEvent; }

}  // namespace pinpad
