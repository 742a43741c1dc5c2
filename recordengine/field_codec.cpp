/*
 * Converts between EngineDate values, integers and text on one side and the bytes of a record on
 * the other. Pack and Unpack do the byte work and the range checks; PackDate and UnPackDate turn
 * dates into numbers and go through them, while Stma offers the same day-number arithmetic on
 * variants. Crm and Ucm translate text with the alphabet held in the shared module, so their
 * result depends on what was last set there. Two-digit years depend on the clock at the time of
 * the call.
 */
#include "recordengine/field_codec.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/clock.h"
#include "platform/text.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"

namespace recordengine {

namespace {

// Days since 1/1/1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
  // March, 31 for April, 61 for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146,097 days, and 719,468 days lie between 3/1/0000 and 1/1/1970.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. Day 0 becomes 719468, which is era 4 and day 135080 of it; that
// gives year 369 of the era, day 306 from March 1 and month index 10, hence 1/1/1970.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365, so the last day of a leap year
  // does not spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr int64_t kDayZero = -25569;  // 12/30/1899 in days since 1/1/1970

// 12/31/67, from which day numbers count.
int64_t dayNumberBase() { return EngineDate::fromYmd(1967, 12, 31).day; }

// For widths 1 to 3 the range joins the signed minimum and the unsigned maximum, so both members
// of a pair such as C and J write the same values. Signedness matters only when reading.
struct OpRange {
  int width;
  int64_t low;
  int64_t high;
};

OpRange opRange(char op) {
  switch (op) {
    case 'B':
    case 'I': return {1, -128, 255};
    case 'C':
    case 'J': return {2, -32768, 65535};
    case 'D':
    case 'K': return {3, -8388608, 16777215};
    case 'L': return {4, INT32_MIN, INT32_MAX};
    default: return {0, 0, 0};
  }
}

std::string upperOp(std::string_view opCode) { return platform::toUpper(opCode); }

std::string& alphabetState() { return Module().alphabet; }

}  // namespace

// Nothing is checked here: 2/30/1999 rolls over to 3/2/1999. Code that takes month and day from a
// field or a caller runs isValid first.
EngineDate EngineDate::fromYmd(int year, int month, int day, int hour, int minute, int second) {
  return {daysFromCivil(year, month, day) - kDayZero, hour * 3600 + minute * 60 + second};
}

bool EngineDate::isValid(int year, int month, int day) {
  // The month is tested before it indexes the table below.
  if (month < 1 || month > 12 || day < 1 || year < 100 || year > 9999) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

void EngineDate::ymd(int& year, int& month, int& d) const {
  civilFromDays(day + kDayZero, year, month, d);
}
int EngineDate::year() const {
  int y, m, d;
  ymd(y, m, d);
  return y;
}
int EngineDate::month() const {
  int y, m, d;
  ymd(y, m, d);
  return m;
}
int EngineDate::dayOfMonth() const {
  int y, m, d;
  ymd(y, m, d);
  return d;
}

EngineDate EmptyDate() { return EngineDate::fromYmd(1968, 1, 1); }

int ExpandTwoDigitYear(int year) {
  if (year < 0 || year > 99) return year;
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::now());
  std::tm local{};
  localtime_r(&now, &local);
  // In 2026 low is 1956. Year 56 becomes 1956 and stays; 55 becomes 1955, which is below low, and
  // moves up to 2055.
  const int low = local.tm_year + 1900 - 70;
  const int expanded = low - low % 100 + year;
  return expanded < low ? expanded + 100 : expanded;
}

int OpCodeWidth(std::string_view opCode) {
  std::string op = upperOp(opCode);
  return op.size() == 1 ? opRange(op[0]).width : 0;
}

void Pack(std::string_view opCode, std::string& data, int64_t value, int32_t position) {
  std::string op = upperOp(opCode);
  OpRange r = op.size() == 1 ? opRange(op[0]) : OpRange{0, 0, 0};
  if (r.width == 0) raise(100, "Pack", "Unknown OpCode = " + platform::inQuotes(op));
  // Op code, position and value are all tested before the first byte is written, which keeps the
  // record unchanged on failure. The sum is done in 64 bits so that a huge position cannot
  // overflow.
  if (position < 1 ||
      static_cast<int64_t>(data.size()) < static_cast<int64_t>(position) + r.width - 1)
    raise(31, "Pack",
          "Invalid Subscript.  Pack " + platform::inQuotes(op) + ", Data$, " +
              std::to_string(position) + "   Len(Data$) = " + std::to_string(data.size()));
  if (value < r.low || value > r.high)
    raise(6, "Pack",
          "Overflow.  Pack " + platform::inQuotes(op) + ", Data$, " + std::to_string(position) +
              "   Value = " + std::to_string(value));
  auto bits = static_cast<uint64_t>(value);
  // The highest byte goes first. For "C" and -5 the low 16 bits are FFFB, so the shifts by 8 and 0
  // write FF and then FB.
  for (int i = 0; i < r.width; ++i)
    data[static_cast<size_t>(position - 1 + i)] =
        static_cast<char>((bits >> (8 * (r.width - 1 - i))) & 0xFF);
}

int32_t Unpack(std::string_view opCode, std::string_view data, int32_t position) {
  std::string op = upperOp(opCode);
  int width = op.size() == 1 ? opRange(op[0]).width : 0;
  if (width == 0) raise(100, "UnPack", "Unknown OpCode = " + platform::inQuotes(op));
  bool isSigned = op == "I" || op == "J" || op == "K";
  // Signed codes test their first byte separately: in a 4-byte record "J" at position 5 fails with
  // 5, but at position 4 with 31.
  if (isSigned && (position < 1 || static_cast<size_t>(position) > data.size()))
    raiseRuntime(5, "UnPack");
  if (position < 1 ||
      static_cast<int64_t>(data.size()) < static_cast<int64_t>(position) + width - 1)
    raise(31, "UnPack",
          "Invalid Subscript.  UnPack(" + platform::inQuotes(op) + ", Data$, " +
              std::to_string(position) + ")   Len(Data$) = " + std::to_string(data.size()));
  uint32_t v = 0;
  for (int i = 0; i < width; ++i)
    v = (v << 8) | static_cast<uint8_t>(data[static_cast<size_t>(position - 1 + i)]);
  // Extends the sign to 32 bits: "K" on 80 00 01 has bit 23 set, gains FF at the top and becomes
  // -8388607. "L" stays out because it already fills the 32 bits, and a shift by 32 would be
  // undefined.
  if (isSigned && (v & (1u << (8 * width - 1)))) v |= ~((1u << (8 * width)) - 1);
  return static_cast<int32_t>(v);
}

const std::string& Base40Alphabet() { return alphabetState(); }
void SetBase40Alphabet(std::string alphabet) { alphabetState() = std::move(alphabet); }

// The old alphabet is copied before the new one replaces it. Each scope restores what it found, so
// nested scopes must end in reverse order.
Base40AlphabetScope::Base40AlphabetScope(std::string alphabet) : saved_(alphabetState()) {
  alphabetState() = std::move(alphabet);
}
Base40AlphabetScope::~Base40AlphabetScope() { alphabetState() = std::move(saved_); }

std::string Crm(std::string& source) {
  if (source.size() % 3) source.append(3 - source.size() % 3, ' ');
  const std::string& alphabet = Base40Alphabet();
  auto digit = [&](char c) -> uint32_t {
    size_t i = alphabet.find(c);
    return i == std::string::npos || i >= 40 ? 0 : static_cast<uint32_t>(i);
  };
  std::string out;
  out.reserve(source.size() / 3 * 2);
  for (size_t i = 0; i < source.size(); i += 3) {
    // With A, B and C at 14, 15 and 16 this is 22400 + 600 + 16 = 23016, bytes 59 E8. The largest
    // sum, 63999, fits in two bytes.
    uint32_t v = digit(source[i]) * 1600 + digit(source[i + 1]) * 40 + digit(source[i + 2]);
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
  }
  return out;
}

std::string Ucm(std::string& source) {
  if (source.size() % 2) source.push_back('\0');
  const std::string& alphabet = Base40Alphabet();
  auto put = [&](std::string& out, uint32_t index) {
    // A digit with no character in the alphabet is left out, so the text can be shorter than three
    // characters per pair and is empty with an empty alphabet.
    if (index < alphabet.size()) out.push_back(alphabet[index]);
  };
  std::string out;
  out.reserve(source.size() / 2 * 3);
  for (size_t i = 0; i < source.size(); i += 2) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(source[i])) << 8 |
                 static_cast<uint8_t>(source[i + 1]);
    // Two bytes can hold up to 65535, which makes the first digit 40. The index 1000 lies past an
    // alphabet of ordinary length, so put skips it.
    put(out, v / 1600 < 40 ? v / 1600 : 1000);
    put(out, (v / 40) % 40);
    put(out, v % 40);
  }
  return out;
}

