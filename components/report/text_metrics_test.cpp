#include "components/report/text_metrics.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

using namespace report;

std::vector<std::string> linesOf(TextMetrics& m, const std::string& text, Twips width,
                                 bool wrap = true) {
  std::vector<std::string> out;
  for (const auto& l : m.lines(m.face(Font{}), text, width, wrap)) {
    EXPECT_EQ(l.width, m.width(m.face(Font{}), l.text));
    out.push_back(l.text.toStdString());
  }
  return out;
}

TEST(TextMetrics, ArialIsServedWithArialMetrics) {
  TextMetrics m;
  auto& face = m.face(Font{"Arial", 10});
  EXPECT_EQ(QFontInfo(face.font).family(), "Liberation Sans");
  // Arial's advance of "0" is 0.556 em: 111 twips at 10 points.
  EXPECT_NEAR(face.metrics.horizontalAdvance("0000000000"), 1112, 3);
  EXPECT_GT(face.lineSpacing, 200);
  EXPECT_LT(face.lineSpacing, 270);  // one line fits the layouts' 270-twip fields
  EXPECT_EQ(&m.face(Font{"Arial", 10}), &face);
  EXPECT_NE(&m.face(Font{"Arial", 10, true}), &face);
}

TEST(TextMetrics, LinesBreakAtLineEndsAndBlanks) {
  TextMetrics m;
  const Twips wide = 20000;
  EXPECT_TRUE(linesOf(m, "", wide).empty());
  EXPECT_EQ(linesOf(m, "one", wide), (std::vector<std::string>{"one"}));
  EXPECT_EQ(linesOf(m, "a\r\nb\nc\rd", wide), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(linesOf(m, "a\r\nb\r\n", wide),
            (std::vector<std::string>{"a", "b"}));  // a final break adds nothing
  EXPECT_EQ(linesOf(m, "a\r\n\r\nb", wide), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(linesOf(m, "  Reference", wide),
            (std::vector<std::string>{"  Reference"}));  // leading blanks stay

  const Twips narrow = m.width(m.face(Font{}), "alpha beta") + 5;
  EXPECT_EQ(linesOf(m, "alpha beta alpha beta  alpha", narrow),
            (std::vector<std::string>{"alpha beta", "alpha beta", "alpha"}));
  EXPECT_EQ(linesOf(m, "alpha beta gamma delta", narrow, false),
            (std::vector<std::string>{"alpha beta gamma delta"}));
  // A word wider than the box is cut where it no longer fits; nothing is lost.
  auto cut = linesOf(m, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1000);
  ASSERT_GT(cut.size(), 1u);
  std::string joined;
  for (const auto& l : cut) {
    joined += l;
    EXPECT_LE(m.width(m.face(Font{}), QString::fromStdString(l)), 1001);
  }
  EXPECT_EQ(joined, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The word after a cut word stays a word of its own.
  std::string after;
  for (const auto& l : linesOf(m, "ABCDEFGHIJKLMNOPQRSTUVWXYZ xy", 1000)) after += l + "|";
  EXPECT_EQ(after.find("Zxy"), std::string::npos) << after;
  EXPECT_EQ(after.substr(after.size() - 3), "xy|") << after;
}

}  // namespace
