/*
 * Runs the display functions against a simulated pad and compares both the result and the exact
 * bytes sent. The cases of a table share one connection and run in order, so later ones see what
 * earlier ones left, such as a font or a stored image. A packet reads as code, payload length and
 * payload, with words low byte first: "40 32 00 00" is 0x3240 with no payload. An empty string
 * means that nothing may be sent.
 */
#include "pinpad/penware/display/pw_display.h"

#include <functional>
#include <gtest/gtest.h>

#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/protocol/pw_wire.h"
#include "pinpad/penware/test_helpers/bitmap_files.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "platform/files.h"
#include "testing/temp_prefix.h"

namespace penware {
namespace {

using Sim = sim::PenWarePadSim;

struct Case {
  const char* what;
  std::function<int()> call;
  int result;
  // Only the pointer is kept, so a string built at run time must outlive the runTable call.
  const char* bytes;
};

class PwDisplayTest : public test_support::PadTest {
 protected:
  void runTable(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      // Emptied before each call, so the comparison sees the bytes of this case alone.
      clearWire();
      EXPECT_EQ(c.call(), c.result) << c.what;
      EXPECT_EQ(wire(), c.bytes) << c.what;
    }
  }
};

// A one-pixel frame: full top and bottom rows, and 0x81 for the left and right pixels between
// them.
const Bytes kSquare8 = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};

TEST_F(PwDisplayTest, CommandSetPadDrawing) {
  connect({.model = 3000});
  ASSERT_EQ(PwDisplayWidth(), 320);
  ASSERT_EQ(PwDisplayHeight(), 240);
  // In "text", the length 8 is three words plus the two letters. In "line cut at the edge", 400
  // becomes 40 01, which is 320, the display width. In "bitmap cut at the bottom", 4 of the 8 rows
  // fit below y 236, so the count is 4 and the length 0E is 10 plus 4. A line wholly outside is
  // still sent, as zeros.
  runTable({
      {"clear", [] { return PwClearDisplay(); }, 1, "40 32 00 00"},
      {"text", [] { return PwDrawText(4, 20, "OK"); }, 1, "80 32 08 00 04 00 14 00 02 00 4F 4B"},
      {"empty text", [] { return PwDrawText(140, 4, ""); }, 1, "80 32 06 00 8C 00 04 00 00 00"},
      {"line", [] { return PwDrawLine(132, 150, 199, 150); }, 1,
       "43 32 08 00 84 00 96 00 C7 00 96 00"},
      {"line off the display", [] { return PwDrawLine(-10, 5, -1, 5); }, 1,
       "43 32 08 00 00 00 00 00 00 00 00 00"},
      {"line cut at the edge", [] { return PwDrawLine(0, 10, 400, 10); }, 1,
       "43 32 08 00 00 00 0A 00 40 01 0A 00"},
      {"outline", [] { return PwDrawRect(10, 20, 100, 40); }, 1,
       "50 32 08 00 0A 00 14 00 64 00 28 00"},
      {"filled", [] { return PwFillRect(130, 175, 71, 8); }, 1,
       "51 32 08 00 82 00 AF 00 47 00 08 00"},
      {"point", [] { return PwRunCommand(0x3241, Payload().u16(131).u16(151)); }, 1,
       "41 32 04 00 83 00 97 00"},
      {"font", [] { return static_cast<int>(PwSetFont(3)); }, 0, "38 32 01 00 03"},
      {"font again", [] { return static_cast<int>(PwSetFont(1)); }, 3, "38 32 01 00 01"},
      {"bitmap", [] { return PwDrawBitmap(16, 8, 8, 8, kSquare8); }, 1,
       "90 32 12 00 10 00 08 00 08 00 08 00 08 00 FF 81 81 81 81 81 81 FF"},
      {"bitmap cut at the bottom", [] { return PwDrawBitmap(0, 236, 8, 8, kSquare8); }, 1,
       "90 32 0E 00 00 00 EC 00 08 00 04 00 04 00 FF 81 81 81"},
      {"bitmap smaller than its size", [] { return PwDrawBitmap(0, 0, 16, 8, kSquare8); }, 0, ""},
      {"idle screen", [] { return PwShowIdleScreen(); }, 1, "F0 32 00 00"},
      {"no idle image", [] { return PwSetIdleImage(std::nullopt); }, 1, "F1 32 00 00"},
      {"idle image of another size", [] { return PwSetIdleImageSized(8, 8, kSquare8); }, 1,
       "F2 32 0E 00 08 00 08 00 08 00 FF 81 81 81 81 81 81 FF"},
      {"stored image shown", [] { return PwDisplayImage(2, 10, 20); }, 1,
       "A0 32 06 00 02 00 0A 00 14 00"},
      {"option E8 is model 2000's", [] { return PwDisplayOptionE8(1); }, 0, ""},
  });
  // The second font case was the last to set it, and PwGetFont answers from the library's state.
  EXPECT_EQ(PwGetFont(), 1);
}

