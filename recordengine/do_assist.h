#pragma once
// Part numbers and Y/N flags as the record classes store them: a part number is kept as the
// characters base-40 text can hold plus a dash code naming where the others stood.
#include <cstdint>
#include <string>

namespace recordengine {

// Trims the part number, drops every character that is not in the default alphabet (or is an
// inner blank) and appends its position ("1".."9", "A".."L" for 1 to 21) to `dashCode`. True when
// the dash code has three characters or fewer.
bool StripDashes(std::string& partNumber, std::string& dashCode);
// Puts a "-" back at each position of the dash code ("1" to "L", every position StripDashes
// records; other characters are skipped).
std::string RestoreDashes(std::string& partNumber, const std::string& dashCode);

int16_t YNToFlag(const std::string& text);  // 1 for exactly "Y", else 0
std::string FlagToYN(int16_t flag);         // "Y" for any non-zero flag, else "N"

}  // namespace recordengine
