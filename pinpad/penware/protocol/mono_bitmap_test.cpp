#include "pinpad/penware/protocol/mono_bitmap.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v);
  put16(b, v >> 16);
}

// A 1-bit file; `rowByte(r)` is the first byte of file row r (bottom row first), the other bytes
// of a row are 0x0F, padding 0xEE.
Bytes bmpFile(int32_t width, int32_t height, int header, bool color0White, uint16_t bpp = 1) {
  const uint32_t rowBytes = (static_cast<uint32_t>(width) + 7) / 8;
  const uint32_t stride = (rowBytes + 3) / 4 * 4;
  const uint32_t palette = header == 12 ? 6 : 8;
  const uint32_t offset = 14 + header + palette;
  Bytes b = {'B', 'M'};
  put32(b, offset + stride * static_cast<uint32_t>(height));
  put32(b, 0);
  put32(b, offset);
  put32(b, header);
  if (header == 12) {
    put16(b, width);
    put16(b, height);
    put16(b, 1);
    put16(b, bpp);
    const uint8_t c0 = color0White ? 0xFF : 0;
    b.insert(b.end(), {c0, c0, c0, static_cast<uint8_t>(~c0), static_cast<uint8_t>(~c0),
                       static_cast<uint8_t>(~c0)});
  } else {
    put32(b, width);
    put32(b, height);
    put16(b, 1);
    put16(b, bpp);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    const uint8_t c0 = color0White ? 0xFF : 0;
    b.insert(b.end(), {c0, c0, c0, 0, static_cast<uint8_t>(~c0), static_cast<uint8_t>(~c0),
                       static_cast<uint8_t>(~c0), 0});
  }
  for (int32_t r = 0; r < height; ++r)
    for (uint32_t i = 0; i < stride; ++i)
      b.push_back(i == 0 ? static_cast<uint8_t>(r) : i < rowBytes ? 0x0F : 0xEE);
  return b;
}

TEST(MonoBitmap, RowsComeTopFirstWithoutPadding) {
  for (int header : {12, 40}) {
    // 241 pixels: 31 bytes a row, 32 in the file.
    auto image = ParseMonoBitmap(bmpFile(241, 3, header, false));
    ASSERT_TRUE(image) << header;
    EXPECT_EQ(image->width, 241);
    EXPECT_EQ(image->height, 3);
    ASSERT_EQ(image->rows.size(), 93u);
    EXPECT_EQ(image->rows[0], 2);  // the file's last row is the top row
    EXPECT_EQ(image->rows[31], 1);
    EXPECT_EQ(image->rows[62], 0);
    EXPECT_EQ(image->rows[30], 0x0F);  // no padding byte kept
  }
}

TEST(MonoBitmap, AWhiteColourZeroIsInverted) {
  for (int header : {12, 40}) {
    auto image = ParseMonoBitmap(bmpFile(8, 2, header, true));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rows, (Bytes{0xFE, 0xFF})) << header;
    image = ParseMonoBitmap(bmpFile(8, 2, header, false));
    EXPECT_EQ(image->rows, (Bytes{0x01, 0x00})) << header;
  }
}

TEST(MonoBitmap, RefusedFiles) {
  Bytes notBm = bmpFile(8, 2, 40, false);
  notBm[0] = 'X';
  Bytes otherHeader = bmpFile(8, 2, 40, false);
  otherHeader[14] = 108;
  Bytes cut = bmpFile(16, 4, 40, false);
  cut.resize(cut.size() - 1);
  Bytes offsetBeyond = bmpFile(8, 2, 40, false);
  offsetBeyond[10] = 0xFF;
  offsetBeyond[11] = 0xFF;
  const Bytes refused[] = {notBm,
                           otherHeader,
                           cut,
                           offsetBeyond,
                           bmpFile(8, 2, 40, false, 4),
                           bmpFile(0, 2, 40, false),
                           bmpFile(8, -2, 40, false),
                           Bytes{'B', 'M'}};
  for (size_t i = 0; i < std::size(refused); ++i) EXPECT_FALSE(ParseMonoBitmap(refused[i])) << i;
  // A huge size is refused from the file's length, before anything is allocated.
  Bytes huge = bmpFile(8, 2, 40, false);
  huge[18] = huge[19] = huge[20] = 0xFF;
  huge[21] = 0x7F;
  EXPECT_FALSE(ParseMonoBitmap(huge));
}

TEST(MonoBitmap, LoadsAFileByItsWindowsPath) {
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(platform::createFolder("C:\\logos"));
  const Bytes file = bmpFile(240, 128, 40, true);
  ASSERT_TRUE(platform::writeFileBytes("C:\\logos\\Idle.bmp",
                                       {reinterpret_cast<const char*>(file.data()), file.size()}));
  auto image = LoadMonoBitmapFile("C:\\logos\\Idle.bmp");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rows.size(), 3840u);
  EXPECT_FALSE(LoadMonoBitmapFile("C:\\logos\\Missing.bmp"));
}

}  // namespace
}  // namespace penware
