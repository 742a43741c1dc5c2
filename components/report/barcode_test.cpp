/*
 * Checks barcodes from two sides: the geometry that layout returns, and whether a rendered page
 * can be read by the external zbarimg program. The reading test is skipped where that program is
 * not installed.
 */
#include "components/report/barcode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "components/report/painter_renderer.h"
#include "components/report/report.h"

namespace {

using namespace report;

// Lays out a page with one barcode control and reads it back with an independent decoder.
std::string decodeRendered(const std::string& value) {
  Report r;
  r.pageHeader().setHeight(1000);
  r.pageHeader().addBarcode("Barcode1", 90, 90, 2400, 500).setText(value);
  r.run();
  const Page& page = r.pages().at(0);
  const double dpi = 300;
  // A 4000 by 1500 twip area at 300 dots per inch, 833 by 312 pixels. The barcode ends at 2490
  // across and 590 down, so white space remains around it for the decoder.
  QImage image(static_cast<int>(4000 * dpi / 1440), static_cast<int>(1500 * dpi / 1440),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter p(&image);
    scaleToTwips(p, dpi, dpi);
    PainterRenderer(p).renderItems(page.items());
  }
  QTemporaryDir dir;
  const QString file = dir.filePath("code.png");
  EXPECT_TRUE(image.save(file));
  QProcess zbar;
  // All symbologies are switched off first and then Code 128 alone is switched on, so a reading as
  // another type cannot pass.
  zbar.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Scode128.enable", file});
  EXPECT_TRUE(zbar.waitForFinished(30000));
  return zbar.readAllStandardOutput().toStdString();
}

TEST(Barcode, ValueEndingInCarriageReturnIsEncodedAndReadBack) {
  if (access("/usr/bin/zbarimg", X_OK) != 0) GTEST_SKIP() << "zbarimg is not installed";
  for (const std::string value : {"J12345\r", "SR00042\r", "J12345"}) {
    // zbarimg ends each decoded value with a line feed.
    EXPECT_EQ(decodeRendered(value), value + "\n");
  }
}

TEST(Barcode, BarsFillTheBoxAsVectors) {
  Barcode withCr("A\r"), without("A");
  ASSERT_TRUE(withCr.error().empty()) << withCr.error();
  // Start, two symbols, check symbol (11 modules each) and stop (13).
  EXPECT_DOUBLE_EQ(withCr.modules(), 11 * 4 + 13);
  EXPECT_DOUBLE_EQ(without.modules(), 11 * 3 + 13);
  // 57 modules in 5700 twips make each module exactly 100 twips, so no rounding hides a wrong bar
  // width.
  const Rect box{100, 200, 5700, 400};
  auto bars = withCr.layout(box);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.front().x, box.x);
  EXPECT_EQ(bars.back().x + bars.back().w, box.x + box.w);
  for (const auto& b : bars) {
    EXPECT_EQ(b.y, box.y);
    EXPECT_EQ(b.h, box.h);
    EXPECT_EQ(b.w % 100, 0);  // whole modules of 100 twips
  }
  EXPECT_TRUE(Barcode("").bars().empty());
}

TEST(Barcode, AValueCode128CannotCarryDrawsNothing) {
  Barcode b("\xE2\x82\xAC");  // the euro sign is outside Latin-1
  EXPECT_TRUE(b.bars().empty());
  EXPECT_FALSE(b.error().empty());
  Report r;
  r.pageHeader().setHeight(600);
  r.pageHeader().addBarcode("Code", 0, 0, 2000, 500).setText("\xE2\x82\xAC");
  r.run();
  // Bars are drawn as RectItem, so a page without one shows that the failed barcode left no
  // partial drawing.
  for (const auto& item : r.pages().at(0).items())
    EXPECT_FALSE(std::holds_alternative<RectItem>(item));
}

}  // namespace
