// The communication and configuration fields inside a real control with its proxy: what the
// setup document's Params give them, what their writers pass on to the setup document, the
// readers that substitute, the swipe sentinels and the UserPath folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/exchange/proxy.h"
#include "paymentcontrol/objects/xml_element.h"
#include "platform/paths.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using platform::com::Variant;

// Gives an empty string when no error information is set, so a search for a name in it then finds
// nothing and the test fails instead of crashing.
std::string ErrorText() {
  auto info = GetErrorInfo();
  return info ? info->description : "";
}

// An element of a parsed text, as LoadSetup hands Params to SetParams.
ComPtr<XmlElement> Element(const std::string& xml) {
  // A pugixml node is only a handle into its document, so the element receives the shared document
  // too and stays usable after this function returns.
  auto doc = std::make_shared<pugi::xml_document>();
  EXPECT_TRUE(doc->load_string(xml.c_str())) << xml;
  return makeObject<XmlElement>(doc, doc->document_element());
}

// Member order matters here: the proxy is built from the control's link, and comm and config are
// references into the control, so lw has to be initialised before all three. The references are
// valid only while lw holds the control.
struct SetupFields : ::testing::Test {
  testing_support::TempPrefix prefix;
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<TProxy> proxy = makeObject<TProxy>(lw->Link());
  TCommunicationFields& comm = lw->Communication();
  TConfigFields& config = lw->Config();
  void SetUp() override {
    // Without a proxy the writers that pass a value on report failure, as the test without a
    // control shows, so the fixture joins the two before any test body runs.
    ASSERT_EQ(lw->put_Proxy(proxy.get()), S_OK);
    // Writing a file here makes C:\Tollbrook exist. The UserPath folder is created only one level
    // deep, so LWServer, Other and Srv could not be made without this parent.
    prefix.writeFile("C:\\Tollbrook\\keep.txt", "");  // the default folder's parent
  }
  // LoadSetup returns S_OK even when the Params are refused; whether the setup was accepted comes
  // back through ok, which is what the tests assert on.
  bool Load(const std::string& params) {
    bool ok = false;
    EXPECT_EQ(proxy->LoadSetup("<Document>" + params + "</Document>", &ok), S_OK);
    return ok;
  }
  // The attribute of the setup document's Params element, or "(none)".
  std::string Pushed(const char* name) {
    // The setup text is parsed afresh on each call, so the answer reflects the writers called so
    // far. Attribute names are compared with case, and an attribute present but empty gives an
    // empty string, not "(none)". A document without Params also gives "(none)".
    pugi::xml_document doc;
    doc.load_string(proxy->SetupText().c_str());
    pugi::xml_attribute a = doc.document_element().child("Params").attribute(name);
    return a ? a.value() : "(none)";
  }
  std::string Text(HRESULT (TCommunicationFields::*get)(std::string*)) {
    std::string v;
    EXPECT_EQ((comm.*get)(&v), S_OK);
    return v;
  }
  // Starts at -1, so that a reader which leaves its output alone is not mistaken for one that
  // returned 0.
  int32_t Int(HRESULT (TCommunicationFields::*get)(int32_t*)) {
    int32_t v = -1;
    EXPECT_EQ((comm.*get)(&v), S_OK);
    return v;
  }
};

TEST_F(SetupFields, AClearedCommunicationObjectReadsItsDefaults) {
  EXPECT_EQ(Text(&TCommunicationFields::get_MachineNameIP), "localhost");
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 9010);
  EXPECT_EQ(Int(&TCommunicationFields::get_TimeToWait), 90000);
  EXPECT_EQ(Int(&TCommunicationFields::get_LWPort), 8000);
  // Clear resets only its own fields.
  comm.put_UserName("u");
  // Port 1 goes back to 9010 after Clear while the user name "u" survives, so a caller cannot
  // count on Clear to remove credentials.
  comm.put_Port(1);
  comm.Clear();
  EXPECT_EQ(Text(&TCommunicationFields::get_UserName), "u");
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 9010);
}

