/*
 * Gathers the helpers shared by the library: numbers and amounts, card checks, text padding and
 * replacement, folders and files, Canadian-debit response texts and version comparison.
 * ParseAmountCents and FormatAmountText both rest on parseAmount, so they read the same texts with
 * the same rounding. Padding and overlay functions count code points by way of UTF-32, while
 * number and card checks look at single bytes. Unreadable input comes back as an empty optional, a
 * fallback or false; StrToInt is the exception and throws KeystrelError. No function keeps state
 * between calls.
 */
#include "pinpad/core/base/utilities.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace pinpad {
namespace {

using platform::codePointsToUtf8;
using platform::utf8ToCodePoints;

// Compared directly, so neither the locale nor a char with a negative value affects the answer.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal amount: [sign] digits [. digits] [e [sign] digits], at least one mantissa digit,
// blanks around. Worked out in whole cents from the digits themselves (no floating point), so
// every amount that is written with two decimals comes back as it was written.
// Amounts up to 18 digits of cents (below 10^16 currency units), so that every amount written
// with two decimals reads back.
constexpr int64_t kMaxCents = 999'999'999'999'999'999;

// The sign is kept apart from the cents because a small amount can lose it in rounding: -0.001 has
// 0 cents but is still negative.
struct ParsedAmount {
  int64_t cents = 0;      // half a cent rounded away from zero
  bool negative = false;  // a minus sign before a number that is not zero
};
std::optional<ParsedAmount> parseAmount(std::string_view text) {
  std::string_view s = platform::trimmed(text, platform::Blanks::kSpacesAndTabs);
  bool minus = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    minus = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string digits;   // the mantissa's digits, leading zeros dropped
  int64_t pointAt = 0;  // digits of `digits` before the decimal point
  size_t i = 0, mantissaDigits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(s[i])) break;
    ++mantissaDigits;
    // Leading zeros are not stored, only their effect on the point. For "0.05" digits is "5" and
    // pointAt is -1, which later gives one digit of cents, 5.
    if (digits.empty() && s[i] == '0') {
      if (point) --pointAt;  // a zero after the point moves the first digit down
      continue;
    }
    digits += s[i];
    if (!point) ++pointAt;
  }
  // Refuses an empty text, a lone sign and a lone point; "5." and ".5" both pass.
  if (mantissaDigits == 0) return std::nullopt;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    size_t expDigits = 0;
    // The exponent stops growing once it has six digits, so a long row of digits cannot overflow
    // it. The remaining digits are still read, so that anything behind them is noticed below.
    for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (expDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  ParsedAmount amount;
  if (digits.empty()) return amount;  // zero, whatever its sign
  // The value is 0.digits x 10^(pointAt + exponent): the cents are the digits up to two places
  // after the point, the next digit rounds.
  const int64_t centDigits = pointAt + exponent + 2;
  if (centDigits > 18) return std::nullopt;  // beyond the 64-bit range of cents
  int64_t cents = 0;
  // Places beyond the stored digits count as 0, so "5" has three digits of cents and gives 500.
  // For "12.345" centDigits is 4: the loop makes 1234, and the next digit, 5, rounds it up to
  // 1235. A negative centDigits leaves 0.
  for (int64_t d = 0; d < centDigits; ++d)
    cents = cents * 10 + (d < static_cast<int64_t>(digits.size()) ? digits[d] - '0' : 0);
  if (centDigits >= 0 && centDigits < static_cast<int64_t>(digits.size()) &&
      digits[centDigits] >= '5')
    ++cents;
  // Rounding up can carry eighteen nines into a nineteenth digit, which the check on centDigits
  // does not see.
  if (cents > kMaxCents) return std::nullopt;
  amount.cents = minus ? -cents : cents;
  amount.negative = minus;
  return amount;
}

// A count of zero or less gives an empty text, so PadLeft and PadRight return text wider than the
// width whole.
std::string repeat(char32_t c, int count) {
  return count > 0 ? codePointsToUtf8(std::u32string(static_cast<size_t>(count), c))
                   : std::string();
}

