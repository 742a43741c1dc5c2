#include "components/report/text_metrics.h"

#include <QGuiApplication>
#include <cmath>
#include <stdexcept>

namespace report {
namespace {

QString withoutTrailingBlanks(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

}  // namespace

const TextMetrics::Face& TextMetrics::face(const Font& spec) {
  for (const auto& f : faces_)
    if (f->spec == spec) return *f;
  // Fonts need the application object; without one Qt would crash.
  if (!QGuiApplication::instance()) throw std::logic_error("the report engine needs a QApplication");
  QFont font(QString::fromStdString(spec.name));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * kTwipsPerPoint))));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeout);
  // Unhinted outlines: the same advances at every resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  QFontMetricsF metrics(font);
  auto f = std::unique_ptr<Face>(new Face{spec, font, metrics, static_cast<Twips>(std::lround(metrics.ascent())),
                                          static_cast<Twips>(std::lround(metrics.lineSpacing()))});
  faces_.push_back(std::move(f));
  return *faces_.back();
}

Twips TextMetrics::width(const Face& face, const QString& text) const {
  return static_cast<Twips>(std::ceil(face.metrics.horizontalAdvance(text)));
}

std::vector<QString> TextMetrics::lines(const Face& face, const std::string& text, Twips boxWidth, bool wordWrap) const {
  std::vector<QString> out;
  if (text.empty()) return out;
  QString all = QString::fromStdString(text);
  all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (all.endsWith(QLatin1Char('\n'))) all.chop(1);
  const qreal limit = boxWidth + 0.5;
  for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
    if (!wordWrap || face.metrics.horizontalAdvance(paragraph) <= limit) {
      out.push_back(paragraph);
      continue;
    }
    // Greedy breaking at blanks; the blanks at a break are dropped.
    QString line;
    int i = 0;
    const int n = static_cast<int>(paragraph.size());
    while (i < n) {
      int j = i;
      while (j < n && paragraph[j] != QLatin1Char(' ')) ++j;
      while (j < n && paragraph[j] == QLatin1Char(' ')) ++j;
      QString word = paragraph.mid(i, j - i);
      QString candidate = line + word;
      if (face.metrics.horizontalAdvance(withoutTrailingBlanks(candidate)) <= limit || line.isEmpty()) {
        if (line.isEmpty() && face.metrics.horizontalAdvance(withoutTrailingBlanks(word)) > limit) {
          // A word wider than the box: as many characters as fit on each line.
          QString rest = word;
          while (!rest.isEmpty()) {
            int k = 1;
            while (k < rest.size() && face.metrics.horizontalAdvance(rest.left(k + 1)) <= limit) ++k;
            QString piece = rest.left(k);
            rest = rest.mid(k);
            if (rest.trimmed().isEmpty()) {
              line = piece;
              rest.clear();
            } else {
              out.push_back(piece);
            }
          }
        } else {
          line = candidate;
        }
      } else {
        out.push_back(withoutTrailingBlanks(line));
        line = word;
      }
      i = j;
    }
    out.push_back(withoutTrailingBlanks(line));
  }
  return out;
}

}  // namespace report
