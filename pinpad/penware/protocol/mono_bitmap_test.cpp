/*
 * Checks the bitmap reader with small files built in memory, then once through a file on disk.
 * Most of the layout tests run with both header sizes, since the fields and the palette lie at
 * different offsets in each. The refusal test starts from files that would be taken and spoils one
 * property at a time.
 */
#include "pinpad/penware/protocol/mono_bitmap.h"

#include <gtest/gtest.h>

#include "pinpad/penware/test_helpers/bitmap_files.h"
#include "platform/files.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::bmpFile;

TEST(MonoBitmap, RowsComeTopFirstWithoutPadding) {
  for (int header : {12, 40}) {
    // 241 pixels: 31 bytes a row, 32 in the file.
    auto image = ParseMonoBitmap(bmpFile(241, 3, header, false));
    ASSERT_TRUE(image) << header;
    EXPECT_EQ(image->width, 241);
    EXPECT_EQ(image->height, 3);
    // Three rows of 31 bytes; with the file's padding kept there would be 96.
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
    // With a black colour 0 the same rows come out as 01 and 00, so these are their complements.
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
  // One byte short, so the last pixel row runs past the end of the file.
  cut.resize(cut.size() - 1);
  Bytes offsetBeyond = bmpFile(8, 2, 40, false);
  // Puts 65535 into the low half of the data offset, far past the end of this small file.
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
  // Makes the width 0x7FFFFFFF, so that two rows would need 2 * 268435456 bytes.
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
  // 240 pixels are 30 bytes, times 128 rows.
  EXPECT_EQ(image->rows.size(), 3840u);
  EXPECT_FALSE(LoadMonoBitmapFile("C:\\logos\\Missing.bmp"));
}

}  // namespace
}  // namespace penware
