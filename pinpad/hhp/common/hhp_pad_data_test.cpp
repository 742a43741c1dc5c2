/*
 * Checks the pad-data functions on fixed texts, without a pad or a window. Track data and PIN
 * replies run through tables of cases, each failure printing the text concerned; the wrapping
 * cases sit at the edges of the line width and of the line breaks.
 */
#include "pinpad/hhp/common/hhp_pad_data.h"

#include <gtest/gtest.h>

namespace pinpad::hhp {
namespace {

// The fourth case has equal tracks 1 and 2 beside a filled track 3: the shared text must appear
// once and track 3 must be ignored.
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
  // The literal holds a zero at index 2 with more text behind it, so a read that ignored the zero
  // would return too much.
  const char shorter[8] = "ab\0cd";
  EXPECT_EQ(BufferText(shorter, sizeof shorter), "ab");
  EXPECT_EQ(BufferText(nullptr, 10), "");
}

TEST(PinReply, SplitsKeyAndBlock) {
  // 3 leading characters, a 16-character key serial number, a 16-character PIN block.
  auto pin = SplitPinReply("123FFFF9876543210E00001ABCDEF0123456789");
  // This reply has 39 characters, which leaves 20 for the key; the next has 35, which leaves 16.
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->pinBlock, "ABCDEF0123456789");
  EXPECT_EQ(pin->pinKey, "FFFF9876543210E00001");
  auto exact = SplitPinReply("0001234567890ABCDEF0123456789ABCDEF");  // 35 characters
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->pinKey, "1234567890ABCDEF");
  EXPECT_EQ(exact->pinBlock, "0123456789ABCDEF");
  EXPECT_FALSE(SplitPinReply("710"));
  EXPECT_FALSE(SplitPinReply(""));
}

TEST(PinReply, ATextThatIsNoPinBlockIsToldApartFromNoPin) {
  using K = PinReply::Kind;
  // The shortest PIN here has 3 + 1 + 16 = 20 characters; the 19-character case has no room for a
  // key digit and is refused.
  struct Case {
    const char* reply;
    K kind;
  } cases[] = {
      {"", K::kNoPin},
      {"710", K::kNoPin},
      {"123FFFF9876543210E00001ABCDEF0123456789", K::kPin},
      {"0001ABCDEF0123456789", K::kPin},                         // one digit of key
      {"abc9876543210e00001abcdef0123456789", K::kPin},          // lower case is hexadecimal too
      {"ABCDEFGHIJKL", K::kNotAPin},                             // shorter than a PIN block
      {"0123456789ABCDEF012", K::kNotAPin},                      // a block with no key before it
      {"123FFFF9876543210E00001ABCDEF012345678Z", K::kNotAPin},  // the block
      {"123FFFF98765432G0E00001ABCDEF0123456789", K::kNotAPin},  // the key
      {"123FFFF9876543210E0000 ABCDEF0123456789", K::kNotAPin},
      {"7100", K::kNotAPin},
      {"The quick brown fox jumps over the lazy dog and runs away!", K::kNotAPin},
  };
  for (const Case& c : cases) {
    const PinReply read = ReadPinReply(c.reply);
    EXPECT_EQ(read.kind, c.kind) << c.reply;
    // SplitPinReply returns nothing for both other kinds, so only ReadPinReply tells a missing PIN
    // from a malformed reply.
    EXPECT_EQ(SplitPinReply(c.reply).has_value(), c.kind == K::kPin) << c.reply;
    if (c.kind != K::kPin) {
      EXPECT_TRUE(read.entry.pinBlock.empty()) << c.reply;
      EXPECT_TRUE(read.entry.pinKey.empty()) << c.reply;
    }
  }
}

TEST(QuestionLines, WrapAsTheMemoDoes) {
  using L = std::vector<std::string>;
  EXPECT_EQ(WrapQuestionLines("Is the amount of $25.00 ok"), L{"Is the amount of $25.00 ok"});
  // The first 26 characters end exactly at "with"; the blank at index 26 is where the line breaks,
  // and it is dropped.
  EXPECT_EQ(WrapQuestionLines("Do you want cash back with this purchase today?"),
            (L{"Do you want cash back with", "this purchase today?"}));
  // CR LF counts as one break, while two CRs in a row leave an empty line between them.
  EXPECT_EQ(WrapQuestionLines("Line one\r\nLine two\nThree\r\rFive"),
            (L{"Line one", "Line two", "Three", "", "Five"}));
  // No blank lies within the first 27 characters, so the word is cut after 26 and the rest starts
  // the next line.
  EXPECT_EQ(WrapQuestionLines("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 x"),
            (L{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123 x"}));
  EXPECT_EQ(WrapQuestionLines("caf\xc3\xa9 caf\xc3\xa9", 5), (L{"caf\xc3\xa9", "caf\xc3\xa9"}));
  // An empty question still gives one empty line, not an empty list.
  EXPECT_EQ(WrapQuestionLines(""), L{""});
}

}  // namespace
}  // namespace pinpad::hhp
