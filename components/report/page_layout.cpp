/*
 * Fills pages from top to bottom: newPage() must come first, then place() moves each block from
 * its own origin to y_ and advances y_, while placeFooter() leaves y_ alone. Page numbers are set
 * at placing; page counts wait in counts_ until finish() knows the total.
 */
#include "components/report/page_layout.h"

#include <string>

namespace report {

PageLayout::PageLayout(const PageSetup& setup) : setup_(setup) {}

void PageLayout::newPage(const DisplayList& background) {
  pages_.emplace_back(setup_.paperWidth, setup_.paperHeight);
  pages_.back().items() = background;
  y_ = setup_.topMargin;
  footerReserve_ = 0;
  hasBody_ = false;
}

bool PageLayout::fits(Twips height) const {
  if (!hasBody_) return true;
  // On the default paper with a footer of 600 the limit is 15840 - 360 - 600 = 14880, so at y_
  // 14580 a block of 300 just fits.
  return y_ + height <= setup_.paperHeight - setup_.bottomMargin - footerReserve_;
}

void PageLayout::fillPageValues(SectionBlock& block) {
  for (const auto& slot : block.pageValues) {
    auto& item = std::get<TextItem>(block.items[slot.item]);
    if (slot.value == PageValue::PageNumber) {
      setItemText(item, std::to_string(pageNumber()), slot.alignment);
    } else {
      // The block's items are appended after this call, so the index is the page's present item
      // count plus the slot's own: 5 items and slot 2 give 7.
      counts_.push_back(
          {pages_.size() - 1, pages_.back().items().size() + slot.item, slot.alignment});
    }
  }
}

void PageLayout::place(SectionBlock block, bool body) {
  translate(block.items, setup_.leftMargin, y_);
  fillPageValues(block);
  auto& items = pages_.back().items();
  items.insert(items.end(), std::make_move_iterator(block.items.begin()),
               std::make_move_iterator(block.items.end()));
  y_ += block.height;
  if (body) hasBody_ = true;
}

void PageLayout::placeFooter(SectionBlock block) {
  translate(block.items, setup_.leftMargin,
            setup_.paperHeight - setup_.bottomMargin - block.height);
  fillPageValues(block);
  auto& items = pages_.back().items();
  items.insert(items.end(), std::make_move_iterator(block.items.begin()),
               std::make_move_iterator(block.items.end()));
}

PageCollection PageLayout::finish() {
  const std::string total = std::to_string(pages_.size());
  for (const auto& c : counts_)
    setItemText(std::get<TextItem>(pages_[c.page].items()[c.item]), total, c.alignment);
  counts_.clear();
  PageCollection out;
  for (auto& p : pages_) out.add(std::move(p));
  pages_.clear();
  return out;
}

}  // namespace report
