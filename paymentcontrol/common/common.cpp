/*
 * Holds the transaction type table and the helpers for XML, numbers, masking and text that work on
 * it or on plain strings. Readers of numbers and attributes fall back to a default or 0 on bad
 * input, while LoadXml throws XmlFormatError. The card maskers feed a text byte by byte to
 * DigitRuns, which hands each run it finds to a callback that overwrites digits in place; the
 * track-1 name is masked after that. The functions that cut text count decoded characters instead
 * of bytes, and TextPos, TextFrom and MaskRange number them from 1.
 */
#include "paymentcontrol/common/common.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

struct TransType {
  std::string_view name;
  std::string_view display;
};

// A type's ordinal is its place here counted from 1, so the order is fixed: TransTypeFromName
// searches places 1 to 23 and IsGiftTransType takes 14 to 20 as gift types.
constexpr std::array<TransType, kTransTypeCount> kTransTypes{{
    {"CreditSale", "Credit Sale"},
    {"CreditReturn", "Credit Return"},
    {"CreditAuth", "Credit Authorization"},
    {"CreditForce", "Credit Force"},
    {"CreditAddTip", "Credit Add Tip"},
    {"CreditVoidSale", "Credit Void Sale"},
    {"CreditVoidReturn", "Credit Void Return"},
    {"CreditVoidForce", "Credit Void Force"},
    {"Void", "Generic Void"},
    {"CreditVoid", "Credit Void"},
    {"DebitSale", "Debit Sale"},
    {"CreditDebitSale", "Credit/Debit Sale"},
    {"DebitReturn", "Debit Return"},
    {"GiftAddValue", "Gift Add Value"},
    {"GiftRedeem", "Gift Redeem"},
    {"GiftRedeemMax", "Gift Redeem Max"},
    {"GiftVoidAddValue", "Gift Void Add Value"},
    {"GiftVoidRedeem", "Gift Void Redeem"},
    {"GiftVoid", "Void Gift"},
    {"GiftBalance", "Gift Balance"},
    {"ACHSale", "ACH Sale"},
    {"ACHReturn", "ACH Return"},
    {"QuickReturn", "Quick Return"},
    {"Invalid", "Invalid"},
    {"GetReport", "Get Report"},
}};

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The whitelist of FilterAndCap. It leaves out the characters to which XML gives a meaning (angle
// brackets, ampersand, quotes), control characters and all that is not ASCII.
bool IsSafe(char32_t c) {
  return c == U' ' || c == U'-' || c == U'.' || c == U'/' || IsDigit(c) || c == U':' || c == U'@' ||
         (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || c == U'|';
}

std::u32string Chars(std::string_view utf8) { return platform::utf8ToCodePoints(utf8); }
std::string Utf8(std::u32string_view chars) { return platform::codePointsToUtf8(chars); }

template <class Char>
bool IsDigitChar(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// How many of a number's last characters may show: four, but never so many that fewer than
// four stay hidden (a six-digit account shows two).
size_t ShownOfNumber(size_t length) { return length >= 8 ? 4 : length > 4 ? length - 4 : 0; }

// The same for an account number, whose leading "*" or "X" stand for digits masked already
// ("***1111" keeps its four).
size_t ShownOfAccount(const std::u32string& chars) {
  size_t lead = 0;
  while (lead < chars.size() && (chars[lead] == U'*' || chars[lead] == U'X')) ++lead;
  return lead > 0 ? std::min<size_t>(4, chars.size() - lead) : ShownOfNumber(chars.size());
}

}  // namespace

std::string_view TransTypeName(int ordinal) {
  return ordinal >= 1 && ordinal <= kTransTypeCount ? kTransTypes[ordinal - 1].name
                                                    : std::string_view();
}

std::string_view TransTypeDisplayName(int ordinal) {
  return ordinal >= 1 && ordinal <= kTransTypeCount ? kTransTypes[ordinal - 1].display
                                                    : std::string_view();
}

int TransTypeFromName(std::string_view name) {
  // Matches display or internal name, case included. The last two entries are not searched, so
  // "GetReport" gives kInvalidTransType.
  for (int i = 1; i <= 23; ++i)
    if (name == kTransTypes[i - 1].display || name == kTransTypes[i - 1].name) return i;
  return kInvalidTransType;
}

bool IsGiftTransType(std::string_view name) {
  if (name.empty()) return false;
  int type = TransTypeFromName(name);
  return type >= 14 && type <= 20;
}

void LoadXml(pugi::xml_document& doc, std::string_view text) {
  doc.reset();
  if (platform::trimmed(text, platform::Blanks::kSpacesAndTabs).empty()) return;
  pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    // A failed parse can leave the part read so far in the tree; the reset makes sure a caller
    // that catches the error finds an empty document.
    doc.reset();
    throw XmlFormatError(std::string(result.description()) + " at offset " +
                         std::to_string(result.offset));
  }
  // pugixml accepts several elements at the top level, so they are counted here. Comments and
  // declarations among them do not count.
  size_t elements = 0;
  for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) ++elements;
  if (elements != 1) {
    doc.reset();
    throw XmlFormatError(elements == 0 ? "No document element"
                                       : "Only one top level element is allowed");
  }
}

