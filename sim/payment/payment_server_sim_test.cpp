// The payment server simulator, driven by a bare loopback client written here.
#include "sim/payment/payment_server_sim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace sim {
namespace {

// The caller owns the returned socket and closes it. A failed connect is reported with EXPECT,
// because ASSERT needs a function returning void, so the descriptor comes back even then.
int connectTo(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// One send may take only part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL makes a
// connection closed by the server an error here instead of a SIGPIPE that ends the test program. A
// failed ASSERT leaves this helper only; the calling test runs on.
void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    sent += static_cast<std::size_t>(n);
  }
}

// Reads until the server closes or `limitMs` passes without a byte; each read is one element.
struct Received {
  // TCP does not keep write boundaries, so the number of elements means something only when the
  // server pauses between its writes.
  std::vector<std::string> reads;
  // True only after an orderly close (recv gives 0); a time-out or a read error leaves it false.
  bool closed = false;
  std::string all() const {
    std::string s;
    for (auto& r : reads) s += r;
    return s;
  }
};
// The limit applies to each wait and starts again after every read, so the whole call may take
// longer than `limitMs`.
Received readUntilClose(int fd, int limitMs = 5000) {
  Received r;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, limitMs) <= 0) return r;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      r.closed = n == 0;
      return r;
    }
    r.reads.emplace_back(buf, static_cast<std::size_t>(n));
  }
}

// The server logs a request with its 0x03, so the tests can compare log entries with this string
// directly.
std::string request(const std::string& command) {
  return "<Document Command=\"" + command + "\" TransType=\"1\"/>\x03";
}

TEST(PaymentServerSim, AnswersEachCommandFromItsScriptAndLogsTheRequest) {
  PaymentServerSim server;
  server.scriptReply("CreditSale", ServerReply::whole(approvedReply()));
  server.scriptReply("CreditSale", ServerReply::whole(declinedReply()));
  server.setStandingReply("CloseBatch", ServerReply::whole(closeBatchReply()));
  // The first two rows use up the CreditSale scripts in order, the CloseBatch rows show that a
  // standing reply is not used up, and LWVersion, which has neither, reaches the built-in
  // fallback.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CreditSale", approvedReply()},
      {"CreditSale", declinedReply()},
      {"CloseBatch", closeBatchReply()},
      {"CloseBatch", closeBatchReply()},
      {"LWVersion", declinedReply("No reply scripted for LWVersion")},
  };
  for (const auto& [command, expected] : cases) {
    int fd = connectTo(server.port());
    sendAll(fd, request(command));
    Received got = readUntilClose(fd);
    ::close(fd);
    EXPECT_TRUE(got.closed) << command;
    EXPECT_EQ(got.all(), expected) << command;
  }
  auto log = server.requests();
  // An ASSERT, since the loop below indexes the log. Each connection is finished before the next
  // opens, so the log has the order of the cases.
  ASSERT_EQ(log.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(log[i], request(cases[i].first));
}

TEST(PaymentServerSim, ReadsARequestSentInPiecesUpToItsEtx) {
  PaymentServerSim server;
  server.setFallbackReply(ServerReply::whole("<Results ResultStatus=\"true\"/>"));
  int fd = connectTo(server.port());
  // The cut falls inside the attribute name, so the command can be found only once both pieces are
  // joined.
  sendAll(fd, "<Document Comm");
  ASSERT_FALSE(server.waitForRequests(1, 100));  // no 0x03 yet: not answered
  sendAll(fd, "and=\"LWVersion\" SubCommand=\"x\"/>\x03");
  Received got = readUntilClose(fd);
  ::close(fd);
  EXPECT_EQ(got.all(), "<Results ResultStatus=\"true\"/>");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(PaymentServerSim::commandOf(server.requests()[0]), "LWVersion");
}

