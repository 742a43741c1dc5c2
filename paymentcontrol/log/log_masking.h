#pragma once
// What the control log hides before a line is written. Request and reply lines
// show the values of the attributes on their kind's allowed list only; every
// other value has its letters turned into "Z" and its digits into "9". On every
// line, passwords become "********" and card data is masked by the control's own
// routines (MaskPasswordValues, MaskCardData).
#include <string>
#include <string_view>

namespace paymentcontrol {

enum class LogLineKind { Request, Reply };

// Whether the attribute's value may be written as it is (names compare exactly).
// No password and no user name is on either list.
bool IsLoggedInClear(LogLineKind kind, std::string_view attributeName);

// Every attribute value (in double or single quotes) whose name is not allowed
// for `kind`, masked letter by letter: "A" to "Z" and "a" to "z" become "Z",
// "0" to "9" become "9", anything else stays. Only the name directly before "="
// counts; markup between attributes is skipped.
std::string MaskUnlistedValues(std::string_view text, LogLineKind kind);

// Passwords and card data masked: what every log line goes through.
std::string MaskSecrets(std::string_view text);

// The whole text of a request or reply line after its prefix: the unlisted
// values and then the secrets masked.
std::string MaskExchangeLine(std::string_view text, LogLineKind kind);
// The same appended to `out` (a log line's start), in one pass over the text: the card data of
// what is appended is masked as it is written; what `out` held before is left alone.
void AppendExchangeLine(std::string& out, std::string_view text, LogLineKind kind);

}  // namespace paymentcontrol
