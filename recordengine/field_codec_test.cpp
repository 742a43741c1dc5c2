/*
 * Checks the record codec byte by byte, mostly with tables of cases whose expected bytes are
 * written as hex, and then the dash, flag and currency helpers. The codec works on shared state,
 * the module's alphabet and the clock, so the fixture sets both before each test and clears them
 * afterwards. Tests that change either one do so after that set-up. Failure cases look at the
 * error number and also at whether the record kept its bytes.
 */
#include "recordengine/field_codec.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/errors.h"
#include "recordengine/business_basic.h"
#include "recordengine/currency.h"
#include "recordengine/do_assist.h"
#include "recordengine/engine_module.h"
#include "recordengine/test_support.h"

namespace recordengine {
namespace {

// The loop variable is unsigned so that bytes from 80 up index the digit table correctly instead
// of turning negative.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes numbers because a plain string literal would end at the first zero byte when converted.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

using testsupport::SetClock;

class FieldCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModule();
    // No engine is created here, so the alphabet that one would supply has to be set by hand,
    // after the reset.
    SetBase40Alphabet(kDefaultBase40Alphabet);
    // Fixes the two-digit year window at 1956 to 2055, on which the date expectations below rest.
    SetClock(2026, 6, 15);
  }
  // The fixed time and the module outlive a single test, so both are cleared for whatever runs
  // next in the same process.
  void TearDown() override {
    platform::setNowForTest(std::nullopt);
    ResetModule();
  }
};

// The expected text covers the whole record, not just the field, so a write outside the field
// shows up too.
struct PackCase {
  const char* op;
  int64_t value;
  size_t length;
  int32_t position;
  const char* expected;
};

TEST_F(FieldCodec, PackWritesBigEndianLowOrderBytes) {
  // A negative value is stored as its two's complement: -5 in two bytes is 65536 - 5 = 65531, or
  // FF FB. The cases with position 2 or 3 place the field behind bytes that must stay zero.
  const PackCase cases[] = {
      {"C", -5, 2, 1, "FF FB"},
      {"c", 65535, 2, 1, "FF FF"},
      {"D", 1234567, 3, 1, "12 D6 87"},
      {"B", 255, 1, 1, "FF"},
      {"I", -128, 1, 1, "80"},
      {"J", -2, 4, 3, "00 00 FF FE"},
      {"K", -8388608, 3, 1, "80 00 00"},
      {"L", -1, 4, 1, "FF FF FF FF"},
      {"L", 0x01020304, 5, 2, "00 01 02 03 04"},
      {"C", -1, 2, 1, "FF FF"},
  };
  for (const auto& c : cases) {
    std::string data(c.length, '\0');
    Pack(c.op, data, c.value, c.position);
    EXPECT_EQ(hex(data), c.expected) << c.op << " " << c.value;
  }
}

TEST_F(FieldCodec, UnpackReadsUnsignedAndSigned) {
  std::string fffe = bytes({0xFF, 0xFE});
  EXPECT_EQ(Unpack("C", fffe, 1), 65534);
  EXPECT_EQ(Unpack("J", fffe, 1), -2);
  std::string fffb = bytes({0xFF, 0xFB});
  EXPECT_EQ(Unpack("C", fffb, 1), 65531);
  EXPECT_EQ(Unpack("j", fffb, 1), -5);
  std::string three = bytes({0x80, 0x00, 0x01});
  // The same three bytes read as 8388609 unsigned, and as 8388609 - 16777216 = -8388607 signed.
  EXPECT_EQ(Unpack("D", three, 1), 0x800001);
  EXPECT_EQ(Unpack("K", three, 1), -8388607);
  EXPECT_EQ(Unpack("B", three, 1), 0x80);
  EXPECT_EQ(Unpack("I", three, 1), -128);
  std::string four = bytes({0x80, 0, 0, 0});
  EXPECT_EQ(Unpack("L", four, 1), INT32_MIN);
}

