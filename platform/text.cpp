/*
 * Converts text between Windows-1252, UTF-8 and code points, and supplies VB-style number reading,
 * rounding, splitting and formatting. Strict reading (CDbl, CLng, CBool, IsNumeric) goes through
 * parseNumber, which wants the whole text to be a number, while Val reads as far as it can; both
 * share the radix and decimal readers. Format picks a mask section, and formatSection lays out the
 * digits that roundedDigits supplies. Failures are thrown as Error::runtime: 5 for a bad argument,
 * 6 for a value out of range, 13 for text that is no number. Letter case is folded for ASCII only.
 */
#include "platform/text.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/errors.h"

namespace platform {
namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same value, as Windows does, so every byte survives a round trip.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte carries the length and the top bits, each further byte six more bits: 0x20AC
// becomes E2 82 AC. The value isn't checked here, so callers must pass a valid code point.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Outside 0x80 to 0x9F the code page and Unicode agree up to 0xFF; the rest is a reverse search of
// the table, so 0x20AC is found at index 0 and gives byte 0x80. A character the code page lacks
// becomes '?'.
char ansiOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no digit of this base, such as '8' in base 8; callers use that
// to find the end of the digits.
int digitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  return d < base ? d : -1;
}

// Reads a decimal number text that has already been checked ("-12.5e3" and the like), whatever
// the process locale. Error 6 beyond the double range.
double readDecimal(const std::string& clean) {
  // Created once and kept for the life of the process. Under the "C" locale the decimal separator
  // is a point even where the user's locale has a comma.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  double v = strtod_l(clean.c_str(), nullptr, cLocale);
  // strtod gives infinity on overflow. A value too small for a double comes back as zero or nearly
  // so and is accepted.
  if (std::isinf(v)) throw Error::runtime(6);
  return v;
}

// "&H..." and "&O..." (or "&...") numbers as VB types them: up to &HFFFF a 16-bit signed
// Integer, up to &HFFFFFFFF a 32-bit signed Long; error 6 beyond. `digits` holds the digits
// only. Nothing when there are no digits.
std::optional<double> radixNumber(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : digits) {
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(c, base));
    // Checked after each digit, so v stays within 32 bits before the next multiplication and the
    // 64-bit arithmetic can't wrap, however long the text.
    if (v > 0xFFFFFFFFull) throw Error::runtime(6);
  }
  // The value decides the width, not the number of digits: &HFFFF and &H0000FFFF both give -1,
  // &H8000 gives -32768, and &H10000 gives 65536.
  if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// The base of a "&" prefix at the start of `t` and the length of the prefix.
int radixBase(std::string_view t, size_t& prefixLength) {
  // The caller has already seen the '&' at t[0]. "&H1F" gives base 16 and length 2, "&17" base 8
  // and length 1.
  if (t.size() >= 2 && (t[1] == 'H' || t[1] == 'h')) {
    prefixLength = 2;
    return 16;
  }
  if (t.size() >= 2 && (t[1] == 'O' || t[1] == 'o')) {
    prefixLength = 2;
    return 8;
  }
  prefixLength = 1;
  return 8;
}

