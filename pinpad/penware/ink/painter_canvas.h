#pragma once
// A canvas over a QPainter: how a window's paint box (or any paint device) draws an ink.
#include <vector>

#include <QPainter>
#include <QPen>

#include "pinpad/penware/ink/ink_drawing.h"

namespace penware {

class PwPainterCanvas final : public PwCanvas {
 public:
  explicit PwPainterCanvas(QPainter& painter) : painter_(painter) {}
  void logicalInch(int32_t* x, int32_t* y) override;
  void pushPen(int32_t width, int32_t color) override;
  void popPen() override;
  void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t color) override;
  void polyline(const PwDevicePoint* points, size_t n) override;

 private:
  QPainter& painter_;
  std::vector<QPen> saved_;
};

}  // namespace penware
