/*
 * Pins down the behaviour of the utility routines with tables of inputs and expected results,
 * mostly one table and one loop per routine. Rows are checked with EXPECT, which records a failure
 * and goes on, and many checks append the input so that the failing row can be found. Three tests
 * change state that belongs to the whole process: the C locale, the clock and the command line.
 * Each puts it back before it ends, so later tests don't depend on the order of running. The
 * descrambler test has no key of its own; it derives one from the routine's output and uses that
 * to build further inputs.
 */
#include "pinpad/core/base/utilities.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using testing_support::TempPrefix;

// Each row gives the text, the expected result and the text afterwards. A rejected row repeats its
// input as the output, because a refused amount must stay exactly as typed. "1.005" shows why the
// digits count: the nearest binary double lies just below 1.005 and would round to 1.00, while
// half a cent away from zero gives 1.01.
TEST(Amounts, DotAndWholeCentsWhateverTheLocale) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"12.5", true, "12.50"},
      {"0", true, "0.00"},
      {"12.345", true, "12.35"},
      {"1.005", true, "1.01"},
      {"0.004", true, "0.00"},
      {" 7 ", true, "7.00"},
      {".5", true, "0.50"},
      {"5.", true, "5.00"},
      {"+3", true, "3.00"},
      {"1e2", true, "100.00"},
      {"1234567.891", true, "1234567.89"},
      {"-1", false, "-1"},
      {"-0.01", false, "-0.01"},
      {"abc", false, "abc"},
      {"", false, ""},
      {"12,50", false, "12,50"},
      {"1,234.50", false, "1,234.50"},
      {"$5", false, "$5"},
      {"5 00", false, "5 00"},
      {"inf", false, "inf"},
      {"nan", false, "nan"},
      {"1e999", false, "1e999"},
      {".", false, "."},
  };
  // Kept as a lambda so that the same table can be run under two locales. The amount is a fresh
  // copy in each round because FormatAmountText rewrites its argument in place.
  auto run = [&] {
    for (const Case& c : cases) {
      std::string amount = c.in;
      EXPECT_EQ(FormatAmountText(amount), c.ok) << c.in;
      EXPECT_EQ(amount, c.out) << c.in;
    }
  };
  run();
  // A locale with a decimal comma changes nothing.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // setlocale gives null when the locale is not installed, and changes nothing then. The earlier
  // name was copied into a string first, since a later setlocale call may overwrite the buffer it
  // points to.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    run();
    std::setlocale(LC_ALL, saved.c_str());
  } else {
    // A missing locale fails the test instead of skipping it, otherwise the decimal comma case
    // would go unchecked unnoticed.
    ADD_FAILURE() << "the de_DE.UTF-8 locale is missing (scripts/setup.sh makes it)";
  }
}

