// The proxy inside a real control, against the payment server simulator over loopback.
#include "paymentcontrol/exchange/proxy.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/payment_server_sim.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;

struct ProxyTest : ::testing::Test {
  PaymentServerSim server;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy;
  void SetUp() override {
    unsetenv("XDG_SESSION_ID");  // session 0: the port is the base port
    SetLocalServerStart([](TProxy&) { return true; });  // the server runs inside the test
    proxy = makeObject<TProxy>(lw->Link());
    ASSERT_EQ(lw->put_Proxy(proxy.get()), S_OK);
    lw->Communication().put_LWPort(server.port());
    proxy->SetExchangeTimeoutMs(10000);
  }
  void TearDown() override { SetLocalServerStart({}); }
  std::string Send(const std::string& command, bool loadSetup = true) {
    std::string reply;
    EXPECT_EQ(proxy->SendCommand(command, loadSetup, &reply), S_OK);
    return reply;
  }
};

TEST_F(ProxyTest, ASaleGoesOutAsTheRequestDocumentWithOneEtx) {
  bool ok = false;
  ASSERT_EQ(proxy->LoadSetup("<Document Store=\"7\"><Params LWPort=\"1400\"/></Document>", &ok), S_OK);
  ASSERT_TRUE(ok);
  lw->Trans().put_AmountTotal(12.5);
  ASSERT_EQ(proxy->FSATransFieldsToXML("CreditSale"), S_OK);
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  EXPECT_EQ(Send("CreditSale", false), sim::approvedReply());
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string sent = server.requests()[0];
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x03'), 1);
  EXPECT_EQ(sent.back(), '\x03');
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(sent.substr(0, sent.size() - 1).c_str()));
  pugi::xml_node document = doc.document_element();
  EXPECT_STREQ(document.name(), "Document");
  EXPECT_STREQ(document.attribute("Store").value(), "7");
  EXPECT_STREQ(document.attribute("Command").value(), "CreditSale");
  EXPECT_EQ(std::string(document.attribute("ProxyVersion").value()), "ocx " + TLinkwell::ProxyVersionText());
  EXPECT_TRUE(document.child("Params"));
  EXPECT_TRUE(document.child("TransFields"));
  EXPECT_EQ(proxy->RequestText(), "");  // reset after the exchange
}

TEST_F(ProxyTest, ACommandDuringAnExchangeIsAnsweredBusyWhileTheFirstCompletes) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply(), 500));
  std::string nested;
  bool busySeen = false;
  QTimer::singleShot(100, [&] {
    busySeen = proxy->IsBusy();
    proxy->SendCommand("CreditSale", true, &nested);
  });
  EXPECT_EQ(Send("CreditSale"), sim::approvedReply());
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(nested, LocalErrorReply(kBusy));
  EXPECT_EQ(server.requests().size(), 1u);  // the refused one sent nothing
  EXPECT_FALSE(proxy->IsBusy());
}

TEST_F(ProxyTest, TheConnectionTestAsksForTheVersionWithABareDocument) {
  bool ok = false;
  proxy->LoadSetup("<Document><Params Password=\"p\"/></Document>", &ok);
  server.scriptReply("LWVersion", ServerReply::whole("<Results Version=\"1.2.3.4\"/>"));
  EXPECT_EQ(Send("JustConnect", false), "<Results Version=\"1.2.3.4\"/>");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "<Document Command=\"LWVersion\" ProxyVersion=\"ocx " + TLinkwell::ProxyVersionText() + "\"/>\x03");
}

TEST_F(ProxyTest, FailuresOfTheExchangeComeBackAsResults) {
  server.scriptReply("CreditSale", ServerReply::silent());
  proxy->SetExchangeTimeoutMs(400);
  EXPECT_EQ(Send("CreditSale"), LocalErrorReply(kExchangeTimedOut));
  EXPECT_FALSE(proxy->IsBusy());
}

