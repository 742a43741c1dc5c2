#pragma once
// Measures and breaks text for layout. Sizes are in twips: a font of n points is set up n x 20
// pixels high, and the same QFont is later drawn on a twips-scaled painter, so layout and every
// output (screen, printer, PDF) agree. Fonts are kept per face and style.
#include <memory>
#include <string>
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
    Font spec;
    QFont font;
    QFontMetricsF metrics;
    Twips ascent;
    Twips lineSpacing;
  };

  const Face& face(const Font& font);
  Twips width(const Face& face, const QString& text) const;
  // The lines of `text` in a box `boxWidth` wide: broken at CR LF, LF or CR (a break at the very
  // end adds no empty line) and, with wordWrap, at blanks (a word wider than the box at any
  // character). An empty text gives no line.
  std::vector<QString> lines(const Face& face, const std::string& text, Twips boxWidth, bool wordWrap) const;

 private:
  std::vector<std::unique_ptr<Face>> faces_;
};

}  // namespace report
