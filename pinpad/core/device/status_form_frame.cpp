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
  QCoreApplication::postEvent(&window_, new FrameEvent(message));
}

void StatusFormFrame::Deliver(int message) {
  if (modalLoop_) handle(message);
}

int StatusFormFrame::RunModal() {
  finished_.reset();
  modalLoop_ = true;
  const int result = window_.exec();
  modalLoop_ = false;
  return result;
}

void StatusFormFrame::Finish(int result) {
  if (!finished_) finished_ = result;
  if (depth_ == 0 && modalLoop_ && window_.isVisible()) window_.done(*finished_);
}

bool StatusFormFrame::Event(QEvent* e) {
  if (e->type() == QEvent::Close && depth_ > 0) {
    e->ignore();
    return true;
  }
  if (e->type() != kFrameEvent) return false;
  const int message = static_cast<FrameEvent*>(e)->message();
  if (!modalLoop_) {
    // Events were processed before the window went modal: the message waits for the loop.
    Post(message);
    return true;
  }
  handle(message);
  return true;
}

void StatusFormFrame::handle(int message) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  {
    Depth scope(depth_);
    handler_(message);
  }
  if (depth_ == 0 && finished_ && window_.isVisible()) window_.done(*finished_);
}

QEvent::Type StatusFormFrame::EventType() { return kFrameEvent; }

}  // namespace pinpad