TEST_F(SetupFields, LWPortBelow500ReadsAs8000) {
  // The limit is inclusive: 499 reads as 8000, but 500 reads as itself. Zero and negative numbers
  // fall under the same rule.
  const std::pair<int32_t, int32_t> cases[] = {
      {499, 8000}, {0, 8000}, {-7, 8000}, {500, 500}, {9100, 9100}};
  for (auto [stored, read] : cases) {
    comm.put_LWPort(stored);
    EXPECT_EQ(Int(&TCommunicationFields::get_LWPort), read) << stored;
  }
}

TEST_F(SetupFields, LoadSetupFillsBothObjectsFromParams) {
  // The truth values are spelled differently on purpose: TRUE, 1, true, -1 and True all read as
  // true, false and 0 as false. Several attribute names also differ from their readers, such as
  // Password for get_UserPassword and MultiLocUserName for get_MultiLocationUserName.
  ASSERT_TRUE(Load(
      "<Params MachineNameIP=\"pos7\" Port=\"9011\" ServerID=\"S1\" TimeToWait=\"5\" "
      "UserName=\"u1\" "
      "Password=\"p1\" GiftServer=\"g\" GiftServerPassword=\"gp\" IsMultiLocation=\"TRUE\" "
      "MultiLocUserName=\"mu\" MultiLocPassword=\"mp\" LwPort=\"8100\" UseTips=\"1\" "
      "UseFees=\"true\" "
      "DisplayResultScreen=\"false\" ProcessAfterSwipe=\"0\" ScreenNumber=\"3\" Processor=\"P\" "
      "ScreenColor=\"255\" T1Start=\"B\" ACHFormats=\"A,B\" Recurring=\"-1\" "
      "EncryptedSwipe=\"True\"/>"));
  EXPECT_EQ(Text(&TCommunicationFields::get_MachineNameIP), "pos7");
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 9011);
  EXPECT_EQ(Text(&TCommunicationFields::get_ServerID), "S1");
  EXPECT_EQ(Int(&TCommunicationFields::get_TimeToWait), 5);
  EXPECT_EQ(Text(&TCommunicationFields::get_UserName), "u1");
  EXPECT_EQ(Text(&TCommunicationFields::get_UserPassword), "p1");
  EXPECT_EQ(Text(&TCommunicationFields::get_GiftServerPassword), "gp");
  EXPECT_EQ(Text(&TCommunicationFields::get_MultiLocationUserName), "mu");
  EXPECT_EQ(Text(&TCommunicationFields::get_MultiLocationPassword), "mp");
  EXPECT_EQ(Int(&TCommunicationFields::get_LWPort), 8100);
  bool b = false;
  comm.get_IsMultiLocation(&b);
  EXPECT_TRUE(b);
  config.get_UseTips(&b);
  EXPECT_TRUE(b);
  config.get_DisplayResultScreen(&b);
  EXPECT_FALSE(b);
  config.get_ProcessAfterSwipe(&b);
  EXPECT_FALSE(b);
  config.get_Recurring(&b);
  EXPECT_TRUE(b);
  EXPECT_TRUE(config.EncryptedSwipe());
  int32_t n = 0;
  config.get_ScreenNumber(&n);
  EXPECT_EQ(n, 3);
  config.get_ScreenColor(&n);
  EXPECT_EQ(n, 255);
  std::string s;
  config.get_AchFormats(&s);
  EXPECT_EQ(s, "A,B");
  // The sentinels come from T1Start and its kin; the ones not given are empty.
  std::string swiped;
  // T1Start is "B", so the first B becomes "%" and "B123?" turns into "%123?". The other three
  // sentinels are empty and therefore skipped.
  config.normalizeSwipe("B123?", &swiped);
  EXPECT_EQ(swiped, "%123?");
  // SetParams stores without pushing, except UserPath.
  EXPECT_EQ(Pushed("Password"), "p1");  // the host's own attribute, untouched
  // The Params gave no UserPath, so the default folder is passed on. It appears here without the
  // closing backslash that get_UserPath adds.
  EXPECT_EQ(Pushed("UserPath"), "C:\\Tollbrook\\LWServer");
}

