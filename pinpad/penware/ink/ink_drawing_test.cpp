/*
 * Checks drawing and rendering from three sides: the exact calls a canvas receives, the pixels set
 * in a raster, and the colours that reach a Qt image. A recording canvas stands in for a device,
 * so expected coordinates can be worked out by hand from box and scale. Render settings are shared
 * by the whole process, so tests that set them hold a guard that puts them back to 0. Rasters are
 * owned by the test that asked for them and are released with PwFreeRaster.
 */
#include "pinpad/penware/ink/ink_drawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "pinpad/penware/ink/ink_geometry.h"
#include "pinpad/penware/ink/painter_canvas.h"
#include "pinpad/penware/ink/raster_canvas.h"

namespace penware {
namespace {

// Records what is drawn; reports `unitsY` logical units per inch in y (negative: y upward).
class RecordingCanvas final : public PwCanvas {
 public:
  // The default matches the screen's 96 units with y growing downward. A negative value turns the
  // axis, and 0 plays a device that cannot tell.
  explicit RecordingCanvas(int32_t unitsY = 96) : unitsY_(unitsY) {}
  void logicalInch(int32_t* x, int32_t* y) override {
    *x = 96;
    *y = unitsY_;
  }
  void pushPen(int32_t width, int32_t color) override { pens.push_back({width, color}); }
  // Counted so that a test can see each pushed pen being taken back.
  void popPen() override { ++pops; }
  void fillRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t color) override {
    fills.push_back({l, t, r, b, color});
  }
  // Each call becomes one entry, so the size of lines is the number of polylines and not of
  // points.
  void polyline(const PwDevicePoint* p, size_t n) override {
    std::vector<std::pair<int32_t, int32_t>> line;
    for (size_t i = 0; i < n; ++i) line.emplace_back(p[i].x, p[i].y);
    lines.push_back(line);
  }
  std::vector<std::pair<int32_t, int32_t>> pens;
  int pops = 0;
  std::vector<std::vector<int32_t>> fills;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> lines;

 private:
  int32_t unitsY_;
};

using Line = std::vector<std::pair<int32_t, int32_t>>;

// Two strokes, of three points and of two. In a 100 x 100 box the scale is 1, so device
// coordinates equal ink coordinates plus the box origin.
PwInkPtr squareInk() {  // 100 x 100 points at 100 per inch
  PwInkPtr ink(PwCreateInk(100, 100, 100, 100));
  PwAddInkPoint(ink.get(), 10, 10, 0);
  PwAddInkPoint(ink.get(), 50, 10, 1);
  PwAddInkPoint(ink.get(), 50, 50, 1);
  PwAddInkPoint(ink.get(), 20, 80, 0);
  PwAddInkPoint(ink.get(), 30, 90, 1);
  return ink;
}

// A destructor does the reset because a failed ASSERT returns from the test at once; the settings
// would otherwise leak into the next test.
struct RenderSettingsGuard {
  ~RenderSettingsGuard() { PwSetRenderSettings(0, 0, 0, 0); }
};

TEST(InkDrawing, WholeInkIsOnePolylinePerStrokeInTheBox) {
  PwInkPtr ink = squareInk();
  // A scale unlike the one the box calls for, so the checks at the end can tell restored pairs
  // from fitted ones.
  PwSetInkScale(ink.get(), 2, 1, 2, 1);
  RecordingCanvas dc;
  EXPECT_EQ(PwDrawInk(&dc, ink.get(), 10, 20, 60, 70), 1);  // a 50 x 50 box: half size
  ASSERT_EQ(dc.lines.size(), 2u);
  // (50, 50) is halved to (25, 25) and moved by (10, 20) to (35, 45).
  EXPECT_EQ(dc.lines[0], (Line{{15, 25}, {35, 25}, {35, 45}}));
  EXPECT_EQ(dc.lines[1], (Line{{20, 60}, {25, 65}}));
  EXPECT_TRUE(dc.fills.empty());
  EXPECT_TRUE(dc.pens.empty());  // no pen width: the surface's own pen
  EXPECT_EQ(ink->scaleXNum, 2);  // the pairs are put back
  EXPECT_EQ(ink->scaleYDen, 1);
}

TEST(InkDrawing, AStrokeFromTheBoxOriginKeepsItsFirstPoint) {
  // A cropped ink often starts at (0, 0): its first line must still begin there.
  PwInkPtr ink(PwCreateInk(100, 100, 100, 100));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 40, 0, 1);
  RecordingCanvas dc;
  PwDrawInk(&dc, ink.get(), 0, 0, 100, 100);
  ASSERT_EQ(dc.lines.size(), 1u);
  // A default-constructed device point is (0, 0) too, so a plain comparison with the previous
  // point would lose this start.
  EXPECT_EQ(dc.lines[0], (Line{{0, 0}, {40, 0}}));
}