pugi::xml_node FindNodeByName(pugi::xml_node node, std::string_view name) {
  // Depth first in document order, without recursion: a reply may nest as deep as it likes.
  pugi::xml_node current = node;
  while (current) {
    if (current.type() == pugi::node_element && name == current.name()) return current;
    if (current.first_child()) {
      current = current.first_child();
      continue;
    }
    while (current && current != node && !current.next_sibling()) current = current.parent();
    // Climbing stops at the start node, so its own siblings are never visited.
    if (!current || current == node) break;
    current = current.next_sibling();
  }
  return {};
}

// The search covers node itself and its whole subtree, not just its direct children, so a deeper
// element of that name is returned instead of a new child. A null node gives a null node.
pugi::xml_node FindOrAddChild(pugi::xml_node node, std::string_view name) {
  if (!node) return {};
  if (pugi::xml_node hit = FindNodeByName(node, name)) return hit;
  return node.append_child(std::string(name).c_str());
}

namespace {

// An attribute name as the C string pugixml looks names up by (ending at a NUL, as a copy into
// a std::string would), without a copy on the heap for the names the control uses.
class AttributeName {
 public:
  explicit AttributeName(std::string_view name) {
    if (name.size() < sizeof small_) {
      std::memcpy(small_, name.data(), name.size());
      small_[name.size()] = '\0';
    } else {
      large_.assign(name);
    }
  }
  // An empty large_ means the name is in small_. The pointer is good only while this object lives,
  // which for a temporary is until the end of the full expression.
  const char* c_str() const { return large_.empty() ? small_ : large_.c_str(); }

 private:
  char small_[64];
  std::string large_;
};

// The value up to a NUL, as its C string would give it.
void SetValue(pugi::xml_attribute attr, std::string_view value) {
  if (value.empty())
    attr.set_value("");
  else
    attr.set_value(value.data(), ::strnlen(value.data(), value.size()));
}

}  // namespace

void SetAttribute(pugi::xml_node node, std::string_view name, std::string_view value) {
  const AttributeName key(name);
  pugi::xml_attribute attr = node.attribute(key.c_str());
  if (!attr) attr = node.append_attribute(key.c_str());
  SetValue(attr, value);
}

void AttributeWriter::operator()(std::string_view name, std::string_view value) const {
  // With empty_ set the attribute is appended without a search for the name, so writing one name
  // twice would give the element two attributes of that name.
  if (!empty_) return SetAttribute(node_, name, value);
  pugi::xml_node node = node_;  // a handle: the element is not this object's
  SetValue(node.append_attribute(AttributeName(name).c_str()), value);
}