TEST_F(SetupFields, WithoutParamsEveryValueIsItsDefault) {
  // Both values are first moved off their defaults, so the numbers read after the load must come
  // from SetParams and not from a fresh object.
  comm.put_Port(1);
  config.put_ScreenNumber(7);
  ASSERT_TRUE(Load(""));
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 9010);
  EXPECT_EQ(Text(&TCommunicationFields::get_MachineNameIP), "");  // SetParams' default, not Clear's
  int32_t screen = 0;
  config.get_ScreenNumber(&screen);
  EXPECT_EQ(screen, 1);  // whereas Clear gives 0
  config.Clear();
  config.get_ScreenNumber(&screen);
  EXPECT_EQ(screen, 0);
}

// A value that does not convert stops the reading there: what came before is read, the rest
// keeps its value, and the failure is reported instead of a success.
TEST_F(SetupFields, APartialSetParamsIsReportedAsTheFailureItIs) {
  // The attributes are read in the order MachineNameIP, Port, ServerID. Port="abc" stops the
  // reading, so "m2" is already stored while ServerID never becomes "new".
  comm.put_ServerID("old");
  EXPECT_FALSE(Load("<Params MachineNameIP=\"m2\" Port=\"abc\" ServerID=\"new\"/>"));
  EXPECT_EQ(Text(&TCommunicationFields::get_MachineNameIP), "m2");
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 9010);  // Clear's value
  EXPECT_EQ(Text(&TCommunicationFields::get_ServerID), "old");
  std::string message;
  // The host learns the cause from the result message, which quotes the attribute together with
  // the text that did not convert.
  lw->Results().get_ResultMessage(&message);
  EXPECT_NE(message.find("Port=\"abc\""), std::string::npos) << message;

  // Each text fails for its own reason: an empty number, a fraction where a whole number is
  // needed, a word that is no truth value, a number above the 32-bit limit of 2147483647, and a
  // lone letter T.
  const struct {
    const char* params;
    const char* attribute;
  } cases[] = {
      {"<Params TimeToWait=\"\"/>", "TimeToWait"},
      {"<Params LwPort=\"80.5\"/>", "LwPort"},
      {"<Params IsMultiLocation=\"yes\"/>", "IsMultiLocation"},
      {"<Params ScreenNumber=\"99999999999\"/>", "ScreenNumber"},
      {"<Params UseTips=\"T\"/>", "UseTips"},
  };
  for (const auto& c : cases) {
    auto element = Element(c.params);
    // ScreenNumber and UseTips belong to the configuration object, the other attributes to the
    // communication object. A new case for a configuration field has to be added to this condition
    // as well.
    HRESULT hr = std::string(c.attribute) == "ScreenNumber" || std::string(c.attribute) == "UseTips"
                     ? config.SetParams(element.get())
                     : comm.SetParams(element.get());
    EXPECT_TRUE(FAILED(hr)) << c.params;
    EXPECT_NE(ErrorText().find(c.attribute), std::string::npos) << c.params;
  }
  // Readable forms of numbers and truth values.
  auto fine = Element(
      "<Params Port=\" +42 \" IsMultiLocation=\"0.0\" InTestMode=\"FALSE\" LwPort=\"-3\"/>");
  // Blanks around a number and a leading plus are accepted, and "0.0" is a valid truth value
  // although "80.5" is no valid port. LwPort -3 converts without error, since the lower limit of
  // 500 applies when the port is read, not here.
  EXPECT_EQ(comm.SetParams(fine.get()), S_OK) << ErrorText();
  EXPECT_EQ(Int(&TCommunicationFields::get_Port), 42);
}