TEST_F(PwDisplayTest, ImageMemory) {
  connect({.model = 3000});
  // Starts at a value the checks below do not expect, so both 1 and 0 must really have been
  // written by a query.
  uint8_t exists = 9;
  uint16_t free = 0;
  runTable({
      {"store", [] { return PwStoreImage(5, 8, 8, kSquare8); }, 1,
       "50 20 10 00 05 00 08 00 08 00 08 00 FF 81 81 81 81 81 81 FF"},
      {"exists", [&] { return PwImageExists(5, &exists); }, 1, "32 20 02 00 05 00"},
      {"free memory", [&] { return PwGetFreeMemory(&free); }, 1, "20 20 00 00"},
      {"delete", [] { return PwDeleteImage(5); }, 1, "31 20 02 00 05 00"},
  });
  // The query ran before the delete in the table, so it still found the image.
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(free, 29000);
  EXPECT_TRUE(pad().storedImages().empty());
  // Asking for a deleted image succeeds as a call; only the answer changes to 0.
  EXPECT_EQ(PwImageExists(5, &exists), 1);
  EXPECT_EQ(exists, 0);
}

TEST_F(PwDisplayTest, Model1500DrawsTextAndShapesOnly) {
  connect({.model = 1500});
  runTable({
      {"clear", [] { return PwClearDisplay(); }, 1, "40 32 00 00"},
      {"text", [] { return PwDrawText(0, 0, "A"); }, 1, "80 32 07 00 00 00 00 00 01 00 41"},
      {"line", [] { return PwDrawLine(0, 0, 159, 64); }, 1, "43 32 08 00 00 00 00 00 9F 00 40 00"},
      {"font: nothing sent, unchanged", [] { return static_cast<int>(PwSetFont(3)); }, 0, ""},
      {"no bitmap", [] { return PwDrawBitmap(0, 0, 8, 8, kSquare8); }, 0, ""},
      {"no idle screen", [] { return PwShowIdleScreen(); }, 0, ""},
  });
  // The refused PwSetFont must not change the remembered font either.
  EXPECT_EQ(PwGetFont(), 0);
}

TEST_F(PwDisplayTest, Model2000DisplayBlocks) {
  connect({.model = 2000});
  // 240 pixels make 30 bytes a row, and 128 rows make 3840 bytes.
  const Bytes full(3840, 0xAA);
  // The length after E7 counts its own two bytes: 0C 0F is 3852, made of 2 for the length, 10 for
  // the fields and 3840 for the image. F0 00 and 80 00 are 240 and 128. The text block below
  // counts the same way: 0B is 2 plus 7 plus 2.
  std::string image2000 = "E7 0C 0F 03 00 00 00 00 00 F0 00 80 00";
  std::string idle2000 = "EE 01 0C 0F 03 00 00 00 00 00 F0 00 80 00";
  for (int i = 0; i < 3840; ++i) {
    image2000 += " AA";
    idle2000 += " AA";
  }
  // Both long strings are complete by now, so the c_str pointers in the table stay valid. The
  // bitmap is drawn at 10, 10, yet its expected position is 0, 0.
  runTable({
      {"clear", [] { return PwClearDisplay(); }, 1, "E4"},
      {"font is the library's", [] { return static_cast<int>(PwSetFont(2)); }, 0, ""},
      {"text block with that font", [] { return PwDrawText(4, 20, "OK"); }, 1,
       "E7 0B 00 01 00 04 00 14 00 02 4F 4B"},
      {"bitmap always the whole display", [&] { return PwDrawBitmap(10, 10, 240, 128, full); }, 1,
       image2000.c_str()},
      {"idle screen", [] { return PwShowIdleScreen(); }, 1, "EE 02"},
      {"idle image", [&] { return PwSetIdleImage(std::span<const uint8_t>(full)); }, 1,
       idle2000.c_str()},
      {"no idle image", [] { return PwSetIdleImage(std::nullopt); }, 1, "EE 03"},
      {"idle image of another size", [&] { return PwSetIdleImageSized(240, 100, full); }, 0, ""},
      {"option E8", [] { return PwDisplayOptionE8(1); }, 1, "E8 02"},
      {"option E8 off", [] { return PwDisplayOptionE8(0); }, 1, "E8 01"},
      {"no lines", [] { return PwDrawLine(0, 0, 10, 10); }, 0, ""},
  });
}

