#pragma once
// A thread that owns what may be used only on the thread that made it (an outside library that
// was loaded there, a server object created there). Every use is handed to the thread and runs
// there, one at a time and in the order given; the callers' threads never touch the object.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

class OwnerThread {
 public:
  OwnerThread();
  // Runs what is still queued, then ends the thread and waits for it. Never called on the thread
  // itself (it would wait for itself).
  ~OwnerThread();
  OwnerThread(const OwnerThread&) = delete;
  OwnerThread& operator=(const OwnerThread&) = delete;

  // True on the owner thread.
  bool onThread() const { return std::this_thread::get_id() == id_; }

  // Hands `fn` to the thread; the future holds its result or its exception once it has run.
  template <class F>
  std::future<std::invoke_result_t<F&>> start(F fn) {
    using R = std::invoke_result_t<F&>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    std::future<R> done = task->get_future();
    post([task] { (*task)(); });
    return done;
  }

  // Runs `fn` on the thread and waits for it (at once when called on the thread, so that work
  // already running there can use the object too). Its exception reaches the caller.
  template <class F>
  std::invoke_result_t<F&> run(F fn) {
    if (onThread()) return fn();
    return start(std::move(fn)).get();
  }

 private:
  void post(std::function<void()> job);
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::thread thread_;
  std::thread::id id_;
};

}  // namespace platform
