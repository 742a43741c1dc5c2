/*
 * Draws ink through a QPainter it only references, in that painter's logical coordinates. Each
 * push saves the current pen before replacing it and a pop restores the latest, so balanced calls
 * hand the painter back its own pen. Polylines use the current pen; fills bring their own colour.
 */
#include "pinpad/penware/ink/painter_canvas.h"

#include <QPaintDevice>
#include <QPoint>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace penware {

namespace {

// Red sits in the low byte, so 0x0000FF is pure red; the top byte is ignored.
QColor rgb(int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

void PwPainterCanvas::logicalInch(int32_t* x, int32_t* y) {
  const QPaintDevice* device = painter_.device();
  const int dpiX = device ? device->logicalDpiX() : 0;
  const int dpiY = device ? device->logicalDpiY() : 0;
  if (dpiX <= 0 || dpiY <= 0) {
    if (x) *x = 0;
    if (y) *y = 0;
    return;
  }
  // One device inch on each axis, turned into logical units.
  bool invertible = false;
  const QTransform toLogical = painter_.combinedTransform().inverted(&invertible);
  if (!invertible) {
    if (x) *x = 0;
    if (y) *y = 0;
    return;
  }
  // Subtracting the mapped origin cancels translation, leaving scale: 96 dpi under a 2x transform
  // gives 48.
  const QPointF origin = toLogical.map(QPointF(0, 0));
  const QPointF inch = toLogical.map(QPointF(dpiX, dpiY));
  if (x) *x = static_cast<int32_t>(std::lround(inch.x() - origin.x()));
  if (y) *y = static_cast<int32_t>(std::lround(inch.y() - origin.y()));
}

void PwPainterCanvas::pushPen(int32_t width, int32_t color) {
  saved_.push_back(painter_.pen());
  QPen pen(rgb(color));
  // Qt draws a width of 0 one pixel wide under any transform.
  pen.setWidth(std::max<int32_t>(width, 0));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_.setPen(pen);
}

void PwPainterCanvas::popPen() {
  if (saved_.empty()) return;
  painter_.setPen(saved_.back());
  saved_.pop_back();
}

void PwPainterCanvas::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t color) {
  // QRect includes both corners, so left 2 and right 5 fill four columns; swapped corners are
  // sorted first.
  const QRect box(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right), std::max(top, bottom)));
  painter_.fillRect(box, rgb(color));
}

void PwPainterCanvas::polyline(const PwDevicePoint* points, size_t n) {
  if (!points || n < 2) return;
  QPolygon polygon;
  polygon.reserve(static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) polygon.append(QPoint(points[i].x, points[i].y));
  painter_.drawPolyline(polygon);
}

}  // namespace penware
