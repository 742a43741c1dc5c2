/*
 * Checks the port against a pseudo-terminal whose other end the tests drive, and the device lookup
 * and termios setup as plain functions with no device at all. The fixture maps COM7 to that
 * terminal through the environment, so the tests open the port as a program would. Input crosses
 * the reader thread, so the tests wait for a byte count, a handler call or LastError before they
 * check a result. Settings are read back through a second descriptor rather than from the port
 * itself.
 */
#include "platform/serial_port.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/pumping_wait.h"
#include "platform/registry.h"
#include "platform/serial_line.h"
#include "sim/support/pty_device.h"
#include "testing/temp_prefix.h"

namespace {

using platform::SerialParity;
using platform::SerialPort;
namespace serial_error = platform::serial_error;

constexpr int kCom = 7;
// Has to name the same port as kCom: serialDeviceForPort(7) looks up "KEL_SERIAL_" plus "COM7".
constexpr const char* kEnv = "KEL_SERIAL_COM7";

bool waitFor(const std::function<bool()>& done) { return platform::pumpingWait(done, 5000, 1); }

// Expects `f` to raise a port error with `number`; returns its text.
template <typename F>
std::string errorOf(F&& f, long number) {
  try {
    f();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), number) << e.what();
    EXPECT_EQ(e.source(), "SerialPort");
    return e.what();
  }
  // Not fatal, so the caller goes on with an empty text, and a search in it for a port name or
  // path fails as well.
  ADD_FAILURE() << "no error raised";
  return {};
}

// A pad on a pseudo-terminal, mapped to COM7 for the test.
class SerialPortTest : public testing::Test {
 protected:
  // The port looks the device up when it opens, not when it is constructed, so setting the
  // variable here is early enough, and a test may still change it before the open.
  void SetUp() override { setenv(kEnv, pty.linkPath().c_str(), 1); }
  void TearDown() override { unsetenv(kEnv); }

  // May return fewer bytes than asked, after 100 calls with 50 ms each, or more if the last piece
  // brings extra; callers compare the whole text, so both show up as failures.
  std::string receiveAtDevice(std::size_t count) {
    std::string got;
    for (int i = 0; i < 100 && got.size() < count; ++i)
      got += pty.receive(std::chrono::milliseconds(50));
    return got;
  }

  sim::PtyDevice pty;
  // Declared after pty, so it is destroyed first and closes while the device still exists.
  SerialPort port;
};

TEST(SerialDeviceForPort, EnvironmentOverrideElseTheDefaultDevice) {
  testing_support::TempPrefix prefix;  // an empty registry
  unsetenv("KEL_SERIAL_COM1");
  unsetenv("KEL_SERIAL_COM12");
  EXPECT_EQ(platform::serialDeviceForPort(1), "/dev/ttyS0");
  EXPECT_EQ(platform::serialDeviceForPort(12), "/dev/ttyS11");
  EXPECT_EQ(platform::serialDeviceForPort(0), "");
  EXPECT_EQ(platform::serialDeviceForPort(-3), "");
  setenv("KEL_SERIAL_COM12", "/tmp/somewhere/pad", 1);
  EXPECT_EQ(platform::serialDeviceForPort(12), "/tmp/somewhere/pad");
  EXPECT_EQ(platform::serialDeviceForPort(1), "/dev/ttyS0");  // COM1 is not COM12's prefix
  setenv("KEL_SERIAL_COM12", "", 1);                          // empty: not set
  EXPECT_EQ(platform::serialDeviceForPort(12), "/dev/ttyS11");
  unsetenv("KEL_SERIAL_COM12");
}

TEST(SerialDeviceForPort, TheRegistryMapsAPortAndTheEnvironmentOverridesIt) {
  testing_support::TempPrefix prefix;
  unsetenv("KEL_SERIAL_COM3");
  ASSERT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brightmoor\\SerialPorts",
                                     "COM3", "/dev/ttyUSB0"),
            ERROR_SUCCESS);
  EXPECT_EQ(platform::serialDeviceForPort(3), "/dev/ttyUSB0");
  EXPECT_EQ(platform::serialDeviceForPort(4), "/dev/ttyS3");
  setenv("KEL_SERIAL_COM3", "/tmp/pad3", 1);
  EXPECT_EQ(platform::serialDeviceForPort(3), "/tmp/pad3");
  unsetenv("KEL_SERIAL_COM3");
}

