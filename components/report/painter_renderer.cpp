/*
 * Draws a display list in its order, later items over earlier ones, on a painter whose pen, font
 * and brush are shared state. Text sets its font and pen only when they differ from the last ones,
 * so a branch that changes the pen must reset textPen.
 */
#include "components/report/painter_renderer.h"

#include <optional>

#include <QPen>

namespace report {

void scaleToTwips(QPainter& painter, double dpiX, double dpiY) {
  // At 144 dots per inch the factor is 144 / 1440 = 0.1, so a line of 15 twips becomes 1.5 dots
  // wide.
  painter.scale(dpiX / kTwipsPerInch, dpiY / kTwipsPerInch);
}

void PainterRenderer::renderPage(const Page& page) {
  painter_.fillRect(QRectF(0, 0, page.width(), page.height()), Qt::white);
  renderItems(page.items());
}

void PainterRenderer::renderItems(const DisplayList& items) {
  QPainter& p = painter_;
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setBrush(Qt::NoBrush);
  std::optional<Color> textPen;  // the colour of the pen set for text, when one is set
  // Points into the list, which must not change while it is drawn.
  const QFont* lastFont = nullptr;
  for (const auto& item : items) {
    if (const auto* t = std::get_if<TextItem>(&item)) {
      if (t->text.empty()) continue;
      if (!lastFont || !(*lastFont == t->font)) {
        p.setFont(t->font);
        lastFont = &t->font;
      }
      // An empty optional differs from any colour, so the pen is set again after a line or a
      // shape.
      if (textPen != t->color) {
        p.setPen(toQColor(t->color));
        textPen = t->color;
      }
      p.drawText(QPointF(t->x, t->y + t->ascent), QString::fromStdString(t->text));
    } else if (const auto* l = std::get_if<LineItem>(&item)) {
      p.setPen(QPen(toQColor(l->color), l->weight, Qt::SolidLine, Qt::FlatCap));
      textPen.reset();
      p.drawLine(QPointF(l->x1, l->y1), QPointF(l->x2, l->y2));
    } else if (const auto* r = std::get_if<RectItem>(&item)) {
      QRectF box(r->box.x, r->box.y, r->box.w, r->box.h);
      // fillRect() uses neither the pen nor the set brush, so textPen stays valid on this path.
      if (r->style == ShapeStyle::Rectangle && !r->border) {
        if (r->fill) p.fillRect(box, toQColor(*r->fill));
        continue;
      }
      p.setBrush(r->fill ? QBrush(toQColor(*r->fill)) : QBrush(Qt::NoBrush));
      if (r->border) {
        // The border runs inside the box.
        const double half = r->weight / 2.0;
        // A stroke is centred on its path: at weight 15 each edge moves in by 7.5.
        box.adjust(half, half, -half, -half);
        p.setPen(
            QPen(toQColor(*r->border), r->weight, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      } else {
        p.setPen(Qt::NoPen);
      }
      textPen.reset();
      switch (r->style) {
        case ShapeStyle::Rectangle: p.drawRect(box); break;
        case ShapeStyle::Ellipse: p.drawEllipse(box); break;
        case ShapeStyle::RoundRect: p.drawRoundedRect(box, 15, 15, Qt::RelativeSize); break;
      }
      p.setBrush(Qt::NoBrush);
    } else if (const auto* i = std::get_if<ImageItem>(&item)) {
      if (!i->image.isNull()) p.drawImage(QRectF(i->box.x, i->box.y, i->box.w, i->box.h), i->image);
    }
  }
}

}  // namespace report