// The default stands in for a missing node or attribute; an attribute that is present but empty
// gives an empty text.
std::string GetAttributeDef(pugi::xml_node node, std::string_view name, std::string_view def) {
  if (!node) return std::string(def);
  pugi::xml_attribute attr = node.attribute(AttributeName(name).c_str());
  if (!attr) return std::string(def);
  return attr.value();
}

int32_t GetAttributeInt(pugi::xml_node node, std::string_view name, int32_t def) {
  return TextToIntDef(GetAttributeDef(node, name, "0"), def);
}

bool GetAttributeBool(pugi::xml_node node, std::string_view name, bool def) {
  // The default goes through as text. A present attribute that is neither "True" nor "T" gives
  // false, even when def is true.
  return TextToBool(GetAttributeDef(node, name, BoolText(def)));
}

double GetAttributeFloat(pugi::xml_node node, std::string_view name) {
  return ParseAmount(GetAttributeDef(node, name, "0"));
}

// Accepts a complete decimal number with optional sign, point and exponent, and gives 0 for
// everything else: "12.50" is 12.5 and ".5" is 0.5, while "1,50", "12 USD" and "1e" are 0.
double ParseAmount(std::string_view text) {
  std::string_view s = platform::trimmed(text, platform::Blanks::kSpacesAndTabs);
  if (s.empty()) return 0;
  // The grammar first (from_chars would also take "inf" and "nan").
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return 0;
  }
  if (i != s.size()) return 0;
  // from_chars takes a leading "-" but not a "+", so the plus is stepped over.
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

std::string AmountText(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // also -0
  // printf's "%.15G", always with "." (no locale), without the cost of printf.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, written.ptr);
  // 15 digits make 0.1 + 0.2 come out as "0.3"; large values get an exponent, and 1e20 becomes
  // "1E+20".
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

int32_t TextToIntDef(std::string_view text, int32_t def) {
  std::string_view s = platform::trimmed(text, platform::Blanks::kSpacesAndTabs);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return def;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Both trailing characters and overflow end here: "12a" and "2147483648" give def.
  if (ec != std::errc() || end != s.data() + s.size()) return def;
  return value;
}

// Joins all digits and drops the rest, sign and decimal point included: "$1,234.50" gives 123450.
// No digits, or too many for 32 bits, give def.
int32_t DigitsToInt(std::string_view text, int32_t def) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return TextToIntDef(digits, def);
}

bool IsAllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // Also the answer for an empty text.
  return true;
}

bool TextToBool(std::string_view text) {
  return platform::equalsNoCase(text, "True") || platform::equalsNoCase(text, "T");
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

bool IsBlankText(std::string_view text) { return text.empty(); }

// digitsOnly wins over keepAll. The limit applies to what the filter kept and counts characters,
// so a UTF-8 sequence is not cut: "12-34" with digitsOnly and a limit of 3 becomes "123".
void FilterAndCap(std::string& text, size_t maxLength, bool digitsOnly, bool keepAll) {
  std::u32string chars = Chars(text);
  std::u32string kept;
  kept.reserve(chars.size());
  for (char32_t c : chars) {
    if (digitsOnly ? IsDigit(c) : (keepAll || IsSafe(c))) kept += c;
  }
  if (kept.size() > maxLength) kept.resize(maxLength);
  text = Utf8(kept);
}

void MaskCardData(std::string& text) {
  CardDataMasker masker(text, 0);
  masker.finish(text.size());
}

void MaskCardNumbers(std::string& text) {
  constexpr size_t kShortestCardNumber = 13, kShownDigits = 4;
  DigitRuns runs(kShortestCardNumber, true);
  const auto mask = [&text](size_t first, size_t last, size_t count) {
    // With a count of 16, 12 places are hidden and "1234 5678 9012 3456" becomes "**** **** ****
    // 3456". Blanks and hyphens do not use up a place; an "X" or "*" does.
    size_t hidden = count - kShownDigits;
    for (size_t at = first; at <= last && hidden > 0; ++at) {
      const char c = text[at];
      if (c == ' ' || c == '-') continue;
      if (c >= '0' && c <= '9') text[at] = '*';
      --hidden;
    }
  };
  for (size_t at = 0; at < text.size(); ++at)
    runs.look(text, 0, at, at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : -1,
              mask);
  runs.end(mask);
}

namespace {

// What a card-number run can be made of or ends at (digits, "X", "*", blanks, hyphens), the
// track-1 marker "^", and every byte of a character beyond ASCII: anything else is plain text,
// which neither starts nor continues a run.
constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (char c : {'X', '*', ' ', '-', '^'}) table[static_cast<unsigned char>(c)] = true;
  for (int c = 0x80; c < 256; ++c) table[c] = true;
  return table;
}();

}  // namespace

