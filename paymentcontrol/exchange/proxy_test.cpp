// The proxy inside a real control, against the payment server simulator over loopback.
#include "paymentcontrol/exchange/proxy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "paymentcontrol/common/control_settings.h"
#include "platform/registry.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using sim::PaymentServerSim;
using sim::ServerReply;

// Checks the proxy from the outside: values go in through the control's objects, the setup and the
// request document, and the tests compare the document texts, the bytes the simulator received and
// the reply. The fixture joins one control, one proxy and one simulator by giving the control the
// simulator's port. Loading a setup changes that port, so a test that loads one and then sends
// must set the port again in between. The ProxyLocation tests need no control and run
// ReplaceLWPortLine on files in a temporary folder tree.
struct ProxyTest : ::testing::Test {
  testing_support::TempPrefix prefix;  // LoadSetup writes into the UserPath folder
  PaymentServerSim server;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy;
  void SetUp() override {
    unsetenv("XDG_SESSION_ID");                         // session 0: the port is the base port
    SetLocalServerStart([](TProxy&) { return true; });  // the server runs inside the test
    proxy = makeObject<TProxy>(lw->Link());
    ASSERT_EQ(lw->put_Proxy(proxy.get()), S_OK);
    lw->Communication().put_LWPort(server.port());
    proxy->SetExchangeTimeoutMs(10000);
  }
  void TearDown() override { SetLocalServerStart({}); }
  std::string Send(const std::string& command, bool loadSetup = true) {
    std::string reply;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_EQ(proxy->SendCommand(command, loadSetup, &reply), S_OK);
    return reply;
  }
};

TEST_F(ProxyTest, ASaleGoesOutAsTheRequestDocumentWithOneEtx) {
  bool ok = false;
  ASSERT_EQ(proxy->LoadSetup("<Document Store=\"7\"><Params LWPort=\"1400\"/></Document>", &ok),
            S_OK);
  ASSERT_TRUE(ok);
  lw->Communication().put_LWPort(server.port());  // the setup set the default base port
  lw->Trans().put_AmountTotal(12.5);
  // The request is built here, after the amount is set and before the send, which then passes
  // false for loadSetup.
  ASSERT_EQ(proxy->FSATransFieldsToXML("CreditSale"), S_OK);
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  EXPECT_EQ(Send("CreditSale", false), sim::approvedReply());
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string sent = server.requests()[0];
  // A count of one together with the check of the last byte proves that the terminator ends the
  // message and occurs nowhere inside it.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x03'), 1);
  EXPECT_EQ(sent.back(), '\x03');
  pugi::xml_document doc;
  // The ETX byte is not part of the XML, so it is cut off before parsing.
  ASSERT_TRUE(doc.load_string(sent.substr(0, sent.size() - 1).c_str()));
  pugi::xml_node document = doc.document_element();
  EXPECT_STREQ(document.name(), "Document");
  EXPECT_STREQ(document.attribute("Store").value(), "7");
  EXPECT_STREQ(document.attribute("Command").value(), "CreditSale");
  EXPECT_EQ(std::string(document.attribute("ProxyVersion").value()),
            "ocx " + TLinkwell::ProxyVersionText());
  EXPECT_TRUE(document.child("Params"));
  EXPECT_TRUE(document.child("TransFields"));
  EXPECT_EQ(proxy->RequestText(), "");  // reset after the exchange
}

