// The command cycle of a real control, through its proxy, against the payment server simulator.
#include "paymentcontrol/exchange/command_cycle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "paymentcontrol/exchange/proxy.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/helpers.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;

// Puts a fresh control and its own simulator behind each test, joined by the real cycle and proxy,
// so only the server end is simulated. The simulator's port is handed to the control last, once
// the parts are installed and the control exists.
struct CycleTest : ::testing::Test {
  PaymentServerSim server;
  ComPtr<TLinkwell> lw;
  void SetUp() override {
    // With no session id the session number is 0 and the port used is the base port, so the
    // control connects to exactly the port the simulator listens on.
    unsetenv("XDG_SESSION_ID");
    SetLocalServerStart([](TProxy&) { return true; });  // the server runs inside the test
    SetLinkwellParts(ExchangeLinkwellParts());
    lw = makeObject<TLinkwell>();
    lw->Communication().put_LWPort(server.port());
  }
  // The parts and the start function are set through free functions, not on the control, so they
  // are reset here to keep them from reaching later tests.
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

// The account number must be gone after a success too, not just after a failure, and one sale must
// make exactly one request.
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

// Runs three failures in a row on one control, so each message must also replace the one before
// it. ok is set to true before every sale, which proves that the false comes from the call.
TEST_F(CycleTest, DeclinesTimeOutsAndAMissingServerAreToldApart) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::declinedReply("DECLINED")));
  bool ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), "DECLINED");

  ComPtr<IProxy> proxy;
  lw->get_Proxy(&proxy);
  // Shortens the wait to 400 ms on the control's own proxy, so the silent server is given up on
  // quickly.
  ImplOf<TProxy>(proxy)->SetExchangeTimeoutMs(400);
  server.scriptReply("CreditSale", ServerReply::silent());
  ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), kExchangeTimedOut);

  // Nothing listens on a free port, so this sale fails at connecting, not at waiting. The
  // fixture's start function still reports true, and the message must nevertheless say that the
  // server is not running.
  lw->Communication().put_LWPort(testing_support::freeLoopbackPort());
  ok = true;
  lw->CreditSale(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Message(), kServerNotRunning);
}

// The three replies are used up in the order they are scripted, one for each Setup call below. An
// accepted setup returns the server's document, while a refused one returns the caller's text.
TEST_F(CycleTest, SetupTakesItsSuccessFromTheReplysStatus) {
  server.scriptReply("Setup", ServerReply::whole(sim::setupReply(true)));
  server.scriptReply("Setup", ServerReply::whole(sim::setupReply(false)));
  server.scriptReply("Setup", ServerReply::closeWithoutReply());
  std::string out;
  ASSERT_EQ(lw->Setup("<Document><Params A=\"1\"/></Document>", &out), S_OK);
  EXPECT_EQ(out, sim::setupReply(true));
  EXPECT_TRUE(lw->Results().Status());
  // The request wraps this in a Document, but the refusal must hand back the bare <Devices/> that
  // was passed in.
  lw->Setup("<Devices/>", &out);
  EXPECT_EQ(out, "<Devices/>");
  EXPECT_FALSE(lw->Results().Status());
  EXPECT_EQ(Message(), "Setup refused");
  // Blank params still cause an exchange, with an empty Document, which is why three requests are
  // counted below. The dropped connection must leave its own message, not the "Setup refused" of
  // the call before.
  lw->Setup("", &out);
  EXPECT_FALSE(lw->Results().Status());
  EXPECT_EQ(Message(), kClosedWithoutReply);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].find("<Params A=\"1\""), std::string::npos);
  EXPECT_NE(requests[1].find("<Devices"), std::string::npos);
}

// The version is an attribute of the reply's root element, whatever that element is called; here
// it is Results.
TEST_F(CycleTest, VersionReadsTheServersVersion) {
  server.scriptReply("LWVersion", ServerReply::whole("<Results LWVersion=\"3.1.0.7\"/>"));
  std::string version;
  ASSERT_EQ(lw->get_Version(&version), S_OK);
  EXPECT_EQ(version, "3.1.0.7");
}

