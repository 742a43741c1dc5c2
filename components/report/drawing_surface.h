#pragma once
// The report's drawing surface: text and filled rectangles that a program draws on top of the
// finished pages for one print. What is drawn since the last print goes onto every page of the
// next print (or onto the one page chosen with setPage) only, and is then cleared; the finished
// pages, the viewer and PDF export never show it. Positions are in twips from the top left of
// the printable area.
#include <string>

#include "components/report/display_list.h"
#include "components/report/font.h"
#include "components/report/text_metrics.h"
#include "components/report/units.h"

namespace report {

inline constexpr int kEveryPage = -1;

class DrawingSurface {
 public:
  // The page (from 0) that the drawing goes on in the next print, or kEveryPage (the default).
  int page() const { return page_; }
  void setPage(int index) { page_ = index < 0 ? kEveryPage : index; }

  // The one colour of text and rectangles.
  Color foreColor() const { return color_; }
  void setForeColor(Color c) { color_ = c & 0xFFFFFF; }
  const Font& font() const { return font_; }
  void setFont(Font font);
  void setFontSize(double points);

  // Text with its top left corner at x, y.
  void drawText(const std::string& text, Twips x, Twips y);
  // A rectangle filled with the colour.
  void fillRect(Twips x, Twips y, Twips width, Twips height);

  const DisplayList& items() const { return items_; }
  // Forgets the drawing and goes back to every page.
  void clear() {
    items_.clear();
    page_ = kEveryPage;
  }

 private:
  int page_ = kEveryPage;
  Color color_ = kBlack;
  Font font_;
  TextMetrics metrics_;
  DisplayList items_;
};

}  // namespace report
