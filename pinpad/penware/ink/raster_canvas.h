#pragma once
// A canvas over a monochrome raster: the memory drawing surface the ink is rendered on. It
// is compatible with the screen (its logical inch is the screen's). Lines one pixel wide leave
// out their last pixel; wider pens draw round-ended lines of their width in pixels. A white pen
// or fill clears pixels, any other colour sets them.
#include <vector>

#include "pinpad/penware/ink/ink_drawing.h"

namespace penware {

class PwRasterCanvas final : public PwCanvas {
 public:
  explicit PwRasterCanvas(PwRaster& raster) : raster_(raster) {}
  void logicalInch(int32_t* x, int32_t* y) override;
  void pushPen(int32_t width, int32_t color) override;
  void popPen() override;
  void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t color) override;
  void polyline(const PwDevicePoint* points, size_t n) override;

 private:
  struct Pen {
    int32_t width;
    bool ink;
  };
  void plot(int64_t x, int64_t y, bool ink);
  void thinLine(PwDevicePoint a, PwDevicePoint b, bool ink);
  void wideLine(PwDevicePoint a, PwDevicePoint b, int32_t width, bool ink);
  Pen pen() const { return pens_.empty() ? Pen{1, true} : pens_.back(); }

  PwRaster& raster_;
  std::vector<Pen> pens_;
};

}  // namespace penware
