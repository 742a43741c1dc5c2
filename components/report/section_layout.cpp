/*
 * Turns one section and the current data values into a block of drawing items, positioned relative
 * to the section's top left corner. It works in three passes: measure the text of visible
 * controls, push down what lies below grown ones, then emit items in stored order. Page numbers
 * and counts are not known yet, so their items stay empty and are listed in the block, and
 * setItemText can fill such an item later. The section itself is not changed; growth only shows in
 * the block's height.
 */
#include "components/report/section_layout.h"

#include <algorithm>
#include <cmath>

#include "components/report/output_format.h"

namespace report {
namespace {

bool isText(const Control& c) {
  return c.kind() == ControlKind::Label || c.kind() == ControlKind::Field;
}

// For a box at 1000 that is 4000 wide and text 600 wide, Right gives 1000 + 4000 - 600 = 4400 and
// Center gives 2700.
Twips alignedX(const Rect& box, Twips width, Alignment alignment) {
  switch (alignment) {
    case Alignment::Right: return box.x + box.w - width;
    case Alignment::Center: return box.x + (box.w - width) / 2;
    case Alignment::Left: break;
  }
  return box.x;
}

// What a text control shows now.
std::string shownText(const Control& c, const DataFields& fields) {
  if (c.kind() == ControlKind::Label) return c.caption();
  // The result is null when the field is unbound or names no data field; the control's own text is
  // then shown.
  const std::string* bound = c.dataField().empty() ? nullptr : fields.find(c.dataField());
  const std::string& text = bound ? *bound : c.text();
  return c.outputFormat().empty() ? text : applyOutputFormat(text, c.outputFormat());
}

struct Placed {
  const Control* control = nullptr;
  std::vector<TextMetrics::Line> lines;
  std::string text;
  TextMetrics::Face* face = nullptr;
  Twips growth = 0;  // extra height of the control itself
  Twips shift = 0;   // how far growing controls above pushed it down
};

}  // namespace

// The reference holds only until the next call, since a miss with more than 256 entries stored
// empties the whole cache.
const Barcode& SectionLayout::barcode(const std::string& value) {
  auto it = barcodes_.find(value);
  if (it == barcodes_.end()) {
    if (barcodes_.size() > 256) barcodes_.clear();
    it = barcodes_.emplace(value, Barcode(value)).first;
  }
  return it->second;
}

// The item's font and box must be set beforehand: the width is measured with the font, and the
// position follows from both.
void setItemText(TextItem& item, const std::string& text, Alignment alignment) {
  item.text = text;
  item.width = static_cast<Twips>(
      std::ceil(QFontMetricsF(item.font).horizontalAdvance(QString::fromStdString(text))));
  item.x = alignedX(item.box, item.width, alignment);
}

SectionBlock SectionLayout::layout(const Section& section, const DataFields& fields) {
  SectionBlock block;
  block.height = section.height();
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(section.count()));
  bool anyGrowth = false;
  for (int i = 0; i < section.count(); ++i) {
    const Control& c = section.control(i);
    if (!c.visible()) continue;
    Placed p;
    p.control = &c;
    if (isText(c)) {
      p.face = &metrics_.face(c.font());
      if (c.pageValue() == PageValue::None) {
        p.text = shownText(c, fields);
        p.lines = metrics_.lines(*p.face, p.text, c.width(), c.wordWrap());
        const Twips needed = static_cast<Twips>(p.lines.size()) * p.face->lineSpacing;
        // Only text of several lines can grow or be cut; a single line taller than its box is left
        // as it is. Five lines of 240 in a box of 270 grow by 1200 - 270 = 930.
        if (p.lines.size() > 1 && needed > c.height()) {
          if (c.canGrow()) {
            p.growth = needed - c.height();
            anyGrowth = true;
          } else {
            // Lines that start below the box are not shown.
            size_t fit = std::max<size_t>(
                1,
                static_cast<size_t>((c.height() + p.face->lineSpacing - 1) / p.face->lineSpacing));
            // The division rounds up and never goes below one. A box of 270 with a spacing of 240
            // keeps (270 + 239) / 240 = 2 lines.
            if (p.lines.size() > fit) p.lines.resize(fit);
          }
        }
      }
    }
    placed.push_back(std::move(p));
  }

