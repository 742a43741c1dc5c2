#pragma once
// Writes pages as a PDF document: each page at its own paper size (rounded to whole points),
// drawn by the painter renderer, optionally with an overlay drawn on top of every page or of one.
#include <QIODevice>

#include "components/report/display_list.h"

namespace report {

struct Overlay {
  const DisplayList* items = nullptr;  // in twips from the overlay origin
  Twips originX = 0;
  Twips originY = 0;
  int page = -1;  // the one page (from 0) it goes on; -1 every page
};

// Raises platform::Error 5 when there are no pages, 75 when the device cannot be written.
void writePdf(QIODevice& out, const PageCollection& pages, const Overlay& overlay = {});

}  // namespace report