TEST(PaymentServerSim, SplitsAReplyOverWritesWithAPause) {
  PaymentServerSim server;
  server.scriptReply(
      "CreditSale",
      ServerReply::split({"<Results ResultStatus=\"True\" ", "ResultMessage=\"OK\"/>"}, 400));
  int fd = connectTo(server.port());
  auto start = std::chrono::steady_clock::now();
  sendAll(fd, request("CreditSale"));
  Received got = readUntilClose(fd);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_TRUE(got.closed);
  ASSERT_EQ(got.reads.size(), 2u);  // 400 ms apart: two reads
  EXPECT_EQ(got.all(), "<Results ResultStatus=\"True\" ResultMessage=\"OK\"/>");
  // The clock starts before the request is sent, so the whole pause lies within the measured time.
  // There is no upper bound, which a busy machine could exceed.
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

TEST(PaymentServerSim, AnswersSlowly) {
  PaymentServerSim server;
  server.scriptReply("CreditSale", ServerReply::whole(approvedReply(), 300));
  int fd = connectTo(server.port());
  auto start = std::chrono::steady_clock::now();
  sendAll(fd, request("CreditSale"));
  Received got = readUntilClose(fd);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  ::close(fd);
  EXPECT_EQ(got.all(), approvedReply());
}

TEST(PaymentServerSim, StaysSilentOrClosesWithoutReplying) {
  PaymentServerSim server;
  server.scriptReply("Silent", ServerReply::silent());
  server.scriptReply("Closer", ServerReply::closeWithoutReply());
  int silent = connectTo(server.port());
  sendAll(silent, request("Silent"));
  // The short limit has to run out here: no byte and no close within 300 ms is what counts as
  // silent.
  Received none = readUntilClose(silent, 300);
  EXPECT_FALSE(none.closed);
  EXPECT_TRUE(none.reads.empty());
  // The silent connection is still open, so this one is answered only if the server serves
  // connections independently.
  int closer = connectTo(server.port());
  sendAll(closer, request("Closer"));
  Received closed = readUntilClose(closer);
  EXPECT_TRUE(closed.closed);
  EXPECT_TRUE(closed.reads.empty());
  ::close(closer);
  ::close(silent);  // the server ends the silent connection when it stops
  EXPECT_EQ(server.requests().size(), 2u);
}

// The client socket outlives the server, whose destructor runs at the end of the inner block and
// has to end the silent connection by itself.
TEST(PaymentServerSim, StopsWithASilentConnectionOpen) {
  int fd;
  {
    PaymentServerSim server;
    server.setFallbackReply(ServerReply::silent());
    fd = connectTo(server.port());
    sendAll(fd, request("CreditSale"));
    // Without this wait the server could be destroyed before it had read the request, and the
    // silent state would not be tested.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
  }
  EXPECT_TRUE(readUntilClose(fd).closed);
  ::close(fd);
}

TEST(PaymentServerSim, SendsALargeReplyWhole) {
  PaymentServerSim server;
  // More than 307200 bytes against a 65536-byte buffer take at least five reads, so the reply is
  // compared joined.
  std::string big = reportReply(std::string(300 * 1024, 'x'));
  server.scriptReply("Reports", ServerReply::whole(big));
  int fd = connectTo(server.port());
  sendAll(fd, request("Reports"));
  Received got = readUntilClose(fd);
  ::close(fd);
  EXPECT_EQ(got.all(), big);
}

TEST(PaymentServerSim, FindsTheCommandAttributeOnly) {
  // "SubCommand" ends in the same letters, so a plain search for Command= would find "a" first.
  EXPECT_EQ(PaymentServerSim::commandOf("<Document SubCommand=\"a\" Command=\"b\"/>"), "b");
  EXPECT_EQ(PaymentServerSim::commandOf("<Document/>"), "");
  // A value without its closing quote counts as no command.
  EXPECT_EQ(PaymentServerSim::commandOf("<Document Command=\"b"), "");
}

}  // namespace
}  // namespace sim