TEST_F(SetupFields, TestModeNeedsTheGatewayProcessorHeldBeforeTheSetup) {
  const std::string gateway = ControlSettingValue(ControlSetting::GatewayProcessor);
  const std::string doc = "<Params InTestMode=\"true\" Processor=\"" + gateway + "\"/>";
  // Starts as true so that the false expected after the first load has to be written by the
  // reader.
  bool testMode = true;
  ASSERT_TRUE(Load(doc));  // the processor was still "Local Server" when InTestMode was read
  comm.get_InTestMode(&testMode);
  EXPECT_FALSE(testMode);
  bool isGateway = false;
  config.isGateway(&isGateway);
  EXPECT_TRUE(isGateway);
  // The same document now switches test mode on, because the first load left the gateway processor
  // in the configuration object. Test mode is decided before the document's own Processor is taken
  // over.
  ASSERT_TRUE(Load(doc));
  comm.get_InTestMode(&testMode);
  EXPECT_TRUE(testMode);
  config.put_Processor(gateway + " ");  // letter for letter only
  config.isGateway(&isGateway);
  EXPECT_FALSE(isGateway);
}

TEST_F(SetupFields, GiftAddressesOutsideTestModeAreTheBuiltInOnes) {
  const std::string primary = ControlSettingValue(ControlSetting::GiftPrimaryHost);
  const std::string secondary = ControlSettingValue(ControlSetting::GiftSecondaryHost);
  const std::string test = ControlSettingValue(ControlSetting::GiftTestHost);
  std::string url;
  comm.put_GiftPrimaryURL("host.example");  // not in test mode: the built-in one is stored
  // The writer switches test mode on although no gateway processor is set; that condition belongs
  // to SetParams. The address read next is still the built-in one, which shows that "host.example"
  // was replaced when it was written, not when it is read.
  comm.put_InTestMode(true);
  comm.get_GiftPrimaryURL(&url);
  EXPECT_EQ(url, primary);

  comm.put_GiftPrimaryURL("");
  comm.get_GiftPrimaryURL(&url);
  EXPECT_EQ(url, test);
  comm.getGiftUrl(&url);
  EXPECT_EQ(url, "");  // no test address substituted here

  // Test mode chooses between the stored and the built-in addresses, failover between primary and
  // secondary. With test mode off and failover on, the stored "s.test" is ignored and the built-in
  // secondary address is returned.
  const struct {
    bool testMode, failover;
    std::string expected;
  } cases[] = {{true, false, "p.test"},
               {true, true, "s.test"},
               {false, false, primary},
               {false, true, secondary}};
  for (const auto& c : cases) {
    // Test mode must be on while the two addresses are stored, or the writers would store the
    // built-in ones. The mode of the case itself is set only afterwards.
    comm.put_InTestMode(true);
    comm.put_GiftPrimaryURL("p.test");
    comm.put_GiftSecondaryURL("s.test");
    comm.put_InTestMode(c.testMode);
    comm.put_inGiftFailover(c.failover);
    comm.getGiftUrl(&url);
    EXPECT_EQ(url, c.expected) << c.testMode << c.failover;
  }
}

