#pragma once
// The signature tablet's state behind its numbered members: properties, the screen (pictures
// with the ink over them), the signing and screen windows, touch areas and the captured
// strokes. Pen input arrives in screen pixels from whatever drives it (the capture widget or
// a test script); the model says when the pen event is due and writes the signature image.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "components/tablet/tablet_control.h"

namespace tablet {

class TabletModel {
 public:
  TabletModel();

  void putProperty(int32_t id, int32_t value);
  int32_t getProperty(int32_t id) const;
  int32_t callMethod(int32_t id, const std::vector<Variant>& args);

  // Pen input in screen pixels (0..240 x 0..128). A pen that goes down inside the signing
  // window draws a stroke (one point per position inside the window, the lifting position not
  // counted again); one that goes down in a touch area touches it. Nothing is taken
  // while the tablet is off. `penUp` returns true when the pen event is to be raised.
  void penDown(QPointF at);
  void penMove(QPointF at);
  bool penUp(QPointF at);

  bool isOn() const { return getProperty(kTabletState) != 0; }
  // The screen as the tablet shows it now.
  QImage screen() const;
  QRect signingWindow() const { return signingWindow_; }
  QRect screenWindow() const { return screenWindow_; }
  std::optional<QRect> touchArea(int32_t area) const;
  int pointCount() const;
  int strokeCount() const { return static_cast<int>(strokes_.size()); }
  // The signature image as method 71 would write it now, and its encoded bytes.
  QImage signatureImage() const;
  std::optional<std::string> encodedSignatureImage() const;

 private:
  QPointF toTablet(QPointF screen) const;
  void addPoint(QPointF at);

  std::map<int32_t, int32_t> properties_;
  int32_t mapping_[6] = {kScreenWidth, kScreenHeight, 0, 0, 2400, 1280};
  QRect signingWindow_;
  QRect screenWindow_;
  std::map<int32_t, QRect> touchAreas_;
  std::set<int32_t> touched_;
  std::vector<std::vector<QPointF>> strokes_;  // tablet units
  bool inStroke_ = false;
  QPointF lastInk_;
  QImage base_;  // pictures
  QImage ink_;   // the pen's trace, transparent elsewhere
};

}  // namespace tablet
