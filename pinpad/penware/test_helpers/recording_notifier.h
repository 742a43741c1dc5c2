#pragma once
// The window side's notifier as a test sees it: every notice, with the thread that posted it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "pinpad/penware/link/pw_notifier.h"

namespace penware::test_support {

// The window side's notifier as a test sees it: every notice, with the thread that posted it.
class RecordingNotifier : public PwNotifier {
 public:
  void Post(const PwNotice& n) noexcept override {
    std::lock_guard lock(mutex_);
    notices_.push_back(n);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  size_t count() {
    std::lock_guard lock(mutex_);
    return notices_.size();
  }
  bool waitFor(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return notices_.size() >= n; });
  }
  std::vector<PwNotice> notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PwNotice> notices_;
  std::vector<std::thread::id> threads_;
};

}  // namespace penware::test_support
