/*
 * Tests the millisecond tick and the wall clock, both of which can be altered for the whole
 * process. The tick is compared with the steady clock at real speed, at other scales and while
 * several threads read it. Each test that changes the scale or pins the time puts it back, since
 * later tests share that state.
 */
#include "platform/clock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "testing/helpers.h"

namespace {

using namespace std::chrono;

TEST(Clock, TickCountsMilliseconds) {
  auto s0 = steady_clock::now();
  uint32_t t0 = platform::tickCount();
  std::this_thread::sleep_for(milliseconds(30));
  uint32_t t1 = platform::tickCount();
  auto s1 = steady_clock::now();
  uint32_t elapsed = t1 - t0;  // unsigned: right across a wrap as well
  EXPECT_GE(elapsed, 30u);
  // The extra 1 covers rounding down: ticks at 10.9 ms and 41.0 ms read 10 and 41, a difference of
  // 31, while the real 30.1 ms is cut to 30.
  EXPECT_LE(elapsed, static_cast<uint32_t>(duration_cast<milliseconds>(s1 - s0).count()) + 1);
}

using testing_support::TickScale;

TEST(Clock, ScaledTickRunsFasterAndNeverGoesBack) {
  uint32_t before = platform::tickCount();
  {
    TickScale fast(50.0);
    // The real clock is read around the two ticks, so its interval encloses theirs.
    auto s0 = steady_clock::now();
    uint32_t t0 = platform::tickCount();
    EXPECT_GE(t0, before);
    std::this_thread::sleep_for(milliseconds(20));
    uint32_t t1 = platform::tickCount();
    auto real = duration_cast<milliseconds>(steady_clock::now() - s0).count();
    EXPECT_GE(t1 - t0, 20u * 50u);
    // `real` is cut to whole milliseconds, and up to one lost millisecond is worth 50 ticks.
    EXPECT_LE(t1 - t0, static_cast<uint32_t>((real + 1) * 50));
    platform::setTickScaleForTest(0.5);  // slowing down keeps counting on from here
    EXPECT_GE(platform::tickCount(), t1);
  }
  // Back at real time the tick continues from the advanced value.
  uint32_t after = platform::tickCount();
  EXPECT_GE(after - before, 1000u);
  std::this_thread::sleep_for(milliseconds(5));
  EXPECT_GE(platform::tickCount(), after);
}

TEST(Clock, TickStaysMonotonicWhileTheScaleChangesUnderReaders) {
  std::atomic<bool> stop{false};
  std::atomic<int> backwards{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&] {
      uint32_t last = platform::tickCount();
      while (!stop) {
        uint32_t t = platform::tickCount();
        // The signed difference survives a wrap: from 4294967295 to 2 it is 3, while from 100 to
        // 99 it is -1.
        if (static_cast<int32_t>(t - last) < 0) ++backwards;
        last = t;
      }
    });
  // Even rounds slow the tick to 0.3 and odd ones speed it up to 7.0, so each change moves the
  // anchor under the readers.
  for (int i = 0; i < 200; ++i) platform::setTickScaleForTest(i % 2 ? 7.0 : 0.3);
  platform::setTickScaleForTest(1.0);
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(backwards, 0);
}

TEST(Clock, TickScaleMustBePositive) {
  // The factor is refused before anything is changed, so the scale in force stays as it was.
  EXPECT_THROW(platform::setTickScaleForTest(0), std::invalid_argument);
  EXPECT_THROW(platform::setTickScaleForTest(-2), std::invalid_argument);
}

TEST(Clock, NowCanBePinnedAndReleased) {
  auto fixed = system_clock::time_point(seconds(1234567890));
  platform::setNowForTest(fixed);
  EXPECT_EQ(platform::now(), fixed);
  // Releases the pin, after which the result must lie between two readings of the system clock.
  platform::setNowForTest(std::nullopt);
  auto before = system_clock::now();
  auto n = platform::now();
  EXPECT_GE(n, before);
  EXPECT_LE(n, system_clock::now());
}

}  // namespace
