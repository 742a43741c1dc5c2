#pragma once
// A signature tablet for tests: the real tablet model behind the numbered members, driven by a
// script in place of a pen, recording every member call in order. The widget is a plain
// placeholder the host form can show and hide.
#include <QPointF>
#include <memory>
#include <string>
#include <vector>

#include "components/tablet/tablet_control.h"
#include "components/tablet/tablet_model.h"

class QWidget;

namespace sim {

class ScriptedTablet : public tablet::TabletControl {
 public:
  ScriptedTablet();
  ~ScriptedTablet() override;

  void putProperty(int32_t id, int32_t value) override;
  int32_t getProperty(int32_t id) override;
  int32_t callMethod(int32_t id, std::vector<tablet::Variant> args) override;
  void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
  QWidget* widget() override;

  // Every member call in order: "put 28 1", "get 28", "call 99 0 240 128 200 250 2000 1300",
  // "call 71 <path>". A failed call is recorded too.
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // True when exactly this call was recorded.
  bool called(const std::string& call) const;

  // Pen scripts. Each ends with the pen lifted, which raises event 10 while the tablet is on.
  // A stroke of `points` points across the middle of the signing window.
  void sign(int points);
  // A touch at the centre of touch area `area` (nothing when the area was never added).
  void touch(int32_t area);
  // A pen going down and up at one screen point.
  void tap(QPointF at);
  // The next image write (method 71) answers 0 and writes nothing, as on a full disk.
  void failNextWrite() { failNextWrite_ = true; }
  // How many pen events were raised.
  int eventsRaised() const { return eventsRaised_; }

  const tablet::TabletModel& model() const { return model_; }

 private:
  void penUp(QPointF at);

  tablet::TabletModel model_;
  EventHandler handler_;
  std::vector<std::string> calls_;
  std::unique_ptr<QWidget> widget_;
  int eventsRaised_ = 0;
  bool failNextWrite_ = false;
};

}  // namespace sim