TEST_F(ProxyTest, TheRequestFieldsTakeTheReportAndFormValuesAndTheAccountDataWhenDue) {
  lw->Trans().put_AccountData("6006491234567890");
  lw->Trans().put_AccountExpirationDate("1230");
  lw->Trans().put_ReportName("own");
  lw->Reports().put_ReportName("Daily");
  lw->Reports().put_Format("CSV");
  lw->Form().put_Button4Text("Later");
  lw->Form().put_Result(-1);
  // Account data is due when the name contains "Gift" or the swipe is encrypted. "Void Gift" shows
  // that the word need not come first, CreditSale appears with both swipe settings to isolate that
  // flag, and an empty name gets no account data.
  const struct {
    const char* trans;
    bool encryptedSwipe;
    bool accountFirst;
  } cases[] = {{"CreditSale", false, false},
               {"GiftRedeem", false, true},
               {"Void Gift", false, true},
               {"CreditSale", true, true},
               {"", false, false}};
  for (const auto& c : cases) {
    lw->Config().SetEncryptedSwipe(c.encryptedSwipe);
    ASSERT_EQ(proxy->TransFieldsToXml(c.trans), S_OK);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(proxy->RequestText().c_str()));
    // One proxy serves all cases and child() takes the first match, so an element left over from
    // the case before would be caught: GiftRedeem would still show the attributes of CreditSale.
    pugi::xml_node e = doc.document_element().child("TransFields");
    std::vector<std::string> names;
    for (pugi::xml_attribute a : e.attributes()) names.push_back(a.name());
    ASSERT_GE(names.size(), 10u) << c.trans;
    EXPECT_EQ(names.front() == "AccountData" && names[1] == "AccountExpirationDate", c.accountFirst)
        << c.trans;
    // pugixml accepts a repeated attribute when it parses, so a successful load does not show that
    // AccountData was written once; the count does.
    EXPECT_EQ(std::count(names.begin(), names.end(), "AccountData"), c.accountFirst ? 1 : 0)
        << c.trans;
    const std::vector<std::string> tail(names.end() - 14, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ReportName", "Format", "SignatureReduction",
                                              "FromDate", "ToDate", "Title", "Message",
                                              "Button1Text", "Button2Text", "Button3Text",
                                              "Button4Text", "Result", "CustomerRef", "PaymentID"}))
        << c.trans;
    // The transaction holds "own" under the same name, so reading "Daily" shows that the report's
    // value wins.
    EXPECT_STREQ(e.attribute("ReportName").value(), "Daily");
    EXPECT_STREQ(e.attribute("Format").value(), "CSV");
    EXPECT_STREQ(e.attribute("Button4Text").value(), "Later");
    EXPECT_STREQ(e.attribute("Result").value(), "-1");
  }
}

TEST_F(ProxyTest, ACommandDuringAnExchangeIsAnsweredBusyWhileTheFirstCompletes) {
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply(), 500));
  std::string nested;
  bool busySeen = false;
  // Nothing runs events before the Send below, so this fires during its wait, on the same thread.
  // The nested command therefore enters the proxy while the outer call is still on the stack, and
  // must be turned away at once instead of waiting for it.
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
  // The password gives the exact comparison below something to catch: if the setup were merged
  // into a connection test, Params would appear in the bytes sent.
  proxy->LoadSetup("<Document><Params Password=\"p\"/></Document>", &ok);
  lw->Communication().put_LWPort(server.port());
  // The reply is scripted under LWVersion because that is the command JustConnect puts on the
  // wire.
  server.scriptReply("LWVersion", ServerReply::whole("<Results Version=\"1.2.3.4\"/>"));
  EXPECT_EQ(Send("JustConnect", false), "<Results Version=\"1.2.3.4\"/>");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], "<Document Command=\"LWVersion\" ProxyVersion=\"ocx " +
                                      TLinkwell::ProxyVersionText() + "\"/>\x03");
}

TEST_F(ProxyTest, FailuresOfTheExchangeComeBackAsResults) {
  server.scriptReply("CreditSale", ServerReply::silent());
  proxy->SetExchangeTimeoutMs(400);
  EXPECT_EQ(Send("CreditSale"), LocalErrorReply(kExchangeTimedOut));
  // The busy state must end on the failure path too, or one timeout would make the proxy refuse
  // later commands.
  EXPECT_FALSE(proxy->IsBusy());
}