TEST_F(FieldCodec, PackFailuresLeaveTheRecordUnchanged) {
  std::string data = bytes({1, 2, 3, 4});
  const std::string before = data;
  try {
    Pack("X", data, 1, 1);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 100);
    EXPECT_EQ(e.source(), "Pack");
    EXPECT_EQ(e.description(), "Unknown OpCode = \"X\"");
  }
  // Four bytes at position 1 fit a 4-byte record exactly. This write succeeds and changes the
  // data, so the next line puts the old bytes back.
  EXPECT_NO_THROW(Pack("L", data, 7, 1));
  data = before;
  try {
    Pack("L", data, 7, 2);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 31);
    EXPECT_EQ(e.description(), "Invalid Subscript.  Pack \"L\", Data$, 2   Len(Data$) = 4");
  }
  try {
    // Pack reports 31 for a signed code that starts past the end, where Unpack reports 5.
    Pack("J", data, 7, 5);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.description(), "Invalid Subscript.  Pack \"J\", Data$, 5   Len(Data$) = 4");
  }
  // A number the field cannot hold is an error, not cut to its low bytes.
  for (auto [op, value] : {std::pair{"C", int64_t{70000}},
                           {"B", 300},
                           {"C", -32769},
                           {"D", 16777216},
                           {"L", int64_t{1} << 31}}) {
    try {
      // Two or more bytes of room at position 1, and the four that "L" needs, leave the value as
      // the sole reason to fail. -32769, 16777216 and 2^31 lie exactly one step outside their
      // ranges.
      Pack(op, data, value, 1);
      FAIL() << op << " " << value;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 6);
      EXPECT_EQ(e.source(), "Pack");
    }
  }
  EXPECT_EQ(data, before);
}

TEST_F(FieldCodec, UnpackFailures) {
  std::string data = bytes({1, 2, 3, 4});
  try {
    // Position 4 exists, but the second byte of the field would be the fifth of a 4-byte record.
    Unpack("C", data, 4);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 31);
    EXPECT_EQ(e.source(), "UnPack");
    EXPECT_EQ(e.description(), "Invalid Subscript.  UnPack(\"C\", Data$, 4)   Len(Data$) = 4");
  }
  // The sign byte is read before the length test.
  for (const char* op : {"I", "J", "K"}) {
    try {
      Unpack(op, data, 5);
      FAIL();
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 5) << op;
    }
  }
  EXPECT_THROW(Unpack("Q", data, 1), platform::Error);
}

TEST_F(FieldCodec, Base40Text) {
  // "12-4" is padded to six characters and gives two pairs: 5 * 1600 + 6 * 40 + 0 = 8240, or 20
  // 30, and 8 * 1600 = 12800, or 32 00. Dash and blank count as 0 here, and so do the lower-case
  // letters.
  struct {
    std::string text;
    std::string padded;
    std::string packed;
  } cases[] = {
      {"ABC", "ABC", "59 E8"}, {"AB", "AB ", "59 D8"}, {"12-4", "12-4  ", "20 30 32 00"},
      {"abc", "abc", "00 00"}, {"", "", ""},
  };
  for (auto& c : cases) {
    std::string source = c.text;
    EXPECT_EQ(hex(Crm(source)), c.packed) << c.text;
    EXPECT_EQ(source, c.padded);
  }
  std::string packed = bytes({0x59, 0xE8});
  EXPECT_EQ(Ucm(packed), "ABC");
  std::string ffff = bytes({0xFF, 0xFF});
  // 65535 is more than three base-40 digits can express. The first digit would be 40 and is left
  // out; 38 and 15 give Y and B.
  EXPECT_EQ(Ucm(ffff), "YB");
  std::string odd = bytes({0x59});
  // The single byte is completed to 59 00 in the caller's string, which then unpacks to three
  // characters.
  EXPECT_EQ(Ucm(odd).size(), 3u);
  EXPECT_EQ(odd.size(), 2u);
}

