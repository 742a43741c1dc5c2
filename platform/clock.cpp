#include "platform/clock.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_nowMutex;
std::optional<std::chrono::system_clock::time_point> g_fixedNow;
}  // namespace

uint32_t tickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());  // wraps after 49.7 days, as the Windows tick does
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