// The termios flags for each line setting, on a real serial device.
TEST(SerialLine, RawModeWithTheLineSettings) {
  struct Case {
    platform::SerialLine line;
    speed_t speed;
    tcflag_t size, parityFlags, stopFlag;
  } cases[] = {
      {{9600, 8, SerialParity::None, 1}, B9600, CS8, 0, 0},
      {{9600, 8, SerialParity::None, 0}, B9600, CS8, 0, 0},
      {{1200, 7, SerialParity::Even, 1}, B1200, CS7, PARENB, 0},
      {{19200, 7, SerialParity::Odd, 2}, B19200, CS7, PARENB | PARODD, CSTOPB},
      {{115200, 8, SerialParity::Mark, 1}, B115200, CS8, PARENB | PARODD | CMSPAR, 0},
      {{4800, 5, SerialParity::Space, 2}, B4800, CS5, PARENB | CMSPAR, CSTOPB},
      {{300, 6, SerialParity::None, 1}, B300, CS6, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.baud);
    termios t{};
    // What a freshly opened terminal might carry: cooked mode, flow control, other settings.
    t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INPCK;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    // Starts with bits that the cases must lose. The first case asks for 8 bits, no parity and one
    // stop bit, so CS7, PARENB, PARODD and CSTOPB all have to be cleared before CS8 goes in; a
    // setter that just added flags would pass on a zeroed termios but not here.
    t.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    platform::setSerialLine(t, c.line, false);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ(t.c_cflag & CSTOPB, c.stopFlag);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}

TEST(SerialLine, APseudoTerminalKeepsItsCharacterSize) {
  termios t{};
  t.c_cflag = CS8;
  // Asks for 7 bits with even parity, but CS8 without parity stays; the two stop bits are still
  // applied.
  platform::setSerialLine(t, {9600, 7, SerialParity::Even, 2}, true);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & PARENB, 0u);
  EXPECT_EQ(t.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
}

// Opens the terminal a second time to see what the kernel holds, since termios settings belong to
// the device and not to a descriptor. This works while the port is open because its flock is
// advisory and is not asked for here. EXPECT is used because ASSERT needs a function returning
// void.
termios deviceSettings(const std::string& slave) {
  termios t{};
  int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  ::close(fd);
  return t;
}

TEST_F(SerialPortTest, OpensTheMappedDeviceWithItsLineSettings) {
  port.SetComNumber(kCom);
  port.SetBaud(115200);
  port.SetDataBits(7);  // a pseudo-terminal ignores these two
  port.SetParity(SerialParity::Even);
  port.SetStopBits(2);
  port.SetOpen(true);
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.DevicePath(), pty.linkPath().string());
  termios t = deviceSettings(pty.slavePath());
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_EQ(t.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

  // Changes to an open port apply at once.
  EXPECT_NO_THROW(port.SetDataBits(6));  // nothing the pseudo-terminal could refuse
  port.SetBaud(2400);
  port.SetStopBits(1);
  t = deviceSettings(pty.slavePath());
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);

  port.SetOpen(false);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.DevicePath(), "");
}

TEST_F(SerialPortTest, RefusedLineSettingsKeepTheOldValue) {
  // The port is closed here: the range checks come before any device is touched. 12345 is not in
  // the baud table, and 0 stop bits is left out because it is accepted.
  errorOf([&] { port.SetBaud(12345); }, serial_error::InvalidParameter);
  errorOf([&] { port.SetDataBits(9); }, serial_error::InvalidParameter);
  errorOf([&] { port.SetStopBits(3); }, serial_error::InvalidParameter);
  errorOf([&] { port.SetStopBits(-1); }, serial_error::InvalidParameter);
  EXPECT_EQ(port.Baud(), 9600);
  EXPECT_EQ(port.DataBits(), 8);
  EXPECT_EQ(port.StopBits(), 1);
}

