/*
 * Exercises the pseudo-terminal device from both ends in one thread: a test opens linkPath() as
 * the host program would, while the PtyDevice object works the master side. Bytes sent from one
 * end are read at the other and then compared with the log. Other tests unplug the device under an
 * open port, plug it in again behind the same link, and check that its folder is private and goes
 * away with the object.
 */
#include "sim/support/pty_device.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Direction = sim::PtyDevice::Direction;

TEST(PtyDevice, ToHex) {
  EXPECT_EQ(sim::toHex(""), "");
  EXPECT_EQ(sim::toHex("\x02S01\x03Q"), "02 53 30 31 03 51");
  // The explicit length is needed because a plain literal would end at its leading zero byte. FF
  // also shows that a byte with the high bit set prints as two digits.
  EXPECT_EQ(sim::toHex(std::string("\x00\xFF\x7F", 3)), "00 FF 7F");
}

// Reads from a host-side descriptor, waiting up to 2 s for `count` bytes.
std::string readHost(int fd, std::size_t count) {
  std::string got;
  char buf[256];
  // One read may return only part of the data, so pieces are joined. The 2 s limit holds for each
  // wait, not for the whole call.
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(PtyDevice, RawBothWaysWithoutEchoAndEveryByteLogged) {
  sim::PtyDevice pty;
  ASSERT_TRUE(pty.pluggedIn());
  int host = ::open(pty.linkPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(host, 0);

  // Bytes a terminal outside raw mode may translate or act on: line ends, interrupt, erase and
  // flow control.
  std::string toHost = "\x02\r\n\x03\x7F\x11\x13";
  ASSERT_TRUE(pty.send(toHost));
  EXPECT_EQ(readHost(host, toHost.size()), toHost);
  EXPECT_EQ(pty.receive(std::chrono::milliseconds(30)), "");  // nothing echoed back

  std::string toDevice = "\x06\r\x15";
  ASSERT_EQ(::write(host, toDevice.data(), toDevice.size()), 3);
  EXPECT_EQ(pty.receive(std::chrono::milliseconds(2000)), toDevice);
  ::close(host);

  EXPECT_EQ(pty.bytes(Direction::ToHost), toHost);
  EXPECT_EQ(pty.bytes(Direction::ToDevice), toDevice);
  EXPECT_EQ(pty.hexLog(), "D>H 02 0D 0A 03 7F 11 13\nH>D 06 0D 15\n");
  pty.clearLog();
  EXPECT_TRUE(pty.log().empty());
}

TEST(PtyDevice, TheLinkFollowsThePlugAndTheHostSeesTheHangUp) {
  sim::PtyDevice pty;
  const auto link = pty.linkPath();
  const std::string first = pty.slavePath();
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), first);
  int host = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);

  pty.unplug();
  EXPECT_FALSE(pty.pluggedIn());
  EXPECT_EQ(pty.masterFd(), -1);
  EXPECT_FALSE(pty.send("x"));
  // symlink_status looks at the link itself; a check that follows it would also report a dangling
  // link as absent.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  pollfd p{host, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  char c;
  ssize_t n = ::read(host, &c, 1);
  int err = errno;
  EXPECT_TRUE(n == 0 || (n == -1 && err == EIO)) << n << " " << err;  // end of file or EIO
  ::close(host);

  pty.plugIn();
  EXPECT_TRUE(pty.pluggedIn());
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), pty.slavePath());
  host = ::open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(host, 0);
  ASSERT_TRUE(pty.send("again"));
  EXPECT_EQ(readHost(host, 5), "again");
  ::close(host);
}

TEST(PtyDevice, EachDeviceHasItsOwnPrivateFolder) {
  sim::PtyDevice a, b;
  EXPECT_NE(a.linkPath(), b.linkPath());
  auto folder = a.linkPath().parent_path();
  auto perms = std::filesystem::status(folder).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  {
    // The inner scope ends this device's life, so its destructor has run before the folder is
    // looked for.
    sim::PtyDevice c;
    folder = c.linkPath().parent_path();
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
