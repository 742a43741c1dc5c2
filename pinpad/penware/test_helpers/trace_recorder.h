/*
 * Puts a static listener in place for the lifetime of one object and copies each trace line it
 * receives into a static, mutex-guarded list, which outlives the object and is therefore emptied
 * by the next constructor.
 */
#pragma once
// The trace lines a test produces, gathered through the core's test listener.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/base/trace.h"

namespace penware::test_support {

class TraceRecorder {
 public:
  TraceRecorder() {
    // The list belongs to the class, so a second recorder created while one is alive would empty
    // the first one's lines.
    std::lock_guard lock(mutex());
    lines().clear();
    pinpad::SetTraceListenerForTest(&listen);
  }
  ~TraceRecorder() { pinpad::SetTraceListenerForTest(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  std::vector<std::string> all() const {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static void listen(std::string_view line) {
    std::lock_guard lock(mutex());
    lines().emplace_back(line);
  }
};

}  // namespace penware::test_support
