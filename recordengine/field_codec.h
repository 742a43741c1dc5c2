#pragma once
// Fields of the business system's records: big-endian packed integers by op code, base-40 text
// (three characters in two bytes), dates as day numbers, MMDDYY or YYMMDD, and the small text
// routines the record classes share. Records are byte strings (one char per byte) whose
// positions count from 1; the codec overwrites bytes in place and never changes a length.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace recordengine {

// A date and time of day. Day arithmetic counts calendar days; the time of day only matters
// where a day number is written (1/1/68 at midnight is written as 0).
struct EngineDate {
  int64_t day = 0;      // days since 12/30/1899
  int32_t seconds = 0;  // seconds since midnight

  static EngineDate fromYmd(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
  // False when the three numbers name no calendar date.
  static bool isValid(int year, int month, int day);
  void ymd(int& year, int& month, int& day) const;
  int year() const;
  int month() const;
  int dayOfMonth() const;

  friend bool operator==(const EngineDate&, const EngineDate&) = default;
};

// 1/1/68: the empty date.
EngineDate EmptyDate();
// A two-digit year in the window that slides with the clock: from 70 years before the current
// year to 29 after it (in 2026, 56..99 are 1956..1999 and 0..55 are 2000..2055). Other numbers
// come back as they are.
int ExpandTwoDigitYear(int year);

// Width in bytes of an op code ("B" 1 ... "L" 4), 0 for one outside the table; lower case is
// accepted.
int OpCodeWidth(std::string_view opCode);

// Writes `value` big-endian into `data` at `position`. Fails (record unchanged) with 100 for an
// unknown op code, 31 for a field past the end, and 6 for a value that fits the width neither
// signed nor unsigned ("C" takes -32,768 to 65,535; -1 gives FF FF).
void Pack(std::string_view opCode, std::string& data, int64_t value, int32_t position);
// Reads a field: "B", "C", "D" unsigned, "I", "J", "K" signed, "L" 32-bit signed. Fails with 100
// for an unknown op code, 5 when a signed field's first byte lies outside the record, 31 for a
// field past the end.
int32_t Unpack(std::string_view opCode, std::string_view data, int32_t position);

// The base-40 alphabet: engine state shared by every record class, empty until an engine object
// is created.
const std::string& Base40Alphabet();
void SetBase40Alphabet(std::string alphabet);

// A record class that needs another alphabet sets it for its own work and the shared one comes
// back when the scope ends, also on an error.
class Base40AlphabetScope {
 public:
  explicit Base40AlphabetScope(std::string alphabet);
  ~Base40AlphabetScope();
  Base40AlphabetScope(const Base40AlphabetScope&) = delete;
  Base40AlphabetScope& operator=(const Base40AlphabetScope&) = delete;

 private:
  std::string saved_;
};

// Text to base-40 bytes; pads `source` with blanks to a multiple of 3 (in the caller's variable).
// A character outside the alphabet counts as digit 0.
std::string Crm(std::string& source);
// Base-40 bytes to text, three characters per two bytes; pads an odd `source` with a zero byte.
std::string Ucm(std::string& source);

// "C"/"J" day number since 12/31/67, "D"/"K" MMDDYY, "R" YYMMDD (upper case only; any other op
// code writes nothing). A day number outside 0 to 65,535 fails with 6.
void PackDate(std::string_view opCode, std::string& data, int32_t position,
              const EngineDate& value);
// The date of a field; 1/1/68 for anything it cannot read. Never fails.
EngineDate UnPackDate(std::string_view opCode, std::string_view data, int32_t position);

// Variant arguments of Stma.
using EngineValue = std::variant<std::monostate, int32_t, std::string, EngineDate>;
// 10: Var2 = 0 and a 4-character Var3 replace the alphabet's first four characters.
// 11: day number Var2 to the date Var6 with month Var3, day Var4, two-digit year Var5.
// 12: month Var3, day Var4, year Var5 to the day number Var2 (13 when they form no date).
void Stma(EngineValue& var1, EngineValue& var2, EngineValue& var3, EngineValue& var4,
          EngineValue& var5, EngineValue& var6);

// The day number of a date (days since 12/31/67; 1/1/68 at midnight counts as 0).
int64_t DayNumber(const EngineDate& date);

// Without trailing blanks; with the flag set, without trailing NUL, tab, LF, CR and blanks too.
std::string Trun(std::string_view source, int32_t removeControlCharacters);
// The 1-based position of `target` in `source`, 0 when absent.
int32_t StrPos(std::string_view source, std::string_view target);
int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);

}  // namespace recordengine
