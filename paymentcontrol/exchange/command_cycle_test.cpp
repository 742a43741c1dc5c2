// The command cycle of a real control, through its proxy, against the payment server simulator.
#include "paymentcontrol/exchange/command_cycle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "paymentcontrol/exchange/proxy.h"
#include "sim/payment_server_sim.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;

struct CycleTest : ::testing::Test {
  PaymentServerSim server;
  ComPtr<TLinkwell> lw;
  void SetUp() override {
    unsetenv("XDG_SESSION_ID");
    SetLocalServerStart([](TProxy&) { return true; });  // the server runs inside the test
    SetLinkwellParts(ExchangeLinkwellParts());
    lw = makeObject<TLinkwell>();
    lw->Communication().put_LWPort(server.port());
  }
  void TearDown() override {
    SetLinkwellParts({});
    SetLocalServerStart({});
  }
  std::string Message() {
    std::string m;
    lw->Results().get_ResultMessage(&m);
    return m;
  }
};

TEST_F(CycleTest, AnApprovalFillsTheResultsAndClearsTheCardData) {
  lw->Trans().put_AccountData("4111111111111111");
  lw->Trans().put_AmountTotal(12.5);
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  bool ok = false;
  ASSERT_EQ(lw->CreditSale(&ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Message(), "APPROVED");
  std::string id;
  lw->Results().get_UniqueTransID(&id);
  EXPECT_EQ(id, "SIM000001");
  std::string account;
  lw->Trans().get_AccountData(&account);
  EXPECT_EQ(account, "");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(PaymentServerSim::commandOf(server.requests()[0]), "CreditSale");
}

TEST_F(CycleTest, DeclinesTimeOutsAndAMissingServerAreToldApart) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::declinedReply("DECLINED")));
  bool ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), "DECLINED");

  ComPtr<IProxy> proxy;
  lw->get_Proxy(&proxy);
  ImplOf<TProxy>(proxy)->SetExchangeTimeoutMs(400);
  server.scriptReply("CreditSale", ServerReply::silent());
  ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), kExchangeTimedOut);

  lw->Communication().put_LWPort([] {
    PaymentServerSim gone;
    return gone.port();
  }());
  ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), kServerNotRunning);
}

TEST_F(CycleTest, SetupTakesItsSuccessFromTheReplysStatus) {
  server.scriptReply("Setup", ServerReply::whole(sim::setupReply(true)));
  server.scriptReply("Setup", ServerReply::whole(sim::setupReply(false)));
  server.scriptReply("Setup", ServerReply::closeWithoutReply());
  std::string out;
  ASSERT_EQ(lw->Setup("<Document><Params A=\"1\"/></Document>", &out), S_OK);
  EXPECT_EQ(out, sim::setupReply(true));
  EXPECT_TRUE(lw->Results().Status());
  lw->Setup("<Devices/>", &out);
  EXPECT_EQ(out, "<Devices/>");
  EXPECT_FALSE(lw->Results().Status());
  EXPECT_EQ(Message(), "Setup refused");
  lw->Setup("", &out);
  EXPECT_FALSE(lw->Results().Status());
  EXPECT_EQ(Message(), kClosedWithoutReply);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].find("<Params A=\"1\""), std::string::npos);
  EXPECT_NE(requests[1].find("<Devices"), std::string::npos);
}

TEST_F(CycleTest, VersionReadsTheServersVersion) {
  server.scriptReply("LWVersion", ServerReply::whole("<Results LWVersion=\"3.1.0.7\"/>"));
  std::string version;
  ASSERT_EQ(lw->get_Version(&version), S_OK);
  EXPECT_EQ(version, "3.1.0.7");
}

}  // namespace
}  // namespace paymentcontrol
