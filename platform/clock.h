#pragma once
// Time: a monotonic millisecond tick and a wall clock that tests can set.
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// Milliseconds since an arbitrary start; never goes backwards.
uint32_t tickCount();

// Local wall-clock time; a test may pin it.
std::chrono::system_clock::time_point now();
void setNowForTest(std::optional<std::chrono::system_clock::time_point> fixed);

}  // namespace platform