// Can be called in steps: next_ remembers how far the text has been looked at, and a smaller end
// does not move it back.
void CardDataMasker::lookUpTo(size_t end) {
  // Position at - 1 is decided once the character at `at` is known. A plain character after a
  // plain one needs no look: the earlier one can neither start nor continue a run, and the
  // first plain one that is decided ends an open run just where the earlier one would have.
  const char* text = text_.data();
  for (size_t at = next_; at < end; ++at) {
    if (!kNotPlain[static_cast<unsigned char>(text[at])] &&
        (at == from_ || !kNotPlain[static_cast<unsigned char>(text[at - 1])]))
      continue;
    look(at);
  }
  next_ = std::max(next_, end);
}

void CardDataMasker::look(size_t at) {
  const char c = text_[at];
  // Only the first two carets are kept. kNotPlain marks "^" and all non-ASCII bytes, so lookUpTo
  // cannot skip one and leave carets_ or ascii_ wrong.
  if (c == '^' && carets_ < 2) (carets_++ == 0 ? firstCaret_ : secondCaret_) = at;
  ascii_ = ascii_ && static_cast<unsigned char>(c) < 0x80;
  if (at > from_) runs_.look(text_, from_, at - 1, static_cast<unsigned char>(c), Masking{this});
}

void CardDataMasker::MaskRun(size_t first, size_t last, size_t count) {
  // Digits become "*" in place: a run is ASCII, so the UTF-8 bytes are worked on directly.
  size_t hidden = count - ShownOfNumber(count);
  for (size_t at = first; at <= last && hidden > 0; ++at) {
    const char c = text_[at];
    if (c == ' ' || c == '-') continue;
    if (c >= '0' && c <= '9') text_[at] = '*';
    --hidden;
  }
}

void CardDataMasker::finish(size_t end) {
  lookUpTo(end);
  // look stays one character behind, so the last position is still undecided; -1 stands for the
  // missing next character.
  if (end > from_) runs_.look(text_, from_, end - 1, -1, Masking{this});
  runs_.end(Masking{this});
  // The track-1 name between the first two "^", a "*" for each of its characters.
  if (carets_ < 2) return;
  // In ASCII text the stored byte positions are also character positions, and the name can be
  // masked in place.
  if (ascii_) {
    for (size_t at = firstCaret_ + 1; at < secondCaret_; ++at)
      if (text_[at] != ' ') text_[at] = '*';
    return;
  }
  // A letter such as "Ü" takes two bytes but must give one "*", so the text is decoded and the
  // carets are found again. This may shorten text_.
  std::u32string chars = Chars(std::string_view(text_).substr(from_, end - from_));
  const size_t first = chars.find(U'^');
  const size_t c = chars.find(U'^', first + 1);
  for (size_t p = first + 1; p < c; ++p)
    if (chars[p] != U' ') chars[p] = U'*';
  text_.replace(from_, end - from_, Utf8(chars));
}

std::string MaskAccountNumber(std::string_view account, bool /*shortMode*/) {
  if (account.empty()) return {};
  std::u32string chars = Chars(account);
  std::u32string shown = chars.substr(chars.size() - ShownOfAccount(chars));
  for (char32_t& c : shown)
    if (c == U'X') c = U'*';
  // Three "*" stand for the hidden part whatever its length: "123456" gives "***56".
  return "***" + Utf8(shown);
}

