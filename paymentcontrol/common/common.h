#pragma once
// The routines that the payment control's objects share: the transaction-type
// table, the XML element and attribute routines through which every object
// writes requests and reads replies, parsing of numbers and booleans, capped
// character filters, masking (card data, account numbers, passwords) and text
// routines. None of them keeps state.
//
// Texts are UTF-8. Positions and lengths count characters (code points), as the
// control's Unicode strings do; a character above code 255 belongs to neither
// the digit nor the safe set.
#include <cstdint>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace paymentcontrol {

// ---- Transaction types
// -------------------------------------------------------------------

inline constexpr int kTransTypeCount = 25;
inline constexpr int kInvalidTransType = 24;

// The internal and display name of ordinal 1 to 25; empty for any other
// ordinal.
std::string_view TransTypeName(int ordinal);
std::string_view TransTypeDisplayName(int ordinal);
// The first of ordinals 1 to 23 whose display or internal name equals `name`
// exactly; 24
// ("Invalid") when none does. 25 is never returned.
int TransTypeFromName(std::string_view name);
// True for the gift types (ordinals 14 to 20); false for the empty text.
bool IsGiftTransType(std::string_view name);

// ---- XML
// ---------------------------------------------------------------------------------

// A reply or request text that is not well-formed XML. what() is the parser's
// description.
class XmlFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a reply that is not one well-formed document (cut short, say) tells the cashier: the
// server may have done the transaction.
inline constexpr const char* kReplyNotADocument =
    "The reply of the local payment server is not one complete document. The outcome of the "
    "transaction is unknown: check its status before you retry";

// Parses `text` into `doc`. The empty text (or blanks only) gives an empty
// document, which has no document element; text that is not well-formed throws
// XmlFormatError.
void LoadXml(pugi::xml_document& doc, std::string_view text);

// The first element named `name` in a depth-first walk that includes `node`;
// null for a null node or when there is none.
pugi::xml_node FindNodeByName(pugi::xml_node node, std::string_view name);
// FindNodeByName, or a new element `name` appended as the last child of `node`;
// null for a null node.
pugi::xml_node FindOrAddChild(pugi::xml_node node, std::string_view name);
// Sets attribute `name`: an existing attribute keeps its place and takes the
// value, a new one is appended after the others.
void SetAttribute(pugi::xml_node node, std::string_view name, std::string_view value);
// Sets the attributes of one element as SetAttribute does. An element that had no attribute
// when the writer was made takes them appended, without a look for one of the same name: the
// writer's caller names each attribute once.
class AttributeWriter {
 public:
  explicit AttributeWriter(pugi::xml_node node) : node_(node), empty_(!node.first_attribute()) {}
  void operator()(std::string_view name, std::string_view value) const;

 private:
  pugi::xml_node node_;
  bool empty_;
};

// The attribute's value, or `def` when the node (null included) has no such
// attribute.
std::string GetAttributeDef(pugi::xml_node node, std::string_view name, std::string_view def);
// GetAttributeDef with default "0", then TextToIntDef with `def`: a missing
// attribute gives 0.
int32_t GetAttributeInt(pugi::xml_node node, std::string_view name, int32_t def);
// GetAttributeDef with `def` as "True"/"False", then TextToBool.
bool GetAttributeBool(pugi::xml_node node, std::string_view name, bool def);
// GetAttributeDef with default "0", then ParseAmount.
double GetAttributeFloat(pugi::xml_node node, std::string_view name);

// ---- Numbers and truth values
// ------------------------------------------------------------

// A decimal number with "." as separator (an optional sign, digits, an optional
// fraction and exponent, blanks around allowed); 0 for anything else, whatever
// the locale.
double ParseAmount(std::string_view text);
// The amount as requests carry it: the shortest general form with up to 15
// significant digits, no thousands separator and "." as decimal separator
// whatever the locale (12.5, 10, 0, -5).
std::string AmountText(double value);
// A signed 32-bit decimal integer (optional sign, digits, blanks around); `def`
// otherwise.
int32_t TextToIntDef(std::string_view text, int32_t def);
// Every character outside "0" to "9" removed, then TextToIntDef.
int32_t DigitsToInt(std::string_view text, int32_t def);
bool IsAllDigits(std::string_view text);
// "True" or "T" in any letter case: true; anything else false.
bool TextToBool(std::string_view text);
std::string BoolText(bool value);
bool IsBlankText(std::string_view text);

// ---- Filters and masking
// -----------------------------------------------------------------

// digitsOnly: keeps "0" to "9"; otherwise, unless keepAll, keeps the safe set
// (blank, "-", ".",
// "/", digits, ":", "@", letters A to Z and a to z, "_", "|"); then cuts to
// maxLength characters.
void FilterAndCap(std::string& text, size_t maxLength, bool digitsOnly, bool keepAll);

// Masks card data in a text: in every run of six or more digits, which may be grouped by
// blanks or hyphens and may hold digits masked already ("X" or "*", as in "411111XXXXXX1111"),
// every digit becomes "*" but those among the run's last four places (fewer for a run under
// eight: at least four places stay hidden); and every non-blank character between the first
// two "^" (a track-1 name) becomes "*".
void MaskCardData(std::string& text);

// Masks only what can be a card number: in every run of 13 or more digits, which may be grouped
// by blanks or hyphens and may hold digits masked already ("X" or "*"), every digit but those
// among the run's last four places becomes "*". Shorter numbers (approval and batch numbers,
// amounts, dates) stay as they are.
void MaskCardNumbers(std::string& text);