// The whole text as a number (the grammar of CDbl), or nothing when it is none.
std::optional<double> parseNumber(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  if (t.empty()) return std::nullopt;

  if (t[0] == '&') {
    size_t prefix = 0;
    int base = radixBase(t, prefix);
    std::string_view digits = t.substr(prefix);
    for (char c : digits)
      if (digitValue(c, base) < 0) return std::nullopt;
    // A bare "&H" passes the loop above without a digit; radixNumber then returns nothing.
    return radixNumber(digits, base);
  }

  // `clean` collects the spelling strtod reads: a plus sign and the commas are dropped and D
  // becomes e. " -1,234.5D2" turns into "-1234.5e2", which is -123450.
  std::string clean;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') {
    if (t[i] == '-') clean += '-';
    ++i;
  }
  // Counts digits on both sides of the point, so ".5" and "5." are numbers and "." is not.
  size_t digits = 0;
  while (i < t.size() && (isDigit(t[i]) || t[i] == ',')) {
    if (t[i] == ',') {
      if (digits == 0) return std::nullopt;  // a separator needs a digit before it
    } else {
      clean += t[i];
      ++digits;
    }
    ++i;
  }
  if (i < t.size() && t[i] == '.') {
    clean += '.';
    ++i;
    while (i < t.size() && isDigit(t[i])) {
      clean += t[i++];
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    clean += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
    size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) {
      clean += t[i++];
      ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
  }
  // Anything left over makes the whole text no number; this is where "12abc" is turned down.
  if (i != t.size()) return std::nullopt;
  return readDecimal(clean);
}

}  // namespace

std::string ansiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    // char may be signed; without the cast bytes from 0x80 up could be negative and miss the table
    // range.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else if (c < 0xA0)
      appendUtf8(out, kCp1252High[c - 0x80]);
    else
      appendUtf8(out, c);
  }
  return out;
}

std::string codePointsToUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t cp : codePoints) appendUtf8(out, cp);
  return out;
}

// Malformed input never fails: it yields kNoCharacter and decoding goes on. `min` is the smallest
// code point that needs the sequence's length, used below to turn down overlong forms.
std::u32string utf8ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += c;
      ++i;
      continue;
    }
    size_t len;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      out += kNoCharacter;  // a stray continuation byte or an invalid lead byte
      ++i;
      continue;
    }
    // The length is checked before the loop reads any continuation byte, so a sequence cut off at
    // the end isn't read past.
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += kNoCharacter;
      // Skips just the lead byte, so the bytes after it are read afresh: C3 41 gives kNoCharacter
      // and then 'A'.
      ++i;
      continue;
    }
    // A well-formed sequence with a forbidden value (overlong, surrogate or above 0x10FFFF) is
    // replaced as a whole: C0 80 gives one kNoCharacter, not two.
    out += (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? kNoCharacter : cp;
    i += len;
  }
  return out;
}

bool isAscii(std::string_view text) {
  unsigned char any = 0;  // the high bits of every byte together, without a branch per byte
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

std::string utf8ToAnsi(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);  // the same bytes in both
  std::string out;
  out.reserve(utf8.size());
  // Each code point becomes one byte, so the result is never longer than the input.
  for (char32_t cp : utf8ToCodePoints(utf8)) out += cp == kNoCharacter ? '?' : ansiOf(cp);
  return out;
}

// Line breaks don't count as blanks here, so parseNumber turns down "12\n" while Val, which drops
// them itself, reads 12.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Bytes from 0x80 up stay as they are, so UTF-8 sequences survive and the process locale has no
// influence.
std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string toLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Folds byte by byte without making copies. Non-ASCII letters must match exactly, and an accented
// letter in two cases counts as different.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

