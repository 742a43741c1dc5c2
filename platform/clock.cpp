#include "platform/clock.h"

#include <mutex>
#include <stdexcept>

namespace platform {
namespace {
std::mutex g_nowMutex;
std::optional<std::chrono::system_clock::time_point> g_fixedNow;

// The tick is anchor.tick + (steady now - anchor.steady) * scale. With the default anchor (0, 0)
// and scale 1 it is the steady clock in milliseconds.
struct TickState {
  std::mutex mutex;
  double scale = 1.0;
  std::chrono::steady_clock::time_point anchorSteady{};
  uint64_t anchorTick = 0;
};
TickState& tickState() {
  static TickState state;
  return state;
}

uint64_t tickAt(const TickState& s, std::chrono::steady_clock::time_point t) {
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(t - s.anchorSteady).count();
  if (s.scale == 1.0) return s.anchorTick + static_cast<uint64_t>(elapsed / 1000);
  return s.anchorTick + static_cast<uint64_t>(static_cast<double>(elapsed) * s.scale / 1000.0);
}
}  // namespace

uint32_t tickCount() {
  auto& s = tickState();
  std::lock_guard lock(s.mutex);  // read the clock under the lock: never before the anchor
  auto t = std::chrono::steady_clock::now();
  return static_cast<uint32_t>(tickAt(s, t));
}

void setTickScaleForTest(double factor) {
  if (!(factor > 0)) throw std::invalid_argument("tick scale must be positive");
  auto& s = tickState();
  std::lock_guard lock(s.mutex);
  auto t = std::chrono::steady_clock::now();
  // Later ticks count on from the whole millisecond reached now, so no reading goes back.
  s.anchorTick = tickAt(s, t);
  s.anchorSteady = t;
  s.scale = factor;
}

std::chrono::system_clock::time_point now() {
  std::lock_guard lock(g_nowMutex);
  return g_fixedNow ? *g_fixedNow : std::chrono::system_clock::now();
}

void setNowForTest(std::optional<std::chrono::system_clock::time_point> fixed) {
  std::lock_guard lock(g_nowMutex);
  g_fixedNow = fixed;
}

}  // namespace platform