TEST(InkDrawing, UpwardYAxisDrawsTheInkUpright) {
  PwInkPtr ink = squareInk();
  RecordingCanvas dc(-96);
  // Top is 100 and bottom 0, as y grows upward here. Each y is subtracted from the top: 10 lands
  // on 90 and 50 stays at 50.
  PwDrawInk(&dc, ink.get(), 0, 100, 100, 0);
  ASSERT_EQ(dc.lines.size(), 2u);
  EXPECT_EQ(dc.lines[0], (Line{{10, 90}, {50, 90}, {50, 50}}));
}

TEST(InkDrawing, PenAndBackgroundOfTheInk) {
  PwInkPtr ink = squareInk();
  PwSetInkPenWidth(ink.get(), 500);  // half an inch at 96 units per inch
  PwSetInkPenColor(ink.get(), 0x0000FF);
  PwSetInkBackColor(ink.get(), 0xFFFFFF);
  RecordingCanvas dc;
  PwDrawInk(&dc, ink.get(), 0, 0, 100, 100);
  ASSERT_EQ(dc.pens.size(), 1u);
  // 500 thousandths of an inch at 96 units per inch are 48 units.
  EXPECT_EQ(dc.pens[0], std::make_pair(48, 0x0000FF));
  EXPECT_EQ(dc.pops, 1);
  ASSERT_EQ(dc.fills.size(), 2u);  // the box, then the ink's own area
  EXPECT_EQ(dc.fills[0], (std::vector<int32_t>{0, 0, 100, 100, 0xFFFFFF}));
}