// The exchange's time limit is a setting of the installation (ExchangeTimeLimitSeconds).
TEST_F(ProxyTest, TheExchangeTimeLimitIsTheSetting) {
  // Written before the proxy is made, so the value is in place whenever the proxy comes to read
  // it.
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "ExchangeTimeLimitSeconds",
                           "1");
  auto own = makeObject<TProxy>(lw->Link());  // no limit of the test's own
  ASSERT_EQ(lw->put_Proxy(own.get()), S_OK);
  server.scriptReply("CreditSale", ServerReply::silent());
  QElapsedTimer clock;
  clock.start();
  std::string reply;
  ASSERT_EQ(own->SendCommand("CreditSale", true, &reply), S_OK);
  EXPECT_EQ(reply, LocalErrorReply(kExchangeTimedOut));
  // The lower bound is the setting of 1 second in milliseconds. The upper one equals the limit the
  // fixture gave its own proxy, so a wait that ignored the setting in favour of that limit would
  // fail.
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(ProxyTest, LoadSetupFindsTheDocumentElementAndStampsTheVersion) {
  bool ok = false;
  // The Document element is looked for below the root. The version is stamped on it, not on Outer,
  // and the elements around it are kept.
  proxy->LoadSetup("<Outer><Document A=\"1\"/></Outer>", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(proxy->SetupText(), "<Outer><Document A=\"1\" ProxyVersion=\"ocx " +
                                    TLinkwell::ProxyVersionText() + "\"/></Outer>");
  // Well-formed XML without a Document element is refused in the same way as the malformed text
  // after it: through the flag.
  proxy->LoadSetup("<Params/>", &ok);
  EXPECT_FALSE(ok);
  proxy->LoadSetup("<Document", &ok);
  EXPECT_FALSE(ok);
}

TEST_F(ProxyTest, LoadDevicesReplacesTheDevicesElementEveryTime) {
  bool ok = false;
  proxy->LoadSetup("<Document><Params/></Document>", &ok);
  const std::string v = TLinkwell::ProxyVersionText();
  // The cases build on one another, since they share one setup. The repeated "<Devices/>" shows
  // that an equal element is replaced and not added a second time. After N="2" is loaded, a text
  // without Devices and a malformed one both leave that element in place, so a refused load does
  // not lose the devices loaded before.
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
    // The configuration fields pushed their default folder while the setup loaded.
    EXPECT_EQ(proxy->SetupText(), "<Document ProxyVersion=\"ocx " + v +
                                      "\"><Params UserPath=\"C:\\Tollbrook\\LWServer\"/>" +
                                      c.devices + "</Document>")
        << c.given;
  }
}

TEST_F(ProxyTest, AnEmptySetDocRequestResetsTheRequestAndKeepsTheSetup) {
  bool ok = false;
  proxy->LoadSetup("<Document><Params LWPort=\"1\"/></Document>", &ok);
  proxy->SetDocRequest("<Document Command=\"x\"/>");
  // The request document is kept as given, whereas LoadSetup would have stamped ProxyVersion on
  // it.
  EXPECT_EQ(proxy->RequestText(), "<Document Command=\"x\"/>");
  const std::string setup = proxy->SetupText();
  // An empty text is a reset, not a parse error, and it must leave the setup alone because later
  // requests are built with it.
  proxy->SetDocRequest("");
  EXPECT_EQ(proxy->RequestText(), "");
  EXPECT_EQ(proxy->SetupText(), setup);
}

TEST_F(ProxyTest, SetFieldWritesOnParamsOnly) {
  bool ok = false;
  // No setup is loaded yet, so there is no Params element to hold the field; the call leaves the
  // bare document unchanged and does not create one.
  proxy->setField("A", platform::com::Variant(std::string("1")));
  EXPECT_EQ(proxy->SetupText(), "<Document/>");
  proxy->LoadSetup("<Document><Params/></Document>", &ok);
  proxy->setField("LWPort", platform::com::Variant(std::string("1500")));
  EXPECT_NE(
      proxy->SetupText().find("<Params UserPath=\"C:\\Tollbrook\\LWServer\" LWPort=\"1500\"/>"),
      std::string::npos);
}

constexpr const char* kProxyLocation = "C:\\Tollbrook\\ProxyLocation.txt";

TEST(ProxyLocation, TheLWPortLineIsReplacedAndTheRestKept) {
  testing_support::TempPrefix prefix;
  // The file is first made through the prefix because the ofstream below would not create a
  // missing folder.
  prefix.writeFile(kProxyLocation, "");
  const auto path = prefix.host(kProxyLocation);
  const struct {
    // The first case has bytes that are not valid UTF-8 and must survive, so the text cannot pass
    // through a UTF-8 conversion. The second shows three rules: the byte-order mark stays in
    // front, a line is replaced wherever "LWPort" stands in it (so two such lines give two new
    // ones), and LF or missing line ends become CRLF. With no matching line, the new one is
    // appended; an empty file gets just that line.
    std::string before, after;
  } cases[] = {
      {"Host: a\r\nLWPort: 1\r\nUser: \xE9t\xE9\r\n",
       "Host: a\r\nLWPort: 1500\r\nUser: \xE9t\xE9\r\n"},
      {"\xEF\xBB\xBFHost: a\nold LWPort\nLWPort=2",
       "\xEF\xBB\xBFHost: a\r\nLWPort: 1500\r\nLWPort: 1500\r\n"},
      {"Host: a\r\n", "Host: a\r\nLWPort: 1500\r\n"},
      {"", "LWPort: 1500\r\n"},
  };
  for (const auto& c : cases) {
    { std::ofstream(path, std::ios::binary) << c.before; }
    // The stream's own block has ended by now, so the bytes are flushed and the file is closed
    // before it is read.
    EXPECT_TRUE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
    EXPECT_EQ(prefix.readFile(kProxyLocation), c.after) << c.before;
  }
  std::filesystem::remove(path);
  EXPECT_TRUE(ReplaceLWPortLine(kProxyLocation, "LWPort: 7"));  // a new file
  EXPECT_EQ(prefix.readFile(kProxyLocation), "LWPort: 7\r\n");
}