// The bytes a CreditSale puts on the wire: the setup document's element with its own
// attributes, then Command; Params and Devices as loaded; TransFields in its fixed attribute
// order, the report fields' name and format in their places, the form's attributes and the
// customer references last; then FSATransFields and FormFields; one 0x03 at the very end.
TEST_F(CycleTest, ACreditSalePutsTheGoldenDocumentOnTheWire) {
  const std::string port = std::to_string(server.port());
  bool ok = false;
  // The setup names the simulator's port so that the sale still reaches it once the setup is
  // loaded; the same number reappears in the expected Params.
  ASSERT_EQ(lw->LoadSetup("<Document Store=\"7\"><Params LwPort=\"" + port +
                              "\"/><Devices><Device Name=\"Pad\"/></Devices></Document>",
                          &ok),
            S_OK);
  ASSERT_TRUE(ok);
  TTransFields& t = lw->Trans();
  t.put_AccountData("4111111111111111");  // not sent for a card sale without encrypted swipe
  // Amounts are written without padding: 12.5 stays "12.5", and amounts left unset go out as "0".
  t.put_AmountTotal(12.5);
  t.put_AmountTip(1.25);
  t.put_Cashier("Till 2");
  t.put_CVVNumber("123");
  t.put_ReportName("own");  // the report fields' name is sent, and the cycle cleared them
  // The ampersand checks escaping: it must arrive as &amp; in both TransFields and FormFields,
  // since the form's values are written in both places.
  lw->Form().put_Title("Confirm & sign");
  lw->Form().put_Result(2);
  lw->CustomerObject().put_CustomerRef("C9");
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  ASSERT_EQ(lw->CreditSale(&ok), S_OK);
  EXPECT_TRUE(ok);
  // No security field is set in this test, so each flag is expected as False. The element sits
  // inside TransFields, before its closing tag.
  const std::string security =
      R"(<SecurityFields PreventOneTimeTransaction="False" PreventAddAccount="False" PreventDeleteAccount="False" )"
      R"(PreventChangeExpDate="False" PreventSetDefault="False" PreventChangeName="False" PreventTestAVS="False" )"
      R"(PreventUseChecks="False" PreventSchedulePayments="False"/>)";
  const std::string expected =
      R"(<Document Store="7" ProxyVersion="ocx 2.1 build 0.0 Secure Mode" Command="CreditSale">)"
      R"(<Params LwPort=")" +
      port +
      R"(" UserPath="C:\Tollbrook\LWServer"/><Devices><Device Name="Pad"/></Devices>)"
      R"(<TransFields ACHFormat="" ACHType="" AmountFee="0" AmountTip="1.25" AmountTotal="12.5" ApprovalNumber="" )"
      R"(BillingName="" BillingStreetAddress="" BillingZip="" CashBack="0" Cashier="Till 2" CheckNumber="" )"
      R"(CVVNumber="123" Level2CustomerCode="" Level2OrderNumber="" Level2Tax="0" PinpadBlock="" )"
      R"(TransactionReference="" UniqueTransRef="" Text="" FileName="" ReportName="" Format="" )"
      R"(SignatureReduction="0" FromDate="" ToDate="" Title="Confirm &amp; sign" Message="" Button1Text="" )"
      R"(Button2Text="" Button3Text="" Button4Text="" Result="2" CustomerRef="C9" PaymentID="">)" +
      security +
      R"(</TransFields><FSATransFields HealthCareAmount="0" RxAmount="0" ClinicalAmount="0" DentalAmount="0" )"
      R"(VisionAmount="0" CopayAmount="0"/><FormFields Title="Confirm &amp; sign" Message="" Button1Text="" )"
      R"(Button2Text="" Button3Text="" Button4Text="" Result="2"/></Document>)"
      "\x03";
  // Loading the setup must not contact the server, so the sale is the only request. The comparison
  // that follows is of the full text, so a change in attribute order or spacing fails it as well.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], expected);
}

// Covers an approval, a decline, a dropped connection and a reply that cannot be parsed, so the
// clearing is checked on both the normal and the exception path of the cycle.
TEST_F(CycleTest, SensitiveFieldsAreClearedAfterEveryCommandThatCarriedThem) {
  const struct {
    const char* operation;
    HRESULT (TLinkwell::*run)(bool*);
    sim::ServerReply reply;
  } cases[] = {
      {"CreditSaveCard", &TLinkwell::CreditSaveCard, ServerReply::whole(sim::approvedReply())},
      {"CreditSaveCard", &TLinkwell::CreditSaveCard, ServerReply::whole(sim::declinedReply())},
      {"CreditSaveCard", &TLinkwell::CreditSaveCard, ServerReply::closeWithoutReply()},
      {"CreditSale", &TLinkwell::CreditSale, ServerReply::whole("<Results")},  // not well-formed
  };
  for (const auto& c : cases) {
    // One control serves all the cases, so every field is filled again each round; otherwise a
    // later case would pass on values that an earlier one had cleared.
    TTransFields& t = lw->Trans();
    t.put_AccountData("4111111111111111");
    t.put_AccountExpirationDate("1230");
    t.put_CVVNumber("123");
    t.put_BillingZip("12345");
    t.put_PinpadBlock("PINBLOCK");
    lw->FSA().put_RxAmount(3);
    lw->CustomerObject().put_PaymentID("P1");
    server.scriptReply(c.operation, c.reply);
    bool ok = false;
    // The call returns S_OK even when the command fails; the failure shows in ok and in the
    // results.
    ASSERT_EQ((lw.get()->*c.run)(&ok), S_OK);
    std::string account, expiry, cvv, zip, block, payment;
    t.get_AccountData(&account);
    t.get_AccountExpirationDate(&expiry);
    t.get_CVVNumber(&cvv);
    t.get_BillingZip(&zip);
    t.get_PinpadBlock(&block);
    lw->CustomerObject().get_PaymentID(&payment);
    // Starts at -1 so that the 0 expected below must come from the getter.
    double rx = -1;
    lw->FSA().get_RxAmount(&rx);
    // The joined text is empty only if all six fields are, and the operation's name tells which
    // case failed.
    EXPECT_EQ(account + expiry + cvv + zip + block + payment, "") << c.operation;
    EXPECT_EQ(rx, 0) << c.operation;
  }
  // All four commands reached the server, the one with the dropped connection included, so no case
  // passes merely because nothing was sent.
  ASSERT_EQ(server.requests().size(), 4u);
  EXPECT_EQ(PaymentServerSim::commandOf(server.requests()[0]), "CreditSaveCard");
}

}  // namespace
}  // namespace paymentcontrol
