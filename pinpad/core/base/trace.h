#pragma once
// The trace sink: every export, driver function and link step hands it one line. It keeps
// nothing: the lines carry card numbers, packets and PIN blocks, which must never be recorded.
#include <string_view>

namespace pinpad {

void WriteDebugLog(std::string_view line) noexcept;

}  // namespace pinpad