TEST(InkDrawing, SegmentsAndStrokes) {
  PwInkPtr ink(PwCreateInk(100, 100, 100, 100));
  RecordingCanvas dc;
  PwAddInkPoint(ink.get(), 1, 1, 0);
  PwAddInkPoint(ink.get(), 2, 2, 1);
  PwAddInkPoint(ink.get(), 3, 3, 1);
  // The last point has index 2, below the 3 from which segments are drawn.
  EXPECT_EQ(PwDrawInkLastSegment(&dc, ink.get(), 0, 0, 100, 100), 0);  // fewer than four points
  PwAddInkPoint(ink.get(), 4, 4, 1);
  // Index 3 is now the last, so the line runs from point 2 to point 3 and the result is the index
  // after it.
  EXPECT_EQ(PwDrawInkLastSegment(&dc, ink.get(), 0, 0, 100, 100), 4);
  ASSERT_EQ(dc.lines.size(), 1u);
  EXPECT_EQ(dc.lines[0], (Line{{3, 3}, {4, 4}}));

  PwAddInkPoint(ink.get(), 9, 9, 0);
  PwAddInkPoint(ink.get(), 9, 20, 1);
  dc.lines.clear();
  EXPECT_EQ(PwDrawInkSegment(&dc, ink.get(), 4, 0, 0, 100, 100), 5);  // a start: nothing drawn
  EXPECT_TRUE(dc.lines.empty());
  // The stroke ends before index 4, where (9, 9) starts the next one.
  EXPECT_EQ(PwDrawInkStroke(&dc, ink.get(), 0, 0, 0, 100, 100), 4);
  EXPECT_EQ(dc.lines[0], (Line{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  EXPECT_EQ(PwDrawInkPoint(&dc, ink.get(), 5, 0, 0, 100, 100), 1);
  EXPECT_EQ(dc.lines.back(), (Line{{9, 20}, {10, 20}}));
  dc.lines.clear();
  PwDrawInkDots(&dc, ink.get(), 0, 0, 100, 100);
  // All six points lie apart, so none is skipped as a repeat of its neighbour.
  EXPECT_EQ(dc.lines.size(), 6u);
  EXPECT_EQ(PwDrawInk(nullptr, ink.get(), 0, 0, 1, 1), 0);
  EXPECT_EQ(PwDrawInk(&dc, nullptr, 0, 0, 1, 1), 0);
}

TEST(InkDrawing, RasterCanvasLines) {
  PwRaster* raster = PwCreateRaster(20, 10, 96, 96);
  ASSERT_NE(raster, nullptr);
  PwRasterCanvas canvas(*raster);
  const PwDevicePoint thin[2] = {{2, 1}, {8, 1}};
  canvas.polyline(thin, 2);
  // The line from 2 to 8 sets pixels 2 to 7, as the last one is left out.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(PwGetRasterPixel(raster, x, 1) != 0, x >= 2 && x < 8) << x;
  canvas.pushPen(4, 0);
  const PwDevicePoint wide[2] = {{5, 6}, {15, 6}};
  canvas.polyline(wide, 2);
  int rows = 0;
  for (int y = 0; y < 10; ++y) rows += PwGetRasterPixel(raster, 10, y) ? 1 : 0;
  // Column 10 lies well inside the line, away from its ends, so the count is the plain thickness
  // of the pen.
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(PwGetRasterPixel(raster, -1, 0), 0);
  EXPECT_EQ(PwGetRasterPixel(raster, 20, 0), 0);
  // far outside: cut to the raster, nothing written out of it
  const PwDevicePoint far[2] = {{-2000000000, 3}, {2000000000, 3}};
  // Back to the thin pen before the long line is drawn.
  canvas.popPen();
  canvas.polyline(far, 2);
  EXPECT_NE(PwGetRasterPixel(raster, 19, 3), 0);
  PwFreeRaster(raster);
}

TEST(InkDrawing, RasterSizeFollowsTheRenderResolution) {
  RenderSettingsGuard guard;
  PwInkPtr ink(PwCreateInk(1000, 1000, 500, 500));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 999, 999, 1);
  struct Case {
    int32_t rx, ry;
    int32_t width, height, resolution;
  };
  // The ink is 1000 / 500 = 2 inches wide, so the raster has twice the resolution in pixels: 192
  // at the screen's 96 and 500 at 250. Settings 0 and -1 both take the ink's own 500.
  for (const Case& c : {Case{0, 0, 1000, 1000, 500}, Case{-1, -1, 1000, 1000, 500},
                        Case{-2, -2, 192, 192, 96}, Case{250, 250, 500, 500, 250}}) {
    PwSetRenderSettings(0, 0, c.rx, c.ry);
    PwRaster* raster = PwRenderInkExact(ink.get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, c.width) << c.rx;
    EXPECT_EQ(raster->height, c.height) << c.rx;
    EXPECT_EQ(raster->resolutionX, c.resolution) << c.rx;
    // The stroke is the diagonal, so the centre must be set at every resolution if the drawing was
    // scaled along with the raster.
    EXPECT_NE(PwGetRasterPixel(raster, c.width / 2, c.height / 2), 0) << c.rx;
    PwFreeRaster(raster);
  }
  EXPECT_EQ(ink->resolutionX, 500);  // the ink itself is not changed
  // The mask removes the top bit of the stored word and leaves the coordinate.
  EXPECT_EQ(ink->block[1].x & 0x7FFF, 999);
}

TEST(InkDrawing, RenderSizeFitsTheBox) {
  RenderSettingsGuard guard;
  PwInkPtr ink(PwCreateInk(1000, 500, 500, 500));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 999, 499, 1);
  // The box has the ink's 2 : 1 proportions, so fitting by 0.3 fills both sides exactly.
  PwSetRenderSettings(300, 150, 0, 0);
  PwRaster* raster = PwRenderInkExact(ink.get());
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->width, 300);
  EXPECT_EQ(raster->height, 150);
  PwFreeRaster(raster);
}

TEST(InkDrawing, PenWidthInThousandthsOfAnInch) {
  RenderSettingsGuard guard;
  PwInkPtr ink(PwCreateInk(400, 100, 200, 200));
  PwAddInkPoint(ink.get(), 20, 50, 0);
  PwAddInkPoint(ink.get(), 380, 50, 1);
  PwSetInkPenWidth(ink.get(), 20);
  PwSetRenderSettings(0, 0, 200, 200);
  PwRaster* raster = PwRenderInkExact(ink.get());
  ASSERT_NE(raster, nullptr);
  int rows = 0;
  for (int y = 0; y < raster->height; ++y) rows += PwGetRasterPixel(raster, 200, y) ? 1 : 0;
  // 20 thousandths of an inch at 200 per inch are 4 pixels. Column 200 lies midway along the line.
  EXPECT_EQ(rows, 4);
  PwFreeRaster(raster);
  // Rendering clears the pen width on its duplicate, and the caller's ink must not show that.
  EXPECT_EQ(PwGetInkPenWidth(ink.get()), 20);
}