TEST_F(SetupFields, WritersPassTheirValueOnUnderTheirFieldName) {
  // Starting from an empty Params element means that the attributes checked below can only come
  // from the writers.
  ASSERT_TRUE(Load("<Params/>"));
  comm.put_UserPassword("pw");
  comm.put_GiftServerPassword("gpw");
  comm.put_MultiLocationUserName("mu");
  comm.put_MultiLocationPassword("mpw");
  comm.put_IsMultiLocation(true);
  comm.put_LWPort(9000);
  config.put_AchFormats("F1");
  config.put_ScreenNumber(4);
  config.put_ScreenColor(12);
  config.put_t1Start("B");
  // The password arrives as Password, the name SetParams reads, and not as UserPassword. The lines
  // expecting "(none)" pin down names that must not turn up in the setup document after a write.
  EXPECT_EQ(Pushed("Password"), "pw");
  EXPECT_EQ(Pushed("UserPassword"), "(none)");
  EXPECT_EQ(Pushed("GiftServerPassword"), "(none)");
  EXPECT_EQ(Pushed("MultiLocUserName"), "(none)");
  EXPECT_EQ(Pushed("MultiLocationPassword"), "(none)");
  // A truth value is written as "True" with a capital letter, a spelling that the setup reader
  // accepts.
  EXPECT_EQ(Pushed("IsMultiLocation"), "True");
  EXPECT_EQ(Pushed("LWPort"), "(none)");
  EXPECT_EQ(Pushed("ACHFormats"), "F1");
  EXPECT_EQ(Pushed("ScreenNumber"), "4");
  EXPECT_EQ(Pushed("ScreenColor"), "(none)");
  EXPECT_EQ(Pushed("t1Start"), "(none)");
}

TEST(SetupFieldsWithoutControl, AHostsObjectKeepsPushedValuesAndReportsThatNothingWasPassedOn) {
  ComPtr<TCommunicationFields> comm = makeObject<TCommunicationFields>();
  // The value is stored before the failure is reported, so a failed result here does not mean that
  // the old value was kept.
  EXPECT_TRUE(FAILED(comm->put_UserName("u")));
  EXPECT_NE(ErrorText().find("no Linkwell control"), std::string::npos);
  std::string v;
  comm->get_UserName(&v);
  EXPECT_EQ(v, "u");
  // This writer succeeds in the same state in which put_UserName fails, so its S_OK does not tell
  // a host that a control is attached.
  EXPECT_EQ(comm->put_GiftServer("g"), S_OK);
  int32_t port = -1;
  comm->get_Port(&port);
  EXPECT_EQ(port, 0);  // not cleared

  ComPtr<TConfigFields> config = makeObject<TConfigFields>();
  EXPECT_TRUE(FAILED(config->put_UseTips(true)));
  EXPECT_EQ(config->put_t2End("x"), S_OK);
  // SetParams reads everything and then reports the UserPath it could not pass on.
  auto element = Element("<Params ScreenNumber=\"5\" Recurring=\"true\"/>");
  // The failed result comes from the last step, so Recurring has been read in spite of it. This
  // differs from a value that does not convert, where the later attributes are left unread.
  EXPECT_TRUE(FAILED(config->SetParams(element.get())));
  bool recurring = false;
  config->get_Recurring(&recurring);
  EXPECT_TRUE(recurring);
  // A control's proxy that is missing is the same failure.
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  EXPECT_TRUE(FAILED(lw->Config().put_Processor("x")));
  std::string processor;
  lw->Config().get_Processor(&processor);
  EXPECT_EQ(processor, "x");
}

