#include "pinpad/penware/ink/ink_bitmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/report/picture.h"
#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_geometry.h"
#include "pinpad/penware/ink/ink_test_support.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;

struct BitmapSettingsGuard {
  ~BitmapSettingsGuard() {
    PwSetRenderSettings(0, 0, 0, 0);
    PwSetInkBitmapFormat(kBitmapCore);
  }
};

// 10 x 2 pixels: the top row's leftmost pixel and the bottom row's last pixel are ink.
PwRaster* tinyRaster() {
  PwRaster* r = PwCreateRaster(10, 2, 96, 96);
  r->pixels[0] = 0x80;
  r->pixels[r->bytesPerRow + 1] = 0x40;
  return r;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(InkBitmap, CoreHeaderFileByteForByte) {
  PwRaster* r = tinyRaster();
  const Bytes expected = {'B',  'M',  40,   0,    0,   0,   0, 0, 0, 0, 32, 0, 0, 0,  // file header
                          12,   0,    0,    0,    10,  0,   2, 0, 1, 0, 1,  0,  // 12-byte header
                          0,    0,    0,    255,  255, 255,                     // pen, background
                          0xFF, 0xBF, 0xFF, 0xFF,                               // bottom row first
                          0x7F, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(detail::encodeBitmap(*r, detail::BitmapLayout::Core1, -1, -1, 96, 96), expected);
  PwFreeRaster(r);
}

TEST(InkBitmap, InfoHeaderFileByteForByte) {
  PwRaster* r = tinyRaster();
  const Bytes
      expected = {'B',  'M',  70,  0, 0,    0,    0,    0,    0,    0,    62,   0,
                  0,    0,    40,  0, 0,    0,    10,   0,    0,    0,    2,    0,
                  0,    0,    1,   0, 1,    0,    0,    0,    0,    0,  // no compression
                  8,    0,    0,   0,                                   // pixel bytes
                  0xC3, 0x0E, 0,   0,  // 96 dpi = 3779 pixels per metre
                  0x38, 0x1D, 0,   0,  // 190 dpi = 7480
                  0,    0,    0,   0, 0,    0,    0,    0,    0,    0,    255,  0,  // pen: pure red
                  255,  255,  255, 0, 0xFF, 0xBF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(detail::encodeBitmap(*r, detail::BitmapLayout::Info1, 0x0000FF, -1, 96, 190), expected);
  PwFreeRaster(r);
}

TEST(InkBitmap, SixteenColourFileByteForByte) {
  PwRaster* r = tinyRaster();
  Bytes expected = {'B',  'M',  90,   0,    0,    0,    0,    0,    0,    0,    74,   0,    0,
                    0,    12,   0,    0,    0,    10,   0,    2,    0,    1,    0,    4,    0,
                    0x10, 0x20, 0x30,  // pen colour 0x102030 (red 0x30): blue, green, red
                    255,  255,  255,  0,    0,    255,  0,    255,  0,    255,  0,    0,    0,
                    255,  255,  255,  255,  0,    255,  0,    255,  0,    0,    0,    0,    0,
                    128,  0,    128,  0,    128,  128,  128,  128,  0,    128,  128,  128,  0,
                    0,    128,  128,  0,    0,    0,    0x11, 0x11, 0x11, 0x11, 0x10, 0x11, 0x11,
                    0x11, 0x01, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  EXPECT_EQ(detail::encodeBitmap(*r, detail::BitmapLayout::Core4, 0x102030, -1, 96, 96), expected);
  PwFreeRaster(r);
}

TEST(InkBitmap, RowsArePaddedToFourBytes) {
  PwRaster* r = PwCreateRaster(100, 50, 96, 96);
  const Bytes file = detail::encodeBitmap(*r, detail::BitmapLayout::Core1, -1, -1, 96, 96);
  EXPECT_EQ(file.size(), 832u);  // 13 bytes a row padded to 16
  EXPECT_EQ(file[2] | (file[3] << 8), 832);
  EXPECT_EQ(file[32 + 12], 0xFF);  // the last 4 pixels, the bits beyond the width and the
  EXPECT_EQ(file[32 + 13], 0xFF);  // padding are all background
  PwFreeRaster(r);
}

PwInkPtr strokeInk() {  // a stroke along the top edge, 2 x 1 inches at 96 points per inch
  PwInkPtr ink(PwCreateInk(192, 96, 96, 96));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 100, 0, 1);
  return ink;
}

TEST(InkBitmap, FileHoldsTheRenderedInkBottomRowFirst) {
  BitmapSettingsGuard guard;
  testing_support::TempPrefix prefix;
  PwInkPtr ink = strokeInk();
  ASSERT_EQ(PwSaveInkBitmap(ink.get(), "C:\\ink.bmp"), 1);
  const Bytes file = bytesOf(prefix.readFile("C:\\ink.bmp"));
  ASSERT_EQ(file.size(), 32u + 24u * 96u);  // 192 pixels: 24 bytes a row
  EXPECT_EQ(file[18] | (file[19] << 8), 192);
  EXPECT_EQ(file[20] | (file[21] << 8), 96);
  const size_t topRow = 32 + 24 * 95;
  EXPECT_EQ(file[topRow], 0x00);       // ink: 0 bits
  EXPECT_EQ(file[topRow + 12], 0x0F);  // pixels 96 to 99 ink, then background
  EXPECT_EQ(file[32], 0xFF);           // the bottom row is blank
}

TEST(InkBitmap, ResolutionFieldsFollowTheRenderSettings) {
  BitmapSettingsGuard guard;
  PwInkPtr ink(PwCreateInk(400, 200, 200, 100));
  PwAddInkPoint(ink.get(), 0, 0, 0);
  PwAddInkPoint(ink.get(), 399, 199, 1);
  struct Case {
    int32_t rx, ry;
    uint32_t width, height, ppmX, ppmY;
  };
  // 0: the screen's 96 dpi; -1: the ink's resolution x on both axes; positive: as set
  for (const Case& c : {Case{0, 0, 192, 192, 3779, 3779}, Case{-1, -1, 400, 400, 7874, 7874},
                        Case{100, 50, 200, 100, 3937, 1968}}) {
    PwSetRenderSettings(0, 0, c.rx, c.ry);
    uint8_t* block = nullptr;
    const uint32_t n = PwStoreInkBitmap(ink.get(), &block, 0);
    ASSERT_GT(n, 62u);
    auto u32 = [block](int at) {
      return static_cast<uint32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                   block[at + 3] << 24);
    };
    EXPECT_EQ(u32(18), c.width) << c.rx;
    EXPECT_EQ(u32(22), c.height) << c.rx;
    EXPECT_EQ(u32(38), c.ppmX) << c.rx;
    EXPECT_EQ(u32(42), c.ppmY) << c.rx;
    std::free(block);
    EXPECT_EQ(PwGetRenderSettings().resolutionX, c.rx);  // the settings are left as they were
  }
}

TEST(InkBitmap, StoreIntoTheCallersBlock) {
  BitmapSettingsGuard guard;
  PwInkPtr ink = strokeInk();
  std::vector<uint8_t> buffer(62 + 24 * 96);
  uint8_t* block = buffer.data();
  EXPECT_EQ(PwStoreInkBitmap(ink.get(), &block, 61), 0u);
  EXPECT_EQ(PwStoreInkBitmap(ink.get(), &block, static_cast<uint32_t>(buffer.size() - 1)), 0u);
  EXPECT_EQ(PwStoreInkBitmap(ink.get(), &block, static_cast<uint32_t>(buffer.size())),
            buffer.size());
  EXPECT_EQ(block, buffer.data());
  EXPECT_EQ(buffer[0], 'B');
  EXPECT_EQ(buffer[10], 62);
  EXPECT_EQ(PwStoreInkBitmap(ink.get(), nullptr, 100), 0u);
}

TEST(InkBitmap, InkThatCannotBeRenderedGivesNoFile) {
  BitmapSettingsGuard guard;
  testing_support::TempPrefix prefix;
  PwInkPtr ink = strokeInk();
  PwVoidInk(ink.get());
  EXPECT_EQ(PwSaveInkBitmap(ink.get(), "C:\\void.bmp"), 0);
  EXPECT_FALSE(platform::fileExists("C:\\void.bmp"));
  EXPECT_EQ(PwWriteInkBitmap16(nullptr, "C:\\void.bmp"), 0);
  PwInkPtr fine = strokeInk();
  EXPECT_EQ(PwSaveInkBitmap(fine.get(), "C:\\no\\such\\folder\\x.bmp"), 0);
}

// The worker's road for a captured signature: blob into a 320 x 240 ink at 512 dpi, crop,
// smooth, and "Signature.bmp" in the temporary folder, which the report engine then loads.
TEST(InkBitmap, CapturedSignatureBecomesABitmapTheReportsLoad) {
  BitmapSettingsGuard guard;
  testing_support::TempPrefix prefix;
  const Bytes blob = test_support::capturedSignatureBlob();
  const std::string path = platform::tempFolder() + "Signature.bmp";
  for (int format : {kBitmapCore, kBitmapInfo, 16}) {
    PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
    ASSERT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(blob.size())), 1);
    ASSERT_EQ(PwCountInkStrokes(ink.get()), 3u);
    ASSERT_EQ(PwCropInk(ink.get()), 1);
    ASSERT_EQ(PwSmoothInk(ink.get()), 1);
    if (format == 16) {
      ASSERT_EQ(PwWriteInkBitmap16(ink.get(), path.c_str()), 1);
    } else {
      PwSetInkBitmapFormat(format);
      ASSERT_EQ(PwSaveInkBitmap(ink.get(), path.c_str()), 1);
    }
    const report::Picture picture = report::Picture::load(path);
    ASSERT_FALSE(picture.isNull()) << format;
    const QImage& image = picture.image();
    // About 6.8 x 1.9 inches of pad at the fixed 96 dots per inch.
    EXPECT_EQ(image.width(), (ink->width * 96 + 418) / 419) << format;
    EXPECT_EQ(image.height(), (ink->height * 96 + 798) / 799) << format;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 200) << format;
    EXPECT_LT(dark, image.width() * image.height() / 4) << format;
  }
}

}  // namespace
}  // namespace penware