// What is no small text file is left as it is, without a wait: a FIFO (whose reader would wait
// for a writer), a folder, a file larger than such a file ever is.
TEST(ProxyLocation, AnythingButASmallFileIsLeftAlone) {
  testing_support::TempPrefix prefix;
  prefix.writeFile(kProxyLocation, "");
  const auto path = prefix.host(kProxyLocation);
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
  // Still a FIFO, so the call did not put a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
  std::filesystem::remove(path);
  // The first line takes 11 bytes, which puts the file 11 bytes over the limit. It is a line that
  // would be replaced in a smaller file, so unchanged content shows that the size decided.
  const std::string big = "LWPort: 1\r\n" + std::string(kMaxProxyLocationBytes, 'x');
  prefix.writeFile(kProxyLocation, big);
  EXPECT_FALSE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
  EXPECT_EQ(prefix.readFile(kProxyLocation), big);
}

// UTF-16 text of ASCII and Latin-1 characters, in either byte order, with its byte-order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    // For 0x4E2D, hi is 0x4E and lo is 0x2D: big-endian gives 4E 2D, little-endian 2D 4E.
    // Appending single chars also keeps the zero high bytes of ASCII text, which a C string would
    // end at.
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

TEST(ProxyLocation, AUtf16FileStaysUtf16WithItsOtherLines) {
  testing_support::TempPrefix prefix;
  const struct {
    // The empty text still gives a file with a byte-order mark, and that mark alone must decide
    // the encoding of the new line. In the last case the little-endian bytes are 4C 57 50 6F, the
    // ASCII letters "LWPo", so a search over bytes could be misled.
    std::u16string before, after;
  } cases[] = {
      {u"Host: a\r\nLWPort: 1\r\nUser: \u00E9t\u00E9 \u4E2D\r\n",
       u"Host: a\r\nLWPort: 1500\r\nUser: \u00E9t\u00E9 \u4E2D\r\n"},
      {u"Host: a", u"Host: a\r\nLWPort: 1500\r\n"},
      {u"", u"LWPort: 1500\r\n"},
      // "LWPort" must be whole code units: a line whose bytes only look like it stays.
      {u"\u574C\u6F50", u"\u574C\u6F50\r\nLWPort: 1500\r\n"},
  };
  for (bool bigEndian : {false, true}) {
    for (const auto& c : cases) {
      prefix.writeFile(kProxyLocation, Utf16(c.before, bigEndian));
      EXPECT_TRUE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
      const std::string got = prefix.readFile(kProxyLocation);
      EXPECT_EQ(got, Utf16(c.after, bigEndian)) << bigEndian << " " << got.size();
    }
  }
  // A UTF-16 file cut in the middle of a character is left as it was.
  const std::string cut = Utf16(u"LWPort: 1", false) + "x";
  prefix.writeFile(kProxyLocation, cut);
  EXPECT_FALSE(ReplaceLWPortLine(kProxyLocation, "LWPort: 1500"));
  EXPECT_EQ(prefix.readFile(kProxyLocation), cut);
}

}  // namespace
}  // namespace paymentcontrol