TEST_F(FieldCodec, AlphabetIsEmptyUntilAnEngineExistsAndMode10ReplacesItsHead) {
  SetBase40Alphabet("");
  std::string text = "ABC";
  // With an empty alphabet each character counts as digit 0, and in the other direction no digit
  // has a character.
  EXPECT_EQ(hex(Crm(text)), "00 00");
  std::string packed = bytes({0x59, 0xE8});
  EXPECT_EQ(Ucm(packed), "");

  SetBase40Alphabet(kDefaultBase40Alphabet);
  EngineValue v1 = 10, v2 = 0, v3 = std::string("-,/."), v4, v5, v6;
  EngineValue three = std::string("-,/");
  // Three characters are too few for mode 10, and below a Var2 of 1 is refused as well; neither
  // raises an error, so the unchanged alphabet is the evidence.
  Stma(v1, v2, three, v4, v5, v6);
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
  EngineValue one = 1;
  Stma(v1, one, v3, v4, v5, v6);
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
  Stma(v1, v2, v3, v4, v5, v6);
  EXPECT_EQ(Base40Alphabet()[0], '-');
  std::string dash = "A-B";
  // The dash now sits at index 0, A at 14 and B at 15, which makes 22415. Crm can take the same
  // variable twice because its three characters need no padding.
  EXPECT_EQ(Unpack("C", Crm(dash), 1), 14 * 1600 + 0 * 40 + 15);
  std::string back = Crm(dash);
  EXPECT_EQ(Ucm(back), "A-B");
}

