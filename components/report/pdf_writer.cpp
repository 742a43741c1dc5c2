/*
 * Draws report pages as PDF, directly or by reuse. render makes one document with a painter held
 * open across its pages, and writePdf uses it to draw pages and overlay together.
 * PdfRendering::documents instead draws the pages once and the overlays apart from them, reads
 * that PDF back as a pdf::Document and composes each requested document from it. The drawings and
 * page sizes stay in the PdfRendering, which its PageCollection holds, so later calls draw only
 * overlays.
 */
#include "components/report/pdf_writer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <map>

#include "components/report/painter_renderer.h"
#include "platform/errors.h"

namespace report {
namespace {

// ExactMatch keeps the given size instead of taking a standard one near it. Dividing as double
// keeps parts of a point: 4325 twips are 216.25.
QPageSize pageSizeOf(Twips width, Twips height) {
  return QPageSize(QSizeF(width / double(kTwipsPerPoint), height / double(kTwipsPerPoint)),
                   QPageSize::Point, QString(), QPageSize::ExactMatch);
}

// One document of `count` pages, page i at `sizeOf(i)`, each drawn by `draw(i, renderer)`.
void render(QIODevice& out, int count, const std::function<std::pair<Twips, Twips>(int)>& sizeOf,
            const std::function<void(int, QPainter&, PainterRenderer&)>& draw,
            const std::string& title) {
  if (count == 0) throw platform::Error(5, "PDF", "There are no pages to write");
  QPdfWriter writer(&out);
  writer.setResolution(kTwipsPerInch);  // device units are twips
  writer.setCreator(QStringLiteral("Brightmoor report"));
  if (!title.empty()) writer.setTitle(QString::fromStdString(title));
  auto [width, height] = sizeOf(0);
  // The layout has to be set before begin, which opens the first page. Without margins the
  // painter's origin is the corner of the paper.
  writer.setPageLayout(
      QPageLayout(pageSizeOf(width, height), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  if (!painter.begin(&writer)) throw platform::Error::runtime(75, "PDF");
  PainterRenderer renderer(painter);
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      std::tie(width, height) = sizeOf(i);
      writer.setPageSize(pageSizeOf(width, height));
      writer.newPage();
    }
    draw(i, painter, renderer);
  }
  if (!painter.end()) throw platform::Error::runtime(75, "PDF");
}

// A negative page means every page; otherwise it counts from 0. drawOverlay relies on this test,
// as it uses the items unchecked.
bool overlaid(const Overlay& overlay, int page) {
  return overlay.items && !overlay.items->empty() && (overlay.page < 0 || overlay.page == page);
}

void drawOverlay(const Overlay& overlay, QPainter& painter, PainterRenderer& renderer) {
  painter.save();
  painter.translate(overlay.originX, overlay.originY);
  renderer.renderItems(*overlay.items);
  painter.restore();
}

}  // namespace

void writePdf(QIODevice& out, const PageCollection& pages, const Overlay& overlay,
              const std::string& title) {
  render(
      out, pages.count(),
      [&](int i) { return std::make_pair(pages.at(i).width(), pages.at(i).height()); },
      [&](int i, QPainter& painter, PainterRenderer& renderer) {
        renderer.renderItems(pages.at(i).items());
        if (overlaid(overlay, i)) drawOverlay(overlay, painter, renderer);
      },
      title);
}

std::vector<QByteArray> PdfRendering::documents(const PageCollection& pages,
                                                const std::vector<PdfRequest>& requests) {
  if (pages.count() == 0) throw platform::Error(5, "PDF", "There are no pages to write");
  const bool first = drawings_.empty();
  if (first)
    for (const Page& page : pages) sizes_.emplace_back(page.width(), page.height());
  const int count = static_cast<int>(sizes_.size());

  // Each request's overlay once per paper size it goes on (its place on the paper is measured
  // from the top, so a page of another height needs a drawing of its own).
  struct OverlayPage {
    const Overlay* overlay;
    std::pair<Twips, Twips> size;
  };
  std::vector<OverlayPage> overlayPages;
  std::vector<std::map<std::pair<Twips, Twips>, int>> pageOf(requests.size());
  // try_emplace succeeds at the first page of a size and stores the index that the new entry is
  // about to get. With letter, letter and narrow pages, an overlay for every page gives entries 0
  // and 1, and the next request starts at 2.
  for (size_t r = 0; r < requests.size(); ++r)
    for (int i = 0; i < count; ++i)
      if (overlaid(requests[r].overlay, i) &&
          pageOf[r].try_emplace(sizes_[i], static_cast<int>(overlayPages.size())).second)
        overlayPages.push_back({&requests[r].overlay, sizes_[i]});

  // One drawing: the pages (the first time) and then the overlay pages.
  const int base = first ? count : 0;
  if (first || !overlayPages.empty()) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render(
        buffer, base + static_cast<int>(overlayPages.size()),
        [&](int i) {
          return i < base ? sizes_[static_cast<size_t>(i)]
                          : overlayPages[static_cast<size_t>(i - base)].size;
        },
        [&](int i, QPainter& painter, PainterRenderer& renderer) {
          if (i < base)
            renderer.renderItems(pages.at(i).items());
          else
            drawOverlay(*overlayPages[static_cast<size_t>(i - base)].overlay, painter, renderer);
        },
        {});
    drawings_.push_back(std::make_unique<pdf::Document>(bytes.toStdString()));
    if (drawings_.back()->pages().size() != static_cast<size_t>(base) + overlayPages.size())
      throw platform::Error(5, "PDF", "The drawn PDF has another number of pages");
  }
  // The pages are in the first drawing and this call's overlays in the last; on the first call the
  // two are the same. When no page is overlaid, overlayDrawing goes unused.
  const pdf::Document* pagesDrawing = drawings_.front().get();
  const pdf::Document* overlayDrawing = drawings_.back().get();

  std::vector<QByteArray> out;
  for (size_t r = 0; r < requests.size(); ++r) {
    std::vector<pdf::ComposedPage> composed;
    for (int i = 0; i < count; ++i) {
      pdf::ComposedPage page{{pagesDrawing, i}};
      // In a first call with three pages, overlay entry 1 is page 4 of the drawing; in a later
      // call base is 0 and it is page 1. The overlay is the second layer, so it lies on top.
      if (overlaid(requests[r].overlay, i))
        page.push_back({overlayDrawing, base + pageOf[r].at(sizes_[static_cast<size_t>(i)])});
      composed.push_back(std::move(page));
    }
    out.push_back(QByteArray::fromStdString(pdf::compose(composed, requests[r].title)));
  }
  return out;
}

QByteArray PdfRendering::document(const PageCollection& pages, const std::string& title,
                                  const Overlay& overlay) {
  return documents(pages, {PdfRequest{title, overlay}}).front();
}

// Made at first use and then kept, so that further documents find the earlier drawings.
PdfRendering& PageCollection::rendering() const {
  if (!rendering_) rendering_ = std::make_shared<PdfRendering>();
  return *rendering_;
}

}  // namespace report