TEST(InkDrawing, RasterIsBoundedBeforeAllocation) {
  RenderSettingsGuard guard;
  EXPECT_EQ(PwCreateRaster(kMaxRasterSide + 1, 1, 96, 96), nullptr);
  // Each side is within its limit here, but the bytes are not: 2048 * 16384 is twice the maximum.
  EXPECT_EQ(PwCreateRaster(kMaxRasterSide, kMaxRasterSide, 96, 96), nullptr);
  EXPECT_EQ(PwCreateRaster(0, 5, 96, 96), nullptr);

  PwInkPtr ink(PwCreateInk(16000, 16000, 1, 1));  // 16000 inches square
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 16000, 16000, 1);
  // 16000 inches at 300 per inch would be 4,800,000 pixels a side, far over the side limit.
  PwSetRenderSettings(0, 0, 300, 300);
  EXPECT_EQ(PwRenderInkExact(ink.get()), nullptr);
  PwInkPtr small(PwCreateInk(5000, 5000, 100, 100));  // 50 inches: too large at 300 and 250
  PwAddInkPoint(small.get(), 0, 0, 0);
  PwAddInkPoint(small.get(), 4999, 4999, 1);
  EXPECT_EQ(PwRenderInkExact(small.get()), nullptr);
  PwRaster* fitted = PwRenderInkFit(small.get());
  ASSERT_NE(fitted, nullptr);
  // The steps are 300, 250 and 200. At 200 the 50 inches take 10000 pixels, or 12,500,000 bytes,
  // the first size under the limit.
  EXPECT_EQ(fitted->resolutionX, 200);
  EXPECT_EQ(fitted->width, 10000);
  PwFreeRaster(fitted);
}

TEST(InkDrawing, InkThatCannotBeEditedIsNotRendered) {
  PwInkPtr ink(PwCreateInk(100, 100, 96, 96));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 50, 50, 1);
  // Voiding makes the ink uneditable, so no raster comes back although it has points and a valid
  // size.
  PwVoidInk(ink.get());
  EXPECT_EQ(PwRenderInkExact(ink.get()), nullptr);
  EXPECT_EQ(PwRenderInkFit(nullptr), nullptr);
}

TEST(InkDrawing, PainterCanvasDrawsIntoAWindowImage) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  PwInkPtr ink = squareInk();
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter painter(&image);
    PwPainterCanvas canvas(painter);
    int32_t ux = 0, uy = 0;
    PwGetLogicalInch(&canvas, &ux, &uy);
    EXPECT_EQ(ux, image.logicalDpiX());
    EXPECT_EQ(uy, image.logicalDpiY());
    PwSetInkPenWidth(ink.get(), 30);
    // Red sits in the low byte here, while Qt's colour words keep blue there. Counting pure red
    // pixels therefore also shows that the canvas converts the order.
    PwSetInkPenColor(ink.get(), 0x0000FF);
    PwDrawInk(&canvas, ink.get(), 0, 0, 200, 100);
  }
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
  EXPECT_GT(red, 50);
}

TEST(InkDrawing, LogicalInchOfTheScreenAndOfASilentDevice) {
  int32_t x = 0, y = 0;
  PwGetLogicalInch(nullptr, &x, &y);
  EXPECT_EQ(x, 96);
  EXPECT_EQ(y, 96);
  // x still reports 96 here, yet both values are replaced once one of them is 0.
  RecordingCanvas silent(0);
  PwGetLogicalInch(&silent, &x, &y);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, -1000);
}

TEST(InkDrawing, Palette) {
  EXPECT_EQ(PwPaletteRed(6), 170);
  EXPECT_EQ(PwPaletteBlue(9), 255);
  // 16 is the first index behind the table and -1 the last one before it.
  EXPECT_EQ(PwPaletteGreen(16), 255);
  EXPECT_EQ(PwPaletteRed(-1), 255);
  EXPECT_EQ(PwPaletteGreen(0), 0);
}

}  // namespace
}  // namespace penware
