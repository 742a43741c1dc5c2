/*
 * Turns drawing calls into display items: text becomes one TextItem per line and a rectangle one
 * filled RectItem, in the colour and font current at the call.
 */
#include "components/report/drawing_surface.h"

#include "platform/errors.h"

namespace report {

void DrawingSurface::setFont(Font font) {
  // The comparison is negated so that NaN, which is not greater than 0 either, is refused too.
  if (!(font.size > 0) || font.size > 1000) throw platform::Error::runtime(380, "Canvas");
  font_ = std::move(font);
}

void DrawingSurface::setFontSize(double points) {
  // Changing a copy leaves font_ as it was when the size is refused.
  Font f = font_;
  f.size = points;
  setFont(std::move(f));
}

void DrawingSurface::drawText(const std::string& text, Twips x, Twips y) {
  auto& face = metrics_.face(font_);
  Twips lineY = y;
  for (const auto& line : metrics_.lines(face, text, 0, false)) {
    TextItem t;
    t.x = x;
    t.y = lineY;
    t.width = line.width;
    t.ascent = face.ascent;
    t.box = Rect{x, lineY, t.width, face.lineSpacing};
    t.text = line.text.toStdString();
    t.font = face.font;
    t.color = color_;
    t.source = "canvas";
    items_.push_back(std::move(t));
    lineY += face.lineSpacing;
  }
}

void DrawingSurface::fillRect(Twips x, Twips y, Twips width, Twips height) {
  if (width <= 0 || height <= 0) return;
  RectItem r;
  r.box = Rect{x, y, width, height};
  r.fill = color_;
  r.source = "canvas";
  items_.push_back(std::move(r));
}

}  // namespace report
