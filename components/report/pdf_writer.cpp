#include "components/report/pdf_writer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "components/report/painter_renderer.h"
#include "platform/errors.h"

namespace report {
namespace {

QPageSize pageSizeOf(const Page& page) {
  return QPageSize(
      QSizeF(page.width() / double(kTwipsPerPoint), page.height() / double(kTwipsPerPoint)),
      QPageSize::Point, QString(), QPageSize::ExactMatch);
}

}  // namespace

void writePdf(QIODevice& out, const PageCollection& pages, const Overlay& overlay) {
  if (pages.count() == 0) throw platform::Error(5, "PDF", "There are no pages to write");
  QPdfWriter writer(&out);
  writer.setResolution(kTwipsPerInch);  // device units are twips
  writer.setCreator(QStringLiteral("Brightmoor report"));
  writer.setPageLayout(
      QPageLayout(pageSizeOf(pages.at(0)), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  if (!painter.begin(&writer)) throw platform::Error::runtime(75, "PDF");
  PainterRenderer renderer(painter);
  bool first = true;
  int index = 0;
  for (const Page& page : pages) {
    if (!first) {
      writer.setPageSize(pageSizeOf(page));
      writer.newPage();
    }
    first = false;
    renderer.renderItems(page.items());
    const bool overlaid = overlay.page < 0 || overlay.page == index;
    ++index;
    if (overlaid && overlay.items && !overlay.items->empty()) {
      painter.save();
      painter.translate(overlay.originX, overlay.originY);
      renderer.renderItems(*overlay.items);
      painter.restore();
    }
  }
  if (!painter.end()) throw platform::Error::runtime(75, "PDF");
}

}  // namespace report
