// The listener check: who may receive the control's requests. Real listeners on loopback: this
// test process (an unsigned program), a child under another user, and the payment server
// simulator program, unsigned and signed.
#include "paymentcontrol/exchange/listener_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "paymentcontrol/exchange/vlx_socket.h"
#include "sim/payment_server_sim.h"

namespace paymentcontrol {
namespace {

const std::string kSale =
    "<Document Command=\"CreditSale\"><TransFields CardNumber=\"4111111111111111\"/></Document>";

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}
std::string Refusal(const std::string& reply) {
  auto at = reply.find(kListenerRefused);
  return at == std::string::npos ? std::string() : reply.substr(at);
}

TEST(ListenerCheck, AnUnsignedProgramOnThePortGetsNoByte) {
  sim::PaymentServerSim server;  // listens in this test program, which is not signed
  TVlxSocket link;
  link.port = server.port();
  link.listenerCheck = CheckLocalServerListener;
  std::string reply = link.getRequest(kSale, 10000);
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ListenerRejected);
  EXPECT_NE(Refusal(reply).find("is not signed by"), std::string::npos) << reply;
  ASSERT_TRUE(server.waitForRequests(1, 5000));
  EXPECT_EQ(server.requests()[0], "");  // the connection closed with nothing on it
}

TEST(ListenerCheck, TheInstalledCheckHoldsForEverySocketWithoutItsOwn) {
  sim::PaymentServerSim server;
  TVlxSocket::InstallListenerCheck(CheckLocalServerListener);
  TVlxSocket link;
  link.port = server.port();
  std::string reply = link.getRequest("<Document Command=\"LWVersion\"/>", 10000);
  TVlxSocket::InstallListenerCheck(nullptr);
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ListenerRejected);
  EXPECT_FALSE(Refusal(reply).empty()) << reply;
  ASSERT_TRUE(server.waitForRequests(1, 5000));
  EXPECT_EQ(server.requests()[0], "");
}

// A child process that drops to another user, listens on loopback and reports back how many
// bytes its one connection brought. Only system calls run in the child (the test is threaded).
TEST(ListenerCheck, AListenerOfAnotherUserGetsNoByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a listener of another user needs root";
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(toParent[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 1) != 0)
      ::_exit(3);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    uint16_t port = ntohs(a.sin_port);
    if (::write(toParent[1], &port, sizeof port) != sizeof port) ::_exit(4);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) ::_exit(5);
    int conn = ::accept(fd, nullptr, nullptr);
    long total = 0;
    char buf[4096];
    for (;;) {
      pollfd q{conn, POLLIN, 0};
      if (::poll(&q, 1, 20000) != 1) break;
      ssize_t n = ::read(conn, buf, sizeof buf);
      if (n <= 0) break;
      total += n;
    }
    if (::write(toParent[1], &total, sizeof total) != sizeof total) ::_exit(6);
    ::_exit(0);
  }
  ::close(toParent[1]);
  uint16_t port = 0;
  ASSERT_EQ(::read(toParent[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

  TVlxSocket link;
  link.port = port;
  link.listenerCheck = CheckLocalServerListener;
  std::string reply = link.getRequest(kSale, 10000);
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ListenerRejected);
  EXPECT_NE(Refusal(reply).find("run by another user"), std::string::npos) << reply;

  long received = -1;
  EXPECT_EQ(::read(toParent[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
  EXPECT_EQ(received, 0);
  ::close(toParent[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ListenerCheck, NobodyFoundBehindTheSocketIsARefusal) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_TRUE(StartsWith(CheckLocalServerListener(fds[0]), kListenerRefused));
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace paymentcontrol