namespace {

bool isBlank(char32_t c, Blanks blanks) {
  switch (blanks) {
    case Blanks::kSpaces: return c == U' ';
    case Blanks::kSpacesAndTabs: return c == U' ' || c == U'\t';
    case Blanks::kWhiteSpace: return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
    case Blanks::kControls: return c <= U' ';
  }
  return false;
}
// Bytes as unsigned, so that the code page's upper half is never taken for a control character.
char32_t code(char c) { return static_cast<unsigned char>(c); }
// Lets the trimming templates below take views of bytes and of code points alike.
char32_t code(char32_t c) { return c; }

// Shortens the view and copies nothing: the result points into the caller's text and is valid only
// as long as that text. Text made of blanks alone ends as an empty view.
template <typename View>
View trimmedLeft(View s, Blanks blanks) {
  while (!s.empty() && isBlank(code(s.front()), blanks)) s.remove_prefix(1);
  return s;
}
template <typename View>
View trimmedEnd(View s, Blanks blanks) {
  while (!s.empty() && isBlank(code(s.back()), blanks)) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view trimmed(std::string_view s, Blanks blanks) {
  return trimmedEnd(trimmedLeft(s, blanks), blanks);
}
std::string_view trimmedRight(std::string_view s, Blanks blanks) { return trimmedEnd(s, blanks); }
std::u32string_view trimmed(std::u32string_view s, Blanks blanks) {
  return trimmedEnd(trimmedLeft(s, blanks), blanks);
}
std::u32string_view trimmedRight(std::u32string_view s, Blanks blanks) {
  return trimmedEnd(s, blanks);
}
std::string trim(std::string_view s) { return std::string(trimmed(s)); }

}  // namespace platform

namespace platform {

// Blanks are removed everywhere, even between digits, so "1 2" reads as 12. The longest number at
// the start counts and the rest is ignored: "12abc" gives 12, and "1,234" gives 1 because a comma
// ends the number here. Text without a leading number gives 0, but one out of range still throws
// error 6.
double Val(std::string_view s) {
  std::string t;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
  if (t.empty()) return 0;

  if (t[0] == '&') {
    size_t prefix = 0;
    int base = radixBase(t, prefix);
    size_t end = prefix;
    while (end < t.size() && digitValue(t[end], base) >= 0) ++end;
    // Stops at the first character that is no digit of the base: "&H1G" gives 1, and "&H" without
    // digits gives 0.
    return radixNumber(std::string_view(t).substr(prefix, end - prefix), base).value_or(0);
  }

  std::string clean;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') {
    if (t[i] == '-') clean += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) {
    clean += t[i++];
    ++digits;
  }
  if (i < t.size() && t[i] == '.') {
    clean += '.';
    ++i;
    while (i < t.size() && isDigit(t[i])) {
      clean += t[i++];
      ++digits;
    }
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    // Built apart from `clean`, because an exponent without digits must be dropped along with its
    // letter and sign.
    std::string exp = "e";
    size_t k = i + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) exp += t[k++];
    size_t expDigits = 0;
    while (k < t.size() && isDigit(t[k])) {
      exp += t[k++];
      ++expDigits;
    }
    if (expDigits > 0) clean += exp;  // "1E" reads as 1
  }
  return readDecimal(clean);
}

int32_t CLng(double value) {
  // NaN fails every comparison, so it would slip through the range check below into a cast with
  // undefined behaviour.
  if (std::isnan(value)) throw Error::runtime(6);
  double r = std::floor(value);
  double fraction = value - r;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Since r is the floor, negatives
  // work the same way: -2.5 has r = -3, which is odd, and gives -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  // Checked after rounding: 2147483647.4 still fits, while 2147483647.5 rounds up to 2147483648
  // and throws.
  if (r < -2147483648.0 || r > 2147483647.0) throw Error::runtime(6);
  return static_cast<int32_t>(r);
}

int32_t CLng(std::string_view text) { return CLng(CDbl(text)); }

// Text that is no number gives error 13; a number out of range has already thrown error 6 inside
// parseNumber.
double CDbl(std::string_view text) {
  auto v = parseNumber(text);
  if (!v) throw Error::runtime(13);
  return *v;
}

bool CBool(std::string_view text) {
  std::string t = trim(text);
  if (equalsNoCase(t, "True")) return true;
  if (equalsNoCase(t, "False")) return false;
  // Any number other than zero is true, so "-1" is true and "0.0" is false.
  auto v = parseNumber(text);
  if (!v) throw Error::runtime(13);
  return *v != 0;
}

