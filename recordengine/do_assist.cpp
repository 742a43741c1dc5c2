/*
 * Splits a part number into its base-40 characters and a code of the positions dropped, and puts
 * dashes back from that code. "12-345-A" becomes "12345A" with code "37".
 */
#include "recordengine/do_assist.h"

#include <algorithm>
#include <cstddef>

#include "platform/text.h"
#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"

namespace recordengine {

namespace {
constexpr std::string_view kPositions = "123456789ABCDEFGHIJKL";
}

bool StripDashes(std::string& partNumber, std::string& dashCode) {
  std::string trimmed = platform::trim(partNumber);
  std::string_view alphabet = kDefaultBase40Alphabet;
  std::string base;
  dashCode.clear();
  for (size_t i = 0; i < trimmed.size(); ++i) {
    char c = trimmed[i];
    if (c != ' ' && alphabet.find(c) != std::string_view::npos) {
      base.push_back(c);
    } else if (i < kPositions.size()) {
      // Positions are those in the trimmed text; past the 21st a character is dropped without a
      // code.
      dashCode.push_back(kPositions[i]);
    }
  }
  partNumber = base;
  return dashCode.size() <= 3;
}

std::string RestoreDashes(std::string& partNumber, const std::string& dashCode) {
  // Ascending codes matter: inserting at 3 first gives "12-345A", which makes position 7 right for
  // the second dash.
  for (char c : Trun(dashCode, 0)) {
    size_t k = kPositions.find(c);
    if (k == std::string_view::npos) continue;
    partNumber.insert(
        partNumber.begin() + static_cast<std::ptrdiff_t>(std::min(k, partNumber.size())), '-');
  }
  return partNumber;
}

int16_t YNToFlag(const std::string& text) { return text == "Y" ? 1 : 0; }
std::string FlagToYN(int16_t flag) { return flag != 0 ? "Y" : "N"; }

}  // namespace recordengine
