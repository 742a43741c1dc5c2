/*
 * Checks that pictures load by content, and that their natural size and placement come out in
 * twips. The load tests encode a generated image, write it under a Windows path in a temporary
 * prefix and read it back through Picture::load; failures are compared by error number. The size
 * and placement tests build a Picture straight from an image in memory, so they need no files. All
 * generated images come from one helper with a fixed resolution, on which the expected twips rest.
 */
#include "components/report/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/errors.h"
#include "testing/temp_prefix.h"

namespace {

using namespace report;

std::string encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes.toStdString();
}

QImage sample(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  // 3780 * 0.0254 is 96.012, so a pixel is slightly under 15 twips and the round sizes expected
  // below come from rounding: 96 pixels give 1439.82, kept as 1440.
  image.setDotsPerMeterX(3780);  // 96 dpi
  image.setDotsPerMeterY(3780);
  return image;
}

// 0 stands for a load that succeeded; an exception of another type passes through and fails the
// test.
long errorOf(const std::string& winPath) {
  try {
    Picture::load(winPath);
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(Picture, LoadsByContentWhateverTheName) {
  testing_support::TempPrefix prefix;
  struct Case {
    const char* path;
    const char* format;
  } cases[] = {
      {"C:\\Logos\\Logo.jpg", "PNG"},
      {"C:\\Logos\\wmVoid.jpg", "JPEG"},
      {"C:\\Logos\\Logowide", "BMP"},
      {"C:\\Logos\\picture.bmp", "JPEG"},
  };
  for (const auto& c : cases) {
    prefix.writeFile(c.path, encode(sample(40, 20), c.format));
    Picture p = Picture::load(c.path);
    ASSERT_FALSE(p.isNull()) << c.path;
    EXPECT_EQ(p.image().size(), QSize(40, 20)) << c.path;
  }
  // Windows paths are matched without regard to case.
  EXPECT_FALSE(Picture::load("c:\\LOGOS\\logo.JPG").isNull());
}

TEST(Picture, WhatIsNoPictureIsAnErrorTheCallerCanReport) {
  testing_support::TempPrefix prefix;
  prefix.writeFile("C:\\p\\text.jpg", "this is not a picture\r\n");
  prefix.writeFile("C:\\p\\empty.jpg", "");
  // A GIF (Qt reads it, but it is none of the picture formats).
  const char gif[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
  // The length is given because the data contains zero bytes; the 1 taken off is the literal's
  // closing null.
  prefix.writeFile("C:\\p\\anim.jpg", std::string(gif, sizeof gif - 1));
  // Qt can decode this GIF, so the 481 expected below comes from the format check in load and not
  // from a failed decode.
  ASSERT_FALSE(QImage::fromData(QByteArray(gif, sizeof gif - 1)).isNull());
  prefix.writeFile("C:\\p\\cut.png", encode(sample(40, 40), "PNG").substr(0, 60));
  // A signature alone is no picture: a cut JPEG, a bitmap's mark before text.
  prefix.writeFile("C:\\p\\cut.jpg", encode(sample(40, 40), "JPEG").substr(0, 40));
  prefix.writeFile("C:\\p\\marked.bmp", "BMP? no, a note\r\n");
  EXPECT_EQ(errorOf("C:\\p\\text.jpg"), 481);
  EXPECT_EQ(errorOf("C:\\p\\empty.jpg"), 481);
  EXPECT_EQ(errorOf("C:\\p\\anim.jpg"), 481);
  EXPECT_EQ(errorOf("C:\\p\\cut.png"), 481);
  EXPECT_EQ(errorOf("C:\\p\\cut.jpg"), 481);
  EXPECT_EQ(errorOf("C:\\p\\marked.bmp"), 481);
  EXPECT_EQ(errorOf("C:\\p\\missing.jpg"), 53);
  EXPECT_EQ(errorOf("C:\\p"), 53);  // a folder
  EXPECT_EQ(platform::runtimeErrorText(481), "Invalid picture");
}

TEST(Picture, NaturalSizeFollowsTheResolution) {
  QImage at96 = sample(96, 48);
  QImage at300 = sample(300, 150);
  at300.setDotsPerMeterX(11811);
  at300.setDotsPerMeterY(11811);
  QImage none = sample(96, 48);
  // 0 dots per metre is under the 24 dpi floor, so 96 dpi is used instead.
  none.setDotsPerMeterX(0);
  none.setDotsPerMeterY(0);
  EXPECT_EQ(Picture(at96).naturalWidth(), 1440);
  EXPECT_EQ(Picture(at96).naturalHeight(), 720);
  EXPECT_EQ(Picture(at300).naturalWidth(), 1440);
  EXPECT_EQ(Picture(none).naturalWidth(), 1440);
}

TEST(Picture, PlacementInABox) {
  Picture p(sample(200, 100));  // 3000 x 1500 twips
  const Rect box{1000, 2000, 6000, 6000};
  struct Case {
    SizeMode mode;
    PictureAlignment align;
    Rect dest;
    QRect source;
  } cases[] = {
      {SizeMode::Stretch, PictureAlignment::TopLeft, {1000, 2000, 6000, 6000}, {0, 0, 200, 100}},
      {SizeMode::Zoom, PictureAlignment::TopLeft, {1000, 2000, 6000, 3000}, {0, 0, 200, 100}},
      {SizeMode::Zoom, PictureAlignment::Center, {1000, 3500, 6000, 3000}, {0, 0, 200, 100}},
      {SizeMode::Clip, PictureAlignment::TopLeft, {1000, 2000, 3000, 1500}, {0, 0, 200, 100}},
      {SizeMode::Clip, PictureAlignment::BottomRight, {4000, 6500, 3000, 1500}, {0, 0, 200, 100}},
  };
  // Zoom takes the smaller ratio: min(6000 / 3000, 6000 / 1500) = 2 gives 6000 x 3000, and
  // centring puts y at 2000 + (6000 - 3000) / 2 = 3500. Clip keeps the scale at 1, so BottomRight
  // starts at 1000 + 6000 - 3000 = 4000 across.
  for (const auto& c : cases) {
    auto where = placePicture(p, box, c.mode, c.align);
    EXPECT_EQ(where.dest, c.dest) << static_cast<int>(c.mode) << "," << static_cast<int>(c.align);
    EXPECT_EQ(where.source, c.source);
  }
  // A picture larger than its box is cut to the box, at its own size.
  auto cut = placePicture(p, Rect{0, 0, 1500, 750}, SizeMode::Clip, PictureAlignment::TopLeft);
  EXPECT_EQ(cut.dest, (Rect{0, 0, 1500, 750}));
  // At 15 twips a pixel, 1500 x 750 twips show 100 x 50 pixels.
  EXPECT_EQ(cut.source, QRect(0, 0, 100, 50));
  EXPECT_EQ(p.part(cut.source).size(), QSize(100, 50));
  auto centred = placePicture(p, Rect{0, 0, 1500, 750}, SizeMode::Clip, PictureAlignment::Center);
  // The picture starts at (1500 - 3000) / 2 = -750 twips, so 50 pixels are cut on the left, and
  // likewise 25 at the top.
  EXPECT_EQ(centred.source, QRect(50, 25, 100, 50));
  EXPECT_TRUE(placePicture(Picture(), box, SizeMode::Zoom, PictureAlignment::TopLeft).empty());
}

}  // namespace