TEST_F(SerialPortTest, EveryByteValueTravelsUnchangedBothWays) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // 256 values plus these 4 make 260 bytes. A cooked terminal would typically take 0x03 as an
  // interrupt and 0x13 as stop, and would turn a carriage return into a line feed on input.
  all += "\r\n\n\r";  // no line-end translation either
  port.SetComNumber(kCom);
  port.SetOpen(true);

  port.PutString(all);
  EXPECT_EQ(receiveAtDevice(all.size()), all);

  ASSERT_TRUE(pty.send(all));
  ASSERT_TRUE(waitFor([&] { return port.CharReady() == all.size(); }));
  EXPECT_EQ(port.GetChar(), '\0');
  EXPECT_EQ(port.GetChar(), '\x01');
  EXPECT_EQ(port.ReadAvailable(), all.substr(2));
  EXPECT_EQ(port.CharReady(), 0u);
  EXPECT_EQ(port.ReadAvailable(), "");
}

TEST_F(SerialPortTest, DataAvailableHandlerRunsOnTheReaderThreadWithTheCountWaiting) {
  std::mutex m;
  std::vector<std::size_t> counts;
  std::thread::id handlerThread;
  std::string echoed;
  port.SetOnTriggerAvail([&](std::size_t count) {
    std::lock_guard lock(m);
    counts.push_back(count);
    handlerThread = std::this_thread::get_id();
    // The handler may read and answer right here, as the link's receive handler does.
    std::string got;
    // Takes exactly count bytes, which are there since nobody else reads. GetChar and PutString
    // lock the port's mutexes, so this would deadlock if the reader held one of them during the
    // call.
    for (std::size_t i = 0; i < count; ++i) got += port.GetChar();
    echoed += got;
    port.PutString(got);
  });
  port.SetComNumber(kCom);
  port.SetOpen(true);

  ASSERT_TRUE(pty.send("hello"));
  // The five bytes may come in several pieces with one handler call for each, so the total is
  // awaited, not a single call.
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(m);
    return echoed.size() == 5;
  }));
  EXPECT_EQ(receiveAtDevice(5), "hello");
  std::lock_guard lock(m);
  EXPECT_EQ(echoed, "hello");
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  ASSERT_FALSE(counts.empty());
  for (auto c : counts) EXPECT_GE(c, 1u);
  EXPECT_EQ(port.CharReady(), 0u);
}

TEST_F(SerialPortTest, UnreadBytesAccumulateInTheCount) {
  std::atomic<std::size_t> last{0};
  port.SetOnTriggerAvail([&](std::size_t count) { last = count; });
  port.SetComNumber(kCom);
  port.SetOpen(true);
  ASSERT_TRUE(pty.send("ab"));
  ASSERT_TRUE(waitFor([&] { return last == 2; }));
  ASSERT_TRUE(pty.send("cde"));
  // 2 bytes left unread plus 3 new ones: the handler gets the total waiting, not the size of the
  // latest read.
  ASSERT_TRUE(waitFor([&] { return last == 5; }));
  EXPECT_EQ(port.ReadAvailable(3), "abc");
  EXPECT_EQ(port.CharReady(), 2u);
}

TEST_F(SerialPortTest, GetCharWithNothingWaitingFailsAndFlushDropsInput) {
  port.SetComNumber(kCom);
  port.SetOpen(true);
  errorOf([&] { port.GetChar(); }, serial_error::NoData);
  ASSERT_TRUE(pty.send("stale"));
  // All 5 bytes must be in the buffer first, or a late one could arrive after the flush and spoil
  // the count.
  ASSERT_TRUE(waitFor([&] { return port.CharReady() == 5; }));
  port.FlushInput();
  EXPECT_EQ(port.CharReady(), 0u);
  ASSERT_TRUE(pty.send("new"));
  ASSERT_TRUE(waitFor([&] { return port.CharReady() == 3; }));
  EXPECT_EQ(port.ReadAvailable(), "new");
}