  if (anyGrowth) {
    // A control that grows pushes down every control that starts at or below its bottom edge.
    std::vector<Placed*> byTop;
    // These pointers refer into placed, so nothing may be added to it from here on.
    for (auto& p : placed) byTop.push_back(&p);
    // Going from top to bottom means the shift of each control above is final before it is read.
    std::stable_sort(byTop.begin(), byTop.end(), [](const Placed* a, const Placed* b) {
      return a->control->top() < b->control->top();
    });
    Twips extra = 0;
    for (size_t i = 0; i < byTop.size(); ++i) {
      Placed& c = *byTop[i];
      // The largest push wins, not the sum: two controls side by side growing by 100 and 300 move
      // what is below by 300. Stacked growth does add up, because g.shift already carries what
      // came from above.
      for (size_t j = 0; j < i; ++j) {
        const Placed& g = *byTop[j];
        if ((g.growth > 0 || g.shift > 0) &&
            g.control->top() + g.control->height() <= c.control->top())
          c.shift = std::max(c.shift, g.shift + g.growth);
      }
      extra = std::max(extra, c.shift + c.growth);
    }
    block.height += extra;
  }

  for (Placed& p : placed) {
    const Control& c = *p.control;
    const Rect box{c.left(), c.top() + p.shift, c.width(), c.height() + p.growth};
    // The background goes in before the content so that it is drawn beneath it. Shapes are left
    // out because they carry their own fill.
    if (c.backStyle() == BackStyle::Normal && c.kind() != ControlKind::Line &&
        c.kind() != ControlKind::Shape) {
      RectItem back;
      back.box = box;
      back.fill = c.backColor();
      back.source = c.name();
      block.items.push_back(std::move(back));
    }
    switch (c.kind()) {
      case ControlKind::Label:
      case ControlKind::Field: {
        if (c.pageValue() != PageValue::None) {
          TextItem t;
          t.box = box;
          t.x = box.x;
          t.y = box.y;
          t.ascent = p.face->ascent;
          t.font = p.face->font;
          t.color = c.foreColor();
          t.source = c.name();
          // The size before the push is the index the item is about to get. Inserting anything
          // ahead of it later would break the link.
          block.pageValues.push_back({block.items.size(), c.pageValue(), c.alignment()});
          block.items.push_back(std::move(t));
          break;
        }
        Twips y = box.y;
        for (const auto& line : p.lines) {
          TextItem t;
          t.width = line.width;
          t.x = alignedX(box, t.width, c.alignment());
          t.y = y;
          t.ascent = p.face->ascent;
          t.box = box;
          // Moving empties p.text, so it must not be read after this point.
          t.text = line.whole ? std::move(p.text) : line.text.toStdString();
          t.font = p.face->font;
          t.color = c.foreColor();
          t.source = c.name();
          block.items.push_back(std::move(t));
          y += p.face->lineSpacing;
        }
        break;
      }
      case ControlKind::Image: {
        auto where = placePicture(c.picture(), box, c.sizeMode(), c.pictureAlignment());
        // Without a visible part there is no image item, but a background added above stays.
        if (where.empty()) break;
        ImageItem img;
        img.box = where.dest;
        img.image = c.picture().part(where.source);
        img.source = c.name();
        block.items.push_back(std::move(img));
        break;
      }
      case ControlKind::Line: {
        LineItem l;
        l.x1 = c.x1();
        // Both ends get the same shift, so the line keeps its slope and length.
        l.y1 = c.y1() + p.shift;
        l.x2 = c.x2();
        l.y2 = c.y2() + p.shift;
        l.color = c.foreColor();
        l.weight = c.lineWeight();
        l.source = c.name();
        block.items.push_back(std::move(l));
        break;
      }
      case ControlKind::Shape: {
        RectItem r;
        r.box = box;
        if (c.backStyle() == BackStyle::Normal) r.fill = c.backColor();
        r.border = c.foreColor();
        r.weight = c.lineWeight();
        r.style = c.shapeStyle();
        r.source = c.name();
        block.items.push_back(std::move(r));
        break;
      }
      case ControlKind::Barcode: {
        // The bars come from the control's own text; a bound data field is not looked up here.
        for (const Rect& bar : barcode(c.text()).layout(box)) {
          RectItem r;
          r.box = bar;
          r.fill = c.foreColor();
          r.source = c.name();
          block.items.push_back(std::move(r));
        }
        break;
      }
    }
  }
  return block;
}

}  // namespace report
