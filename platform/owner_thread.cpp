/*
 * Runs a first-in, first-out job queue on one thread: post appends under mutex_ and wakes loop,
 * and the destructor sets ending_ and joins once loop has emptied the queue.
 */
#include "platform/owner_thread.h"

namespace platform {

OwnerThread::OwnerThread() {
  std::promise<std::thread::id> started;
  std::future<std::thread::id> id = started.get_future();
  thread_ = std::thread([this, &started] {
    started.set_value(std::this_thread::get_id());
    loop();
  });
  // Set before the constructor returns, so onThread has an id to compare with from the first job
  // on.
  id_ = id.get();
}

OwnerThread::~OwnerThread() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void OwnerThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void OwnerThread::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // ending, and nothing left to run
      // Taken out under the lock but run after its release, so post can queue more while a job
      // runs.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // a packaged task: its exception goes to its future
  }
}

}  // namespace platform
