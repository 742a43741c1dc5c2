// The local server link against the payment server simulator over loopback.
#include "paymentcontrol/exchange/vlx_socket.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "paymentcontrol/common/common.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/helpers.h"

namespace paymentcontrol {
namespace {

using sim::PaymentServerSim;
using sim::ServerReply;

const std::string kAmountSale =
    "<Document Command=\"CreditSale\" TransType=\"1\"><TransFields Amount=\"1.00\"/></Document>";

struct LinkTest : ::testing::Test {
  PaymentServerSim server;
  TVlxSocket link;
  void SetUp() override { link.port = server.port(); }
};

TEST_F(LinkTest, SendsTheRequestWholeWithOneEtxAndReadsTheReply) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), sim::approvedReply());
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::Replied);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], kAmountSale + "\x03");
}

TEST_F(LinkTest, ConvertsBothWaysThroughTheAnsiCodePage) {
  // "é" is 0xE9 in the code page; a character outside it goes as "?".
  server.scriptReply("CreditSale", ServerReply::whole("<Results ResultMessage=\"Caf\xE9\"/>"));
  std::string request =
      "<Document Command=\"CreditSale\" Name=\"Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\"/>";
  EXPECT_EQ(link.getRequest(request, 5000), "<Results ResultMessage=\"Caf\xC3\xA9\"/>");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], "<Document Command=\"CreditSale\" Name=\"Caf\xE9 \x80 ?\"/>\x03");
}

TEST_F(LinkTest, ReadsEveryByteUntilTheServerCloses) {
  const std::string big = sim::reportReply(std::string(300 * 1024, 'r'));
  const struct {
    const char* name;
    ServerReply reply;
    std::string expected;
  } cases[] = {
      {"split 400 ms apart",
       ServerReply::split({"<Results ResultStatus=\"True\" ", "ResultMessage=\"APPROVED\"/>"}, 400),
       "<Results ResultStatus=\"True\" ResultMessage=\"APPROVED\"/>"},
      {"three parts", ServerReply::split({"<Res", "ults/", ">"}, 100), "<Results/>"},
      {"300 KB", ServerReply::whole(big), big},
      {"late", ServerReply::whole(sim::declinedReply(), 500), sim::declinedReply()},
  };
  for (const auto& c : cases) {
    server.scriptReply("CreditSale", c.reply);
    EXPECT_EQ(link.getRequest(kAmountSale, 10000), c.expected) << c.name;
    EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::Replied) << c.name;
  }
}

TEST_F(LinkTest, ASilentServerTimesOutWithinTheLimitAndTheOutcomeIsUnknown) {
  server.scriptReply("CreditSale", ServerReply::silent());
  auto start = std::chrono::steady_clock::now();
  std::string reply = link.getRequest(kAmountSale, 600);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(reply, LocalErrorReply(kExchangeTimedOut));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::TimedOut);
  EXPECT_GE(elapsed, std::chrono::milliseconds(600));
  EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
  EXPECT_NE(reply.find("outcome of the transaction is unknown"), std::string::npos);
  EXPECT_EQ(reply.find("eclined"), std::string::npos);
}

TEST_F(LinkTest, AServerThatClosesWithoutAReplyLeavesTheOutcomeUnknown) {
  server.scriptReply("CreditSale", ServerReply::closeWithoutReply());
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), LocalErrorReply(kClosedWithoutReply));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ClosedWithoutReply);
}

// A server that writes part of its reply and then closes normally: the bytes end as a whole
// reply's do, and only their form shows that the reply is not all there. The cashier must not
// take it for a decline and run the sale again.
TEST_F(LinkTest, AReplyThatIsNotOneDocumentLeavesTheOutcomeUnknown) {
  const struct {
    const char* name;
    ServerReply reply;
  } cases[] = {
      {"cut short", ServerReply::whole("<Results ResultStatus=\"True\" ResultMessage=\"APPR")},
      {"cut inside a child",
       ServerReply::whole("<Results ResultStatus=\"True\"><Receipt StoreName=\"A\"/>")},
      {"cut in two writes", ServerReply::split({"<Results ResultStatus=\"True\" ", "Result"}, 100)},
      {"two documents", ServerReply::whole("<Results/><Results/>")},
      {"no document", ServerReply::whole("APPROVED")},
      {"blanks only", ServerReply::whole("  \r\n")},
  };
  for (const auto& c : cases) {
    server.scriptReply("CreditSale", c.reply);
    const std::string reply = link.getRequest(kAmountSale, 5000);
    EXPECT_EQ(reply, LocalErrorReply(kReplyNotADocument)) << c.name;
    EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ReplyNotADocument) << c.name;
    EXPECT_NE(reply.find("check its status before you retry"), std::string::npos) << c.name;
  }
}

