#include "pinpad/hhp/status/hhp_worker.h"

#include <chrono>
#include <exception>

#include "pinpad/core/base/trace.h"
#include "platform/clock.h"
#include "platform/pumping_wait.h"
#include "platform/shared_library.h"

namespace pinpad::hhp {

// Everything the thread uses, shared with it, so that a thread left to end by itself never
// reaches freed memory.
struct THHPWorker::Shared {
  HHPJob job;
  HHPJobRunner run;
  HHPJobResult result;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
};

namespace {
constexpr uint32_t kJoinStepMs = 5;
constexpr uint32_t kReinterruptMs = 500;
}  // namespace

THHPWorker::THHPWorker(HHPJob job, HHPJobRunner run, std::function<void()> interrupt)
    : shared_(std::make_shared<Shared>()), interrupt_(std::move(interrupt)) {
  shared_->job = std::move(job);
  shared_->run = std::move(run);
}

THHPWorker::~THHPWorker() {
  if (!thread_.joinable()) return;
  RequestStop();
  Finish(kWorkerStopBoundMs, false);  // no message processing inside a destructor
}

void THHPWorker::Start() {
  if (thread_.joinable()) return;
  std::shared_ptr<Shared> shared = shared_;
  thread_ = std::thread([shared] {
    try {
      if (shared->run) shared->run(shared->job, shared->result, shared->stop);
    } catch (const std::exception& e) {
      shared->result.Success = false;
      WriteDebugLog(std::string("HHP worker job failed: ") + e.what());
    } catch (...) {
      shared->result.Success = false;
      WriteDebugLog("HHP worker job failed");
    }
    shared->done.store(true, std::memory_order_release);
  });
}

bool THHPWorker::Done() const { return shared_->done.load(std::memory_order_acquire); }

void THHPWorker::RequestStop() {
  if (shared_->stop.exchange(true)) return;
  if (interrupt_ && thread_.joinable() && !Done()) interrupt_();
}

bool THHPWorker::StopRequested() const { return shared_->stop.load(); }

bool THHPWorker::Join(uint32_t boundMs) { return Finish(boundMs, true); }

bool THHPWorker::Finish(uint32_t boundMs, bool processMessages) {
  if (!thread_.joinable()) return Done();
  // The interrupt is repeated while the job runs: a job that was about to start its pad exchange
  // when the first one went out meets the next.
  const uint32_t start = platform::tickCount();
  uint32_t nextInterrupt = kReinterruptMs;
  bool ended = Done();
  while (!ended && platform::tickCount() - start < boundMs) {
    if (processMessages) {
      ended = platform::pumpingWait([this] { return Done(); }, kJoinStepMs, kJoinStepMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(kJoinStepMs));
      ended = Done();
    }
    if (!ended && StopRequested() && interrupt_ && platform::tickCount() - start >= nextInterrupt) {
      interrupt_();
      nextInterrupt += kReinterruptMs;
    }
  }
  if (ended) {
    thread_.join();
    return true;
  }
  WriteDebugLog("HHP worker still inside its pad call at the stop bound; left to end by itself");
  // The thread comes back into this library's code whenever its call returns.
  platform::keepOwnCodeLoaded();
  thread_.detach();
  return false;
}

const HHPJobResult& THHPWorker::Result() const { return Done() ? shared_->result : empty_; }

}  // namespace pinpad::hhp
