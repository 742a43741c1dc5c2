/*
 * Table-driven checks of the text and number helpers: code page conversion, trimming, the VB
 * conversions, Split, Join, Replace and Format. Most tests loop over rows of input and expected
 * result and name the input on failure, so one bad row does not hide the others. Cases that must
 * fail go through errorOf, which turns a thrown platform::Error into its VB number. The only state
 * touched outside a test is the process locale, which one test changes and puts back.
 */
#include "platform/text.h"

#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

using platform::CompareMethod;

// The VB error number a call raises, or 0 when it raises none.
long errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    // Built from a count and a character, so byte 0 makes a string of length one instead of an
    // empty one.
    std::string ansi(1, static_cast<char>(b));
    EXPECT_EQ(platform::utf8ToAnsi(platform::ansiToUtf8(ansi)), ansi) << b;
  }
}

TEST(Cp1252, ConvertsTheSpecialRangeAndReplacesWhatItCannotHold) {
  struct Case {
    const char* ansi;
    const char* utf8;
  } toUtf8[] = {
      {"\x80", "\u20AC"},           {"\x85", "\u2026"},   {"\x8A", "\u0160"},
      {"\x91\x92", "\u2018\u2019"}, {"\x96", "\u2013"},   {"\x99", "\u2122"},
      {"\x9F", "\u0178"},           {"\xA0", "\u00A0"},   {"Zo\xEB", "Zo\u00EB"},
      {"\xFF", "\u00FF"},           {"\x81", "\xC2\x81"}, {"plain", "plain"},
  };
  for (const auto& c : toUtf8) EXPECT_EQ(platform::ansiToUtf8(c.ansi), c.utf8) << c.ansi;

  // std::string fields let the last row carry a zero byte, with its length given as 3. The number
  // of "?" depends on how a sequence is broken: the cut-short E2 82 gives one for each byte, the
  // over-long C0 AF and the three-byte surrogate a single one each.
  struct Back {
    std::string utf8;
    std::string ansi;
  } toAnsi[] = {
      {"\u20AC 5", "\x80 5"},
      {"\u0101", "?"},        // outside the code page
      {"\U0001F600x", "?x"},  // outside the code page, four bytes
      {"\xFF"
       "a",
       "?a"},                 // invalid lead byte
      {"\xE2\x82", "??"},     // cut short
      {"\xC0\xAF", "?"},      // over-long form of "/"
      {"\xED\xA0\x80", "?"},  // a surrogate
      {"\xC2\x80", "?"},      // U+0080 has no byte of its own (0x80 is the euro)
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : toAnsi) EXPECT_EQ(platform::utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(CodePoints, RoundTripThroughUtf8) {
  // The last text sits on the length limits of UTF-8: U+007F is the last one-byte character,
  // U+07FF the last of two bytes, U+0800 the first of three.
  for (std::string text : {"", "plain", "caf\u00e9 \u20AC5", "\U0001F600!", "\u0800\u07FF\u007F"}) {
    std::u32string cps = platform::utf8ToCodePoints(text);
    EXPECT_EQ(platform::codePointsToUtf8(cps), text) << text;
  }
  EXPECT_EQ(platform::utf8ToCodePoints("caf\u00e9").size(), 4u);
}

// Each kind of blank against the characters next to it: a tab is a blank only where tabs are,
// CR and LF only as white space, bytes of the code page's upper half (0xA0 is a no-break space)
// never; the inside of the text stays as it is.
TEST(Trimming, TakesOffOnlyTheBlanksAsked) {
  using platform::Blanks;
  using namespace std::literals;
  struct Case {
    // The row with a zero byte needs its sv suffix: a view made from a plain literal would end at
    // that byte and lose the space after it.
    std::string_view text;
    Blanks blanks;
    std::string_view both, right;
  } cases[] = {
      {"  a b  ", Blanks::kSpaces, "a b", "  a b"},
      {"\t a \t", Blanks::kSpaces, "\t a \t", "\t a \t"},
      {"\t a \t", Blanks::kSpacesAndTabs, "a", "\t a"},
      {"\r\n a\r\n", Blanks::kSpacesAndTabs, "\r\n a\r\n", "\r\n a\r\n"},
      {"\r\n\t a \r\n", Blanks::kWhiteSpace, "a", "\r\n\t a"},
      {"\x01\x1f a\x7f\0 "sv, Blanks::kControls, "a\x7f", "\x01\x1f a\x7f"},
      {"\xa0"
       "a\xa0",
       Blanks::kControls,
       "\xa0"
       "a\xa0",
       "\xa0"
       "a\xa0"},
      {"   ", Blanks::kSpaces, "", ""},
      {"", Blanks::kWhiteSpace, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(platform::trimmed(c.text, c.blanks), c.both);
    EXPECT_EQ(platform::trimmedRight(c.text, c.blanks), c.right);
  }
  EXPECT_EQ(platform::trim("  VB  "), "VB");
  // Code points: controls and spaces go, a no-break space (U+00A0) stays.
  EXPECT_EQ(platform::trimmed(std::u32string_view(U"\t\u00a0x \n"), Blanks::kControls), U"\u00a0x");
  EXPECT_EQ(platform::trimmedRight(std::u32string_view(U" x\u3000 \x01"), Blanks::kControls),
            U" x\u3000");
}

TEST(VbVal, ReadsTheLeadingNumber) {
  // Some rows show where reading stops: "1e" has no exponent digits and reads as 1, and "3.25.7"
  // ends at the second point. "- 7" is -7 because the blank after the sign is skipped, and "&17"
  // is octal, 1 * 8 + 7 = 15.
  struct Case {
    const char* in;
    double out;
  } cases[] = {
      {"  12abc", 12},  {"&H1F", 31},   {"1,234", 1},       {"", 0},
      {"abc", 0},       {"-5", -5},     {"+5", 5},          {"--5", 0},
      {"1 2 3", 123},   {"\t4\n2", 42}, {".5", 0.5},        {"3.25.7", 3.25},
      {"1e3", 1000},    {"1E+2x", 100}, {"2D2", 200},       {"1e", 1},
      {"1.5e-1", 0.15}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&O17", 15},     {"&17", 15},    {"&H", 0},          {"&Hxyz", 0},
      {"&h1fz", 31},    {"- 7", -7},    {"0x10", 0},        {".", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(platform::Val(c.in), c.out) << c.in;
  EXPECT_EQ(errorOf([] { platform::Val("1e400"); }), 6);
  EXPECT_EQ(errorOf([] { platform::Val("&H100000000"); }), 6);
}

TEST(VbClng, RoundsHalfToEvenAndOverflows) {
  // The limits apply after rounding: 2147483647.4 becomes the largest int32_t, and -2147483648.5,
  // halfway, goes to the even -2147483648 and still fits.
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {-2.6, -3},
      {7, 7},
      {2147483647.4, 2147483647},
      {-2147483648.5, -2147483648},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CLng(c.in), c.out) << c.in;
  // 2147483647.5 is halfway as well, but its even neighbour is 2147483648, one too large. NaN is
  // reported as overflow too.
  for (double bad : {2147483647.5, -2147483649.0, 1e20, std::nan("")})
    EXPECT_EQ(errorOf([=] { platform::CLng(bad); }), 6) << bad;
}

TEST(VbClng, OfTextNeedsANumber) {
  struct Case {
    const char* in;
    int32_t out;
  } cases[] = {
      {"0.5", 0},    {"1.5", 2},      {"2.5", 2}, {"-2.5", -2}, {" 12 ", 12},
      {"\t3", 3},    {"1,234", 1234}, {"+8", 8},  {"&H10", 16}, {"&HFFFF", -1},
      {"1e3", 1000}, {"5.", 5},       {".6", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CLng(std::string_view(c.in)), c.out) << c.in;
  // Val would take a number from several of these ("12abc" gives 12, "- 5" gives -5), but here the
  // whole text must be a number.
  for (const char* bad : {"", "  ", "abc", "12abc", "1.2.3", ",5", "- 5", "1e", "COM4", "&H"})
    EXPECT_EQ(errorOf([=] { platform::CLng(std::string_view(bad)); }), 13) << bad;
  // A well-formed number, so the error is 6 for the range and not 13 for the form.
  EXPECT_EQ(errorOf([] { platform::CLng(std::string_view("3000000000")); }), 6);
}

TEST(VbCdbl, ReadsNumbers) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {
      {"12.5", 12.5}, {"1,234.75", 1234.75}, {"-0.25", -0.25}, {"1.5E2", 150},
      {"  7  ", 7},   {"&H1F", 31},          {"1D3", 1000},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(platform::CDbl(c.in), c.out) << c.in;
  EXPECT_EQ(errorOf([] { platform::CDbl("1.2,3"); }), 13);
  EXPECT_EQ(errorOf([] { platform::CDbl("1e999"); }), 6);
}

TEST(VbNumbers, IgnoreTheProcessLocale) {
  // Copied into a string, since the text setlocale returns may be overwritten by the next call.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  bool found = false;
  // setlocale returns null for a locale that is not installed and leaves the current one in place,
  // so the skip below has nothing to restore.
  for (const char* name : commaLocales)
    if (std::setlocale(LC_NUMERIC, name)) {
      found = true;
      break;
    }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // EXPECT checks, not ASSERT: a failure carries on to the setlocale call that restores the locale
  // for the tests after this one.
  EXPECT_DOUBLE_EQ(platform::CDbl("12.5"), 12.5);
  EXPECT_DOUBLE_EQ(platform::Val("3.75"), 3.75);
  EXPECT_EQ(platform::Format(1234.5, "#,##0.00"), "1,234.50");
  EXPECT_EQ(platform::Format(1234.5, ""), "1234.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VbCbool, TakesWordsAndNumbers) {
  struct Case {
    const char* in;
    bool out;
  } cases[] = {
      {"True", true}, {"false", false}, {" TRUE ", true}, {"0", false},
      {"-1", true},   {"2.5", true},    {"0.0", false},   {"&H0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CBool(c.in), c.out) << c.in;
  for (const char* bad : {"", "yes", "1x", "Truee"})
    EXPECT_EQ(errorOf([=] { platform::CBool(bad); }), 13) << bad;
}

// A number beyond the double range counts as not numeric: "1e999" is false here, where CDbl raises
// 6 and not 13. "1 2" is false too, though Val reads it as 12.
TEST(VbIsNumeric, AgreesWithCdbl) {
  struct Case {
    const char* in;
    bool out;
  } cases[] = {
      {"12", true},   {" 1,000.5 ", true}, {"-.5", true},  {"&HFF", true},
      {"1e5", true},  {"", false},         {"abc", false}, {"1e", false},
      {"1 2", false}, {"1e999", false},    {".", false},   {"+", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsNumeric(c.in), c.out) << c.in;
}

TEST(VbSplit, FollowsVb) {
  using V = std::vector<std::string>;
  // With limit 2, "a,b,c" is cut once and the second field keeps its comma. Delimiters side by
  // side or at the end give empty fields, so the four tabs of the second row make five fields.
  struct Case {
    const char* text;
    const char* delimiter;
    int limit;
    CompareMethod compare;
    V out;
  } cases[] = {
      {"", "\t", -1, platform::vbBinaryCompare, {}},
      {"a\tb\t\tc\t", "\t", -1, platform::vbBinaryCompare, {"a", "b", "", "c", ""}},
      {"abc", ",", -1, platform::vbBinaryCompare, {"abc"}},
      {"a,b,c", ",", 2, platform::vbBinaryCompare, {"a", "b,c"}},
      {"a,b,c", ",", 0, platform::vbBinaryCompare, {}},
      {"a,b", "", -1, platform::vbBinaryCompare, {"a,b"}},
      {"1|x|y", "|", -1, platform::vbBinaryCompare, {"1", "x", "y"}},
      {"aXbxc", "x", -1, platform::vbBinaryCompare, {"aXb", "c"}},
      {"aXbxc", "x", -1, platform::vbTextCompare, {"a", "b", "c"}},
      {"a--b", "--", -1, platform::vbBinaryCompare, {"a", "b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::Split(c.text, c.delimiter, c.limit, c.compare), c.out) << c.text;
  EXPECT_EQ(errorOf([] { platform::Split("a", ",", -2); }), 5);
}

TEST(VbJoin, PutsTheDelimiterBetween) {
  EXPECT_EQ(platform::Join({}, ","), "");
  EXPECT_EQ(platform::Join({"a"}, ","), "a");
  EXPECT_EQ(platform::Join({"a", "", "c"}, ", "), "a, , c");
  EXPECT_EQ(platform::Join(platform::Split("x|y|z", "|"), "|"), "x|y|z");
}

TEST(VbReplace, IsCaseSensitiveAndReplacesEveryOccurrence) {
  // The search goes left to right and resumes after each match: "aaa" holds one "aa", leaving
  // "ba". Inserted text is not searched again, or replacing "x" with "xx" would never end. An
  // empty `find` changes nothing.
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    const char* out;
  } cases[] = {
      {"a\r\nb\r\n", "\r\n", "\n", "a\nb\n"},
      {"<br>x<BR>", "<br>", "", "x<BR>"},
      {" 1 2 ", " ", "0", "01020"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"TEST.TXT", ".TXT", ".PDF", "TEST.PDF"},
      {"test.txt", ".TXT", ".PDF", "test.txt"},
      {"xx", "x", "xx", "xxxx"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Replace(c.text, c.find, c.with), c.out) << c.text;
}

TEST(VbFormat, MasksOfTheSystem) {
  // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
  // "1.00"; 15 significant digits restore 1.005, and the half then goes up to "1.01". A carry can
  // open a new group, as 999.995 becomes "1,000.00".
  struct Case {
    double value;
    // Literals keep their place among the digits: "###-####" fills its placeholders from the
    // right, giving 555-1234. The minus of a one-section mask goes before the literals too, hence
    // "-$5.00", and the point of "#.##" stays without a fraction, hence "1.".
    const char* mask;
    const char* out;
  } cases[] = {
      {1234.5, "#,###.00", "1,234.50"},
      {0.5, "#,###.00", ".50"},
      {0, "#,###.00", ".00"},
      {-2, "#,###.00", "-2.00"},
      {-1234567.125, "#,###.00", "-1,234,567.13"},
      {999.995, "#,###.00", "1,000.00"},
      {0, "#,##0.00", "0.00"},
      {0.5, "#,##0.00", "0.50"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {100, "#,##0.00", "100.00"},
      {12.5, "0.00", "12.50"},
      {12.345, "0.00", "12.35"},
      {1.005, "0.00", "1.01"},
      {0.125, "0.00", "0.13"},
      {-0.125, "0.00", "-0.13"},
      {-0.001, "0.00", "0.00"},
      {1234.5, "0.00", "1234.50"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {7, "0", "7"},
      {7, "00", "07"},
      {123, "00", "123"},
      {5, "0000", "0005"},
      {12, "000000", "000012"},
      {0, "#", ""},
      {42, "#", "42"},
      {1.5, "#.##", "1.5"},
      {1, "#.##", "1."},
      {1.05, "0.0#", "1.05"},
      {1234.5, "$#,##0.00", "$1,234.50"},
      {-5, "$#,##0.00", "-$5.00"},
      {-5, "0.00;(0.00)", "(5.00)"},
      {0, "0.00;(0.00);\"nil\"", "nil"},
      {0.256, "0%", "26%"},
      {5551234, "###-####", "555-1234"},
      {1e15, "#,##0", "1,000,000,000,000,000"},
      {1234.5, "", "1234.5"},
      {0.1, "", "0.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::Format(c.value, c.mask), c.out) << c.value << " with " << c.mask;
}

TEST(Text, TrimmingControlsCutsBlanksAndControlCharactersAtBothEnds) {
  // Where char is signed, bytes from 0x80 up are negative, so a plain comparison with 32 would cut
  // both bytes of the fourth row's character.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {" \t\r\n 710 \x01", "710"},
      {"a b", "a b"},
      {"\x7f x \x7f", "\x7f x \x7f"},  // DEL is no control character here
      {"\xc3\xa9 ", "\xc3\xa9"},       // bytes of a character beyond ASCII stay
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::trimmed(c.in, platform::Blanks::kControls), c.out) << c.in;
}

}  // namespace
