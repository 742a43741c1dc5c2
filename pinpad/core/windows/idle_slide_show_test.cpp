#include "pinpad/core/windows/idle_slide_show.h"

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using namespace std::chrono_literals;

constexpr int32_t kHHP3100 = 2;
constexpr auto kTestBound = 20s;  // no healthy run comes near it

// A pad that records what the show asks of it. Once `showsBeforeBlock` slides were shown, the
// next call blocks: until the stop flag is set (interruptible) or until released (a call that
// ignores the flag).
struct RecordingPad {
  std::mutex m;
  std::condition_variable cv;
  std::set<int32_t> stored;
  std::vector<std::string> calls;
  std::vector<int32_t> shown;
  std::vector<int32_t> waits;
  size_t showsBeforeBlock = 3;
  bool honoursStop = true;
  bool released = false;
  bool blocking = false;

  void block(const std::atomic<bool>& stop) {
    std::unique_lock lock(m);
    blocking = true;
    cv.notify_all();
    // The stop flag is no condition of ours: look at it every few milliseconds, as a pad call does.
    const auto deadline = std::chrono::steady_clock::now() + kTestBound;
    while (!(released || (honoursStop && stop)) && std::chrono::steady_clock::now() < deadline)
      cv.wait_for(lock, 5ms);
    blocking = false;
  }
  bool full() {
    std::lock_guard lock(m);
    return shown.size() >= showsBeforeBlock;
  }
  SlideDevice device() {
    return {.IsStored =
                [this](int32_t n, const std::atomic<bool>& stop) {
                  if (full()) block(stop);
                  std::lock_guard lock(m);
                  calls.push_back("stored? " + std::to_string(n));
                  return stored.count(n) > 0;
                },
            .Show =
                [this](int32_t n, const std::atomic<bool>&) {
                  std::lock_guard lock(m);
                  shown.push_back(n);
                  cv.notify_all();
                },
            .ReturnToLogo =
                [this] {
                  std::lock_guard lock(m);
                  calls.push_back("logo");
                }};
  }
  void recordWaits() {
    SetSlideShowWait([this](int32_t ms, const std::atomic<bool>&) {
      std::lock_guard lock(m);
      waits.push_back(ms);
    });
  }
  bool waitUntilBlocking() {
    std::unique_lock lock(m);
    return cv.wait_for(lock, kTestBound, [&] { return blocking; });
  }
  void release() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
};

class SlideShowTest : public ::testing::Test {
 protected:
  SlideShowTest() {
    RegisterSlideShow(IdleSlideShowEntries());
    pad.recordWaits();
  }
  ~SlideShowTest() override {
    pad.release();
    StopSlideShow(kHHP3100, false);
    for (int i = 0; i < 2000 && IsSlideShowRunning(); ++i) std::this_thread::sleep_for(5ms);
    RegisterSlideDevice(kHHP3100, {});
    SetSlideShowWait({});
    RegisterSlideShow({});
  }
  void enable(int32_t start, int32_t pause) {
    WriteSlideShowSettings("WelchAllyn HHP 3100",
                           {.startDelay = start, .pause = pause, .enabled = true});
  }
  // Stops the show on another thread and tells whether that stop came back within the bound.
  bool stopReturns(bool logo) {
    auto done = std::async(std::launch::async, [logo] { StopSlideShow(kHHP3100, logo); });
    return done.wait_for(kTestBound) == std::future_status::ready;
  }

  testing_support::TempPrefix prefix;
  RecordingPad pad;
};

TEST_F(SlideShowTest, ShowsTheStoredSlidesInACircleAfterTheStartDelay) {
  pad.stored = {2, 5};
  pad.showsBeforeBlock = 3;
  RegisterSlideDevice(kHHP3100, pad.device());
  enable(0, 7);  // a start delay of 0 means the default 5 seconds
  StartSlideShow(kHHP3100, -1, -1);
  ASSERT_TRUE(pad.waitUntilBlocking());
  EXPECT_TRUE(IsSlideShowRunning());
  ASSERT_TRUE(stopReturns(true));
  EXPECT_FALSE(IsSlideShowRunning());

  EXPECT_EQ(pad.shown, (std::vector<int32_t>{2, 5, 2}));
  ASSERT_GE(pad.waits.size(), 3u);
  EXPECT_EQ(pad.waits[0], 5000);
  EXPECT_EQ(pad.waits[1], 7000);
  // The search after 5 runs on to 49, skips 50 and starts again at 1 within the same search.
  auto& c = pad.calls;
  auto at = std::find(c.begin(), c.end(), "stored? 49");
  ASSERT_NE(at, c.end());
  EXPECT_EQ(*(at + 1), "stored? 1");
  EXPECT_EQ(c.back(), "logo");
}

TEST_F(SlideShowTest, ArgumentsOtherThanMinusOneReplaceTheSettings) {
  pad.stored = {1};
  pad.showsBeforeBlock = 1;
  RegisterSlideDevice(kHHP3100, pad.device());
  enable(9, 9);
  StartSlideShow(kHHP3100, 2, 3);
  ASSERT_TRUE(pad.waitUntilBlocking());
  ASSERT_TRUE(stopReturns(false));
  ASSERT_GE(pad.waits.size(), 2u);
  EXPECT_EQ(pad.waits[0], 2000);
  EXPECT_EQ(pad.waits[1], 3000);

  // One -1 takes both from the settings.
  pad.waits.clear();
  pad.shown.clear();
  StartSlideShow(kHHP3100, 10, -1);
  ASSERT_TRUE(pad.waitUntilBlocking());
  ASSERT_TRUE(stopReturns(false));
  EXPECT_EQ(pad.waits.front(), 9000);
}

