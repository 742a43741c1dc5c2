#pragma once
// The one renderer of display lists: draws pages onto any QPainter (screen, PDF, printer)
// whose coordinates are twips.
#include <QPainter>

#include "components/report/display_list.h"

namespace report {

class PainterRenderer {
 public:
  explicit PainterRenderer(QPainter& painter) : painter_(painter) {}
  // The page's paper in white, then its items.
  void renderPage(const Page& page);
  void renderItems(const DisplayList& items);

 private:
  QPainter& painter_;
};

// Scales a painter whose device has `dpiX` x `dpiY` dots per inch to twips.
void scaleToTwips(QPainter& painter, double dpiX, double dpiY);

}  // namespace report