// Each call is refused by the model check, so the wire stays empty.
TEST_F(PwDisplayTest, Model100HasNoDisplay) {
  connect({.model = 100});
  runTable({{"clear", [] { return PwClearDisplay(); }, 0, ""},
            {"text", [] { return PwDrawText(0, 0, "A"); }, 0, ""},
            {"idle", [] { return PwShowIdleScreen(); }, 0, ""}});
}

TEST_F(PwDisplayTest, BitmapFilesLoadIntoRowsAndGoToThePad) {
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(platform::createFolder("C:\\logos"));
  auto write = [](const char* path, const Bytes& file) {
    return platform::writeFileBytes(path,
                                    {reinterpret_cast<const char*>(file.data()), file.size()});
  };
  ASSERT_TRUE(write("C:\\logos\\Idle.bmp", test_support::bmpFile(320, 240, 40, true)));
  ASSERT_TRUE(write("C:\\logos\\Short.bmp", test_support::bmpFile(320, 100, 40, true)));
  ASSERT_TRUE(write("C:\\logos\\Tiny.bmp", test_support::bmpFile(8, 2, 12, false)));

  // Loading needs no pad, so this part runs before connect.
  const auto image = PwLoadMonoBitmap("C:\\logos\\Tiny.bmp");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rows, (Bytes{0x01, 0x00}));  // top row first
  EXPECT_FALSE(PwLoadMonoBitmap("C:\\logos\\Missing.bmp"));

  connect({.model = 3000});
  EXPECT_EQ(PwSetIdleImageFile("C:\\logos\\Short.bmp"), 0);  // not the display's size
  EXPECT_EQ(PwSetIdleImageFile("C:\\logos\\Missing.bmp"), 0);
  // A file of the wrong size and a missing file are both refused before a single byte goes out.
  EXPECT_EQ(wire(), "");
  EXPECT_EQ(PwSetIdleImageFile("C:\\logos\\Idle.bmp"), 1);
  settle();
  auto sent = pad().commandsWith(0x32F2);
  ASSERT_EQ(sent.size(), 1u);
  // Three words, then 40 bytes for each of the 240 rows.
  ASSERT_EQ(sent[0].payload.size(), 6u + 9600u);
  // Width 320, height 240 and count 9600 (0x2580), followed by the first three bytes of the image.
  EXPECT_EQ(sim::toHex(sent[0].payload.substr(0, 9)), "40 01 F0 00 80 25 10 F0 F0");
  EXPECT_EQ(PwStoreImageFile(7, "C:\\logos\\Tiny.bmp"), 1);
  // The pad keeps width, height and rows without the count that was sent. No settle is needed
  // before this, because PwStoreImageFile waits for the pad's answer.
  EXPECT_EQ(sim::toHex(pad().storedImages()[7]), "08 00 02 00 01 00");
  EXPECT_EQ(PwDrawBitmapFile(4, 4, "C:\\logos\\Tiny.bmp"), 1);
  settle();
  ASSERT_EQ(pad().commandsWith(0x3290).size(), 1u);
  // Position 4, 4, size 8 by 2, a count of 2, then the two rows in the order the loader gave them.
  EXPECT_EQ(sim::toHex(pad().commandsWith(0x3290)[0].payload),
            "04 00 04 00 08 00 02 00 02 00 01 00");
}

}  // namespace
}  // namespace penware
