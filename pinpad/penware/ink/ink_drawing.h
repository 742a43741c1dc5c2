#pragma once
// Drawing an ink into a box of any drawing surface, and rendering it into a monochrome raster
// from which the bitmap files are written.
#include <cstdint>
#include <vector>

#include "pinpad/penware/ink/ink.h"

namespace penware {

// A colour's red, green and blue bytes.
struct Rgb {
  uint8_t r, g, b;
};

// The screen's pixels per logical inch, the same on every host, so that rendered signatures
// have one size everywhere.
inline constexpr int32_t kScreenPixelsPerInch = 96;

struct PwDevicePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A drawing surface in logical units. Lines leave out their last pixel; a polyline of one
// point draws nothing.
class PwCanvas {
 public:
  virtual ~PwCanvas() = default;
  // Logical units per inch in x, and in y with the direction of the y axis as its sign
  // (negative: y grows upward); 0 for an axis the device cannot tell.
  virtual void logicalInch(int32_t* x, int32_t* y) = 0;
  // Selects a solid pen of `width` logical units in an RGB colour (red in the low byte) until
  // the matching popPen; width 0 is the thinnest line.
  virtual void pushPen(int32_t width, int32_t color) = 0;
  virtual void popPen() = 0;
  // Fills left..right by top..bottom, edges included.
  virtual void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t color) = 0;
  virtual void polyline(const PwDevicePoint* points, size_t n) = 0;
};

// x: logical units per inch in x; y: its size the units per inch in y, its sign the direction
// of the y axis. No canvas: the screen. A device that reports 0 gives 1000 and -1000.
void PwGetLogicalInch(PwCanvas* dc, int32_t* x, int32_t* y);

// Drawing into the box (left, top, right, bottom): each fits the ink into the box, paints at
// (left, top) and leaves the ink's scale pairs as they were; 0 for a null ink or canvas.
int PwDrawInk(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The segment ending at the last pen-down point: 0 while that index is below 3, else i + 1.
int PwDrawInkLastSegment(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right,
                         int32_t bottom);
// The segment ending at point i (i from 3 to the last point): i + 1, or 0 when refused.
int PwDrawInkSegment(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
// The stroke from point i: the index after it.
int PwDrawInkStroke(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
// Point i, or every point, as a dash of one unit.
int PwDrawInkPoint(PwCanvas* dc, PwInk* ink, uint32_t i, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
int PwDrawInkDots(PwCanvas* dc, PwInk* ink, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
// Fills the box with the ink's background colour; nothing when it has none.
int PwFillInkBox(PwCanvas* dc, const PwInk* ink, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);

// A monochrome raster: rows top first, bit 7 of a byte its leftmost pixel, 1 = ink.
struct PwRaster {
  std::vector<uint8_t> memory;
  int32_t width = 0;
  int32_t height = 0;
  int32_t resolutionX = 0;
  int32_t resolutionY = 0;
  int32_t bytesPerRow = 0;
  uint8_t* pixels = nullptr;
};

// Rasters larger than this are refused before any memory is taken.
inline constexpr int32_t kMaxRasterSide = 16384;
inline constexpr int64_t kMaxRasterBytes = 16 * 1024 * 1024;

// Null when a side is <= 0, the raster is too large, or memory fails; all pixels 0.
PwRaster* PwCreateRaster(int32_t width, int32_t height, int32_t resolutionX, int32_t resolutionY);
void PwFreeRaster(PwRaster* raster);
int PwGetRasterPixel(const PwRaster* raster, int32_t x, int32_t y);

// Render settings, initially 0. A resolution above 0 is used as it is; 0 or -1 means the ink's
// own resolution, any other negative value the screen's.
int32_t PwSetRenderSettings(int32_t width, int32_t height, int32_t resolutionX,
                            int32_t resolutionY);
int32_t PwSetRenderWidth(int32_t width);
int32_t PwSetRenderHeight(int32_t height);
int32_t PwSetRenderResolutionX(int32_t resolution);
int32_t PwSetRenderResolutionY(int32_t resolution);

struct PwRenderSettings {
  int32_t width = 0;
  int32_t height = 0;
  int32_t resolutionX = 0;
  int32_t resolutionY = 0;
};
PwRenderSettings PwGetRenderSettings();

// Renders a copy of the ink (the ink itself is not changed). Exact: at the set resolution or
// not at all; fit: lowers the resolution by 50 at a time until the raster can be made. Null for
// an ink that is not editable.
PwRaster* PwRenderInkExact(const PwInk* ink);
PwRaster* PwRenderInkFit(const PwInk* ink);

// The 16-colour table; an index outside 0-15 gives 255.
int PwPaletteRed(int index);
int PwPaletteGreen(int index);
int PwPaletteBlue(int index);

namespace detail {
// Rendering with explicit settings, for the bitmap writers.
PwRaster* renderInk(const PwInk* ink, const PwRenderSettings& settings, bool fit);
}  // namespace detail

}  // namespace penware
