#pragma once
// The signature tablet control on Linux: a capture widget that shows the tablet's screen and
// takes a pen (tablet events arrive as mouse events) or the mouse as the tablet's pen. The
// screen's pixels are drawn `scale` times larger; every numbered member goes to TabletModel.
#include <QWidget>

#include "components/tablet/tablet_control.h"
#include "components/tablet/tablet_model.h"

namespace tablet {

class SignatureTablet : public QWidget, public TabletControl {
  Q_OBJECT
 public:
  explicit SignatureTablet(QWidget* parent = nullptr, int scale = 2);

  void putProperty(int32_t id, int32_t value) override;
  int32_t getProperty(int32_t id) override;
  int32_t callMethod(int32_t id, std::vector<Variant> args) override;
  void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
  QWidget* widget() override { return this; }

  const TabletModel& model() const { return model_; }
  // The screen point under a widget position.
  QPointF toScreen(QPointF widgetPos) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TabletModel model_;
  EventHandler handler_;
  int scale_;
  bool penDown_ = false;
};

}  // namespace tablet
