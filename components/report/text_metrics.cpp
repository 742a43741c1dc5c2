/*
 * Turns text into measured lines, in twips. face() finds or builds the font setup for a requested
 * style, width() measures a string with it, and lines() asks width() where the text has to break.
 * A Face comes from face() first, since it carries both the metrics and the cache of widths that
 * the other two read and fill.
 */
#include "components/report/text_metrics.h"

#include <QGuiApplication>
#include <cmath>
#include <stdexcept>

#include "platform/fonts.h"

namespace report {
namespace {

QString withoutTrailingBlanks(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

// Counted per face. A full cache is emptied in one go, so a text still in use is simply measured
// again.
constexpr size_t kWidthsKept = 8192;

}  // namespace

// Each Face sits behind its own pointer, so a returned reference stays valid while faces_ grows.
TextMetrics::Face& TextMetrics::face(const Font& requested) {
  for (const auto& f : faces_)
    if (f->requested == requested) return *f;
  // Fonts need the application object; without one Qt would crash.
  if (!QGuiApplication::instance())
    throw std::logic_error("the report engine needs a QApplication");
  if (faces_.empty()) platform::awaitFonts();
  QFont font(QString::fromStdString(requested.name));
  // At 20 twips to the point, 10 points become 200 pixels. A size that rounds to zero or less
  // becomes 1, because Qt accepts only positive pixel sizes.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(requested.size * kTwipsPerPoint))));
  font.setBold(requested.bold);
  font.setItalic(requested.italic);
  font.setUnderline(requested.underline);
  font.setStrikeOut(requested.strikeout);
  // Unhinted outlines: the same advances at every resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  QFontMetricsF metrics(font);
  faces_.push_back(
      std::unique_ptr<Face>(new Face{requested,
                                     font,
                                     metrics,
                                     static_cast<Twips>(std::lround(metrics.ascent())),
                                     static_cast<Twips>(std::lround(metrics.lineSpacing())),
                                     {}}));
  return *faces_.back();
}

Twips TextMetrics::width(Face& face, const QString& text) const {
  auto it = face.widths.find(text);
  if (it != face.widths.end()) return it->second;
  if (face.widths.size() >= kWidthsKept) face.widths.clear();
  // Rounded up so the stored width is not less than the real advance: 111.2 becomes 112.
  const Twips w = static_cast<Twips>(std::ceil(face.metrics.horizontalAdvance(text)));
  face.widths.emplace(text, w);
  return w;
}

std::vector<TextMetrics::Line> TextMetrics::lines(Face& face, const std::string& text,
                                                  Twips boxWidth, bool wordWrap) const {
  std::vector<Line> out;
  if (text.empty()) return out;
  QString all = QString::fromStdString(text);
  const bool breaks = text.find_first_of("\r\n") != std::string::npos;
  if (!breaks) {
    const Twips w = width(face, all);
    if (!wordWrap || w <= boxWidth) {
      out.push_back({all, w, true});
      return out;
    }
  }
  // CR LF is replaced first; otherwise the CR step would turn each pair into two breaks with an
  // empty line between.
  all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (all.endsWith(QLatin1Char('\n'))) all.chop(1);
  auto push = [&](QString line) {
    const Twips w = width(face, line);
    out.push_back({std::move(line), w, false});
  };
  for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
    if (!wordWrap || width(face, paragraph) <= boxWidth) {
      push(paragraph);
      continue;
    }
    // Greedy breaking at blanks; the blanks at a break are dropped.
    QString line;
    int i = 0;
    const int n = static_cast<int>(paragraph.size());
    while (i < n) {
      // A word is taken together with the blanks after it, so blanks inside a line survive; blanks
      // that open a paragraph form a word of their own.
      int j = i;
      while (j < n && paragraph[j] != QLatin1Char(' ')) ++j;
      while (j < n && paragraph[j] == QLatin1Char(' ')) ++j;
      QString word = paragraph.mid(i, j - i);
      QString candidate = line + word;
      if (width(face, withoutTrailingBlanks(candidate)) <= boxWidth) {
        line = candidate;
      } else if (!line.isEmpty()) {
        push(withoutTrailingBlanks(line));
        line.clear();
        // i has not moved and line is now empty, so the next pass either places the word or cuts
        // it.
        continue;  // the word again, on a new line
      } else {
        // A word wider than the box: as many characters as fit on each line.
        // The last piece keeps the word's blanks, so the next word stays apart from it.
        QString rest = word;
        for (;;) {
          const QString piece = withoutTrailingBlanks(rest);
          if (width(face, piece) <= boxWidth) {
            line = rest;
            break;
          }
          // Starting at one character makes each pass use up part of the word, even in a box
          // narrower than a single character.
          int k = 1;
          while (k < piece.size() && width(face, piece.left(k + 1)) <= boxWidth) ++k;
          push(piece.left(k));
          rest = rest.mid(k);
        }
      }
      i = j;
    }
    push(withoutTrailingBlanks(line));
  }
  return out;
}

}  // namespace report