bool IsNumeric(std::string_view text) {
  // parseNumber throws for out-of-range numbers, "&H1FFFFFFFF" among them; this question answers
  // false instead of failing.
  try {
    return parseNumber(text).has_value();
  } catch (const Error&) {
    return false;  // beyond the double range
  }
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter, int limit,
                               CompareMethod compare) {
  // -1 means no limit and 0 gives an empty list. A positive limit caps the number of parts, and
  // the last part keeps the rest undivided: "a,b,c" at "," with limit 2 gives "a" and "b,c".
  if (limit < -1) throw Error::runtime(5);
  std::vector<std::string> out;
  if (text.empty() || limit == 0) return out;
  // An empty delimiter would be found at the same place forever, so the text is returned as one
  // part.
  if (delimiter.empty()) {
    out.emplace_back(text);
    return out;
  }
  auto findFrom = [&](size_t from) -> size_t {
    if (compare == vbBinaryCompare) return text.find(delimiter, from);
    for (size_t p = from; p + delimiter.size() <= text.size(); ++p)
      if (equalsNoCase(text.substr(p, delimiter.size()), delimiter)) return p;
    return std::string_view::npos;
  };
  size_t start = 0;
  // Stops one part short of the limit, leaving room for the remainder added after the loop.
  while (limit == -1 || out.size() + 1 < static_cast<size_t>(limit)) {
    size_t p = findFrom(start);
    if (p == std::string_view::npos) break;
    out.emplace_back(text.substr(start, p - start));
    start = p + delimiter.size();
  }
  // Added even when empty, so "a," gives "a" and "".
  out.emplace_back(text.substr(start));
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += delimiter;
    out += parts[i];
  }
  return out;
}

std::string Replace(std::string_view text, std::string_view find, std::string_view with) {
  // An empty search text would match without moving on, and the loop would never end.
  if (find.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(find, start);
    if (p == std::string_view::npos) break;
    out += text.substr(start, p - start);
    out += with;
    // The search goes on after the match in the source text, so inserted text isn't searched
    // again: replacing "a" with "aa" ends.
    start = p + find.size();
  }
  out += text.substr(start);
  return out;
}

namespace {

// A number rounded to `decimals` places, half away from zero, after taking it to 15 significant
// digits: the digits of |value| x 10^decimals, without leading zeros ("" for zero).
std::string roundedDigits(double absValue, int decimals) {
  if (absValue == 0) return {};
  char buf[64];
  // One digit before the point and 14 after make 15. This step hides the binary error: 1.005 is
  // stored slightly too low, but reads 1.00500000000000 here and rounds to 1.01 at two places.
  auto res = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific, 14);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));  // "d.dddddddddddddde+XX"
  size_t ePos = sci.find('e');
  std::string mantissa;
  for (char c : sci.substr(0, ePos))
    if (c != '.') mantissa += c;
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  // from_chars doesn't accept a leading plus sign.
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  // The value is 0.<mantissa> x 10^(exponent + 1); keep the digits down to 10^-decimals.
  long keep = static_cast<long>(exponent) + 1 + decimals;
  // Below zero the value is less than a tenth of the last place and can't round up. At exactly
  // zero it still can: 0.5 with no decimals keeps no digit, but its first digit rounds it to "1".
  if (keep < 0) return {};
  std::string out;
  if (keep >= static_cast<long>(mantissa.size())) {
    out = mantissa + std::string(static_cast<size_t>(keep) - mantissa.size(), '0');
  } else {
    out = mantissa.substr(0, static_cast<size_t>(keep));
    if (mantissa[static_cast<size_t>(keep)] >= '5') {
      // Carries through trailing nines: 9.99 at one place keeps "99", becomes "00" and gets a 1 in
      // front, "100", meaning 10.0.
      size_t k = out.size();
      while (k > 0 && out[k - 1] == '9') out[--k] = '0';
      if (k == 0)
        out.insert(out.begin(), '1');
      else
        ++out[k - 1];
    }
  }
  size_t nz = out.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : out.substr(nz);
}

// One element of a mask section. For a Digit the text matters too: "0" forces a digit to appear,
// "#" does not.
struct MaskToken {
  enum Kind { Digit, Point, Comma, Literal } kind;
  std::string text;  // the placeholder ("0" or "#") or the literal text
};

