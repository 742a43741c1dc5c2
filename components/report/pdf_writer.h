#pragma once
// Writes pages as a PDF document: each page at its own paper size (rounded to whole points),
// drawn by the painter renderer, optionally with an overlay drawn on top of every page or of one.
#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/report/display_list.h"
#include "components/report/pdf_objects.h"

namespace report {

struct Overlay {
  const DisplayList* items = nullptr;  // in twips from the overlay origin
  Twips originX = 0;
  Twips originY = 0;
  int page = -1;  // the one page (from 0) it goes on; -1 every page
};

// Draws the pages (and the overlay) into one document titled `title`. Raises platform::Error 5
// when there are no pages, 75 when the device cannot be written.
void writePdf(QIODevice& out, const PageCollection& pages, const Overlay& overlay = {},
              const std::string& title = {});

// A document to make of the pages: its title and the overlay drawn over them.
struct PdfRequest {
  std::string title;
  Overlay overlay;
};

// The pages drawn once as PDF, kept with the pages (PageCollection::rendering). Every document
// made of them (each printed copy with its overlay, the export) reuses that drawing: only
// overlays are drawn anew, all of one call together (with the pages, when they are drawn
// first), on pages of their own that are laid over the pages they go on. What a reader shows
// is what writePdf draws.
class PdfRendering {
 public:
  // One document per request, from `pages` (the collection this rendering belongs to).
  // platform::Error 5 without pages.
  std::vector<QByteArray> documents(const PageCollection& pages,
                                    const std::vector<PdfRequest>& requests);
  QByteArray document(const PageCollection& pages, const std::string& title,
                      const Overlay& overlay = {});

 private:
  std::vector<std::pair<Twips, Twips>> sizes_;
  // The first drawing holds the pages first; every drawing lives as long as the rendering.
  std::vector<std::unique_ptr<pdf::Document>> drawings_;
};

}  // namespace report