// The key the built-in values are obscured with: the 95 printable characters in a fixed order.
constexpr std::string_view kScrambleKey =
    "Xs>%<YF?weo;h~ILPQf`+Z@[0}-\\=M "
    "('K3AcJD)|9_WaVum6b5n&,.]7:UC/rRptTg\"4OyGNiq1!Ed^j${BzHlkv8x#S*2";
static_assert(kScrambleKey.size() == 95);

}  // namespace

// ---- Numbers ----

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    // Blanks are refused as well; a caller that allows them must trim first.
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // 2147483648 may pass here because with a minus sign it is INT32_MIN; the check after the sign
    // is applied refuses it otherwise. Leaving early also keeps a long row of digits from
    // overflowing the 64-bit value.
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The fallback covers both unreadable text and numbers out of range. Where it could also be a real
// value, use ParseWholeNumber to tell them apart.
int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  return ParseWholeNumber(text).value_or(fallback);
}

int32_t StrToInt(std::string_view text) {
  if (auto v = ParseWholeNumber(text)) return *v;
  throw KeystrelError("\"" + std::string(text) + "\" is not a whole number");
}

std::optional<int64_t> ParseAmountCents(std::string_view text) {
  const auto amount = parseAmount(text);
  if (!amount) return std::nullopt;
  return amount->cents;
}

std::string FormatCents(int64_t cents) {
  const bool negative = cents < 0;
  // Negated as unsigned, because the magnitude of the lowest int64_t does not fit the signed type.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  // Keeps two decimals: -5 cents become "-0.05".
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

// Rewrites the amount in place and leaves it untouched on failure. "1.5" becomes "1.50" and
// "-0.00" becomes "0.00", but "-0.001" is refused, since its sign counts even though it rounds to
// zero.
bool FormatAmountText(std::string& amount) {
  const auto parsed = parseAmount(amount);
  if (!parsed || parsed->negative) return false;
  amount = FormatCents(parsed->cents);
  return true;
}

// ---- Cards ----

int LuhnDoubleDigit(int digit) {
  int doubled = digit * 2;
  // Adds the two digits of the double: 7 gives 14 and so 5. The digit must be from 0 to 9.
  return doubled / 10 + doubled % 10;
}

// Blanks are removed before the length is checked, so at least 13 digits must be left; a dash or
// letter refuses the number. Since the count runs from the end, the first digit is doubled in a
// 16-digit number but not in a 15-digit one.
bool IsValidCardNumber(std::string_view cardNumber) {
  std::string digits = RemoveChar(cardNumber, U' ');
  if (digits.size() <= 12) return false;
  const size_t n = digits.size();
  int sum = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!isDigit(digits[i])) return false;
    int d = digits[i] - '0';
    // Counting from the last digit, every second digit is doubled; the last never is.
    bool doubled = (n - i) % 2 == 0;
    sum += doubled ? LuhnDoubleDigit(d) : d;
  }
  return sum % 10 == 0;
}

// Expects MMYY. The message is cleared first, so it is empty on success and says on failure
// whether the text was invalid or the card has expired.
bool IsValidExpiry(std::string_view expiry, std::string& message) {
  message.clear();
  int month = -1, year = -1;
  // A text of another length leaves both values at -1, which the range check refuses.
  if (expiry.size() == 4) {
    month = StrToIntDef(expiry.substr(0, 2), -1);
    year = StrToIntDef(expiry.substr(2, 2), -1);
  }
  if (month < 1 || month > 12 || year < 0 || year > 2999) {
    message = "Invalid Expiration";
    return false;
  }
  std::time_t t = std::chrono::system_clock::to_time_t(platform::now());
  std::tm local{};
  // Fills the caller's own struct, so threads share no buffer as they would with localtime.
  localtime_r(&t, &local);
  int currentMonth = local.tm_mon + 1;
  int currentYear = (local.tm_year + 1900) % 100;
  // The month itself still counts as valid: a card expiring in the current month passes and fails
  // from the next month on, by local time.
  if (year < currentYear || (year == currentYear && month < currentMonth)) {
    message = "Invalid Expiration - credit card has expired";
    return false;
  }
  return true;
}