int64_t DayNumber(const EngineDate& date) {
  // The comparison includes the time of day, so 1/1/68 at 8:30 is not the empty date and counts as
  // 1.
  if (date == EmptyDate()) return 0;
  return date.day - dayNumberBase();
}

void PackDate(std::string_view opCode, std::string& data, int32_t position,
              const EngineDate& value) {
  int y, m, d;
  value.ymd(y, m, d);
  if (opCode == "C" || opCode == "J") {
    int64_t n = DayNumber(value);
    // Tested here because Pack would accept a negative number: -1 would be stored as FF FF and
    // read back as 65535.
    if (n < 0 || n > 65535)
      raise(6, "PackDate",
            "Date out of range for a day number: " + std::to_string(m) + "/" + std::to_string(d) +
                "/" + std::to_string(y));
    Pack("C", data, n, position);
  } else if (opCode == "D" || opCode == "K") {
    // 12/31/1999 becomes 123199. The century is lost, and the empty date is written as 10168, not
    // as zero.
    Pack("D", data, m * 10000 + d * 100 + y % 100, position);
  } else if (opCode == "R") {
    Pack("D", data, (y % 100) * 10000 + m * 100 + d, position);
  }
}

namespace {

EngineDate fromMmddyy(int32_t v) {
  if (v <= 0) return EmptyDate();
  int month = v / 10000, day = (v / 100) % 100, year = ExpandTwoDigitYear(v % 100);
  // Rejects digits that form no date, such as 214364 with its month 21.
  if (!EngineDate::isValid(year, month, day)) return EmptyDate();
  return EngineDate::fromYmd(year, month, day);
}

}  // namespace

