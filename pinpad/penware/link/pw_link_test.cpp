#include "pinpad/penware/link/pw_link.h"

#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <termios.h>
#include <thread>
#include <vector>

#include "pinpad/penware/test_helpers/recording_notifier.h"
#include "sim/support/pty_device.h"

namespace penware {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kCom = 5;

using test_support::RecordingNotifier;

class PwLinkTest : public testing::Test {
 protected:
  void SetUp() override { setenv("KEL_SERIAL_COM5", pty.linkPath().c_str(), 1); }
  void TearDown() override {
    detail::ResetLinkForTest();
    unsetenv("KEL_SERIAL_COM5");
  }
  termios line() {
    termios t{};
    tcgetattr(pty.masterFd(), &t);  // a master sees its slave's settings
    return t;
  }
  // Waits until the host's port holds `n` bytes.
  bool waiting(uint32_t n) {
    for (int i = 0; i < 300 && PwInputWaiting() < n; ++i) std::this_thread::sleep_for(10ms);
    return PwInputWaiting() >= n;
  }

  sim::PtyDevice pty;
};

TEST_F(PwLinkTest, OpensOnceWithItsLineAndPutsTheDevicesSettingsBack) {
  const termios before = line();
  ASSERT_EQ(PwOpenPort(kCom, 1, 19200), 1);
  termios t = line();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(t.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(PwOpenPort(kCom, 0, 9600), 0);  // one port at a time; the open one stays as it is
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(PwSetHandshake(0), 1);
  EXPECT_EQ(line().c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(PwSetRts(1), 0);  // a pseudo-terminal has no modem lines
  EXPECT_EQ(PwClosePort(), 1);
  t = line();
  EXPECT_EQ(t.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
  EXPECT_EQ(PwClosePort(), 0);
  EXPECT_EQ(PwOpenPort(9, 0, 9600), 0);  // no such device behind COM9 here
}

TEST_F(PwLinkTest, BytesBothWaysAndReadsThatTimeOut) {
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  const uint8_t block[] = {0x40, 0x32, 0x00, 0x00};
  EXPECT_EQ(PwWrite(block, 4), 4u);
  EXPECT_EQ(PwWriteByte(0xE5), 1);
  std::string sent = pty.receive(1000ms);
  while (sent.size() < 5) {
    std::string more = pty.receive(1000ms);
    if (more.empty()) break;
    sent += more;
  }
  EXPECT_EQ(sim::toHex(sent), "40 32 00 00 E5");

  ASSERT_TRUE(pty.send(std::string_view("\x50\x00", 2)));
  uint8_t b = 0;
  ASSERT_EQ(PwReadByte(&b), 1);
  EXPECT_EQ(b, 0x50);
  ASSERT_EQ(PwReadByte(&b), 1);
  EXPECT_EQ(b, 0x00);
  EXPECT_EQ(PwSetReadTimeout(100), kDefaultTimeoutMs);
  const auto start = Clock::now();
  EXPECT_EQ(PwReadByte(&b), 0);
  EXPECT_GE(Clock::now() - start, 90ms);
  EXPECT_EQ(PwPollByte(&b), 0);
  EXPECT_EQ(PwWaitInput(0), 0);
  ASSERT_TRUE(pty.send("z"));
  EXPECT_EQ(PwWaitInput(5), 1);
  EXPECT_EQ(PwPollByte(&b), 1);
  EXPECT_EQ(b, 'z');
}

TEST_F(PwLinkTest, PulseAndPurgeDropWhatWaits) {
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  ASSERT_TRUE(pty.send("stale"));
  ASSERT_TRUE(waiting(5));
  PwPulseLines();
  EXPECT_EQ(PwInputWaiting(), 0u);
  ASSERT_TRUE(pty.send("x"));
  ASSERT_TRUE(waiting(1));
  EXPECT_EQ(PwPurge(), 1);
  EXPECT_EQ(PwInputWaiting(), 0u);
}

TEST_F(PwLinkTest, AnUnpluggedPadEndsEveryWaitAtOnce) {
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  PwSetReadTimeout(20000);
  PwSetWriteTimeout(20000);
  std::thread pull([&] {
    std::this_thread::sleep_for(50ms);
    pty.unplug();
  });
  const auto start = Clock::now();
  uint8_t b;
  EXPECT_EQ(PwReadByte(&b), 0);
  pull.join();
  EXPECT_EQ(PwWaitInput(30), 0);
  EXPECT_EQ(PwWriteByte(1), 0);
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(PwClosePort(), 1);
}

TEST_F(PwLinkTest, TheReaderPostsOncePerArmingAndEveryPollArmsItAgain) {
  auto notifier = std::make_shared<RecordingNotifier>();
  PwSetNotifier(notifier);
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  EXPECT_EQ(PwSetNotify(0x1001, 1044, 7, 9), 0);  // no reader yet
  EXPECT_EQ(PwStartReader(), 0);
  EXPECT_EQ(PwReaderRunning(), 1);
  EXPECT_EQ(PwStartReader(), 1);

  ASSERT_TRUE(pty.send("abc"));
  ASSERT_TRUE(notifier->waitFor(1));
  ASSERT_TRUE(pty.send("de"));  // more of the burst: nothing new while nobody has polled
  ASSERT_TRUE(waiting(5));
  EXPECT_FALSE(notifier->waitFor(2, 200ms));
  EXPECT_EQ(notifier->notices()[0], (PwNotice{0x1001, 1044, 7, 9}));
  EXPECT_NE(notifier->threads()[0], std::this_thread::get_id());

  // A window that reads one byte and stops (a bad packet, a capped drain) is told again about
  // the bytes it left.
  uint8_t b;
  std::string got;
  ASSERT_EQ(PwPollByte(&b), 1);
  got += static_cast<char>(b);
  ASSERT_TRUE(notifier->waitFor(2));
  EXPECT_EQ(notifier->notices()[1], (PwNotice{0x1001, 1044, 7, 9}));
  while (PwPollByte(&b)) got += static_cast<char>(b);
  EXPECT_EQ(got, "abcde");

  // Read out, it is still armed: the next byte is told.
  const size_t before = notifier->count();
  ASSERT_TRUE(pty.send("f"));
  ASSERT_TRUE(notifier->waitFor(before + 1));
}

TEST_F(PwLinkTest, APausedReaderPostsNothingAndWindowZeroIsNeverPosted) {
  auto notifier = std::make_shared<RecordingNotifier>();
  PwSetNotifier(notifier);
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  EXPECT_EQ(PwPauseReader(1), 0);  // no reader running
  PwSetNotify(0x2002, 1073, 0, 0);
  PwStartReaderThread();
  EXPECT_EQ(PwPauseReader(1), 1);
  EXPECT_EQ(PwPauseReader(1), 0);
  ASSERT_TRUE(pty.send("q"));
  ASSERT_TRUE(waiting(1));
  EXPECT_FALSE(notifier->waitFor(1, 200ms));
  EXPECT_EQ(PwPauseReader(0), 1);
  ASSERT_TRUE(notifier->waitFor(1));

  uint8_t b;
  while (PwPollByte(&b)) {
  }
  PwSetNotify(0, 1073, 0, 0);
  ASSERT_TRUE(pty.send("r"));
  EXPECT_FALSE(notifier->waitFor(2, 200ms));
}

// A notifier that does not return (it broke its promise to only post) cannot hold up a close
// beyond the reader's stop bound.
TEST_F(PwLinkTest, ClosingEndsTheReaderWithinItsBound) {
  struct Stuck : PwNotifier {
    std::mutex m;
    std::condition_variable cv;
    bool release = false, entered = false;
    void Post(const PwNotice&) noexcept override {
      std::unique_lock lock(m);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
  };
  auto stuck = std::make_shared<Stuck>();
  PwSetNotifier(stuck);
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  PwSetNotify(1, 2, 3, 4);
  PwStartReaderThread();
  ASSERT_TRUE(pty.send("!"));
  {
    std::unique_lock lock(stuck->m);
    ASSERT_TRUE(stuck->cv.wait_for(lock, 3s, [&] { return stuck->entered; }));
  }
  const auto start = Clock::now();
  EXPECT_EQ(PwClosePort(), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kReaderStopBoundMs) + 1500ms);
  EXPECT_EQ(PwReaderRunning(), 0);
  {
    std::lock_guard lock(stuck->m);
    stuck->release = true;
  }
  stuck->cv.notify_all();

  // A well-behaved reader ends at once.
  PwSetNotifier(std::make_shared<RecordingNotifier>());
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  PwStartReaderThread();
  EXPECT_EQ(PwStopReader(), 1);
  EXPECT_EQ(PwReaderRunning(), 0);
  EXPECT_EQ(PwKillReaderThread(0), 0);
}

TEST_F(PwLinkTest, ReaderPriorities) {
  EXPECT_EQ(PwSetReaderPriority(3), 0);
  EXPECT_EQ(PwGetReaderPriority(), 0);
  EXPECT_EQ(PwSetReaderPriority(-2), 0);  // no thread: kept for the next one
  EXPECT_EQ(PwGetReaderPriority(), -2);
  ASSERT_EQ(PwOpenPort(kCom, 0, 9600), 1);
  PwStartReaderThread();
  EXPECT_EQ(PwGetReaderPriority(), -2);    // the thread took it
  EXPECT_EQ(PwSetReaderPriority(-15), 1);  // lowering needs no privilege
  EXPECT_EQ(PwGetReaderPriority(), -15);
}

}  // namespace
}  // namespace penware
