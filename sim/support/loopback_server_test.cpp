#include "sim/support/loopback_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <gtest/gtest.h>
#include <string>

namespace {

int connectTo(uint16_t port) {
  const int fd = sim::ConnectLoopback(port);
  EXPECT_GE(fd, 0);
  return fd;
}

// What arrives on `fd` until the peer closes; "<open>" when 2 s pass without a byte first.
std::string readToClose(int fd) {
  std::string got;
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 2000) > 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got + "<open>";
}

TEST(LoopbackServer, EchoesUntilThePeerClosesAndThenClosesTheConnection) {
  sim::LoopbackServer server;
  server.start([&](int fd) {
    char buf[8];  // smaller than the message: the reads come in pieces
    while (const std::size_t n = server.receive(fd, buf, sizeof buf))
      if (!sim::SendAll(fd, std::string_view(buf, n))) return;
    sim::SendAll(fd, "<end>");
  });
  const int fd = connectTo(server.port());
  ASSERT_TRUE(sim::SendAll(fd, "a request of some length"));
  ::shutdown(fd, SHUT_WR);
  EXPECT_EQ(readToClose(fd), "a request of some length<end>");
  ::close(fd);
  EXPECT_EQ(server.connections(), 1u);
}

// A client that never sends and one that is never answered: stopping ends both handlers and
// closes both connections.
TEST(LoopbackServer, StoppingWakesEveryReadAndWaitAndClosesTheConnections) {
  sim::LoopbackServer server;
  std::atomic<int> ended{0};
  server.start([&](int fd) {
    char buf[16];
    if (server.receive(fd, buf, sizeof buf) == 0) {
      ++ended;  // woken while reading
      return;
    }
    server.waitUntilStopping();
    EXPECT_FALSE(server.sleepUnlessStopping(60000));
    ++ended;
  });
  const int quiet = connectTo(server.port());
  const int asking = connectTo(server.port());
  ASSERT_TRUE(sim::SendAll(asking, "x"));
  while (server.connections() < 2) ::usleep(1000);
  server.stop();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(readToClose(quiet), "");
  EXPECT_EQ(readToClose(asking), "");
  ::close(quiet);
  ::close(asking);
}

TEST(LoopbackServer, SendAllToAClosedPeerFailsWithoutASignal) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  ::close(fds[1]);
  EXPECT_FALSE(sim::SendAll(fds[0], std::string(1 << 20, 'x')));
  ::close(fds[0]);
}

}  // namespace
