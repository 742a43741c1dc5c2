#include "pinpad/core/base/trace.h"

#include <atomic>

namespace pinpad {
namespace {
std::atomic<TraceListener> g_listener{nullptr};
}

// Accepts the line and drops it: nothing is written, shown or sent, and no setting turns
// recording on.
void WriteDebugLog(std::string_view line) noexcept {
  if (TraceListener listener = g_listener.load(std::memory_order_acquire)) listener(line);
}

void SetTraceListenerForTest(TraceListener listener) noexcept {
  g_listener.store(listener, std::memory_order_release);
}

}  // namespace pinpad