namespace paymentcontrol {
namespace {

TEST_F(ProxyTest, LoadSetupRewritesTheProxyLocationInTheUserPathInItsEncoding) {
  testing_support::TempPrefix prefix;
  const std::string file = "C:\\Tollbrook\\LWServer\\ProxyLocation.txt";
  // The setup below names no folder of its own, so the control's UserPath decides where the file
  // is looked for.
  lw->Config().put_UserPath("C:\\Tollbrook\\LWServer\\");
  prefix.writeFile(file, Utf16(u"Server: \u00E9\r\nLWPort: 9\r\n", false));
  bool ok = false;
  ASSERT_EQ(proxy->LoadSetup("<Document><Params LwPort=\"1400\"/></Document>", &ok), S_OK);
  EXPECT_TRUE(ok);
  // The port in the file goes from 9 to 1400, while the mark, the byte order and the accented line
  // stay as they were.
  EXPECT_EQ(prefix.readFile(file), Utf16(u"Server: \u00E9\r\nLWPort: 1400\r\n", false));
}

}  // namespace
}  // namespace paymentcontrol

namespace paymentcontrol {
namespace {

TEST_F(ProxyTest, AHostReachesTheProxyLateBoundByNameAndByNumber) {
  using platform::com::Variant;
  ComPtr<IProxy> viaControl;
  ASSERT_EQ(lw->get_Proxy(&viaControl), S_OK);
  IDispatch& d = *viaControl;
  const struct {
    const char* name;
    // Hosts may store these numbers instead of the names, so changing one breaks them even if the
    // name still resolves. The lower-case last entry shows that names are matched without regard
    // to case.
    DISPID id;
  } members[] = {{"LWPort", 201},
                 {"LoadSetup", 203},
                 {"TransFieldsToXml", 204},
                 {"CustomerFieldsToXml", 205},
                 {"SendCommand", 206},
                 {"SetDocRequest", 207},
                 {"setField", 208},
                 {"LoadDevices", 209},
                 {"fsatransfieldstoxml", 210}};
  for (const auto& m : members) {
    DISPID id = 0;
    EXPECT_EQ(d.GetIDsOfNames(m.name, &id), S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  DISPID none = 0;
  EXPECT_EQ(d.GetIDsOfNames("WriteRequestFields", &none), DISP_E_UNKNOWNNAME);

  // Arguments go in declaration order, not reversed as in a Windows DISPPARAMS. They are taken by
  // value so that Invoke can be given a modifiable list.
  auto call = [&](DISPID id, uint16_t flags, std::vector<Variant> args) {
    Variant result;
    EXPECT_EQ(d.Invoke(id, flags, args, &result, nullptr, nullptr), S_OK) << id;
    return result;
  };
  EXPECT_EQ(call(203, DISPATCH_METHOD, {Variant("<Document><Params/></Document>")}), Variant(true));
  lw->Communication().put_LWPort(server.port());  // the setup set the default base port
  // The number arrives as an integer and is stored as the text "12".
  call(208, DISPATCH_METHOD, {Variant("Store"), Variant(int32_t{12})});
  EXPECT_NE(proxy->SetupText().find(" Store=\"12\"/></Document>"), std::string::npos)
      << proxy->SetupText();
  EXPECT_EQ(call(209, DISPATCH_METHOD, {Variant("<Devices N=\"1\"/>")}), Variant(true));
  call(210, DISPATCH_METHOD, {Variant("CreditSale")});
  server.scriptReply("CreditSale", ServerReply::whole(sim::approvedReply()));
  // Both flags are passed together, as Automation hosts do when a call's result is used and they
  // cannot tell a method from a property.
  EXPECT_EQ(
      call(206, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant("CreditSale"), Variant(false)}),
      Variant(sim::approvedReply()));
  ASSERT_EQ(server.requests().size(), 1u);
  // The devices loaded into the setup and the fields of the request travel in one document,
  // devices first.
  EXPECT_NE(server.requests()[0].find("<Devices N=\"1\"/><TransFields "), std::string::npos);
  // Writing the property succeeds but does not stick: after 5 is put, the read gives 0.
  call(201, DISPATCH_PROPERTYPUT, {Variant(int32_t{5})});
  EXPECT_EQ(call(201, DISPATCH_PROPERTYGET, {}), Variant(int32_t{0}));
  // A wrong argument is refused by the dispatch layer, not passed on.
  std::vector<Variant> bad{Variant("x"), Variant("not a truth value")};
  Variant result;
  EXPECT_EQ(d.Invoke(206, DISPATCH_METHOD, bad, &result, nullptr, nullptr), DISP_E_TYPEMISMATCH);
  // The count is still one, so the call with the wrong argument type did not reach the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace paymentcontrol