TEST_F(LinkTest, AReplyOverTheSizeLimitIsRefused) {
  link.maxReplyBytes = 1000;
  server.scriptReply("CreditSale", ServerReply::whole(sim::reportReply(std::string(2000, 'r'))));
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), LocalErrorReply(kReplyTooLarge));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ReplyTooLarge);
  const std::string exactly = "<R a=\"" + std::string(991, 'r') + "\"/>";
  ASSERT_EQ(exactly.size(), 1000u);
  server.scriptReply("CreditSale", ServerReply::whole(exactly));
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), exactly);  // exactly the limit passes
}

TEST_F(LinkTest, AListenerThatFailsTheCheckGetsNoByte) {
  int checkedFd = -1;
  link.listenerCheck = [&](int fd) {
    checkedFd = fd;
    return std::string("The program listening on the port is not the local payment server");
  };
  EXPECT_EQ(link.getRequest(kAmountSale, 5000),
            LocalErrorReply("The program listening on the port is not the local payment server"));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::ListenerRejected);
  EXPECT_GE(checkedFd, 0);
  ASSERT_TRUE(server.waitForRequests(1, 5000));  // the server saw the connection close
  EXPECT_EQ(server.requests()[0], "");
}

TEST(VlxSocket, ARefusedConnectionSaysTheServerIsNotRunning) {
  const uint16_t freePort = testing_support::freeLoopbackPort();
  TVlxSocket link;
  link.port = freePort;
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), LocalErrorReply(kServerNotRunning));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::Refused);
}

TEST(VlxSocket, APortOutOfRangeIsNotDialled) {
  for (int port : {0, -1, 65536}) {
    TVlxSocket link;
    link.port = port;
    EXPECT_EQ(link.getRequest(kAmountSale, 1000), LocalErrorReply(kBadServerPort)) << port;
  }
}

TEST_F(LinkTest, TheHostsEventsRunWhileItWaits) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply(), 400));
  bool timerRan = false;
  QTimer::singleShot(50, [&] { timerRan = true; });
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), sim::approvedReply());
  EXPECT_TRUE(timerRan);
}

// whenSent runs once per exchange: after the whole request is with the server and before the
// reply is read; before the first wait that runs the host's events; at the end of an exchange
// that sent nothing.
TEST_F(LinkTest, WhenSentRunsOnceAsTheRequestGoesOutOrBeforeAnythingElse) {
  const uint16_t freePort = testing_support::freeLoopbackPort();
  const struct {
    const char* name;
    std::optional<ServerReply> reply;  // what the server is told to answer
    bool refused;                      // by the listener check
    bool noServer;
    bool sent;   // the request is with the server when whenSent runs
    bool waits;  // the host's events run after it
  } cases[] = {
      {"replied at once", ServerReply::whole(sim::approvedReply()), false, false, true, false},
      {"replied late", ServerReply::whole(sim::approvedReply(), 300), false, false, true, true},
      {"refused listener", std::nullopt, true, false, false, false},
      {"no server", std::nullopt, false, true, false, false},
      {"silent", ServerReply::silent(), false, false, true, true},
  };
  for (const auto& c : cases) {
    TVlxSocket socket;
    socket.port = c.noServer ? freePort : server.port();
    if (c.reply) server.scriptReply("CreditSale", *c.reply);
    if (c.refused) socket.listenerCheck = [](int) { return std::string("refused"); };
    const std::size_t before = server.requests().size();
    std::string events;  // "s": whenSent ran, "w": a wait ran the host's events
    bool withServer = false, returned = false;
    socket.whenSent = [&] {
      events += 's';
      EXPECT_FALSE(returned) << c.name;
      // A request sent before this call reaches the server's reader within moments (after the
      // empty one of a refused connection, which may come late).
      for (int tries = 0; c.sent && !withServer && tries < 500; ++tries) {
        const std::vector<std::string> got = server.requestsFrom(before);
        withServer = std::find(got.begin(), got.end(), kAmountSale + "\x03") != got.end();
        if (!withServer) server.waitForRequests(before + got.size() + 1, 10);
      }
    };
    socket.whileWaiting = [&] {
      if (events.empty() || events.back() != 'w') events += 'w';
    };
    const std::string reply = socket.getRequest(kAmountSale, 700);
    returned = true;
    EXPECT_EQ(events.substr(0, 1), "s") << c.name << ": " << events;
    EXPECT_EQ(std::count(events.begin(), events.end(), 's'), 1) << c.name;
    if (c.waits) {
      EXPECT_EQ(events.substr(0, 2), "sw") << c.name;
    }
    EXPECT_EQ(withServer, c.sent) << c.name;
    EXPECT_EQ(reply == sim::approvedReply(), c.reply && c.reply->kind == ServerReply::Kind::Reply)
        << c.name;
    EXPECT_FALSE(socket.whenSent) << c.name;
  }
}

