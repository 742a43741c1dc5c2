/*
 * Runs command lines through ParseSignatureCommand and follows the result into the image path, the
 * rule for numbers and the refusal text. Parsing, checking and path building are separate calls,
 * so a number the rule refuses is still parsed and can be named in the message.
 */
#include "common/signature_command.h"

#include <gtest/gtest.h>

namespace {

// The first three characters are cut off and the rest is the number. Only a capital REF marks a
// shop, so "REF88" gives SR88.jpg under shop while "ref77" gives 77.jpg under invoice. With
// nothing after the prefix, as in "REF" or "R", the number falls back to TEST123.
TEST(SignatureCommand, CommandLinesAndTheirImagePaths) {
  struct Case {
    const char* line;
    bool shop;
    const char* number;
    const char* path;
  } cases[] = {
      {"", false, "TEST123", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\TEST123.jpg"},
      {"REF", false, "TEST123", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\TEST123.jpg"},
      {"R", false, "TEST123", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\TEST123.jpg"},
      {"REF88", true, "88", "\\\\S1\\KELLINK\\KEL2\\sign\\shop\\SR88.jpg"},
      {"ref77", false, "77", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\77.jpg"},
      {"XYZ100234", false, "100234", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\100234.jpg"},
      {"INVA", false, "A", "\\\\S1\\KELLINK\\KEL2\\sign\\invoice\\A.jpg"},
  };
  for (const auto& c : cases) {
    common::SignatureCommand s = common::ParseSignatureCommand(c.line);
    EXPECT_EQ(s.shop, c.shop) << c.line;
    EXPECT_EQ(s.number, c.number) << c.line;
    EXPECT_EQ(common::SignatureImagePath("\\\\S1\\KELLINK\\KEL2", s), c.path) << c.line;
  }
}

TEST(SignatureCommand, OnlyLettersDigitsDashAndUnderscoreUpToTwentyNameAnImage) {
  for (const char* ok : {"1", "TEST123", "A-1_b", "12345678901234567890"})
    EXPECT_TRUE(common::IsSignatureNumber(ok)) << ok;
  // The second entry has 21 digits, one over the limit that the last accepted number just reaches.
  for (const char* bad : {"", "123456789012345678901", "..\\..\\x", "a/b", "a b", "a.b", "7*",
                          "\xC3\xA9t\xC3\xA9", "a:b"})
    EXPECT_FALSE(common::IsSignatureNumber(bad)) << bad;
}

// A refused command line is named whole, with the form it should have had; a number that came
// without one (the signature control's) is named alone.
TEST(SignatureCommand, ARefusalNamesTheWholeCommandLineAndTheFormExpected) {
  const std::string wrongName =
      common::RefusedNumberMessage(common::ParseSignatureCommand("NOPE_1.TXT"));
  // rfind with position 0 matches at the start of the text or not at all, so this is a starts-with
  // test.
  EXPECT_EQ(wrongName.rfind("Invalid invoice number: NOPE_1.TXT\r\n", 0), 0u) << wrongName;
  EXPECT_NE(wrongName.find("INV<number> or REF<reference>"), std::string::npos) << wrongName;
  const std::string shop = common::RefusedNumberMessage(common::ParseSignatureCommand("REFa.b"));
  EXPECT_EQ(shop.rfind("Invalid shop reference: REFa.b\r\n", 0), 0u) << shop;
  // An empty text stands for a number without a command line.
  const std::string bare = common::RefusedNumberMessage({"", false, "a.b"});
  EXPECT_EQ(bare.rfind("Invalid invoice number: a.b\r\n", 0), 0u) << bare;
}

}  // namespace
