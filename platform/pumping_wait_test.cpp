/*
 * Checks the wait from both kinds of thread and at both ends of its limit. Conditions are lambdas
 * that read a flag or count their own calls, so the tests see how often the wait asked as well as
 * what it returned.
 */
#include "platform/pumping_wait.h"

#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/clock.h"
#include "testing/helpers.h"

namespace {

using testing_support::TickScale;

// A condition that only a Qt event makes true is met only because the wait pumps events.
TEST(PumpingWait, OnTheUiThreadPendingEventsAreProcessed) {
  ASSERT_TRUE(platform::onUiThread());
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  EXPECT_TRUE(platform::pumpingWait([&] { return fired; }, 5000, 1));
}

TEST(PumpingWait, OnAnotherThreadNothingIsPumpedAndOtherThreadsReachIt) {
  // Atomic because the main thread sets it while the worker's wait is reading it.
  std::atomic<bool> flag{false};
  bool onUi = true, result = false;
  std::thread worker([&] {
    onUi = platform::onUiThread();
    result = platform::pumpingWait([&] { return flag.load(); }, 5000, 1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  flag = true;
  worker.join();
  EXPECT_FALSE(onUi);
  EXPECT_TRUE(result);
}

TEST(PumpingWait, GivesUpAfterTheLimitInTicks) {
  TickScale fast(20.0);  // 2000 ms of ticks in about 100 ms
  for (uint32_t step : {1u, 100u}) {
    uint32_t start = platform::tickCount();
    int checks = 0;
    EXPECT_FALSE(platform::pumpingWait(
        [&] {
          ++checks;
          return false;
        },
        2000, step));
    EXPECT_GE(platform::tickCount() - start, 2000u);
    // With the 100 ms step one sleep uses up about the whole limit, so a count of two shows that
    // the condition is asked again after the pause.
    EXPECT_GE(checks, 2);
  }
}

TEST(PumpingWait, ChecksFirstAndAZeroLimitChecksOnce) {
  int checks = 0;
  EXPECT_TRUE(platform::pumpingWait(
      [&] {
        ++checks;
        return true;
      },
      1000, 50));
  EXPECT_EQ(checks, 1);
  checks = 0;
  EXPECT_FALSE(platform::pumpingWait(
      [&] {
        ++checks;
        return false;
      },
      0, 50));
  EXPECT_EQ(checks, 1);
}

}  // namespace
