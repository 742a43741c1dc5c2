#pragma once
// Time: a monotonic millisecond tick and a wall clock that tests can set.
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// Milliseconds since an arbitrary start; never goes backwards. Wraps after 49.7 days, as the
// Windows tick does, so elapsed times are unsigned differences.
uint32_t tickCount();

// Makes the tick run `factor` times as fast as real time from now on (1 = real time), so a test
// lets 12 s of protocol time pass in 1.2 s with a factor of 10. The tick stays monotonic across
// changes: it continues from the value it had when the factor changed. `factor` must be > 0.
void setTickScaleForTest(double factor);

// Local wall-clock time; a test may pin it.
std::chrono::system_clock::time_point now();
void setNowForTest(std::optional<std::chrono::system_clock::time_point> fixed);

}  // namespace platform