bool IsDigitOrBackspace(char c) { return isDigit(c) || c == '\b'; }

// ---- Texts ----

std::string RemoveChar(std::string_view text, char32_t c) {
  // Works on code points, so a character of several bytes is removed whole.
  std::u32string cps = utf8ToCodePoints(text);
  std::erase(cps, c);
  return codePointsToUtf8(cps);
}

std::string PadLeft(std::string_view text, char32_t pad, int width) {
  int length = static_cast<int>(utf8ToCodePoints(text).size());
  return repeat(pad, width - length) + std::string(text);
}

std::string PadRight(std::string_view text, char32_t pad, int width) {
  int length = static_cast<int>(utf8ToCodePoints(text).size());
  return std::string(text) + repeat(pad, width - length);
}

// Only the left side is filled: "abc" in a width of 10 comes back as three blanks and the text, 6
// characters in all.
std::string PadCenter(std::string_view text, char32_t, int width) {
  int length = static_cast<int>(utf8ToCodePoints(text).size());
  if (width < length) return std::string(text);
  return repeat(U' ', (width - length) / 2) + std::string(text);
}

std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement) {
  if (search.empty()) return std::string(text);
  // Replacing two blanks by one shows why later passes are needed: a single pass over a longer run
  // of blanks can leave new pairs behind.
  std::string result = platform::Replace(text, search, replacement);
  // A replacement holding the search text would be found again for ever: one pass only.
  if (replacement.find(search) != std::string_view::npos) return result;
  // Again from the start, so that what replacements form with their neighbours goes too, until
  // a pass finds nothing.
  for (std::string next = platform::Replace(result, search, replacement); next != result;
       next = platform::Replace(result, search, replacement))
    result = std::move(next);
  return result;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// Differs from the count in the tag parser: here a "<" opens a tag even when no ">" follows, so
// "a<b" counts 1, and a ">" outside a tag is counted.
int VisibleTextLength(std::string_view text) {
  int count = 0;
  bool inTag = false;
  for (char32_t c : utf8ToCodePoints(text)) {
    if (!inTag && c == U'<')
      inTag = true;
    else if (inTag && c == U'>')
      inTag = false;
    else if (!inTag)
      ++count;
  }
  return count;
}

// Columns count from 1, and the line is first filled with blanks up to the field's end. Line "ab",
// column 4, width 3 and field "xy" give "ab xy " with one blank at the end.
std::string OverlayTextAt(std::string_view line, int column, int width, std::string_view field) {
  std::u32string out = utf8ToCodePoints(line);
  std::u32string f = utf8ToCodePoints(field);
  long needed = long(column) + width - 1;
  if (needed > long(out.size())) out.append(static_cast<size_t>(needed) - out.size(), U' ');
  // A field longer than the width is cut; a shorter one leaves the line's old characters in the
  // rest of its place.
  for (int i = 1; i <= width && i <= static_cast<int>(f.size()); ++i) {
    long pos = long(column) + i - 1;  // from 1
    // The filling above made room up to column + width - 1, so only the lower end needs a check; a
    // column below 1 loses the start of the field.
    if (pos >= 1) out[static_cast<size_t>(pos - 1)] = f[static_cast<size_t>(i - 1)];
  }
  return codePointsToUtf8(out);
}

// ---- Environment ----

bool HasCommandLineSwitch(std::string_view switchText) {
  std::string wanted = platform::toUpper(switchText);
  for (const std::string& word : platform::commandLineWords()) {
    // Only the part before a colon is compared, so a switch given with a value still matches its
    // bare name, in either case.
    std::string_view cut = std::string_view(word).substr(0, word.find(':'));
    if (platform::toUpper(cut) == wanted) return true;
  }
  return false;
}

std::string DataFolderOf(std::string_view commonAppData) {
  if (commonAppData.empty()) return "??";
  // Drops one closing backslash so that the joined path does not get two.
  if (commonAppData.back() == '\\') commonAppData.remove_suffix(1);
  return std::string(commonAppData) + "\\Ostrander\\Paylane";
}

std::string GetDataFolder() { return DataFolderOf(platform::commonAppDataFolder()); }

// Gives no sign of failure: if the path has no host form or the file cannot be opened, the line is
// lost and the caller goes on.
void AppendLineToFile(std::string_view winPath, std::string_view line) {
  auto host = platform::toHostPath(winPath);
  if (!host) return;
  // O_APPEND puts each write at the file's current end, even if another writer has added lines
  // meanwhile; O_CLOEXEC keeps the descriptor out of programs started later.
  int fd = ::open(host->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string bytes = platform::utf8ToAnsi(line) + "\r\n";
  // One write, so lines appended by two callers at once do not interleave.
  [[maybe_unused]] ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

void ShellOpenFile(std::string_view winPath) { platform::shellOpenDocument(winPath); }

// ---- Canadian-debit response texts ----

namespace {

// Holds views only, so the texts must outlive the table; string literals do.
struct InteracRow {
  std::vector<std::string_view> codes;
  std::string_view iso;  // empty: any
  std::string_view english1, english2, french1, french2;
};

// Searched from the top, and the first match wins. Code 060 has two rows told apart by the ISO
// code; with any other ISO code neither fits and the general text is used. Codes are compared as
// text, so leading zeros matter.
const std::vector<InteracRow> kInteracRows = {
    {{"050"}, "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"},
    {{"051"}, "", "EXPIRED CARD", "REFER TO BRANCH", "CARTE EXPIREE", "VOYEZ VOTRE SUC"},
    {{"052"}, "", "EXCESS PIN TRIES", "REFER TO BRANCH", "TROP ERREURS NIP", "VOYEZ VOTRE SUC"},
    {{"055", "056", "085", "252", "959"},
     "",
     "NOT APPROVED",
     "NO POS ACCESS",
     "REFUSEE",
     "PAS ACCESS AU TPV"},
    {{"057", "058", "059"},
     "",
     "CARD USE LIMITED",
     "REFER TO BRANCH",
     "USAGE RESTREINT",
     "VOYEZ VOTRE SUC"},
    {{"060"}, "52", "CHQ NOT SET UP", "REFER TO BRANCH", "CPTE NON ETABLI", "VOYEZ VOTRE SUC"},
    {{"060"}, "53", "SAV NOT SET UP", "REFER TO BRANCH", "CPTE NON ETABLI", "VOYEZ VOTRE SUC"},
    {{"061", "206"}, "", "CARD NOT SET UP", "REFER TO BRANCH", "CARTE INACTIVE", "VOYEZ VOTRE SUC"},
    {{"065", "087", "092", "106", "109", "204"},
     "",
     "CANNOT PROCESS",
     "OVER STORE LIMIT",
     "NON TRAITABLE",
     "MAGASIN-LIM EXCD"},
    {{"070", "071", "073"},
     "",
     "INVALID CARD",
     "REFER TO BRANCH",
     "CARTE NON VALIDE",
     "VOYEZ VOTRE SUC"},
    {{"074", "212", "950"},
     "",
     "CANNOT PROCESS",
     "SYSTEM PROBLEM",
     "NON TRAITABLE",
     "PROBLEME SYSTEME"},
    {{"076"}, "", "NOT APPROVED", "$ NOT AVAILABLE", "REFUSEE", "MANQUE DE FONDS"},
    {{"077", "079", "080", "081", "083"},
     "",
     "$ LIMITED EXCEEDED",
     "REFER TO BRANCH",
     "LIMITE $ EXCEDEE",
     "VOYEZ VOTRE SUC"},
    {{"082", "107", "110"},
     "",
     "USAGE EXCEEDED",
     "REFER TO BRANCH",
     "USAGE EXCEDEE",
     "VOYEZ VOTRE SUC"},
    {{"089"}, "", "CARD USE LIMITED", "REFER TO BRANCH", "USAGE RESTREINT", "VOYEZ VOTRE SUC"},
    {{"096", "201", "878"}, "", "PIN ERROR", "PLEASE RETRY", "NIP ERRONE", "RECOMMENCEZ SVP"},
    {{"105"}, "", "INVALID CARD", "REFER TO BRANCH", "CARTE NON VALIDE", "VOYEZ VOTRE SUC"},
    {{"1000"}, "", "", "PLEASE WAIT", "", "UN MOMENT SVP"},
    {{"1001"}, "", "", "SELECT ACCOUNT", "", "QUEL COMPTE"},
    {{"1002"}, "", "", "PURCHASE", "", "ACHAT"},
    {{"1003"}, "", "", "REFUND", "", "REMISE D'ACHAT"},
    {{"1004"}, "", "", "OBTAIN CARD", "", "RECLAMEZ CARTE"},
};

// These two rows list no codes, so the search could not select them; GetInteracResponseText picks
// them directly.
const InteracRow kInteracApproved = {{}, "", "APPROVED", "", "APPROUVEE", ""};
const InteracRow kInteracOther = {
    {}, "", "CANNOT PROCESS", "PLEASE RETRY", "NON TRAITABLE", "RECOMMENCEZ SVP"};

}  // namespace

// Starts from the general row, so an unknown code still gives a text. Language 1 selects English
// and any other value French; either line may come back empty.
void GetInteracResponseText(std::string_view responseCode, std::string_view isoCode,
                            int32_t language, std::string& line1, std::string& line2) {
  const InteracRow* row = &kInteracOther;
  bool threeDigits =
      responseCode.size() == 3 && std::all_of(responseCode.begin(), responseCode.end(), isDigit);
  // Text order equals number order here only because both sides have three digits, hence the check
  // above. "000" to "049" count as approved.
  if (threeDigits && responseCode < "050") {
    row = &kInteracApproved;
  } else {
    for (const InteracRow& r : kInteracRows) {
      bool codeMatches = std::find(r.codes.begin(), r.codes.end(), responseCode) != r.codes.end();
      if (codeMatches && (r.iso.empty() || r.iso == isoCode)) {
        row = &r;
        break;
      }
    }
  }
  bool english = language == 1;
  line1 = std::string(english ? row->english1 : row->french1);
  line2 = std::string(english ? row->english2 : row->french2);
}

// ---- Built-in values ----

std::string DescrambleText(std::string_view scrambled) {
  std::string plain;
  // Each pair of hex digits gives one byte, combined by XOR with the key character at the same
  // index; the key starts again after its 95 characters.
  for (size_t k = 0, i = 0; i < scrambled.size(); ++k, i += 2) {
    std::string_view pair = scrambled.substr(i, 2);
    unsigned value = 0;
    for (char c : pair) {
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      // A character that is no hex digit ends its pair, and the value read so far is used, so a
      // broken pair still yields one byte.
      if (d < 0) break;
      value = value * 16 + static_cast<unsigned>(d);
    }
    plain += static_cast<char>(
        (value ^ static_cast<unsigned char>(kScrambleKey[k % kScrambleKey.size()])) & 0xFF);
  }
  // The bytes are stored last first and must be turned round before the ANSI conversion reads them
  // as text.
  std::reverse(plain.begin(), plain.end());
  return platform::ansiToUtf8(plain);
}

// ---- Versions ----

namespace {

std::optional<std::vector<long>> versionParts(std::string_view text) {
  text = platform::trimmed(text, platform::Blanks::kSpacesAndTabs);
  if (text.empty()) return std::nullopt;
  std::vector<long> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty part refuses "1..2" and a point at either end. Nine digits at most keep std::stol
    // in range even where long has 32 bits.
    if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), isDigit))
      return std::nullopt;
    parts.push_back(std::stol(std::string(part)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

// Missing parts count as 0, so "2.1" is at least "2.1.0". Parts are compared as numbers from the
// left, which puts "1.10" above "1.9". If either text is unreadable the answer is false.
bool IsVersionAtLeast(std::string_view version, std::string_view minimum) {
  auto v = versionParts(version), m = versionParts(minimum);
  if (!v || !m) return false;
  size_t n = std::max(v->size(), m->size());
  v->resize(n, 0);
  m->resize(n, 0);
  return *v >= *m;
}

}  // namespace pinpad
