#include "pinpad/hhp/common/hhp_pad_data.h"

#include <gtest/gtest.h>

namespace pinpad::hhp {
namespace {

TEST(TrackData, FromTheTracksAPadRead) {
  struct Case {
    std::string_view t1, t2, t3, data;
  } cases[] = {
      {"%B4111^A/B^3012?", ";4111=3012?", "", "%B4111^A/B^3012?;4111=3012?"},
      {"", ";4111=3012?", "", ";4111=3012?"},
      {"%B4111^A/B^3012?", "", "", "%B4111^A/B^3012?"},
      {";same?", ";same?", "+T3?", ";same?"},
      {"", "", "+T3?", "+T3?"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrackDataOf(c.t1, c.t2, c.t3), c.data) << c.data;
}

TEST(BufferText, StopsAtTheFirstZeroOrTheBuffersEnd) {
  const char full[4] = {'a', 'b', 'c', 'd'};  // no terminator: a pad that filled the buffer
  EXPECT_EQ(BufferText(full, sizeof full), "abcd");
  const char shorter[8] = "ab\0cd";
  EXPECT_EQ(BufferText(shorter, sizeof shorter), "ab");
  EXPECT_EQ(BufferText(nullptr, 10), "");
}

TEST(PinReply, SplitsKeyAndBlock) {
  // 3 leading characters, a 16-character key serial number, a 16-character PIN block.
  auto pin = SplitPinReply("123FFFF9876543210E00001ABCDEF0123456789");
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->pinBlock, "ABCDEF0123456789");
  EXPECT_EQ(pin->pinKey, "FFFF9876543210E00001");
  auto exact = SplitPinReply("0001234567890ABCDEF0123456789ABCDEF");  // 35 characters
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->pinKey, "1234567890ABCDEF");
  EXPECT_EQ(exact->pinBlock, "0123456789ABCDEF");
  EXPECT_FALSE(SplitPinReply("710"));
  EXPECT_FALSE(SplitPinReply(""));
  // Shorter replies: what there is, never past the text.
  auto twelve = SplitPinReply("ABCDEFGHIJKL");
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->pinBlock, "ABCDEFGHIJKL");
  EXPECT_EQ(twelve->pinKey, "");
  auto nineteen = SplitPinReply("0123456789ABCDEFGHI");
  ASSERT_TRUE(nineteen);
  EXPECT_EQ(nineteen->pinBlock, "3456789ABCDEFGHI");
  EXPECT_EQ(nineteen->pinKey, "");
}

TEST(QuestionLines, WrapAsTheMemoDoes) {
  using L = std::vector<std::string>;
  EXPECT_EQ(WrapQuestionLines("Is the amount of $25.00 ok"), L{"Is the amount of $25.00 ok"});
  EXPECT_EQ(WrapQuestionLines("Do you want cash back with this purchase today?"),
            (L{"Do you want cash back with", "this purchase today?"}));
  EXPECT_EQ(WrapQuestionLines("Line one\r\nLine two\nThree\r\rFive"),
            (L{"Line one", "Line two", "Three", "", "Five"}));
  EXPECT_EQ(WrapQuestionLines("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 x"),
            (L{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123 x"}));
  EXPECT_EQ(WrapQuestionLines("caf\xc3\xa9 caf\xc3\xa9", 5), (L{"caf\xc3\xa9", "caf\xc3\xa9"}));
  EXPECT_EQ(WrapQuestionLines(""), L{""});
}

}  // namespace
}  // namespace pinpad::hhp