TEST_F(ProxyTest, LoadSetupFindsTheDocumentElementAndStampsTheVersion) {
  bool ok = false;
  proxy->LoadSetup("<Outer><Document A=\"1\"/></Outer>", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(proxy->SetupText(), "<Outer><Document A=\"1\" ProxyVersion=\"ocx " + TLinkwell::ProxyVersionText() + "\"/></Outer>");
  proxy->LoadSetup("<Params/>", &ok);
  EXPECT_FALSE(ok);
  proxy->LoadSetup("<Document", &ok);
  EXPECT_FALSE(ok);
}

TEST_F(ProxyTest, LoadDevicesReplacesTheDevicesElementEveryTime) {
  bool ok = false;
  proxy->LoadSetup("<Document><Params/></Document>", &ok);
  const std::string v = TLinkwell::ProxyVersionText();
  const struct {
    std::string given;
    bool ok;
    std::string devices;  // what the setup holds after Params
  } cases[] = {
      {"<Devices><Pad Port=\"1\"/></Devices>", true, "<Devices><Pad Port=\"1\"/></Devices>"},
      {"<Devices/>", true, "<Devices/>"},
      {"<Devices/>", true, "<Devices/>"},
      {"<X><Y><Devices N=\"2\"/></Y></X>", true, "<Devices N=\"2\"/>"},
      {"<X/>", false, "<Devices N=\"2\"/>"},
      {"<Devices>", false, "<Devices N=\"2\"/>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxy->LoadDevices(c.given, &ok), S_OK);
    EXPECT_EQ(ok, c.ok) << c.given;
    EXPECT_EQ(proxy->SetupText(), "<Document ProxyVersion=\"ocx " + v + "\"><Params/>" + c.devices + "</Document>") << c.given;
  }
}

TEST_F(ProxyTest, AnEmptySetDocRequestResetsTheRequestAndKeepsTheSetup) {
  bool ok = false;
  proxy->LoadSetup("<Document><Params LWPort=\"1\"/></Document>", &ok);
  proxy->SetDocRequest("<Document Command=\"x\"/>");
  EXPECT_EQ(proxy->RequestText(), "<Document Command=\"x\"/>");
  const std::string setup = proxy->SetupText();
  proxy->SetDocRequest("");
  EXPECT_EQ(proxy->RequestText(), "");
  EXPECT_EQ(proxy->SetupText(), setup);
}

TEST_F(ProxyTest, SetFieldWritesOnParamsOnly) {
  bool ok = false;
  proxy->setField("A", platform::com::Variant(std::string("1")));
  EXPECT_EQ(proxy->SetupText(), "<Document/>");
  proxy->LoadSetup("<Document><Params/></Document>", &ok);
  proxy->setField("LWPort", platform::com::Variant(std::string("1500")));
  EXPECT_NE(proxy->SetupText().find("<Params LWPort=\"1500\"/>"), std::string::npos);
}

TEST(ProxyLocation, TheLWPortLineIsReplacedAndTheRestKept) {
  const auto path = std::filesystem::temp_directory_path() / ("proxy_location_" + std::to_string(getpid()) + ".txt");
  const struct {
    std::string before, after;
  } cases[] = {
      {"Host: a\r\nLWPort: 1\r\nUser: \xE9t\xE9\r\n", "Host: a\r\nLWPort: 1500\r\nUser: \xE9t\xE9\r\n"},
      {"\xEF\xBB\xBFHost: a\nold LWPort\nLWPort=2", "\xEF\xBB\xBFHost: a\r\nLWPort: 1500\r\nLWPort: 1500\r\n"},
      {"Host: a\r\n", "Host: a\r\nLWPort: 1500\r\n"},
      {"", "LWPort: 1500\r\n"},
  };
  for (const auto& c : cases) {
    { std::ofstream(path, std::ios::binary) << c.before; }
    EXPECT_TRUE(ReplaceLWPortLine(path.string(), "LWPort: 1500"));
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, c.after) << c.before;
  }
  std::filesystem::remove(path);
  EXPECT_TRUE(ReplaceLWPortLine(path.string(), "LWPort: 7"));  // a new file
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace paymentcontrol
