#pragma once
// The engine's errors: a number, the failing routine as source and a description, raised as
// platform::Error. Numbers inside descriptions use VB's Str form.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace recordengine {

// VB Str of a whole number: a leading blank when it is not negative (" 5", "-5").
std::string StrForm(int64_t value);

[[noreturn]] void raise(long number, std::string_view source, std::string description);

// A run-time error of the platform's own with its fixed text (91 missing object, 5 invalid
// argument, 9 subscript, 13 type mismatch, ...).
[[noreturn]] void raiseRuntime(long number, std::string_view source = {});

// Files whose bytes contradict their own layout (a count, length, link or block number out of
// range) fail with this number, the routine as source and what was wrong.
inline constexpr long kDamagedFile = -11;
[[noreturn]] void raiseDamaged(std::string_view source, std::string_view what,
                               std::string_view fileName);

}  // namespace recordengine
