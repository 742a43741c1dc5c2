#pragma once
// Text and numbers: Windows-1252 conversion and the VB semantics the system relies on.
// Each helper is defined once here; failures raise platform::Error with the VB number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Windows-1252 bytes to UTF-8, and back (a character outside the code page becomes "?").
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);
// Whether every byte is below 0x80: text that is the same in UTF-8 and the code page.
bool isAscii(std::string_view text);
// UTF-8 decoded to code points; a malformed sequence gives kNoCharacter (U+FFFD).
constexpr char32_t kNoCharacter = 0xFFFD;
std::u32string utf8ToCodePoints(std::string_view utf8);
// Code points back to UTF-8.
std::string codePointsToUtf8(std::u32string_view codePoints);

// Letter case without regard to locale (ASCII letters only, as the file formats use).
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// Trimming, the one routine for a text without blanks at its ends. `Blanks` says which
// characters are taken off: spaces (VB's Trim and RTrim), spaces and tabs (the fields of
// profiles, hives and tables), white space (spaces, tabs, CR and LF), or spaces and every
// control character (codes 0 to 32). The result is a view into the text given.
enum class Blanks { kSpaces, kSpacesAndTabs, kWhiteSpace, kControls };
std::string_view trimmed(std::string_view s, Blanks blanks = Blanks::kSpaces);
std::string_view trimmedRight(std::string_view s, Blanks blanks = Blanks::kSpaces);
std::u32string_view trimmed(std::u32string_view s, Blanks blanks = Blanks::kSpaces);
std::u32string_view trimmedRight(std::u32string_view s, Blanks blanks = Blanks::kSpaces);
std::string trim(std::string_view s);  // VB Trim: a copy of trimmed(s)

// A space or a tab, the blanks between the words of a command line or a number.
bool isBlank(char c);

// The text between double quotes, as messages and logs show a name or a value.
std::string inQuotes(std::string_view s);

// VB Val: the leading number of a text; 0 when there is none. Blanks, tabs and line breaks are
// skipped wherever they stand ("1 2" reads 12); an optional sign, digits, one ".", an exponent
// ("E" or "D"); "&H" hexadecimal and "&O" (or "&") octal, taken as a 16-bit signed number up to
// &HFFFF and as a 32-bit one up to &HFFFFFFFF. Stops at the first character that does not fit, so
// "1,234" reads 1. Error 6 "Overflow" for a number beyond the double range or a longer hex text.
double Val(std::string_view s);
// VB CLng of a number: rounds half to even; error 6 "Overflow" outside the 32-bit range.
int32_t CLng(double value);
// VB CLng of a text: the text must read as a number as for CDbl (error 13 "Type mismatch"
// otherwise), which is then rounded as above ("2.5" gives 2).
int32_t CLng(std::string_view text);
// VB CDbl of a text (error 13 when it is no number, error 6 beyond the double range). A number
// is: blanks, an optional sign, digits with "," thousands separators, an optional "." and
// fraction, an optional exponent ("E" or "D"), blanks; or "&H"/"&O" as for Val. "." and ","
// always, whatever the locale.
double CDbl(std::string_view text);
// VB CBool of a text: "True"/"False" (any case, blanks around allowed) or a number as for CDbl
// (non-zero is true); error 13 otherwise, the empty text included.
bool CBool(std::string_view text);
// VB IsNumeric of a text: true when CDbl would accept it.
bool IsNumeric(std::string_view text);

// Comparison of VB's Split: binary (exact) or text (without regard to ASCII letter case).
enum CompareMethod { vbBinaryCompare = 0, vbTextCompare = 1 };

// VB Split: an empty text gives no fields; an empty delimiter gives the whole text as one field.
// `limit` -1 splits at every delimiter; n > 0 gives at most n fields, the last holding the rest
// unsplit; 0 gives no fields; below -1 is error 5.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter, int limit = -1,
                               CompareMethod compare = vbBinaryCompare);
// VB Join.
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);
// VB Replace with binary comparison (case-sensitive), every occurrence.
std::string Replace(std::string_view text, std::string_view find, std::string_view with);

// VB Format of a number with a mask: "#,###.00", "#,##0.00", "0.00", "0", "00", "#", "#.##",
// "$#,##0.00" and the like. "0" is a digit that is always shown, "#" one shown only when it is
// significant (so "#,###.00" writes 0.5 as ".50"); a "," among the integer placeholders groups
// thousands; "." is the decimal point; "%" multiplies by 100 and is shown; "\x" and "..." are
// literal, as is any other character. Up to three ";"-separated sections: positive, negative
// (shown without a minus sign), zero; with one section a negative number gets a leading "-"
// unless it rounds to zero. The number is taken to 15 significant digits, as VB does, and then
// rounded half away from zero, so 1.005 with "0.00" gives "1.01". An empty mask gives the number
// in general form ("1234.5"). "." and "," always, whatever the locale.
std::string Format(double value, std::string_view mask);

}  // namespace platform
