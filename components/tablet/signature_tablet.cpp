/*
 * Shows the tablet model's screen enlarged and feeds it the left mouse button as the pen. Property
 * writes, method calls and pen input go to the model first and then ask for a repaint.
 */
#include "components/tablet/signature_tablet.h"

#include <QMouseEvent>
#include <QPainter>

namespace tablet {

// A scale below 1 becomes 1, so toScreen never divides by zero.
SignatureTablet::SignatureTablet(QWidget* parent, int scale)
    : QWidget(parent), scale_(std::max(1, scale)) {
  setFixedSize(sizeHint());
  setCursor(Qt::CrossCursor);
}

QSize SignatureTablet::sizeHint() const { return {kScreenWidth * scale_, kScreenHeight * scale_}; }

void SignatureTablet::putProperty(int32_t id, int32_t value) {
  model_.putProperty(id, value);
  update();
}

int32_t SignatureTablet::getProperty(int32_t id) { return model_.getProperty(id); }

int32_t SignatureTablet::callMethod(int32_t id, std::vector<Variant> args) {
  int32_t result = model_.callMethod(id, args);
  update();
  return result;
}

// At scale 2 the widget point (100, 60) is the screen point (50, 30).
QPointF SignatureTablet::toScreen(QPointF widgetPos) const { return widgetPos / scale_; }

void SignatureTablet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), model_.screen());
  if (!model_.isOn()) p.fillRect(rect(), QColor(128, 128, 128, 60));
}

void SignatureTablet::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  penDown_ = true;
  model_.penDown(toScreen(event->position()));
  update();
}

void SignatureTablet::mouseMoveEvent(QMouseEvent* event) {
  if (!penDown_) return;
  model_.penMove(toScreen(event->position()));
  update();
}

void SignatureTablet::mouseReleaseEvent(QMouseEvent* event) {
  // A release without a press seen here is no pen stroke.
  if (event->button() != Qt::LeftButton || !penDown_) return;
  penDown_ = false;
  const bool raise = model_.penUp(toScreen(event->position()));
  update();
  // Comes last, because the handler may call the members again.
  if (raise && handler_) handler_(kPenEvent);
}

}  // namespace tablet
