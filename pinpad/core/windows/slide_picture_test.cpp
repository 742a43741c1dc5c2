#include "pinpad/core/windows/slide_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>
#include <string>

#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using Check = SlidePictureCheck;

std::string Encoded(int w, int h, const char* format,
                    QImage::Format pixels = QImage::Format_RGB32) {
  QImage image(w, h, pixels);
  if (pixels == QImage::Format_Mono) {
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
  } else {
    image.fill(Qt::darkCyan);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes.toStdString();
}

// The header of a bitmap claiming 8000 x 8000 pixels (256 MB once decoded), with no pixels
// behind it.
std::string HugeBitmapHeader() {
  std::string h = Encoded(640, 480, "BMP").substr(0, 54);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(18, 8000);
  put32(22, 8000);
  return h;
}

// The rules of the pads the cases stand for, by their device types: monochrome bitmaps (2),
// bitmaps (4, 6), bitmaps and unexamined signed bitmaps (7), JPEG of 320 x 240 (13, 15, 16),
// 320 x 234 (14) and 480 x 272 (17).
SlidePictureRule RuleOf(int32_t type) {
  switch (type) {
    case 2: return {.width = 320, .height = 240, .monochrome = true, .format = "bmp"};
    case 4:
    case 6: return {.width = 320, .height = 240, .format = "bmp"};
    case 7: return {.width = 320, .height = 240, .format = "bmp", .signedBitmapsUnexamined = true};
    case 14: return {.width = 320, .height = 234, .format = "jpeg"};
    case 17: return {.width = 480, .height = 272, .format = "jpeg"};
    default: return {.width = 320, .height = 240, .format = "jpeg"};
  }
}

TEST(SlidePicture, EachPadTakesItsKindAndItsScreenSizeOnly) {
  testing_support::TempPrefix prefix;
  const std::string mono320 = Encoded(320, 240, "BMP", QImage::Format_Mono);
  const std::string colour320 = Encoded(320, 240, "BMP");
  const std::string jpeg320 = Encoded(320, 240, "JPEG");
  struct Case {
    const char* what;
    int32_t type;
    std::string name;
    std::string bytes;  // empty: the file is not there
    Check expected;
  };
  const Case cases[] = {
      {"good monochrome bitmap, HHP 3100", 2, "a.bmp", mono320, Check::Accepted},
      {"colour bitmap, HHP 3100", 2, "a.bmp", colour320, Check::NotMonochrome},
      {"colour bitmap, TT8810", 4, "a.bmp", colour320, Check::Accepted},
      {"colour bitmap, TT8500", 6, "a.bmp", colour320, Check::Accepted},
      {"plain bitmap, TT8501", 7, "a.bmp", colour320, Check::Accepted},
      {"signed bitmap, TT8501, unexamined", 7, "C.SBMP", "not a picture", Check::Accepted},
      {"signed bitmap name, TT8810", 4, "c.sbmp", "not a picture", Check::Unreadable},
      {"good JPEG, Mx 850", 13, "s.jpg", jpeg320, Check::Accepted},
      {"good JPEG, Mx 870", 14, "s.jpg", Encoded(320, 234, "JPEG"), Check::Accepted},
      {"320 x 240 JPEG, Mx 870", 14, "s.jpg", jpeg320, Check::WrongResolution},
      {"good JPEG, Mx 860", 17, "s.jpg", Encoded(480, 272, "JPEG"), Check::Accepted},
      {"too large JPEG, Mx 880", 16, "s.jpg", Encoded(640, 480, "JPEG"), Check::WrongResolution},
      {"too large bitmap, TT8810", 4, "a.bmp", Encoded(640, 480, "BMP"), Check::WrongResolution},
      {"huge bitmap header, TT8810", 4, "a.bmp", HugeBitmapHeader(), Check::WrongResolution},
      {"too small monochrome, HHP 3100", 2, "a.bmp", Encoded(160, 120, "BMP", QImage::Format_Mono),
       Check::WrongResolution},
      {"bitmap named .jpg, Mx 830", 15, "s.jpg", colour320, Check::WrongFormat},
      {"PNG, Mx 850", 13, "s.jpg", Encoded(320, 240, "PNG"), Check::WrongFormat},
      {"JPEG, TT8500", 6, "a.bmp", jpeg320, Check::WrongFormat},
      {"text file, Mx 850", 13, "s.jpg", "hello, not a picture", Check::Unreadable},
      {"empty file, HHP 3100", 2, "a.bmp", std::string(), Check::Unreadable},
      {"JPEG cut inside its header, Mx 850", 13, "s.jpg", jpeg320.substr(0, 20), Check::Unreadable},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = "C:\\pictures\\" + std::to_string(++n) + "\\" + c.name;
    prefix.writeFile(path, c.bytes);
    EXPECT_EQ(CheckSlidePicture(RuleOf(c.type), path), c.expected) << c.what;
    EXPECT_EQ(CheckSlidePictureBytes(RuleOf(c.type), c.name, c.bytes), c.expected)
        << c.what << " (bytes)";
  }
  EXPECT_EQ(CheckSlidePicture(RuleOf(13), "C:\\pictures\\missing.jpg"), Check::Unreadable);
}

TEST(SlidePicture, RefusalsNameWhatThePadNeeds) {
  EXPECT_EQ(SlidePictureMessage(RuleOf(13), Check::WrongResolution),
            "Invalid image resolution.  The image must be 320x240");
  EXPECT_EQ(SlidePictureMessage(RuleOf(14), Check::WrongResolution),
            "Invalid image resolution.  The image must be 320x234");
  EXPECT_EQ(SlidePictureMessage(RuleOf(17), Check::WrongResolution),
            "Invalid image resolution.  The image must be 480x272");
  EXPECT_EQ(SlidePictureMessage(RuleOf(4), Check::WrongResolution),
            "Invalid image resolution.  The image must be 320x240");
  EXPECT_EQ(SlidePictureMessage(RuleOf(2), Check::NotMonochrome),
            "Invalid color depth.  The image must be monochrome");
  EXPECT_EQ(SlidePictureMessage(RuleOf(16), Check::WrongFormat),
            "Invalid image format.  The image must be a JPEG picture");
  EXPECT_EQ(SlidePictureMessage(RuleOf(6), Check::Unreadable),
            "Unable to read the image.  The image must be a bitmap picture");
  EXPECT_EQ(SlidePictureMessage(RuleOf(13), Check::Accepted), "");
  // A pad that takes no picture file passes everything.
  EXPECT_EQ(CheckSlidePictureBytes({}, "x", "not a picture"), Check::Accepted);
}

}  // namespace
