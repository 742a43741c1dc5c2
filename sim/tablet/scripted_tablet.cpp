/*
 * Records each numbered member call as a line of text and then passes it to the real tablet model,
 * so tests can check both the calls and their effect. Pen scripts go straight to the model,
 * unrecorded, and end in penUp, which tells the host's handler.
 */
#include "sim/tablet/scripted_tablet.h"

#include <QWidget>

namespace sim {

ScriptedTablet::ScriptedTablet() = default;
ScriptedTablet::~ScriptedTablet() = default;

QWidget* ScriptedTablet::widget() {
  if (!widget_) widget_ = std::make_unique<QWidget>();
  return widget_.get();
}

void ScriptedTablet::putProperty(int32_t id, int32_t value) {
  calls_.push_back("put " + std::to_string(id) + " " + std::to_string(value));
  model_.putProperty(id, value);
}

int32_t ScriptedTablet::getProperty(int32_t id) {
  calls_.push_back("get " + std::to_string(id));
  return model_.getProperty(id);
}

int32_t ScriptedTablet::callMethod(int32_t id, std::vector<tablet::Variant> args) {
  std::string line = "call " + std::to_string(id);
  for (const auto& a : args) {
    std::string text;
    // An argument without a text form becomes "?", so the later ones keep their places.
    line += " " + (SUCCEEDED(a.toText(text)) ? text : std::string("?"));
  }
  calls_.push_back(line);
  // The failure is used up by an image write alone; other calls leave it waiting.
  if (id == tablet::kWriteImageFile && failNextWrite_) {
    failNextWrite_ = false;
    return 0;
  }
  return model_.callMethod(id, args);
}

bool ScriptedTablet::called(const std::string& call) const {
  for (const auto& c : calls_)
    if (c == call) return true;
  return false;
}

void ScriptedTablet::penUp(QPointF at) {
  if (model_.penUp(at)) {
    // Counted even when no handler is set.
    ++eventsRaised_;
    if (handler_) handler_(tablet::kPenEvent);
  }
}

void ScriptedTablet::sign(int points) {
  const QRect w = model_.signingWindow();
  if (points <= 0 || w.isEmpty()) return;
  const double y = w.top() + w.height() / 2.0;
  auto at = [&](int i) {
    // With left 0, width 102 and three points, x is 1, 51 and 101. A single point takes the
    // middle, avoiding 0/0.
    double x = w.left() + 1 + (w.width() - 2) * (points == 1 ? 0.5 : double(i) / (points - 1));
    return QPointF(x, y + ((i % 2) ? 3.0 : -3.0) * (w.height() > 8));
  };
  model_.penDown(at(0));
  for (int i = 1; i < points; ++i) model_.penMove(at(i));
  penUp(at(points - 1));
}

void ScriptedTablet::touch(int32_t area) {
  std::optional<QRect> r = model_.touchArea(area);
  if (!r) return;
  tap(QRectF(*r).center());
}

void ScriptedTablet::tap(QPointF at) {
  model_.penDown(at);
  penUp(at);
}

}  // namespace sim