// Every amount of the library in whole cents: exact from the digits, half a cent away from zero.
TEST(Amounts, WholeCentsFromTheDigits) {
  // The rows sit on the limits. "2.5e-2" is 2.5 cents and rounds to 3. "9999999999999999.99" fills
  // all 18 digits of cents; with ".995" it would round up to a 19-digit number, so nothing comes
  // back. An exponent too large for 32 bits is still read by its meaning: "1e-99999999999" is 0,
  // not an error.
  struct Case {
    const char* text;
    std::optional<int64_t> cents;
  } cases[] = {
      {"12.5", 1250},
      {" 3 ", 300},
      {"0.005", 1},
      {"0.004", 0},
      {"-1.5", -150},
      {"-0.005", -1},
      {"1e3", 100000},
      {"2.5e-2", 3},
      {"0.1e1", 100},
      {"000.070", 7},
      {"9999999999999999.995", std::nullopt},
      {"9999999999999999.99", 999999999999999999},
      {"99999999999999999", std::nullopt},
      {"1e16", std::nullopt},
      {"1e999", std::nullopt},
      {"1e-99999999999", 0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"abc", std::nullopt},
      {"- 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAmountCents(c.text), c.cents) << c.text;
  EXPECT_EQ(FormatCents(1250), "12.50");
  EXPECT_EQ(FormatCents(5), "0.05");
  EXPECT_EQ(FormatCents(-1999), "-19.99");
  // The smallest 64-bit number has no positive counterpart, so a formatter that simply negated the
  // value would overflow here. FormatCents also has to accept amounts longer than the 18 digits
  // that parsing allows.
  EXPECT_EQ(FormatCents(INT64_MIN), "-92233720368547758.08");
}

// Worked for "4111111111111111": every second digit from the right is doubled, giving 8 for the 4
// and 2 for each of seven 1s, and the other eight 1s add 8. The sum 30 is divisible by 10, so the
// number passes; ending in 2 it sums to 31 and fails. The thirteen-digit rows stand at the
// shortest length accepted, and only blanks are removed, so dashes make a number invalid.
TEST(CardNumbers, LuhnCheck) {
  struct Case {
    const char* number;
    bool valid;
  } cases[] = {
      {"4111111111111111", true},     {"4111 1111 1111 1111", true}, {"4111111111111112", false},
      {"378282246310005", true},      {"4222222222222", true},       {"4222222222223", false},
      {"411111111116", false},  // twelve digits, whatever the check digit
      {"4111-1111-1111-1111", false}, {"411111111111111A", false},   {"", false},
      {"5500 0000 0000 0004", true},  {"6011000990139424", true},    {" 4111111111111111 ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidCardNumber(c.number), c.valid) << c.number;
  // The digit sum of twice the digit: 5 gives 10, so 1 + 0 = 1, and 9 gives 18, so 1 + 8 = 9.
  const int doubled[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(LuhnDoubleDigit(d), doubled[d]);
}

// The clock pinned at a local date.
class PinnedClock {
 public:
  // Builds a local time, with the year counted from 1900 and the month from 0 as std::tm wants.
  // Noon keeps the date clear of midnight, and tm_isdst = -1 lets mktime work out whether daylight
  // saving applies.
  PinnedClock(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    platform::setNowForTest(std::chrono::system_clock::from_time_t(std::mktime(&t)));
  }
  // Ends the pinning when the object leaves its scope, which also covers a test left early by a
  // failed ASSERT.
  ~PinnedClock() { platform::setNowForTest(std::nullopt); }
};

TEST(Expiry, AroundTheCurrentMonth) {
  PinnedClock clock(2024, 6, 15);
  const char* kInvalid = "Invalid Expiration";
  const char* kExpired = "Invalid Expiration - credit card has expired";
  // The current month itself is still valid. Years are read as 20YY, so "1299" lies far ahead and
  // "0600" is long past. "0125" passes in June 2024 although month 1 is below 6, because the year
  // decides first. Months 00 and 13 count as malformed, not as expired.
  struct Case {
    const char* expiry;
    const char* message;  // "" when valid
  } cases[] = {
      {"0624", ""},       {"0724", ""},       {"0125", ""},       {"1299", ""},
      {"0524", kExpired}, {"1223", kExpired}, {"0600", kExpired}, {"0101", kExpired},
      {"1324", kInvalid}, {"0024", kInvalid}, {"062", kInvalid},  {"06245", kInvalid},
      {"", kInvalid},     {"ab24", kInvalid}, {"06ab", kInvalid}, {"6/24", kInvalid},
  };
  for (const Case& c : cases) {
    // Starts with a leftover text so that a valid expiry has to clear the message, not just leave
    // it untouched.
    std::string message = "left over";
    EXPECT_EQ(IsValidExpiry(c.expiry, message), std::string(c.message).empty()) << c.expiry;
    EXPECT_EQ(message, c.message) << c.expiry;
  }
}

// In January the previous month has the higher month number: 12/29 must count as before 01/30,
// which a comparison by month alone would get wrong.
TEST(Expiry, TheTurnOfTheYear) {
  PinnedClock clock(2030, 1, 1);
  std::string message;
  EXPECT_TRUE(IsValidExpiry("0130", message));
  EXPECT_FALSE(IsValidExpiry("1229", message));
  EXPECT_EQ(message, "Invalid Expiration - credit card has expired");
}

TEST(Keys, DigitsAndBackspaceOnly) {
  // Runs through all byte values. Where char is signed, those from 128 up become negative and must
  // still be refused.
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    EXPECT_EQ(IsDigitOrBackspace(ch), (ch >= '0' && ch <= '9') || ch == '\b') << c;
  }
}

TEST(Texts, Padding) {
  EXPECT_EQ(PadLeft("7", U'0', 3), "007");
  EXPECT_EQ(PadLeft("1234", U'0', 3), "1234");
  EXPECT_EQ(PadRight("ab", U'.', 5), "ab...");
  EXPECT_EQ(PadRight("abcdef", U'.', 5), "abcdef");
  EXPECT_EQ(PadLeft("\u00e9", U' ', 3), "  \u00e9");  // characters, not bytes
  // (10 - 3) / 2 = 3 blanks go in front and none behind, so the result has 6 characters, not 10.
  // With "abcd" in width 5 the division gives 0 and the text stays as it is.
  EXPECT_EQ(PadCenter("abc", U'*', 10), "   abc");
  EXPECT_EQ(PadCenter("abc", U'*', 2), "abc");
  EXPECT_EQ(PadCenter("abcd", U'*', 5), "abcd");
  EXPECT_EQ(RemoveChar(" 4111 1111 ", U' '), "41111111");
}

// In "\r\r\n\n" the middle pair becomes "\n", which leaves "\r\n\n"; the pair formed that way is
// replaced in turn, giving "\n\n". Likewise "<b<br>r>" closes up to "<br>" and then vanishes. The
// search regards case, so "<BR>" stays.
TEST(Texts, ReplaceAllReplacesWhatReplacementsForm) {
  EXPECT_EQ(ReplaceAllText("a\r\n\r\nb", "\r\n", "\n"), "a\n\nb");
  EXPECT_EQ(ReplaceAllText("\r\r\n\n", "\r\n", "\n"), "\n\n");  // formed by a replacement
  EXPECT_EQ(ReplaceAllText("x<br>y<BR>z", "<br>", ""), "xy<BR>z");
  EXPECT_EQ(ReplaceAllText("<b<br>r>", "<br>", ""), "");
  EXPECT_EQ(ReplaceAllText("1 2  3", " ", "0"),
            "10200"
            "3");
  // An empty search text would match everywhere, so the text comes back unchanged.
  EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");
  // Replacements as long as the search text are searched again from the start too.
  EXPECT_EQ(ReplaceAllText("aab", "ab", "ba"), "baa");
  // Each time the b moves past an a it turns into two. Going past three of them makes 2 * 2 * 2 =
  // 8, followed by the three a's.
  EXPECT_EQ(ReplaceAllText("aaab", "ab", "bba"), "bbbbbbbbaaa");
  EXPECT_EQ(ReplaceAllText("x\n\rrn", "\r", "\n"), "x\n\nrn");
  // A replacement holding the search text ends after one pass.
  EXPECT_EQ(ReplaceAllText("a-b", "-", "--"), "a--b");
  EXPECT_EQ(ReplaceAllText("aXa", "a", "aa"), "aaXaa");
  // Searching again from the start would find "ab" inside "xaby" each time and make the text grow
  // without end.
  EXPECT_EQ(ReplaceAllText("ab", "ab", "xaby"), "xaby");
}

TEST(Texts, StartsAndEndsWithRegardToCase) {
  EXPECT_TRUE(StartsWithText("PLSECURETEMPID_1", "PLSECURETEMPID_"));
  EXPECT_FALSE(StartsWithText("plsecuretempid_1", "PLSECURETEMPID_"));
  EXPECT_FALSE(StartsWithText("PL", "PLS"));
  EXPECT_TRUE(StartsWithText("", ""));
  EXPECT_TRUE(EndsWithText("Logo.bmp", ".bmp"));
  EXPECT_FALSE(EndsWithText("Logo.BMP", ".bmp"));
  // A text shorter than the suffix must give false, without looking in front of its beginning.
  EXPECT_FALSE(EndsWithText("mp", ".bmp"));
  EXPECT_TRUE(EndsWithText("x", ""));
}

TEST(Texts, VisibleLengthSkipsTags) {
  EXPECT_EQ(VisibleTextLength("plain"), 5);
  EXPECT_EQ(VisibleTextLength("<B>bold</B> x"), 6);
  EXPECT_EQ(VisibleTextLength("<FONT COLOR=\"RED\">r</FONT>"), 1);
  EXPECT_EQ(VisibleTextLength("a > b"), 5);  // a ">" outside a tag is a character
  EXPECT_EQ(VisibleTextLength("ab<never closed"), 2);
  EXPECT_EQ(VisibleTextLength("caf\u00e9"), 4);
}

TEST(Texts, OverlayPutsAFieldIntoALine) {
  // The line is first filled up to 5 + 3 - 1 = 7 characters, then columns 5 to 7 take "abc"; the
  // rest of the field is cut off.
  EXPECT_EQ(OverlayTextAt("", 5, 3, "abcde"), "    abc");
  // A field shorter than the width overwrites only as many characters as it has: "45" in columns 5
  // and 6 survives, not blanked.
  EXPECT_EQ(OverlayTextAt("0123456789", 3, 4, "xy"), "01xy456789");
  EXPECT_EQ(OverlayTextAt("0123", 3, 4, "wxyz"), "01wxyz");
  // Width 0 writes nothing but still extends the line, to 5 + 0 - 1 = 4 characters.
  EXPECT_EQ(OverlayTextAt("ab", 5, 0, "zz"), "ab  ");
  // From column 0 the X would land before the line and is dropped, while Y and Z take columns 1
  // and 2.
  EXPECT_EQ(OverlayTextAt("abcdef", 0, 3, "XYZ"), "YZcdef");  // nothing lands before the line
}

TEST(Environment, CommandLineSwitch) {
  std::vector<std::string> saved = platform::commandLineWords();
  // Takes the words by value, as argv needs writable pointers. They point into this copy, which
  // lives only until the lambda returns.
  auto withCommandLine = [](std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    platform::setCommandLine(static_cast<int>(argv.size()), argv.data());
  };
  // The cut at the colon comes before the comparison, so "/STAYONTOP:" matches, but a longer word
  // does not. "x /STAYONTOP" is a single word containing a blank, so the switch inside it is not
  // found.
  struct Case {
    std::vector<std::string> words;
    bool present;
  } cases[] = {
      {{"/opt/pos/Host", "/StayOnTop:yes"}, true},
      {{"/opt/pos/Host", "-x", "/stayontop"}, true},
      {{"/opt/pos/Host", "/STAYONTOP:"}, true},
      {{"/opt/pos/Host", "/STAYONTOPX"}, false},
      {{"/opt/pos/Host", "STAYONTOP"}, false},
      {{"/opt/pos/Host", "x /STAYONTOP"}, false},
      {{"/STAYONTOP"}, true},  // the program's own word counts too
      {{"/opt/pos/Host"}, false},
  };
  for (const Case& c : cases) {
    withCommandLine(c.words);
    EXPECT_EQ(HasCommandLineSwitch("/STAYONTOP"), c.present) << c.words.back();
  }
  // The command line belongs to the whole process, so the words saved at the start go back in for
  // later tests.
  withCommandLine(saved);
}

TEST(Environment, DataFolder) {
  TempPrefix prefix;
  EXPECT_EQ(GetDataFolder(), "C:\\ProgramData\\Ostrander\\Paylane");
  EXPECT_EQ(DataFolderOf("D:\\Shared Data"), "D:\\Shared Data\\Ostrander\\Paylane");
  EXPECT_EQ(DataFolderOf(""), "??");
}

TEST(Environment, AppendLineCreatesAndAppendsInTheAnsiCodePage) {
  TempPrefix prefix;
  const std::string log = "C:\\ProgramData\\Ostrander\\Paylane\\HVT\\Keystrel_Errors.log";
  AppendLineToFile(log, "first");  // the folder is missing: nothing happens
  EXPECT_FALSE(std::filesystem::exists(prefix.host(log)));
  // Writing a neighbouring file brings the folder into being, so the appends that follow can
  // create the log. "first" is missing from the expected content: a line that could not be written
  // is lost, not kept for later.
  prefix.writeFile("C:\\ProgramData\\Ostrander\\Paylane\\HVT\\other", "");
  AppendLineToFile(log, "12-31-09 23:59:59   CA Debit Response Validation Failed!  ");
  // The two UTF-8 bytes of the accented letter become the single byte E9 in the file.
  AppendLineToFile(log, "   RCV = caf\u00e9");
  AppendLineToFile(log, "");
  EXPECT_EQ(
      prefix.readFile(log),
      "12-31-09 23:59:59   CA Debit Response Validation Failed!  \r\n   RCV = caf\xE9\r\n\r\n");
}

TEST(Interac, ResponseTexts) {
  // The ISO code matters for "060": 52 and 53 name the account that is not set up, and 51 falls
  // back to the general refusal. The last rows guard against approving by number alone: "04",
  // "0049" and "-01" would convert to values below 50, yet they are not three digits and must be
  // refused.
  struct Case {
    const char* code;
    const char* iso;
    const char* english1;
    const char* english2;
    const char* french1;
    const char* french2;
  } cases[] = {
      {"000", "00", "APPROVED", "", "APPROUVEE", ""},
      {"049", "", "APPROVED", "", "APPROUVEE", ""},
      {"050", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"051", "", "EXPIRED CARD", "REFER TO BRANCH", "CARTE EXPIREE", "VOYEZ VOTRE SUC"},
      {"052", "", "EXCESS PIN TRIES", "REFER TO BRANCH", "TROP ERREURS NIP", "VOYEZ VOTRE SUC"},
      {"959", "", "NOT APPROVED", "NO POS ACCESS", "REFUSEE", "PAS ACCESS AU TPV"},
      {"058", "", "CARD USE LIMITED", "REFER TO BRANCH", "USAGE RESTREINT", "VOYEZ VOTRE SUC"},
      {"060", "52", "CHQ NOT SET UP", "REFER TO BRANCH", "CPTE NON ETABLI", "VOYEZ VOTRE SUC"},
      {"060", "53", "SAV NOT SET UP", "REFER TO BRANCH", "CPTE NON ETABLI", "VOYEZ VOTRE SUC"},
      {"060", "51", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"206", "", "CARD NOT SET UP", "REFER TO BRANCH", "CARTE INACTIVE", "VOYEZ VOTRE SUC"},
      {"109", "", "CANNOT PROCESS", "OVER STORE LIMIT", "NON TRAITABLE", "MAGASIN-LIM EXCD"},
      {"073", "", "INVALID CARD", "REFER TO BRANCH", "CARTE NON VALIDE", "VOYEZ VOTRE SUC"},
      {"950", "", "CANNOT PROCESS", "SYSTEM PROBLEM", "NON TRAITABLE", "PROBLEME SYSTEME"},
      {"076", "", "NOT APPROVED", "$ NOT AVAILABLE", "REFUSEE", "MANQUE DE FONDS"},
      {"083", "", "$ LIMITED EXCEEDED", "REFER TO BRANCH", "LIMITE $ EXCEDEE", "VOYEZ VOTRE SUC"},
      {"110", "", "USAGE EXCEEDED", "REFER TO BRANCH", "USAGE EXCEDEE", "VOYEZ VOTRE SUC"},
      {"089", "", "CARD USE LIMITED", "REFER TO BRANCH", "USAGE RESTREINT", "VOYEZ VOTRE SUC"},
      {"878", "", "PIN ERROR", "PLEASE RETRY", "NIP ERRONE", "RECOMMENCEZ SVP"},
      {"105", "", "INVALID CARD", "REFER TO BRANCH", "CARTE NON VALIDE", "VOYEZ VOTRE SUC"},
      {"1000", "", "", "PLEASE WAIT", "", "UN MOMENT SVP"},
      {"1001", "", "", "SELECT ACCOUNT", "", "QUEL COMPTE"},
      {"1002", "", "", "PURCHASE", "", "ACHAT"},
      {"1003", "", "", "REFUND", "", "REMISE D'ACHAT"},
      {"1004", "", "", "OBTAIN CARD", "", "RECLAMEZ CARTE"},
      {"999", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      // Only a three-digit code from 000 to 049 approves.
      {"", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"AB", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"04", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"0049", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"-01", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
      {"00 ", "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
  };
  for (const Case& c : cases) {
    // Filled beforehand because several answers have an empty line, which the routine has to write
    // and not skip.
    std::string line1 = "x", line2 = "y";
    GetInteracResponseText(c.code, c.iso, 1, line1, line2);
    EXPECT_EQ(line1, c.english1) << "'" << c.code << "'";
    EXPECT_EQ(line2, c.english2) << "'" << c.code << "'";
    // Any language but 1 means French, including 0 and negative numbers.
    for (int32_t language : {0, 2, -1}) {
      GetInteracResponseText(c.code, c.iso, language, line1, line2);
      EXPECT_EQ(line1, c.french1) << "'" << c.code << "'";
      EXPECT_EQ(line2, c.french2) << "'" << c.code << "'";
    }
  }
}

// The obscured form of a text, as the tests' own inverse of the descrambler: the text reversed,
// each character XORed with the key, written as hexadecimal pairs.
std::string scramble(const std::string& plain, std::string_view key) {
  // Reversed first, since the descrambler turns the text round again at the end. With the key
  // "AB", "19" becomes "91"; 39 xor 41 gives 78 and 31 xor 42 gives 73 in hexadecimal, so the
  // result is "7873". The key must not be empty, as its length is the divisor that makes it
  // repeat.
  std::string reversed(plain.rbegin(), plain.rend());
  std::string out;
  char pair[3];
  for (size_t k = 0; k < reversed.size(); ++k) {
    // The casts to unsigned char keep a byte above 127 from becoming a negative number, which
    // would print as more than two digits. The buffer holds the pair and its terminating zero.
    std::snprintf(
        pair, sizeof pair, "%02X",
        static_cast<unsigned char>(reversed[k]) ^ static_cast<unsigned char>(key[k % key.size()]));
    out += pair;
  }
  return out;
}

TEST(Descramble, BuildsTheBuiltInValues) {
  // The key's first characters, found from the descrambler itself: a zero pair gives the key.
  std::string key;
  // 190 zeros are 95 pairs, and a zero leaves the key character as it is. The output comes
  // reversed, so inserting each character at the front restores the key's order.
  for (char c : DescrambleText(std::string(190, '0'))) key.insert(key.begin(), c);
  // ASSERT, not EXPECT, because the rest of the test indexes the key and cannot go on without it.
  ASSERT_EQ(key.size(), 95u);
  std::string sorted = key;
  std::sort(sorted.begin(), sorted.end());
  std::string printable;
  for (char c = 32; c < 127; ++c) printable += c;
  EXPECT_EQ(sorted, printable);  // the 95 printable characters, each once

  const std::string track =
      "%B4761739001010010^TEST/CARD^2512101000000000?;4761739001010010=25121010000000000?";
  EXPECT_EQ(DescrambleText(scramble(track, key)), track);
  // Lower-case hexadecimal digits must read the same as the upper-case ones scramble writes.
  std::string lower = scramble("4761739001010010", key);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(DescrambleText(lower), "4761739001010010");
  EXPECT_EQ(DescrambleText(""), "");
  // A pair reads as far as its hexadecimal digits go; an odd input ends in a one-digit pair.
  EXPECT_EQ(DescrambleText("G0"), std::string(1, key[0]));
  // "1G" reads as 1, not as 10 hexadecimal: reading stops at the G and the digit keeps its plain
  // value.
  EXPECT_EQ(DescrambleText("1G"), std::string(1, static_cast<char>(key[0] ^ 1)));
  // Splits into 00, 00 and 7. The last pair meets the third key character and, after the reversal,
  // stands first in the result.
  EXPECT_EQ(DescrambleText("00007"), (std::string{static_cast<char>(key[2] ^ 7), key[1], key[0]}));
}

TEST(Versions, NumericComponents) {
  // Components compare as numbers, so 10 is above 7 although its text sorts lower. "7.1" counts as
  // 7.1.0 and stays below 7.1.2. An empty component as in "7..2" is not a number and fails the
  // whole version, while blanks around it are tolerated.
  struct Case {
    const char* version;
    bool atLeast712;
  } cases[] = {{"7.1.2", true},  {"7.2", true},     {"8", true},    {"7.1.10", true},
               {"10.0", true},   {"7.1.2.0", true}, {"7.1", false}, {"7.0", false},
               {"7.1.1", false}, {"", false},       {"7.x", false}, {"v7.2", false},
               {"7..2", false},  {" 7.2 ", true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsVersionAtLeast(c.version, "7.1.2"), c.atLeast712) << c.version;
}

TEST(Numbers, WholeNumbers) {
  EXPECT_EQ(ParseWholeNumber("42"), 42);
  EXPECT_EQ(ParseWholeNumber("-7"), -7);
  EXPECT_EQ(ParseWholeNumber("+7"), 7);
  EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
  EXPECT_EQ(ParseWholeNumber("-2147483648"), INT32_MIN);
  // "2147483648" is one above the largest 32-bit value. Unlike amounts, whole numbers allow no
  // blanks around them.
  for (const char* bad : {"", "-", "2147483648", " 1", "1 ", "1.0", "0x10", "12a"})
    EXPECT_EQ(ParseWholeNumber(bad), std::nullopt) << bad;
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  // Written out instead of using EXPECT_THROW so that the message can be checked too; the failure
  // is reached only when StrToInt returns normally.
  try {
    StrToInt("4x");
    ADD_FAILURE();
  } catch (const KeystrelError& e) {
    EXPECT_STREQ(e.what(), "\"4x\" is not a whole number");
  }
}

}  // namespace