// A connection made ahead is taken by the server before the request exists, and the exchange
// then sends on it: one connection, one request.
TEST_F(LinkTest, TheExchangeGoesOnWithTheConnectionMadeAhead) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  link.connectAhead();
  for (int tries = 0; server.connections() < 1 && tries < 500; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.connections(), 1u);
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), sim::approvedReply());
  EXPECT_EQ(server.connections(), 1u);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], kAmountSale + "\x03");
}

// A connection made ahead to another port, or dropped, carries no byte; the exchange connects
// where it is told.
TEST_F(LinkTest, AConnectionAheadToAnotherPortOrDroppedCarriesNoByte) {
  for (const bool dropped : {false, true}) {
    PaymentServerSim other;
    other.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
    const std::size_t before = server.requests().size();
    link.port = server.port();
    link.connectAhead();
    if (dropped) {
      link.dropConnectionAhead();
    } else {
      link.port = other.port();
      EXPECT_EQ(link.getRequest(kAmountSale, 5000), sim::approvedReply());
      EXPECT_EQ(other.requests(), std::vector<std::string>{kAmountSale + "\x03"});
    }
    ASSERT_TRUE(server.waitForRequests(before + 1, 5000)) << dropped;
    EXPECT_EQ(server.requestsFrom(before), std::vector<std::string>{""}) << dropped;
  }
}

// Made ahead while nobody listened: the exchange says the server is not running; dropped, and
// the server listening since, the exchange connects anew.
TEST(VlxSocket, AConnectionAheadThatWasRefusedIsReportedOrMadeAnewOnceDropped) {
  const uint16_t freePort = testing_support::freeLoopbackPort();
  TVlxSocket link;
  link.port = freePort;
  link.connectAhead();
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), LocalErrorReply(kServerNotRunning));
  EXPECT_EQ(link.lastOutcome(), ExchangeOutcome::Refused);

  link.connectAhead();
  link.dropConnectionAhead();
  PaymentServerSim started(freePort);
  started.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  EXPECT_EQ(link.getRequest(kAmountSale, 5000), sim::approvedReply());
  EXPECT_EQ(started.requests(), std::vector<std::string>{kAmountSale + "\x03"});
}

TEST(VlxSocket, TheErrorReplyEscapesItsMessage) {
  EXPECT_EQ(LocalErrorReply("a \"b\" <c> & d"),
            "<Results ResultStatus=\"false\" ResultMessage=\"a &quot;b&quot; &lt;c> &amp; d\"/>");
}

TEST(SessionNumber, IsTheLoginSessionWhenItIsASmallDecimal) {
  const char* saved = std::getenv("XDG_SESSION_ID");
  std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::pair<const char*, int> cases[] = {{"3", 3},  {"42", 42}, {"9999", 9999}, {"10000", 0},
                                               {"c2", 0}, {"", 0},    {"-1", 0},      {"1 ", 0}};
  for (const auto& [value, expected] : cases) {
    setenv("XDG_SESSION_ID", value, 1);
    EXPECT_EQ(SessionNumber(), expected) << value;
  }
  unsetenv("XDG_SESSION_ID");
  EXPECT_EQ(SessionNumber(), 0);
  if (keep) setenv("XDG_SESSION_ID", keep->c_str(), 1);
}

}  // namespace
}  // namespace paymentcontrol