EngineDate UnPackDate(std::string_view opCode, std::string_view data, int32_t position) {
  // A short record or a bad position makes Unpack fail; the handler swallows that error, and the
  // empty date at the end is returned.
  try {
    if (opCode == "C" || opCode == "J") {
      int32_t n = Unpack("C", data, position);
      // Without this, 0 would read as 12/31/67. A stored 1 gives 1/1/68 too.
      if (n == 0) return EmptyDate();
      return EngineDate{dayNumberBase() + n, 0};
    }
    if (opCode == "D" || opCode == "K") return fromMmddyy(Unpack("D", data, position));
    if (opCode == "R") {
      int32_t v = Unpack("D", data, position);
      // Moves the year to the end so that one routine can decode both orders: 991231 becomes 1231
      // * 100 + 99 = 123199.
      return fromMmddyy((v % 10000) * 100 + v / 10000);
    }
  } catch (const platform::Error&) {
  }
  return EmptyDate();
}

namespace {

// An unset variant counts as 0 and text is converted; a date fails with 13.
int32_t toInt(const EngineValue& v, const char* source) {
  if (auto i = std::get_if<int32_t>(&v)) return *i;
  if (auto s = std::get_if<std::string>(&v)) return platform::CLng(*s);
  if (std::holds_alternative<std::monostate>(v)) return 0;
  raiseRuntime(13, source);
}

}  // namespace

// The first argument picks the mode, and results are written into the caller's other variants,
// replacing whatever type they held. Modes other than 10, 11 and 12 change nothing.
void Stma(EngineValue& var1, EngineValue& var2, EngineValue& var3, EngineValue& var4,
          EngineValue& var5, EngineValue& var6) {
  int32_t mode = toInt(var1, "Stma");
  if (mode == 10) {
    auto text = std::get_if<std::string>(&var3);
    // Any other Var2, type or length is ignored without an error.
    if (toInt(var2, "Stma") == 0 && text && text->size() == 4) {
      std::string& alphabet = alphabetState();
      if (alphabet.size() < 4) alphabet.resize(4, ' ');
      alphabet.replace(0, 4, *text);
    }
  } else if (mode == 11) {
    int32_t n = toInt(var2, "Stma");
    EngineDate date = n == 0 ? EmptyDate() : EngineDate{dayNumberBase() + n, 0};
    int y, m, d;
    date.ymd(y, m, d);
    var6 = date;
    var3 = m;
    var4 = d;
    var5 = y % 100;
  } else if (mode == 12) {
    int32_t m = toInt(var3, "Stma"), d = toInt(var4, "Stma"),
            y = ExpandTwoDigitYear(toInt(var5, "Stma"));
    // Checked before the conversion, since fromYmd would quietly roll 2/30 into March.
    if (!EngineDate::isValid(y, m, d)) raiseRuntime(13, "Stma");
    EngineDate date = EngineDate::fromYmd(y, m, d);
    var2 = static_cast<int32_t>(date == EmptyDate() ? 0 : date.day - dayNumberBase());
  }
}

std::string Trun(std::string_view source, int32_t removeControlCharacters) {
  size_t end = source.size();
  auto blank = [&](char c) {
    if (!removeControlCharacters) return c == ' ';
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
  };
  while (end > 0 && blank(source[end - 1])) --end;
  return std::string(source.substr(0, end));
}

int32_t StrPos(std::string_view source, std::string_view target) {
  // An empty source gives 0 even for an empty target, which find alone would report at position 1.
  if (source.empty()) return 0;
  size_t i = source.find(target);
  return i == std::string_view::npos ? 0 : static_cast<int32_t>(i + 1);
}

int32_t Min(int32_t a, int32_t b) { return std::min(a, b); }
int32_t Max(int32_t a, int32_t b) { return std::max(a, b); }

}  // namespace recordengine