std::vector<MaskToken> tokenize(std::string_view section, bool& percent) {
  std::vector<MaskToken> tokens;
  percent = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '0' || c == '#') {
      tokens.push_back({MaskToken::Digit, std::string(1, c)});
    } else if (c == '.') {
      tokens.push_back({MaskToken::Point, "."});
    } else if (c == ',') {
      tokens.push_back({MaskToken::Comma, ","});
    } else if (c == '\\' && i + 1 < section.size()) {
      // The escaped character is taken literally, so "\%" shows a percent sign without scaling the
      // value.
      tokens.push_back({MaskToken::Literal, std::string(1, section[++i])});
    } else if (c == '"') {
      size_t close = section.find('"', i + 1);
      // A quote that is never closed runs to the end of the section.
      if (close == std::string_view::npos) close = section.size();
      tokens.push_back({MaskToken::Literal, std::string(section.substr(i + 1, close - i - 1))});
      i = close;
    } else {
      // The sign is noted for scaling and also kept as literal text.
      if (c == '%') percent = true;
      tokens.push_back({MaskToken::Literal, std::string(1, c)});
    }
  }
  return tokens;
}

// A semicolon in quotes or after a backslash doesn't split. There is at least one section, empty
// for an empty mask. The sections are views into `mask` and must not outlive it.
std::vector<std::string_view> maskSections(std::string_view mask) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '"')
      quoted = !quoted;
    else if (!quoted && mask[i] == '\\')
      ++i;
    else if (!quoted && mask[i] == ';') {
      sections.push_back(mask.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(mask.substr(start));
  return sections;
}

// Formats |value| with one section; `isZero` tells whether it rounded to zero.
std::string formatSection(double absValue, std::string_view section, bool& isZero) {
  bool percent = false;
  std::vector<MaskToken> tokens = tokenize(section, percent);
  // Scaled before rounding, so the mask's decimals apply to the percentage: 0.256 with "0%" gives
  // "26%".
  if (percent) absValue *= 100;

  // Without a point this stays at the token count, and the whole section is treated as integer
  // part.
  size_t point = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == MaskToken::Point) {
      point = i;
      break;
    }
  int decimals = 0;
  for (size_t i = point; i < tokens.size(); ++i)
    if (tokens[i].kind == MaskToken::Digit) ++decimals;

  std::string digits = roundedDigits(absValue, decimals);
  isZero = digits.empty();
  // The digits count units of the last place, so the last `decimals` of them are the fraction.
  // 0.05 with "0.00" yields "5", padded to "05"; without the padding the lengths below would go
  // under zero.
  if (digits.size() < static_cast<size_t>(decimals))
    digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
  std::string intDigits = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string fracDigits = digits.substr(digits.size() - static_cast<size_t>(decimals));

  // Integer part: at least as many digits as placeholders from the leftmost "0" on.
  size_t placeholders = 0, minDigits = 0;
  bool grouping = false, seenPlaceholder = false;
  for (size_t i = 0; i < point; ++i) {
    if (tokens[i].kind == MaskToken::Digit) {
      ++placeholders;
      seenPlaceholder = true;
      if (tokens[i].text == "0" && minDigits == 0)
        minDigits = 1;
      else if (minDigits > 0)
        ++minDigits;
    } else if (tokens[i].kind == MaskToken::Comma && seenPlaceholder) {
      // A comma groups if it stands after a placeholder and before the point; where exactly
      // doesn't matter.
      grouping = true;
    }
  }
  // Zero has no integer digits up to here, so "0" shows "0" while "#" shows nothing.
  if (intDigits.size() < minDigits) intDigits.insert(0, minDigits - intDigits.size(), '0');
  if (grouping) {
    std::string grouped;
    for (size_t i = 0; i < intDigits.size(); ++i) {
      // A comma goes in where the digits still to come are a multiple of three: in 1234567 before
      // the 2 and the 5.
      if (i > 0 && (intDigits.size() - i) % 3 == 0) grouped += ',';
      grouped += intDigits[i];
    }
    intDigits = grouped;
  }

  // Each integer placeholder takes one digit from the right; the leftmost takes the rest.
  std::vector<std::string> slot(point);
  size_t remaining = intDigits.size();
  size_t seen = 0;
  // Going from the right keeps literals between placeholders in position: 12345 with "00-00" fills
  // 5, 4 and 3, then 12 into the leftmost, and gives "123-45".
  for (size_t i = point; i-- > 0;) {
    if (tokens[i].kind != MaskToken::Digit) continue;
    ++seen;
    if (seen == placeholders || grouping) {
      // The leftmost placeholder, or any placeholder of a grouped number: the rest at once.
      slot[i] = intDigits.substr(0, remaining);
      remaining = 0;
      // Digits and commas are already laid out in one string, so the rightmost placeholder takes
      // it whole and the others stay empty.
      if (grouping) break;
    } else if (remaining > 0) {
      slot[i] = intDigits.substr(--remaining, 1);
    }
  }

  // Fraction part: trailing "#" places drop their zeros.
  size_t lastShown = 0;  // number of fraction digits shown
  {
    int idx = 0;
    for (size_t i = point; i < tokens.size(); ++i) {
      if (tokens[i].kind != MaskToken::Digit) continue;
      // A "0" place or a nonzero digit keeps all places before it visible: 0.5 with "0.0##" has
      // the fraction "500" and shows one digit.
      if (tokens[i].text == "0" || fracDigits[static_cast<size_t>(idx)] != '0')
        lastShown = static_cast<size_t>(idx) + 1;
      ++idx;
    }
  }

  std::string out;
  size_t fracIndex = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const MaskToken& t = tokens[i];
    if (i < point) {
      if (t.kind == MaskToken::Digit)
        out += slot[i];
      else if (t.kind == MaskToken::Literal)
        out += t.text;
    } else if (t.kind == MaskToken::Point) {
      // Written even when no fraction digit follows: 2 with "0.##" gives "2.".
      out += '.';
    } else if (t.kind == MaskToken::Digit) {
      if (fracIndex < lastShown) out += fracDigits[fracIndex];
      // Advances for hidden places too, which keeps placeholders and digits in step.
      ++fracIndex;
    } else if (t.kind == MaskToken::Literal) {
      out += t.text;
    }
  }
  return out;
}

