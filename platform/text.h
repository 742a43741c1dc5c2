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

// Letter case without regard to locale (ASCII letters only, as the file formats use).
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string trim(std::string_view s);  // VB Trim: blanks only

// VB Val: the leading number of a text (blanks skipped, "&H"/"&O" prefixes, stops at the first
// character that does not fit); 0 when there is none.
double Val(std::string_view s);
// VB CLng of a number: rounds half to even; error 6 "Overflow" outside the 32-bit range.
int32_t CLng(double value);
// VB CLng of a text: the text must read as a number (error 13 "Type mismatch" otherwise).
int32_t CLng(std::string_view text);
// VB CDbl of a text (error 13 when it is no number). Accepts thousands separators ",".
double CDbl(std::string_view text);
// VB CBool of a text: "True"/"False" (any case) or a number (non-zero is true); error 13 otherwise.
bool CBool(std::string_view text);
// VB IsNumeric of a text.
bool IsNumeric(std::string_view text);

// VB Split: an empty text gives no fields.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
// VB Join.
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);
// VB Replace with binary comparison (case-sensitive), every occurrence.
std::string Replace(std::string_view text, std::string_view find, std::string_view with);

// VB Format of a number with a mask: "#,###.00", "#,##0.00", "0.00", "0", "00", "#", "#.##",
// "$#,##0.00" and the like (digit placeholders "0" and "#", "," thousands grouping, "." the
// decimal point, other characters literal; one ";"-separated section for negatives). Rounds
// half away from zero, as VB's Format does. "." and "," always, whatever the locale.
std::string Format(double value, std::string_view mask);

}  // namespace platform
