#include "pinpad/hhp/status/hhp_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace pinpad::hhp {
namespace {

using namespace std::chrono_literals;

// A pad exchange the test ends: the job waits until `interrupts` reaches `needed` (each
// interrupt is one prompt cancel), or until it is released.
struct FakePad {
  std::mutex mutex;
  std::condition_variable changed;
  int interrupts = 0;
  int needed = 1;
  bool released = false;

  void interrupt() {
    std::lock_guard lock(mutex);
    ++interrupts;
    changed.notify_all();
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return released || interrupts >= needed; });
  }
};

TEST(HHPWorker, HandsBackTheJobsResultOnceDone) {
  HHPJob job;
  job.Job = kJobPIN;
  job.Account.assign("4111111111111111");
  THHPWorker worker(std::move(job),
                    [](const HHPJob& j, HHPJobResult& r, const std::atomic<bool>&) {
                      r.Success = j.Account == "4111111111111111";
                      r.PINBlock.assign("0123456789ABCDEF");
                    },
                    {});
  EXPECT_FALSE(worker.Result().Success) << "nothing before the start";
  worker.Start();
  EXPECT_TRUE(worker.Join());
  EXPECT_TRUE(worker.Done());
  EXPECT_TRUE(worker.Result().Success);
  EXPECT_EQ(worker.Result().PINBlock, "0123456789ABCDEF");
}

TEST(HHPWorker, AFailingJobIsAFailedResult) {
  THHPWorker worker({},
                    [](const HHPJob&, HHPJobResult& r, const std::atomic<bool>&) {
                      r.Success = true;
                      throw std::runtime_error("pad library failure");
                    },
                    {});
  worker.Start();
  EXPECT_TRUE(worker.Join());
  EXPECT_FALSE(worker.Result().Success);
}

TEST(HHPWorker, AStopInterruptsThePadExchangeAndRepeatsUntilItEnds) {
  // The first cancel is missed (the job had not sent its request yet): the second ends it.
  FakePad pad;
  pad.needed = 2;
  THHPWorker worker(
      {}, [&pad](const HHPJob&, HHPJobResult&, const std::atomic<bool>&) { pad.wait(); },
      [&pad] { pad.interrupt(); });
  worker.Start();
  worker.RequestStop();
  worker.RequestStop();  // asked twice, interrupted once
  EXPECT_TRUE(worker.StopRequested());
  // Only a second interrupt ends the job: a join that succeeds shows the interrupt was repeated.
  EXPECT_TRUE(worker.Join());
  EXPECT_GE(pad.interrupts, 2);
}

TEST(HHPWorker, AJobStuckInsideThePadCallIsLeftBehindAtTheBound) {
  auto pad = std::make_shared<FakePad>();
  pad->needed = 1000;  // no cancel ends it
  auto worker = std::make_unique<THHPWorker>(
      HHPJob{},
      [pad](const HHPJob&, HHPJobResult& r, const std::atomic<bool>&) {
        pad->wait();
        r.TextResult = "written after the window gave up";  // its own state: still valid
      },
      [pad] { pad->interrupt(); });
  worker->Start();
  worker->RequestStop();
  const uint32_t start = platform::tickCount();
  EXPECT_FALSE(worker->Join(300));
  // Only the job's release could end it: a join that came back at all kept to its own bound, and
  // one that fell back to the default bound would take the full kWorkerStopBoundMs.
  EXPECT_LT(platform::tickCount() - start, kWorkerStopBoundMs / 2);
  EXPECT_FALSE(worker->Result().Success);
  worker.reset();  // the window goes; the thread still runs
  pad->release();
  std::this_thread::sleep_for(50ms);
}

TEST(HHPWorker, TheDestructorStopsAndJoinsARunningJob) {
  FakePad pad;
  {
    THHPWorker worker(
        {}, [&pad](const HHPJob&, HHPJobResult&, const std::atomic<bool>&) { pad.wait(); },
        [&pad] { pad.interrupt(); });
    worker.Start();
  }
  EXPECT_EQ(pad.interrupts, 1);
}

}  // namespace
}  // namespace pinpad::hhp
