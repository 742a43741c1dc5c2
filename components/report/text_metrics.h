#pragma once
// Measures and breaks text for layout. Sizes are in twips: a font of n points is set up n x 20
// pixels high, and the same QFont is later drawn on a twips-scaled painter, so layout and every
// output (screen, printer, PDF) agree. Fonts are kept per face and style, and the widths of texts
// measured recently are kept per face (page headers repeat the same texts on every page).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include "components/report/font.h"
#include "components/report/units.h"

namespace report {

class TextMetrics {
 public:
  struct Face {
    Font requested;
    QFont font;
    QFontMetricsF metrics;
    Twips ascent;
    Twips lineSpacing;
    std::unordered_map<QString, Twips> widths;
  };
  struct Line {
    QString text;
    Twips width;
    bool whole;  // the line is the whole text, unchanged
  };

  // Raises std::logic_error when there is no application object (fonts need one).
  Face& face(const Font& font);
  Twips width(Face& face, const QString& text) const;
  // The lines of `text` in a box `boxWidth` wide: broken at CR LF, LF or CR (a break at the very
  // end adds no empty line) and, with wordWrap, at blanks (a word wider than the box at any
  // character). An empty text gives no line.
  std::vector<Line> lines(Face& face, const std::string& text, Twips boxWidth, bool wordWrap) const;

 private:
  std::vector<std::unique_ptr<Face>> faces_;
};

}  // namespace report