TEST_F(SetupFields, NormalizeSwipeReplacesTheFirstOfEachHostSentinel) {
  std::string out;
  // The cleared sentinels are "%", "?", ";" and "?", the same characters that the replacement puts
  // in, so each swipe comes back unchanged, including the empty one and one made only of
  // sentinels.
  for (const char* swipe : {"%B4111^NAME^2512?;4111=2512?", "", "???;;%%", "plain"}) {
    config.normalizeSwipe(swipe, &out);
    EXPECT_EQ(out, swipe);  // the cleared sentinels replace themselves
  }
  // The replacements run one after the other on the same text: t1Start becomes "%", t1End "?",
  // t2Start ";" and t2End "?". In the third case "E1" first becomes "%1", and since t1End is "%",
  // the result is "?1". Changing the order would change this result.
  const struct {
    const char *t1s, *t1e, *t2s, *t2e, *in, *out;
  } cases[] = {
      {"B", "?", ";", "?", "xBxB", "x%xB"},
      {"", "E", "", "", "S1E2E", "S1?2E"},    // an empty sentinel is skipped
      {"E", "%", "", "", "E1", "?1"},         // "%" put in by t1Start is found by t1End
      {"AB", "", "", "", "xxABAB", "xx%AB"},  // several characters
      {"Q", "", "", "", "none here", "none here"},
  };
  // All four sentinels are written for every case, the empty ones too, so that none is carried
  // over from the case before.
  for (const auto& c : cases) {
    config.put_t1Start(c.t1s);
    config.put_t1End(c.t1e);
    config.put_t2Start(c.t2s);
    config.put_t2End(c.t2e);
    config.normalizeSwipe(c.in, &out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST_F(SetupFields, SetSentinelsTakesTheNonEmptyAttributesOfSentinels) {
  std::string t1s, t1e, t2s, t2e;
  // Joins the four sentinels in the order track 1 start and end, track 2 start and end, so that
  // one comparison covers them all.
  auto read = [&] {
    config.get_t1Start(&t1s);
    config.get_t1End(&t1e);
    config.get_t2Start(&t2s);
    config.get_t2End(&t2e);
    return t1s + t1e + t2s + t2e;
  };
  // A text without a Sentinels element is no error and leaves the cleared sentinels as they were.
  EXPECT_EQ(config.setSentinels("<Root><Other/></Root>"), S_OK);
  EXPECT_EQ(read(), "%?;?");
  // The element is found below another one. T1End is empty and T2Start is absent, and both keep
  // their former values, which gives "B?;E".
  EXPECT_EQ(
      config.setSentinels("<Root><A><Sentinels T1Start=\"B\" T1End=\"\" T2End=\"E\"/></A></Root>"),
      S_OK);
  EXPECT_EQ(read(), "B?;E");
  // Sentinels is not closed, so the text fails to parse before anything is taken from it, and
  // T1Start stays "B" instead of becoming "X".
  EXPECT_TRUE(FAILED(config.setSentinels("<Root><Sentinels T1Start=\"X\">")));
  EXPECT_EQ(read(), "B?;E");
}

TEST_F(SetupFields, UserPathIsMadeOneLevelDeepOrRefused) {
  std::string path;
  // No path has been set, so the default folder is used. Reading it is enough to have the folder
  // on disk, and the path comes back with a closing backslash.
  EXPECT_EQ(config.get_UserPath(&path), S_OK);
  EXPECT_EQ(path, "C:\\Tollbrook\\LWServer\\");
  EXPECT_TRUE(std::filesystem::is_directory(prefix.host("C:\\Tollbrook\\LWServer")));

  config.put_UserPath("C:\\Tollbrook\\Other");
  EXPECT_EQ(config.get_UserPath(&path), S_OK);
  EXPECT_EQ(path, "C:\\Tollbrook\\Other\\");

  // C:\Missing does not exist, so two levels would have to be created. The reader refuses, names
  // the path in the error and leaves no part of it on disk.
  config.put_UserPath("C:\\Missing\\Server\\");
  // The old content makes it visible that a failed read empties the output, so a caller cannot go
  // on with an earlier path.
  path = "stale";
  EXPECT_TRUE(FAILED(config.get_UserPath(&path)));
  EXPECT_EQ(path, "");
  EXPECT_NE(ErrorText().find("C:\\Missing\\Server\\"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\Missing")));

  config.put_UserPath("");  // empty means the default folder
  EXPECT_EQ(config.get_UserPath(&path), S_OK);
  EXPECT_EQ(path, "C:\\Tollbrook\\LWServer\\");
}

// LoadSetup writes ProxyLocation.txt into the UserPath folder, and into no other folder when
// that one cannot be used.
TEST_F(SetupFields, ProxyLocationGoesIntoTheUserPathFolderOnly) {
  // The parent folder exists, so Srv is created during the load. The file holds the port under the
  // label LWPort and ends with a Windows line break.
  ASSERT_TRUE(Load("<Params LwPort=\"8123\" UserPath=\"C:\\Tollbrook\\Srv\"/>"));
  EXPECT_EQ(prefix.readFile("C:\\Tollbrook\\Srv\\ProxyLocation.txt"), "LWPort: 8123\r\n");

  // The current directory is moved to an existing folder, so a file written under a bare name
  // after an empty path would show up there.
  platform::setCurrentDirectory("C:\\Tollbrook\\");
  // An unusable folder does not fail the load. The path is still passed on to the setup document
  // exactly as it was given.
  ASSERT_TRUE(Load("<Params LwPort=\"8124\" UserPath=\"C:\\No\\Such\"/>"));
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\Tollbrook\\ProxyLocation.txt")));
  EXPECT_FALSE(std::filesystem::exists(prefix.host("C:\\ProxyLocation.txt")));
  EXPECT_EQ(Pushed("UserPath"), "C:\\No\\Such");
  // The fixture does not restore the current directory, so it is moved back to the root before the
  // next test.
  platform::setCurrentDirectory("C:\\");
}

// The members as a host reaches them late-bound, by DISPID.
TEST_F(SetupFields, LateBoundMembersReachTheirFields) {
  ComPtr<IDispatch> c, g;
  comm.QueryInterface(IDispatch::iid, c.putVoid());
  config.QueryInterface(IDispatch::iid, g.putVoid());
  // Sends one call through Invoke as a script host would. The flags tell a method from reading or
  // writing a property, and a failure prints the DISPID with its description.
  auto call = [](IDispatch& d, DISPID id, uint16_t flags, std::vector<Variant> args = {}) {
    Variant result;
    platform::com::ExcepInfo info;
    EXPECT_EQ(d.Invoke(id, flags, args, &result, &info, nullptr), S_OK)
        << id << ": " << info.description;
    return result;
  };
  auto params = Element("<Params LwPort=\"7001\" UserName=\"late\"/>");
  // Member 216 takes the Params element as SetParams does; the port and user name read back next
  // come from it.
  call(*c, 216, DISPATCH_METHOD, {Variant(ComPtr<IXmlElement>(params.get()))});
  EXPECT_EQ(call(*c, 224, DISPATCH_PROPERTYGET), Variant(int32_t{7001}));
  EXPECT_EQ(call(*c, 204, DISPATCH_PROPERTYGET), Variant(std::string("late")));
  call(*c, 207, DISPATCH_METHOD);
  EXPECT_EQ(call(*c, 203, DISPATCH_PROPERTYGET), Variant(int32_t{9010}));
  // After 218 is set to true, 219 returns the built-in secondary address, the same result as
  // getGiftUrl with failover on and test mode off.
  call(*c, 218, DISPATCH_PROPERTYPUT, {Variant(true)});
  EXPECT_EQ(call(*c, 219, DISPATCH_METHOD),
            Variant(ControlSettingValue(ControlSetting::GiftSecondaryHost)));

  // Member 213 acts as the track 1 start sentinel, so 217 turns "xB" into "x%".
  call(*g, 213, DISPATCH_PROPERTYPUT, {Variant("B")});
  EXPECT_EQ(call(*g, 217, DISPATCH_METHOD, {Variant("xB")}), Variant(std::string("x%")));
  EXPECT_EQ(call(*g, 218, DISPATCH_METHOD), Variant(false));
  EXPECT_EQ(call(*g, 226, DISPATCH_PROPERTYGET), Variant(false));
  // This read also needs the parent folder made in SetUp, because the default folder has to be
  // usable before its path is returned.
  EXPECT_EQ(call(*g, 227, DISPATCH_PROPERTYGET), Variant(std::string("C:\\Tollbrook\\LWServer\\")));
}

}  // namespace
}  // namespace paymentcontrol