TEST_F(SlideShowTest, AFailedSearchWaitsItsPauseBeforeTheNext) {
  pad.showsBeforeBlock = 0;  // blocks at once; released after one pass
  RegisterSlideDevice(kHHP3100, pad.device());
  enable(1, 4);
  pad.released = true;  // nothing blocks: every search fails
  SetSlideShowWait([this](int32_t ms, const std::atomic<bool>& stop) {
    std::unique_lock lock(pad.m);
    pad.waits.push_back(ms);
    if (pad.waits.size() >= 3) {
      pad.blocking = true;
      pad.cv.notify_all();
      const auto deadline = std::chrono::steady_clock::now() + kTestBound;
      while (!stop && std::chrono::steady_clock::now() < deadline) pad.cv.wait_for(lock, 5ms);
    }
  });
  StartSlideShow(kHHP3100, -1, -1);
  ASSERT_TRUE(pad.waitUntilBlocking());
  ASSERT_TRUE(stopReturns(false));
  EXPECT_EQ(pad.waits, (std::vector<int32_t>{1000, 4000, 4000}));
  EXPECT_TRUE(pad.shown.empty());
  // The second search starts by asking for 0.
  auto& c = pad.calls;
  EXPECT_EQ(std::count(c.begin(), c.end(), "stored? 0"), 1);
}

TEST_F(SlideShowTest, AStopInterruptsADeviceCallThatWaitsOnThePad) {
  pad.stored = {3};
  pad.showsBeforeBlock = 1;
  RegisterSlideDevice(kHHP3100, pad.device());
  enable(1, 1);
  StartSlideShow(kHHP3100, -1, -1);
  ASSERT_TRUE(pad.waitUntilBlocking());
  ASSERT_TRUE(stopReturns(false));
  EXPECT_FALSE(IsSlideShowRunning());
}

TEST_F(SlideShowTest, AStopReturnsWithinItsBoundWhileADeviceCallBlocks) {
  pad.stored = {3};
  pad.showsBeforeBlock = 1;
  pad.honoursStop = false;
  RegisterSlideDevice(kHHP3100, pad.device());
  enable(1, 1);
  StartSlideShow(kHHP3100, -1, -1);
  ASSERT_TRUE(pad.waitUntilBlocking());
  ASSERT_TRUE(stopReturns(true));  // within kSlideShowStopBound: far inside kTestBound
  EXPECT_EQ(pad.calls.back(), "logo");
  // The thread was not killed: it is still inside the call, and the library stays busy.
  EXPECT_TRUE(IsSlideShowRunning());
  // No second thread joins it on the pad while it leaves.
  StartSlideShow(kHHP3100, -1, -1);
  StopSlideShow(kHHP3100, false);
  pad.release();
  bool ended = false;
  for (int i = 0; i < 4000 && !ended; ++i) {
    ended = !IsSlideShowRunning();
    if (!ended) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(pad.shown, (std::vector<int32_t>{3}));
}

TEST_F(SlideShowTest, ADisabledShowStartsNoThreadButCountsAsRunning) {
  RegisterSlideDevice(kHHP3100, pad.device());
  WriteSlideShowSettings("WelchAllyn HHP 3100", {.startDelay = 1, .pause = 1, .enabled = false});
  StartSlideShow(kHHP3100, -1, -1);
  EXPECT_TRUE(IsSlideShowRunning());
  ASSERT_TRUE(stopReturns(true));
  EXPECT_FALSE(IsSlideShowRunning());
  EXPECT_TRUE(pad.waits.empty());
  EXPECT_EQ(pad.calls, (std::vector<std::string>{"logo"}));
}

TEST_F(SlideShowTest, TypeOneAndTypesWithoutSlidesStartNothing) {
  enable(1, 1);
  WriteSlideShowSettings("VeriFone PINPad 1000", {.startDelay = 1, .pause = 1, .enabled = true});
  StartSlideShow(1, -1, -1);
  EXPECT_FALSE(IsSlideShowRunning());
  StartSlideShow(kHHP3100, -1, -1);  // no slide device registered: disabled
  EXPECT_TRUE(IsSlideShowRunning());
  EXPECT_TRUE(pad.waits.empty());
  StopSlideShow(1, false);  // type 1 stops nothing
  EXPECT_TRUE(IsSlideShowRunning());
  StopSlideShow(kHHP3100, false);
  EXPECT_FALSE(IsSlideShowRunning());
}

// The show's state is freed when the program ends (or the library unloads): a thread still
// inside a device call then must neither end the program abnormally nor hold it up.
TEST_F(SlideShowTest, AProgramThatEndsWhileItsShowRunsEndsNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pad.stored = {3};
        pad.showsBeforeBlock = 1;
        pad.honoursStop = false;
        RegisterSlideDevice(kHHP3100, pad.device());
        enable(1, 1);
        StartSlideShow(kHHP3100, -1, -1);
        if (!pad.waitUntilBlocking()) std::_Exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CheckNextSlide, SearchesOneToFortyNineInACircle) {
  struct Case {
    std::set<int32_t> stored;
    int32_t from;
    bool found;
    int32_t n;
  };
  const Case cases[] = {
      {{2, 5}, 6, true, 2}, {{2, 5}, 1, true, 2}, {{49}, 1, true, 49}, {{50}, 1, false, 0},
      {{}, 1, false, 0},    {{0, 7}, 0, true, 0}, {{7}, 0, true, 7},
  };
  for (const Case& c : cases) {
    int32_t n = c.from;
    EXPECT_EQ(CheckNextSlide(n, [&](int32_t k) { return c.stored.count(k) > 0; }), c.found)
        << c.from;
    EXPECT_EQ(n, c.n) << c.from;
  }
}

}  // namespace