std::string MaskReplyAccount(std::string_view account) {
  if (HasLongDigitRun(account)) return MaskAccountNumber(account, false);
  // An account masked already is passed on unchanged. "****1234" has no digit in its hidden part,
  // while "1234XXXX5678" has, and becomes "***5678".
  std::u32string chars = Chars(account);
  const size_t hidden = chars.size() - ShownOfAccount(chars);
  for (size_t k = 0; k < hidden; ++k)
    if (IsDigitChar(chars[k])) return MaskAccountNumber(account, false);
  return std::string(account);
}

bool HasLongDigitRun(std::string_view text) {
  bool found = false;
  DigitRuns runs(11, false);
  auto mark = [&](size_t, size_t, size_t) { found = true; };
  for (size_t at = 0; at < text.size() && !found; ++at)
    runs.look(text, 0, at, at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : -1,
              mark);
  runs.end(mark);
  return found;
}

std::string MaskToLastFour(std::string_view text) { return "***" + RightText(text, 4); }

// first and last are character positions counted from 1, both included. A place where source has a
// space stays as it is, so word gaps show: "ANY NAME" from 1 to 8 gives "*** ****".
void MaskRange(std::string& text, std::string_view source, size_t first, size_t last) {
  if (last < first || first == 0) return;
  std::u32string chars = Chars(text);
  std::u32string src = Chars(source);
  for (size_t p = first; p <= last && p <= chars.size(); ++p)
    if (p > src.size() || src[p - 1] != U' ') chars[p - 1] = U'*';
  text = Utf8(chars);
}

bool NamesPassword(std::string_view text) {
  constexpr std::string_view kWord = "password";
  for (size_t i = 0; i + kWord.size() <= text.size(); ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so the case is ignored
    // without a copy.
    if ((text[i] | 0x20) != 'p') continue;
    size_t k = 1;
    while (k < kWord.size() && (text[i + k] | 0x20) == kWord[k]) ++k;
    if (k == kWord.size()) return true;
  }
  return false;
}

// Walks back from "=" over blanks and then to the nearest blank, bracket, quote, slash or line
// end, so that of "Login UserPassword =" just UserPassword is tested.
bool PasswordNameBefore(std::string_view text, size_t equals) {
  size_t end = equals;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  size_t start = end;
  while (start > 0) {
    char n = text[start - 1];
    if (n == ' ' || n == '\t' || n == '<' || n == '>' || n == '"' || n == '\'' || n == '/' ||
        n == '\r' || n == '\n')
      break;
    --start;
  }
  return NamesPassword(text.substr(start, end - start));
}

std::string MaskPasswordValues(std::string_view text) {
  // Most lines name no password at all: they are passed on as they are.
  if (!NamesPassword(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '=') {
      out += c;
      ++i;
      continue;
    }
    // The name directly before "=": a masked value before it ends in a quote, so the text
    // itself holds the same name as what is written so far.
    const bool password = PasswordNameBefore(text, i);
    out += c;
    ++i;
    size_t q = i;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    if (!password || q >= text.size() || (text[q] != '"' && text[q] != '\'')) continue;
    const char quote = text[q];
    size_t close = text.find(quote, q + 1);
    out.append(text.substr(i, q - i));
    out += quote;
    // The mask is the same for each value, so the value's length does not show either.
    out += kPasswordMask;
    if (close == std::string_view::npos) {
      // An unterminated value: everything after the quote is taken as the
      // value.
      i = text.size();
    } else {
      out += quote;
      i = close + 1;
    }
  }
  return out;
}

