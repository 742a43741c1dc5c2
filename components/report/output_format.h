#pragma once
// A field's output format: a number mask ("#,##0.00", "#,###.00", "0.0", "$#,##0.00", with an
// optional ";" section for negatives) applied to text that reads as a number; any other text,
// and any text under an empty mask, shows unchanged.
#include <string>
#include <string_view>

namespace report {

std::string applyOutputFormat(std::string_view text, std::string_view mask);

}  // namespace report
