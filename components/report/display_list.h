#pragma once
// Finished pages as display lists: what is drawn where, in twips from the paper's top left
// corner, in drawing order. The renderer draws them; tests read them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QFont>
#include <QImage>

#include "components/report/control.h"
#include "components/report/units.h"

namespace report {

// One line of text. The baseline is at y + ascent; box is the control's (grown) box.
struct TextItem {
  Twips x = 0;
  Twips y = 0;
  Twips width = 0;
  Twips ascent = 0;
  Rect box;
  std::string text;
  QFont font;
  Color color = kBlack;
  std::string source;  // the control it came from
};

struct ImageItem {
  Rect box;  // destination
  QImage image;
  std::string source;  // the control, or "watermark"
};

struct LineItem {
  Twips x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = kBlack;
  Twips weight = 15;
  std::string source;
};

struct RectItem {
  Rect box;
  std::optional<Color> fill;
  std::optional<Color> border;
  Twips weight = 15;
  ShapeStyle style = ShapeStyle::Rectangle;
  std::string source;
};

using DisplayItem = std::variant<TextItem, ImageItem, LineItem, RectItem>;
using DisplayList = std::vector<DisplayItem>;

// Moves items by dx, dy twips.
void translate(DisplayList& items, Twips dx, Twips dy);
void translate(DisplayItem& item, Twips dx, Twips dy);

class Page {
 public:
  Page(Twips width, Twips height) : width_(width), height_(height) {}
  Twips width() const { return width_; }
  Twips height() const { return height_; }
  const DisplayList& items() const { return items_; }
  DisplayList& items() { return items_; }

  // The text items in drawing order, and those of one control.
  std::vector<const TextItem*> texts() const;
  std::vector<const TextItem*> textsOf(std::string_view source) const;
  // The first text item with exactly this text, or nullptr.
  const TextItem* findText(std::string_view text) const;
  // All texts joined by blanks, in drawing order (for quick checks).
  std::string plainText() const;

 private:
  Twips width_;
  Twips height_;
  DisplayList items_;
};

class PdfRendering;

// The finished pages of a report (or of a viewer): a count and pages by position from 0.
class PageCollection {
 public:
  int count() const { return static_cast<int>(pages_.size()); }
  const Page& at(int index) const;  // platform::Error 9 out of range
  Page& at(int index);              // forgets the rendering: the page may change
  void add(Page page) {
    pages_.push_back(std::move(page));
    rendering_.reset();
  }
  void clear() {
    pages_.clear();
    rendering_.reset();
  }
  auto begin() const { return pages_.begin(); }
  auto end() const { return pages_.end(); }

  // The pages drawn as PDF (pdf_writer.h): drawn at the first use and kept until the pages
  // change, so the copies and the export of one run draw them once.
  PdfRendering& rendering() const;

 private:
  std::vector<Page> pages_;
  mutable std::shared_ptr<PdfRendering> rendering_;
};

}  // namespace report