void WipeText(std::string& text) {
  // Writes through a volatile pointer must be carried out; plain writes just before clear() could
  // be optimised away.
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

bool IsDotNetInstalled(std::string_view version) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"1.0", "SOFTWARE\\Microsoft\\.NETFramework\\policy\\v1.0"},
      {"1.1", "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322"},
      {"2.0", "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727"},
      {"3.0", "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.0"},
      {"3.5", "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5"},
      {"4", "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4"},
  };
  // The version has to match an entry of the table exactly: "4" is known, "4.0" is not. A registry
  // read that throws counts as not installed.
  for (const auto& [v, key] : kKeys)
    if (v == version) {
      try {
        return platform::regKeyExists(HKEY_LOCAL_MACHINE, key);
      } catch (...) {
        return false;
      }
    }
  return false;
}

std::string SystemDirectory() {
  constexpr uint32_t kMaxPath = 260;
  char buffer[kMaxPath + 1] = {};
  uint32_t length = GetSystemDirectoryA(buffer, sizeof buffer);
  // 0 means failure, and a length beyond the buffer is the size the call would have needed.
  if (length == 0 || length > kMaxPath) return {};
  return std::string(buffer, length);
}

std::string SystemDriveRoot() {
  std::string dir = SystemDirectory();
  const bool drive = dir.size() >= 2 && dir[1] == ':' &&
                     ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z'));
  if (!drive) return "C:\\";
  return dir.substr(0, 2) + "\\";
}

std::string RightText(std::string_view text, size_t n) {
  std::u32string chars = Chars(text);
  if (chars.size() <= n) return std::string(text);
  return Utf8(std::u32string_view(chars).substr(chars.size() - n));
}

// The byte position found is turned into a character position counted from 1, with 0 for not
// found: "=" in "é=1" is at byte offset 2 and gives 2.
size_t TextPos(std::string_view part, std::string_view text) {
  size_t at = text.find(part);
  if (at == std::string_view::npos) return 0;
  return Chars(text.substr(0, at)).size() + 1;
}

std::string TextFrom(std::string_view text, size_t from) {
  std::u32string chars = Chars(text);
  // 0 is read as 1, so a TextPos result of 0 gives the whole text.
  if (from < 1) from = 1;
  if (from > chars.size()) return {};
  return Utf8(std::u32string_view(chars).substr(from - 1));
}

// Gives the characters after the first a, up to and including number b: "ABCDE" with 1 and 3 gives
// "BC". A b past the end is cut to the length.
std::string TextBetween(std::string_view text, size_t a, size_t b) {
  std::u32string chars = Chars(text);
  if (b > chars.size()) b = chars.size();
  if (b <= a) return {};
  return Utf8(std::u32string_view(chars).substr(a, b - a));
}

std::string ReplaceFirst(std::string_view text, std::string_view find,
                         std::string_view replacement) {
  std::string out(text);
  if (find.empty()) return out;
  size_t at = out.find(find);
  if (at != std::string::npos) out.replace(at, find.size(), replacement);
  return out;
}

std::string ReplaceAllOccurrences(std::string_view text, std::string_view find,
                                  std::string_view replacement) {
  std::string out;
  // An empty find would match without moving from forward, and the loop would not end.
  if (find.empty()) return std::string(text);
  size_t from = 0;
  while (true) {
    size_t at = text.find(find, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // Goes on behind the match, so a replacement is not searched again: "aaa" with "aa" to "b"
    // gives "ba".
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

std::vector<std::string> SplitString(char delimiter, std::string_view given) {
  std::vector<std::string> pieces;
  if (given.empty()) return pieces;
  // The text passes through the ANSI code page: a character it lacks becomes "?".
  const std::string ansiText = platform::ansiToUtf8(platform::utf8ToAnsi(given));
  std::string_view text = ansiText;
  size_t from = 0;
  while (true) {
    size_t at = text.find(delimiter, from);
    std::string piece(
        text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    // Quotes are removed after the cut and do not protect a delimiter: a quoted a,b cut at the
    // comma gives a, and then b with its closing quote still on.
    if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"')
      piece = piece.substr(1, piece.size() - 2);
    else if (!piece.empty() && piece.front() == '"')
      piece = piece.substr(1);
    pieces.push_back(std::move(piece));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return pieces;
}

}  // namespace paymentcontrol