TEST_F(SerialPortTest, InputWaitingBeforeTheOpenIsDiscarded) {
  // Sits in the device's queue until open() flushes it, before the reader starts.
  ASSERT_TRUE(pty.send("old bytes"));
  port.SetComNumber(kCom);
  port.SetOpen(true);
  ASSERT_TRUE(pty.send("X"));
  ASSERT_TRUE(waitFor([&] { return port.CharReady() > 0; }));
  EXPECT_EQ(port.ReadAvailable(), "X");
}

TEST_F(SerialPortTest, AClosedPortRefusesWrites) {
  port.SetComNumber(kCom);
  std::string text = errorOf([&] { port.PutString("x"); }, serial_error::NotOpen);
  EXPECT_NE(text.find("COM7"), std::string::npos) << text;
  EXPECT_EQ(port.CharReady(), 0u);
}

TEST_F(SerialPortTest, UnpluggedDeviceIsAPortErrorAndThePortOpensAgainWhenItIsBack) {
  port.SetComNumber(kCom);
  port.SetOpen(true);
  ASSERT_TRUE(pty.send("last words"));
  ASSERT_TRUE(waitFor([&] { return port.CharReady() == 10; }));
  EXPECT_FALSE(port.LastError());

  pty.unplug();
  ASSERT_TRUE(waitFor([&] { return port.LastError().has_value(); }));
  EXPECT_EQ(port.LastError()->number(), serial_error::Disconnected);
  EXPECT_NE(std::string(port.LastError()->what()).find("COM7"), std::string::npos);
  EXPECT_TRUE(port.Open());
  errorOf([&] { port.PutString("anyone?"); }, serial_error::Disconnected);
  EXPECT_EQ(port.ReadAvailable(), "last words");  // what came before the hang-up is kept

  // Required before the next open: the port still counts as open, and SetOpen(true) would do
  // nothing. The mapped path is gone now, so ENOENT becomes NotFound.
  port.SetOpen(false);
  std::string text = errorOf([&] { port.SetOpen(true); }, serial_error::NotFound);
  EXPECT_NE(text.find(pty.linkPath().string()), std::string::npos) << text;
  EXPECT_FALSE(port.Open());

  pty.plugIn();
  port.SetOpen(true);
  EXPECT_FALSE(port.LastError());
  port.PutString("back");
  EXPECT_EQ(receiveAtDevice(4), "back");
  ASSERT_TRUE(pty.send("hi"));
  ASSERT_TRUE(waitFor([&] { return port.CharReady() == 2; }));
}

// A device that takes nothing more (the pad's side never reads) ends a write with an error within
// the write limit instead of hanging the caller.
TEST_F(SerialPortTest, AWriteThatMakesNoProgressFails) {
  port.SetComNumber(kCom);
  port.SetOpen(true);
  // 4194304 bytes, far more than a pseudo-terminal queues, so the write gets stuck part way. With
  // the default limit the test runs for at least 5 seconds.
  std::string big(4 << 20, 'x');
  errorOf([&] { port.PutString(big); }, serial_error::Timeout);
  EXPECT_FALSE(port.LastError());  // the line itself is still up
  pty.receiveAvailable();
}

