/*
 * Moves drawn items and reads them back: translate() shifts the coordinates that an item's kind
 * has, and Page picks the text items out of its list. PageCollection checks the index and drops
 * its PDF rendering when a page is handed out for change.
 */
#include "components/report/display_list.h"

#include "platform/errors.h"

namespace report {

void translate(DisplayItem& item, Twips dx, Twips dy) {
  std::visit(
      [&](auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, TextItem>) {
          i.x += dx;
          i.y += dy;
          i.box.x += dx;
          i.box.y += dy;
        } else if constexpr (std::is_same_v<T, LineItem>) {
          i.x1 += dx;
          i.x2 += dx;
          i.y1 += dy;
          i.y2 += dy;
        } else {
          // A kind added to the variant lands here and must have a box, or this does not compile.
          i.box.x += dx;
          i.box.y += dy;
        }
      },
      item);
}

void translate(DisplayList& items, Twips dx, Twips dy) {
  if (dx == 0 && dy == 0) return;
  for (auto& item : items) translate(item, dx, dy);
}

// The pointers go into items_, so they hold only until items are added or removed.
std::vector<const TextItem*> Page::texts() const {
  std::vector<const TextItem*> out;
  for (const auto& item : items_)
    if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t);
  return out;
}

std::vector<const TextItem*> Page::textsOf(std::string_view source) const {
  std::vector<const TextItem*> out;
  for (const auto& item : items_)
    if (const auto* t = std::get_if<TextItem>(&item); t && t->source == source) out.push_back(t);
  return out;
}

const TextItem* Page::findText(std::string_view text) const {
  for (const auto& item : items_)
    if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return t;
  return nullptr;
}

std::string Page::plainText() const {
  std::string out;
  for (const auto* t : texts()) {
    if (!out.empty()) out += ' ';
    out += t->text;
  }
  return out;
}

const Page& PageCollection::at(int index) const {
  if (index < 0 || index >= count()) throw platform::Error::runtime(9, "Pages");
  return pages_[static_cast<size_t>(index)];
}

Page& PageCollection::at(int index) {
  if (index < 0 || index >= count()) throw platform::Error::runtime(9, "Pages");
  // The reset happens when the reference is handed out, not on a later write, so changes must be
  // made before rendering() is used again.
  rendering_.reset();
  return pages_[static_cast<size_t>(index)];
}

}  // namespace report
