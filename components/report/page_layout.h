#pragma once
// Pagination: places laid-out section instances one below the other on pages of the report's
// paper, keeps room for the page footer at the bottom, and fills page numbers as pages start and
// page counts once the last page is known.
#include <vector>

#include "components/report/display_list.h"
#include "components/report/page_setup.h"
#include "components/report/section_layout.h"

namespace report {

class PageLayout {
 public:
  explicit PageLayout(const PageSetup& setup);

  // Starts a new page (the first call starts page 1) with `background` drawn first.
  void newPage(const DisplayList& background);
  int pageNumber() const { return static_cast<int>(pages_.size()); }
  // Keeps `height` at the bottom of the current page for its page footer.
  void reserveFooter(Twips height) { footerReserve_ = height; }
  // Whether a block of this height fits below what the page holds. A page that holds nothing
  // but its headers takes any block, so an oversized block cannot start an endless run of pages.
  bool fits(Twips height) const;
  // Places a block at the current position and moves below it; `body` blocks (detail, report
  // footer) mark the page as holding content.
  void place(SectionBlock block, bool body);
  // Places the page footer at the bottom of the printable area.
  void placeFooter(SectionBlock block);
  // The finished pages, page counts filled in.
  PageCollection finish();

 private:
  void fillPageValues(SectionBlock& block);

  PageSetup setup_;
  std::vector<Page> pages_;
  struct PendingCount {
    size_t page;
    size_t item;
    Alignment alignment;
  };
  std::vector<PendingCount> counts_;
  Twips y_ = 0;
  Twips footerReserve_ = 0;
  bool hasBody_ = false;
};

}  // namespace report