TEST_F(SerialPortTest, TheWriteLimitIsTheOwnersChoice) {
  port.SetComNumber(kCom);
  port.SetOpen(true);
  port.SetWriteLimitMs(200);
  std::string big(4 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  errorOf([&] { port.PutString(big); }, serial_error::Timeout);
  // 4 seconds lies between the 200 ms set here and the default 5000 ms, so the default limit would
  // fail this check.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  pty.receiveAvailable();
}

TEST_F(SerialPortTest, HandshakeReachesTheDeviceAndCloseLeavesItsSettingsAsTheyWere) {
  const termios before = deviceSettings(pty.slavePath());
  port.SetComNumber(kCom);
  port.SetBaud(57600);
  port.SetHandshake(true);
  port.SetOpen(true);
  termios t = deviceSettings(pty.slavePath());
  EXPECT_EQ(t.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
  port.SetHandshake(false);
  EXPECT_EQ(deviceSettings(pty.slavePath()).c_cflag & CRTSCTS, 0u);
  // Switched on again so that close() has a changed flag to undo; with it off the comparison below
  // would prove less.
  port.SetHandshake(true);

  port.SetOpen(false);
  t = deviceSettings(pty.slavePath());
  EXPECT_EQ(t.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
  EXPECT_TRUE(port.Handshake());  // the port's own setting stays for the next open
}

TEST_F(SerialPortTest, APseudoTerminalHasNoModemLines) {
  port.SetComNumber(kCom);
  EXPECT_FALSE(port.SetModemLine(platform::ModemLine::Dtr, true));  // closed
  port.SetOpen(true);
  EXPECT_FALSE(port.SetModemLine(platform::ModemLine::Rts, true));
  EXPECT_EQ(port.OutputWaiting(), 0u);
}

TEST_F(SerialPortTest, WaitForInputEndsWithInputAtItsLimitOrAtAHangUp) {
  port.SetComNumber(kCom);
  // readerEnded is true before the first open, so the long limit is not used up.
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(10000)));  // closed: at once
  port.SetOpen(true);
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(30)));
  // Sends from another thread after 50 ms, so that the wait is likely asleep when the byte comes
  // and has to be woken.
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.send("z");
  });
  EXPECT_TRUE(port.WaitForInput(std::chrono::milliseconds(10000)));
  device.join();
  EXPECT_EQ(port.ReadAvailable(), "z");

  std::thread pull([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.unplug();
  });
  const auto start = std::chrono::steady_clock::now();
  // The buffer was emptied above; with bytes left the call would return true at once. Ending well
  // before 20 seconds shows that the end of the reader woke it, not the limit.
  EXPECT_FALSE(port.WaitForInput(std::chrono::milliseconds(20000)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  pull.join();
}

TEST_F(SerialPortTest, ThePortIsExclusive) {
  SerialPort second;
  port.SetComNumber(kCom);
  second.SetComNumber(kCom);
  port.SetOpen(true);
  errorOf([&] { second.SetOpen(true); }, serial_error::AccessDenied);
  port.SetOpen(false);
  // The refused open left second closed, so it can simply be tried again once the lock is gone.
  second.SetOpen(true);
  EXPECT_TRUE(second.Open());
}

TEST_F(SerialPortTest, OpenFailuresSayWhichPortAndWhy) {
  port.SetComNumber(0);
  errorOf([&] { port.SetOpen(true); }, serial_error::InvalidParameter);
  // 0 and 256 lie just outside the accepted range of 1 to 255.
  port.SetComNumber(256);
  errorOf([&] { port.SetOpen(true); }, serial_error::InvalidParameter);

  port.SetComNumber(kCom);
  setenv(kEnv, "relative/device", 1);
  errorOf([&] { port.SetOpen(true); }, serial_error::InvalidParameter);

  auto missing = pty.linkPath().parent_path() / "missing";
  setenv(kEnv, missing.c_str(), 1);
  std::string text = errorOf([&] { port.SetOpen(true); }, serial_error::NotFound);
  EXPECT_NE(text.find("COM7"), std::string::npos) << text;
  EXPECT_NE(text.find(missing.string()), std::string::npos) << text;

  auto plain = pty.linkPath().parent_path() / "plain-file";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // port opens it. A plain file opens without error; isatty is what refuses it.
  std::ofstream(plain) << "not a terminal";
  setenv(kEnv, plain.c_str(), 1);
  errorOf([&] { port.SetOpen(true); }, serial_error::InvalidParameter);
  EXPECT_FALSE(port.Open());
}

TEST_F(SerialPortTest, CloseStopsTheReaderWhileDataStreams) {
  std::atomic<int> calls{0};
  port.SetOnTriggerAvail([&](std::size_t) {
    ++calls;
    port.ReadAvailable();
  });
  port.SetComNumber(kCom);
  port.SetOpen(true);
  std::atomic<bool> stop{false};
  std::thread talker([&] {
    while (!stop) {
      pty.send("chatter");
      pty.receiveAvailable();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(waitFor([&] { return calls > 3; }));
  port.SetOpen(false);
  int after = calls;
  // The talker goes on sending during these 30 ms, so a reader that outlived the close would raise
  // calls. It is stopped afterwards for that reason.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  stop = true;
  talker.join();
  EXPECT_EQ(calls, after);
  EXPECT_FALSE(port.Open());
}

}  // namespace