TEST_F(FieldCodec, AlphabetScopeRestoresTheSharedOne) {
  {
    Base40AlphabetScope scope("-,/.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Base40Alphabet()[0], '-');
    try {
      Base40AlphabetScope inner("*,/.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
      // Leaving by an exception must still run the inner scope's destructor, which brings back the
      // outer scope's alphabet and not the default one.
      throw std::runtime_error("record failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Base40Alphabet()[0], '-');
  }
  EXPECT_EQ(Base40Alphabet(), kDefaultBase40Alphabet);
}

EngineDate D(int y, int m, int d) { return EngineDate::fromYmd(y, m, d); }

TEST_F(FieldCodec, DayNumberDates) {
  // 12/31/67 and 1/1/68 at midnight both store 0, while a time of day on 1/1/68 makes it 1. 2D A8
  // is 11688, and 6/5/2147 is day 65535, the last that two bytes hold.
  struct {
    EngineDate date;
    const char* packed;
  } cases[] = {
      {D(1968, 1, 1), "00 00"},
      {D(1967, 12, 31), "00 00"},
      {EngineDate::fromYmd(1968, 1, 1, 8, 30), "00 01"},
      {D(1968, 1, 2), "00 02"},
      {D(1999, 12, 31), "2D A8"},
      {D(2000, 1, 1), "2D A9"},
      {D(2147, 6, 5), "FF FF"},
  };
  for (const auto& c : cases) {
    for (const char* op : {"C", "J"}) {
      std::string data(2, '\0');
      PackDate(op, data, 1, c.date);
      EXPECT_EQ(hex(data), c.packed)
          << c.date.year() << "-" << c.date.month() << "-" << c.date.dayOfMonth();
    }
  }
  std::string data(2, '\0');
  // One day further is 65536, and 12/30/67 is -1; both are refused before anything is written.
  EXPECT_THROW(PackDate("C", data, 1, D(2147, 6, 6)), platform::Error);
  EXPECT_THROW(PackDate("C", data, 1, D(1967, 12, 30)), platform::Error);
  EXPECT_EQ(hex(data), "00 00");

  EXPECT_EQ(UnPackDate("C", bytes({0, 0}), 1), D(1968, 1, 1));
  EXPECT_EQ(UnPackDate("C", bytes({0, 1}), 1), D(1968, 1, 1));
  EXPECT_EQ(UnPackDate("J", bytes({0x2D, 0xA8}), 1), D(1999, 12, 31));
  EXPECT_EQ(UnPackDate("C", bytes({0xFF, 0xFF}), 1), D(2147, 6, 5));
  // Unpack would accept the lower-case code, but the date routines compare it as given and fall
  // through to the empty date.
  EXPECT_EQ(UnPackDate("c", bytes({0x2D, 0xA8}), 1), EmptyDate());
  EXPECT_EQ(UnPackDate("X", bytes({0x2D, 0xA8}), 1), EmptyDate());
  // The record is one byte short, and the codec's error comes back as the empty date.
  EXPECT_EQ(UnPackDate("C", bytes({0x2D}), 1), EmptyDate());
}

TEST_F(FieldCodec, SixDigitDatesAroundTheTwoDigitYearWindow) {
  // With the clock in 2026 both 29 and 30 fall in this century. 032077 is turned into 207703
  // before decoding, which is why its month reads as 20.
  struct {
    std::string field;
    const char* op;
    EngineDate date;
  } cases[] = {
      {bytes({0x01, 0xE1, 0x3F}), "D", D(1999, 12, 31)},  // 123199
      {bytes({0x0F, 0x1F, 0xFF}), "R", D(1999, 12, 31)},  // 991231
      {bytes({0, 0, 0}), "D", EmptyDate()},
      {bytes({0, 0, 0}), "R", EmptyDate()},
      {bytes({0x00, 0x27, 0x91}), "K", D(2029, 1, 1)},  // 010129
      {bytes({0x00, 0x27, 0x92}), "D", D(2030, 1, 1)},  // 010130
      {bytes({0x03, 0x45, 0x5C}), "D", EmptyDate()},    // 214364: month 21
      {bytes({0x00, 0x7D, 0x4D}), "R", EmptyDate()},    // 032077 as YYMMDD: month 20
      {bytes({0x01, 0xC4, 0x35}), "D", EmptyDate()},    // 115765: 11/57/65
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnPackDate(c.op, c.field, 1), c.date) << hex(c.field) << " " << c.op;

  // The same day gives different bytes by op code: 123199 is 01 E1 3F, while 991231 is 0F 1F FF.
  struct {
    EngineDate date;
    const char* op;
    const char* packed;
  } writes[] = {
      {D(1999, 12, 31), "D", "01 E1 3F"}, {D(1999, 12, 31), "K", "01 E1 3F"},
      {D(1999, 12, 31), "R", "0F 1F FF"}, {D(2029, 12, 31), "R", "04 71 9F"},
      {D(2030, 1, 1), "D", "00 27 92"},
  };
  for (const auto& w : writes) {
    std::string data(3, '\0');
    PackDate(w.op, data, 1, w.date);
    EXPECT_EQ(hex(data), w.packed) << w.op;
  }
  std::string untouched = "xyz";
  PackDate("X", untouched, 1, D(2000, 1, 1));
  EXPECT_EQ(untouched, "xyz");
}

// Two-digit years read in the window from 70 years before the clock's year to 29 after it.
TEST_F(FieldCodec, TwoDigitYearsSlideWithTheClock) {
  // Each clock year is tried at the edges of its window. In 2071 it starts at 2001, so 1 stays
  // 2001 and 0 moves to 2100; in 2070 it starts at 2000 and nothing moves. Numbers from 100 up are
  // returned unchanged.
  struct {
    int clockYear;
    int twoDigits;
    int year;
  } cases[] = {
      {2026, 56, 1956}, {2026, 55, 2055}, {2026, 99, 1999}, {2026, 0, 2000},
      {2026, 29, 2029}, {2026, 30, 2030}, {2030, 60, 1960}, {2030, 59, 2059},
      {2070, 0, 2000},  {2070, 99, 2099}, {2071, 0, 2100},  {2071, 1, 2001},
      {1999, 29, 1929}, {1999, 28, 2028}, {2026, 100, 100}, {2026, 1980, 1980},
  };
  for (const auto& c : cases) {
    SetClock(c.clockYear, 1, 1);
    EXPECT_EQ(ExpandTwoDigitYear(c.twoDigits), c.year) << c.clockYear << " " << c.twoDigits;
    // The window depends on the year alone, so its first and last day must agree.
    SetClock(c.clockYear, 12, 31);
    EXPECT_EQ(ExpandTwoDigitYear(c.twoDigits), c.year) << c.clockYear << " " << c.twoDigits;
  }
  // A date written from 2030 on reads back as written, through each six-digit form.
  SetClock(2026, 6, 15);
  for (const char* op : {"D", "K", "R"})
    for (EngineDate date : {D(2030, 1, 1), D(2055, 12, 31), D(1956, 1, 1), D(1999, 12, 31)}) {
      std::string data(3, '\0');
      PackDate(op, data, 1, date);
      EXPECT_EQ(UnPackDate(op, data, 1), date) << op << " " << date.year();
    }
  // Today's day number, never negative, at either end of a century.
  struct {
    // 48273 no longer fits a signed 16-bit number, so a narrow result would come out negative. It
    // also counts 2100 as a common year, with no February 29.
    int year, month, day;
    int32_t dayNumber;
  } today[] = {
      {1999, 12, 31, 11688}, {2030, 1, 1, 22647}, {2055, 12, 31, 32142}, {2100, 3, 1, 48273}};
  for (const auto& t : today) {
    SetClock(t.year, t.month, t.day);
    EXPECT_EQ(Sys(152), t.dayNumber) << t.year;
  }
}

TEST_F(FieldCodec, StmaDayNumberModes) {
  EngineValue mode = 11, n = 11688, m, d, y, date;
  Stma(mode, n, m, d, y, date);
  EXPECT_EQ(std::get<EngineDate>(date), D(1999, 12, 31));
  EXPECT_EQ(std::get<int32_t>(m), 12);
  EXPECT_EQ(std::get<int32_t>(d), 31);
  EXPECT_EQ(std::get<int32_t>(y), 99);
  // Day number 0 gives the empty date, not 12/31/67.
  EngineValue zero = 0;
  Stma(mode, zero, m, d, y, date);
  EXPECT_EQ(std::get<EngineDate>(date), EmptyDate());

  EngineValue twelve = 12, out, month = 12, day = 31, year = 99;
  Stma(twelve, out, month, day, year, date);
  EXPECT_EQ(std::get<int32_t>(out), 11688);
  // Year 68 expands to 1968, so this is the empty date and gives 0, although it lies one day after
  // the base.
  EngineValue jan = 1, first = 1, y68 = 68;
  Stma(twelve, out, jan, first, y68, date);
  EXPECT_EQ(std::get<int32_t>(out), 0);
  EngineValue feb = 2, d30 = 30;
  try {
    Stma(twelve, out, feb, d30, year, date);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 13);
  }
}

TEST_F(FieldCodec, TextRoutines) {
  EXPECT_EQ(Trun("AB \t\r\n", 1), "AB");
  // The text ends in a line feed, so without the flag the blank further in is not trailing and
  // nothing is removed.
  EXPECT_EQ(Trun("AB \t\r\n", 0), "AB \t\r\n");
  EXPECT_EQ(Trun("AB  ", 0), "AB");
  EXPECT_EQ(Trun(std::string("\0\0 ", 3), 1), "");
  EXPECT_EQ(StrPos("ABCABC", "CA"), 3);
  EXPECT_EQ(StrPos("ABC", "c"), 0);
  // An empty target is found at the start of any text with characters, but an empty source gives 0
  // first.
  EXPECT_EQ(StrPos("ABC", ""), 1);
  EXPECT_EQ(StrPos("", ""), 0);
  EXPECT_EQ(Min(3, -4), -4);
  EXPECT_EQ(Max(3, -4), 3);
}

TEST_F(FieldCodec, PartNumberDashCodes) {
  // The codes are the dash positions in the trimmed text: 3 and 6 for "12-34-5". An inner blank or
  // a lower-case letter is coded like a dash, so "AB CD" comes back as "AB-CD" and "ab" as two
  // dashes. Four dashes return false though the codes are complete, and a dash at position 23 is
  // dropped without a code.
  struct {
    std::string part;
    std::string base;
    std::string dashes;
    bool fits;
    std::string restored;
  } cases[] = {
      {"12-34-5", "12345", "36", true, "12-34-5"},
      {"  A-B  ", "AB", "2", true, "A-B"},
      {"A-B-C-D-E", "ABCDE", "2468", false, "A-B-C-D-E"},
      {"AB CD", "ABCD", "3", true, "AB-CD"},
      {"ab", "", "12", true, "--"},
      {"ABCDEFGHIJKLMNOPQRSTUV-X", "ABCDEFGHIJKLMNOPQRSTUVX", "", true, "ABCDEFGHIJKLMNOPQRSTUVX"},
  };
  for (auto& c : cases) {
    std::string part = c.part, dashes;
    EXPECT_EQ(StripDashes(part, dashes), c.fits) << c.part;
    EXPECT_EQ(part, c.base) << c.part;
    EXPECT_EQ(dashes, c.dashes) << c.part;
    EXPECT_EQ(RestoreDashes(part, dashes), c.restored) << c.part;
  }
  // Dashes at positions 19 to 21 come back too.
  std::string longPart = "ABCDEFGHIJKLMNOPQR-S-T", longDashes;
  EXPECT_TRUE(StripDashes(longPart, longDashes));
  // The dashes stand at 19 and 21 of the original text, coded as J and L.
  EXPECT_EQ(longDashes, "JL");
  EXPECT_EQ(RestoreDashes(longPart, longDashes), "ABCDEFGHIJKLMNOPQR-S-T");
  std::string part = "12345";
  // A code that names no position, such as x or a blank, is passed over; 3 puts the dash third in
  // the result.
  EXPECT_EQ(RestoreDashes(part, "x"), "12345");
  EXPECT_EQ(RestoreDashes(part, "3 "), "12-345");
}

TEST_F(FieldCodec, YesNoFlags) {
  EXPECT_EQ(YNToFlag("Y"), 1);
  // The match is exact, so a lower-case y, a leading blank or a longer word counts as no.
  for (const char* t : {"N", "", "y", " Y", "YES"}) EXPECT_EQ(YNToFlag(t), 0) << t;
  // Both -1 and 1 count as yes.
  EXPECT_EQ(FlagToYN(-1), "Y");
  EXPECT_EQ(FlagToYN(1), "Y");
  EXPECT_EQ(FlagToYN(0), "N");
}

TEST(Currency, ExactWithHalfEvenRounding) {
  EXPECT_EQ(Currency::fromField(1234, 2).toString(), "12.3400");
  EXPECT_EQ(Currency::fromField(-5, 1).toString(), "-0.5000");
  // Exact halves go to the even neighbour: 0.125 is 12.5 hundredths and gives 12, while 0.135 is
  // 13.5 and gives 14. Anything above a half rounds up, so 0.0051 gives 1 where 0.0050 gives 0.
  // The last amount is the largest that 64 bits hold at four decimals.
  struct {
    const char* text;
    int decimals;
    int64_t field;
  } cases[] = {
      {"0.125", 2, 12},   {"0.135", 2, 14},       {"-0.125", 2, -12},
      {"-0.135", 2, -14}, {"2.5", 0, 2},          {"3.5", 0, 4},
      {"0.1", 2, 10},     {"12.3456", 4, 123456}, {"0.0050", 2, 0},
      {"0.0051", 2, 1},   {".5", 0, 0},           {"922337203685477.5807", 0, 922337203685478},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Currency::parse(c.text).toField(c.decimals), c.field) << c.text;
  // 0.1 + 0.2 is exactly 0.3.
  EXPECT_EQ(Currency::parse("0.1") + Currency::parse("0.2"), Currency::parse("0.3"));
  // A fifth decimal is refused, not rounded away.
  EXPECT_THROW(Currency::parse("1.23456"), platform::Error);
  EXPECT_THROW(Currency::parse("1,5"), platform::Error);
  EXPECT_THROW(Currency::parse(""), platform::Error);
  // One unit past the largest amount must fail instead of wrapping to a negative one. The next
  // line overflows while scaling two decimals up to four, a factor of 100.
  EXPECT_THROW(Currency::fromScaled(INT64_MAX) + Currency::fromScaled(1), platform::Error);
  EXPECT_THROW(Currency::fromField(INT64_MAX / 10, 2), platform::Error);
}

}  // namespace
}  // namespace recordengine
