// The listener check: who may receive the control's requests. Real listeners on loopback: this
// test process (an unsigned program), a child under another user, and a copy of this program
// serving the payment server simulator, unsigned and signed.
#include "paymentcontrol/exchange/listener_check.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <thread>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/exchange/vlx_socket.h"
#include "platform/registry.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/code_signing_fixture.h"
#include "testing/own_session.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

extern char** environ;

namespace paymentcontrol {
namespace {

const std::string kCardSale =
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
  std::string reply = link.getRequest(kCardSale, 10000);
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
  std::string reply = link.getRequest(kCardSale, 10000);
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

// The server program of the tests below: a copy of this test program started with only this
// test, which serves the payment server simulator on $KEL_LISTENER_TEST_PORT, notes in
// $KEL_LISTENER_TEST_LOG when it listens and the command of every request it gets, and ends after
// its first connection.
TEST(ListenerCheckServer, DISABLED_ServeOneConnection) {
  const char* port = std::getenv("KEL_LISTENER_TEST_PORT");
  const char* log = std::getenv("KEL_LISTENER_TEST_LOG");
  if (!port || !log) GTEST_SKIP() << "only run as the server program of the listener tests";
  sim::PaymentServerSim server(static_cast<uint16_t>(std::atoi(port)));
  server.setFallbackReply(sim::ServerReply::whole(sim::approvedReply()));
  std::ofstream(log, std::ios::app) << "listening\n";
  server.waitForRequests(1, 20000);
  std::ofstream out(log, std::ios::app);
  for (const auto& request : server.requests())
    out << "request [" << sim::PaymentServerSim::commandOf(request) << "] " << request.size()
        << "\n";
}

// A signed or unsigned copy of the server program on the port, as the control would find it.
class ServerProgramOnThePort : public ::testing::Test {
 protected:
  static constexpr const char* kSigner = "Corvane Test Signing";

  void SetUp() override {
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "TrustStore",
                             ca.trustStorePath());
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExpectedSigner",
                             ca.PinByName(kSigner));
    program = (prefix.root() / "TollbrookLWServer").string();
    log = (prefix.root() / "server.log").string();
    std::filesystem::copy_file("/proc/self/exe", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  void TearDown() override { Stop(); }

  // Starts the program on a port of this test's own in the given login session; false when it
  // does not listen within two minutes (a bound that only keeps a broken test from hanging).
  bool Start(int session) {
    std::filesystem::remove(log);
    held.emplace();  // until the program listens on it
    port = held->port();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_SESSION_ID=", 15) != 0) env.emplace_back(*e);
    env.push_back("XDG_SESSION_ID=" + std::to_string(session));
    env.push_back("KEL_LISTENER_TEST_PORT=" + std::to_string(port));
    env.push_back("KEL_LISTENER_TEST_LOG=" + log);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=ListenerCheckServer.DISABLED_ServeOneConnection";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t quiet;  // its test report would only clutter ours
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0) return false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < limit) {
      if (ReadLog().find("listening") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits up to 30 s for the program to end after its connection, then ends it.
  void Stop() {
    if (pid <= 0) return;
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    pid = -1;
  }
  std::string ReadLog() const {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempPrefix prefix;
  testing_support::TestSigningAuthority ca;
  std::string program, log;
  std::optional<testing_support::HeldLoopbackPort> held;
  uint16_t port = 0;
  pid_t pid = -1;
};

TEST_F(ServerProgramOnThePort, OnlyTheSignedProgramOfThisSessionGetsTheRequest) {
  using Signing =
      std::function<void(const testing_support::TestSigningAuthority&, const std::string&)>;
  const int ours = SessionNumber();
  struct Case {
    const char* what;
    Signing sign;
    int session;
    const char* reason;  // "" when accepted
  } cases[] = {
      {"unsigned", nullptr, ours, "is not signed by"},
      {"another signer", [](auto& ca, auto& f) { ca.Sign(f, "Someone Else"); }, ours,
       "is not signed by"},
      {"untrusted root", [](auto& ca, auto& f) { ca.SignUntrusted(f, kSigner); }, ours,
       "is not signed by"},
      {"another session", [](auto& ca, auto& f) { ca.Sign(f, kSigner); }, ours + 1,
       "another session"},
      {"signed, this session", [](auto& ca, auto& f) { ca.Sign(f, kSigner); }, ours, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(program + ".sig");
    if (c.sign) c.sign(ca, program);
    ASSERT_TRUE(Start(c.session)) << c.what;
    TVlxSocket link;
    link.port = port;
    link.listenerCheck = CheckLocalServerListener;
    const std::string reply = link.getRequest(kCardSale, 20000);
    Stop();
    const std::string seen = ReadLog();
    if (*c.reason) {
      EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ListenerRejected) << c.what;
      EXPECT_NE(Refusal(reply).find(c.reason), std::string::npos) << c.what << ": " << reply;
      EXPECT_NE(seen.find("request [] 0"), std::string::npos) << c.what << ": " << seen;
    } else {
      EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::Replied) << c.what << ": " << reply;
      EXPECT_EQ(reply, sim::approvedReply());
      EXPECT_NE(seen.find("request [CreditSale]"), std::string::npos) << seen;
    }
  }
}

}  // namespace
}  // namespace paymentcontrol