// At most 15 significant digits, so 0.1 + 0.2 reads "0.3". An exponent is rewritten with a capital
// E, a sign and at least two digits: "1E+20", "1E-05".
std::string generalNumber(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    char sign = '+';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) sign = exp[0], exp.erase(0, 1);
    while (exp.size() > 2 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + sign + exp;
  }
  return s;
}

}  // namespace

std::string Format(double value, std::string_view mask) {
  if (std::isnan(value) || std::isinf(value)) return generalNumber(value);
  if (mask.empty()) return generalNumber(value);
  std::vector<std::string_view> sections = maskSections(mask);
  bool isZero = false;
  // The section is chosen by the exact value, before rounding. An empty or absent section falls
  // back to the first one.
  if (value == 0 && sections.size() >= 3 && !sections[2].empty())
    return formatSection(0, sections[2], isZero);
  // The negative section gets the absolute value and no minus sign, since the mask itself marks
  // it: -5 with "0;(0)" gives "(5)".
  if (value < 0 && sections.size() >= 2 && !sections[1].empty())
    return formatSection(-value, sections[1], isZero);
  std::string body = formatSection(std::fabs(value), sections[0], isZero);
  // A negative number that rounds to zero loses its sign: -0.001 with "0.00" gives "0.00".
  return (value < 0 && !isZero) ? "-" + body : body;
}

}  // namespace platform
