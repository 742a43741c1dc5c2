#pragma once
// Utility routines shared by the exports, dialogs, slide show and device drivers. Texts are
// UTF-8; lengths, widths and positions count characters (code points), positions from 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pinpad {

// Whole numbers. A whole number is an optional sign and decimal digits, nothing else, within
// the 32-bit range.
std::optional<int32_t> ParseWholeNumber(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
// The strict conversion: KeystrelError naming the text when it is not a whole number.
int32_t StrToInt(std::string_view text);

// Amounts, in whole cents: every amount the library reads or writes goes through these. An
// amount is a decimal number with "." as separator whatever the locale (blanks around, an
// optional sign, an exponent allowed; no thousands separators), rounded to whole cents with half
// a cent away from zero; nothing for any other text or beyond 18 digits of cents.
std::optional<int64_t> ParseAmountCents(std::string_view text);
// Cents as "0.00": 1250 "12.50", -5 "-0.05".
std::string FormatCents(int64_t cents);
// A number that is not negative is rewritten as FormatCents gives it and gives true; anything
// else gives false and leaves the text alone.
bool FormatAmountText(std::string& amount);

// Luhn check of a card number; blanks are removed first, 13 digits at least.
bool IsValidCardNumber(std::string_view cardNumber);
int LuhnDoubleDigit(int digit);
// "MMYY" against the current month of the clock; message "" when valid, "Invalid Expiration"
// for a malformed text, "Invalid Expiration - credit card has expired" for a past month.
bool IsValidExpiry(std::string_view expiry, std::string& message);
bool IsDigitOrBackspace(char c);

// Texts.
std::string RemoveChar(std::string_view text, char32_t c);
std::string PadLeft(std::string_view text, char32_t pad, int width);
std::string PadRight(std::string_view text, char32_t pad, int width);
// (width - length) / 2 blanks in front; the pad character is not used.
std::string PadCenter(std::string_view text, char32_t pad, int width);
// Replaces the first occurrence again and again until none is left, so occurrences formed by a
// replacement are replaced too. A replacement that holds the search text would never end: then
// each occurrence of the original text is replaced once.
std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);
// Characters outside "<...>" tags; a tag that is never closed hides the rest of the text.
int VisibleTextLength(std::string_view text);
// Writes at most `width` characters of `field` over `line` from `column` on (1-based), first
// extending the line with blanks so that it reaches column + width - 1.
std::string OverlayTextAt(std::string_view line, int column, int width, std::string_view field);

// Environment.
// True when a word of the host's command line, cut before its first colon, equals the switch
// ("/STAYONTOP") without regard to case.
bool HasCommandLineSwitch(std::string_view switchText);
// Common application data + "\Ostrander\Paylane" ("C:\ProgramData\Ostrander\Paylane"); "??"
// when there is no such folder.
std::string GetDataFolder();
std::string DataFolderOf(std::string_view commonAppData);
// Appends the line and CR LF (in the ANSI code page) to the file, creating it when missing; a
// file that cannot be opened is left alone.
void AppendLineToFile(std::string_view winPath, std::string_view line);
// Opens the file with the desktop's default application; the outcome is not examined.
void ShellOpenFile(std::string_view winPath);

// The two lines a Canadian-debit pad shows for a host response code and ISO code; language 1
// English, any other French. Only a three-digit code "000" to "049" approves.
void GetInteracResponseText(std::string_view responseCode, std::string_view isoCode,
                            int32_t language, std::string& line1, std::string& line2);

// A built-in value from its obscured form (hexadecimal pairs).
std::string DescrambleText(std::string_view scrambled);

// Dotted version texts compared by their numeric components, missing ones counting 0 ("7.1.10"
// is above "7.1.2", "7.2" equals "7.2.0"). False when the version is empty or a component is
// not a number.
bool IsVersionAtLeast(std::string_view version, std::string_view minimum);

}  // namespace pinpad