// Card-number runs (digits grouped by blanks or hyphens, and, with `maskedDigits`, the "X" and
// "*" of digits masked already) found in one pass as a text is read or written: each position
// is looked at once, when the character after it is known.
class DigitRuns {
 public:
  DigitRuns(size_t minDigits, bool maskedDigits) : min_(minDigits), masked_(maskedDigits) {}
  // Position `at` of `text` (whose runs start at `from`), with the character after it
  // (`after` < 0 at the end of the text). Calls found(first, last, count) for a run of at least
  // minDigits that ends here: its first and last position and how many digits it holds.
  template <class Text, class Found>
  void look(const Text& text, size_t from, size_t at, int after, Found&& found) {
    const char c = text[at];
    bool member = c >= '0' && c <= '9';
    if (!member && masked_ && (c == 'X' || c == '*'))
      member = !(at > from && IsWordLetter(text[at - 1])) && !(after >= 0 && IsWordLetter(after));
    if (member) {
      if (count_ == 0) first_ = at;
      ++count_;
      last_ = at;
    } else if (count_ > 0 && c != ' ' && c != '-') {
      end(found);  // a separator stays in the run only when a digit follows it
    }
  }
  // The end of the text: the run still open.
  template <class Found>
  void end(Found&& found) {
    if (count_ >= min_) found(first_, last_, count_);
    count_ = 0;
  }

 private:
  // A letter other than "X" next to an "X" or "*" makes it part of a word ("FAX", "XL").
  static bool IsWordLetter(int c) {
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && c != 'X';
  }
  size_t min_;
  bool masked_;
  size_t first_ = 0, last_ = 0, count_ = 0;
};

// MaskCardData in the pass that writes a text (a log line as it is masked), trailing the
// writer: lookUpTo(end) once every character before `end` is what it stays, finish() at the
// end. Each character is looked at once.
class CardDataMasker {
  // Masks a run that was found.
  struct Masking {
    CardDataMasker* masker;
    void operator()(size_t first, size_t last, size_t count) const {
      masker->MaskRun(first, last, count);
    }
  };

 public:
  // Masks `text` from `from` on; what stands before it is left alone.
  CardDataMasker(std::string& text, size_t from) : text_(text), from_(from), next_(from) {}
  void lookUpTo(size_t end);
  // The text ends before `end`.
  void finish(size_t end);

 private:
  void look(size_t at);
  void MaskRun(size_t first, size_t last, size_t count);
  std::string& text_;
  size_t from_;
  size_t next_;  // the first position not looked at yet
  DigitRuns runs_{6, true};
  size_t carets_ = 0, firstCaret_ = 0, secondCaret_ = 0;
  bool ascii_ = true;
};
// An account number as the control shows it: "***" and at most its last four characters
// (fewer for an account under eight characters, so that at least four stay hidden), every "X"
// shown as "*". The empty text stays empty. `shortMode` is accepted for the callers' sake;
// both modes show the same.
std::string MaskAccountNumber(std::string_view account, bool shortMode);
// A masked account number as a reply or a host gives it: kept when no digit stands where
// MaskAccountNumber would hide it ("XXXXXXXXXXXX3456"), else MaskAccountNumber of it.
std::string MaskReplyAccount(std::string_view account);
// True when the text holds a run of 11 or more digits, which may be grouped by
// blanks or hyphens (a card number however it is written).
bool HasLongDigitRun(std::string_view text);
// "***" followed by the last four characters.
std::string MaskToLastFour(std::string_view text);
// Every position p from first to last (from 1) where `source` has no blank
// becomes "*" in `text`; nothing when last < first.
void MaskRange(std::string& text, std::string_view source, size_t first, size_t last);
// The text with the value of every attribute whose name contains "password"
// (any letter case) replaced whole by "********", in double or single quotes
// (name="v", name='v'), so neither the value's length nor its punctuation
// shows.
std::string MaskPasswordValues(std::string_view text);
// Whether the text holds "password" in any letter case: without it MaskPasswordValues has
// nothing to do.
bool NamesPassword(std::string_view text);
// Whether the "=" at `equals` follows a name that MaskPasswordValues treats as a password's: the
// word directly before it (blanks between allowed) contains "password" in any letter case.
bool PasswordNameBefore(std::string_view text, size_t equals);
inline constexpr std::string_view kPasswordMask = "********";

// Overwrites the text's bytes before emptying it (card data, passwords).
void WipeText(std::string& text);

// ---- System ------------------------------------------------------------------------------

// True when the registry key of that .NET Framework version ("1.0", "1.1", "2.0", "3.0", "3.5",
// "4") exists under HKEY_LOCAL_MACHINE; false for any other version.
bool IsDotNetInstalled(std::string_view version);
inline bool IsDotNet4Installed() { return IsDotNetInstalled("4"); }
// The Windows system directory, as a Windows path of the prefix ("C:\Windows\system32").
std::string SystemDirectory();
// The drive of the system directory followed by "\"; "C:\" when there is none.
std::string SystemDriveRoot();

// ---- Text routines
// -----------------------------------------------------------------------

std::string RightText(std::string_view text, size_t n);
// Position of the first `part` in `text` from 1; 0 when absent. Case-sensitive.
size_t TextPos(std::string_view part, std::string_view text);
std::string TextFrom(std::string_view text, size_t from);
std::string TextBetween(std::string_view text, size_t a, size_t b);
std::string ReplaceFirst(std::string_view text, std::string_view find,
                         std::string_view replacement);
// Every occurrence replaced (callers never pass a replacement that contains
// `find`).
std::string ReplaceAllOccurrences(std::string_view text, std::string_view find,
                                  std::string_view replacement);
// The pieces of the text between occurrences of `delimiter` (blanks kept, a
// trailing delimiter gives a last empty piece, the empty text no piece; a piece
// that begins with a double quote loses its quotes).
std::vector<std::string> SplitString(char delimiter, std::string_view text);

}  // namespace paymentcontrol
