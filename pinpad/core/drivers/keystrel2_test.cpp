// The second-generation bridge against the simulated server (sim/outside_servers/keystrel2_server),
// loaded through our COM registry as the real server would be: what each device operation sends,
// what reaches the caller, and how the response becomes the result.
#include "pinpad/core/drivers/keystrel2.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "platform/com/activation.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::OutsideServerSim;
using testing_support::TempPrefix;

// Lines have to be gathered at namespace scope because the trace listener is a plain function that
// cannot carry a fixture pointer. Each view is copied into a string of its own.
std::vector<std::string> g_trace;
void Collect(std::string_view line) { g_trace.emplace_back(line); }

class Keystrel2Test : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so trace lines from starting the simulator
  // are not collected, and clearing drops what an earlier test left behind.
  Keystrel2Test() {
    SetTraceListenerForTest(&Collect);
    g_trace.clear();
  }
  ~Keystrel2Test() override { SetTraceListenerForTest(nullptr); }

  // A device object over a server with this script; the log starts empty.
  std::unique_ptr<TKeystrel2> Pad(const std::vector<std::string>& script) {
    // The script is set before the object is built because construction already talks to the
    // server. The log is cleared afterwards, so a test counts only the calls it makes itself.
    sim.script(script);
    auto pad = std::make_unique<TKeystrel2>(kIngenicoISC250);
    sim.clearLog();
    return pad;
  }

  // Declared before `sim`, which takes it in its constructor; members are destroyed in reverse
  // order, so the prefix also outlives the simulator.
  TempPrefix prefix;
  OutsideServerSim sim{prefix, KEL_SIM_KEYSTREL2, "KEL_SIM_KEYSTREL2"};
};

// Each row runs against a fresh device object with its own script, makes one call, and then has
// its result, the single log line and its outputs checked. The rows share `s`, `n` and `yes` and
// run in order, so a row that expects an output to stay unchanged first puts its own mark there.
TEST_F(Keystrel2Test, EachOperationSendsItsArgumentsAndMapsTheResponse) {
  std::string s[8];
  // Starts at a value no row expects, so the first debit or credit row passes only if the server's
  // 0 is really written.
  int32_t n = -5;
  // Starts false, so the yes/no row shows that the server's -1, the COM form of true, becomes a
  // C++ true.
  bool yes = false;
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::function<int32_t(TKeystrel2&)> call;
    // What our caller gets, which can differ from the number after the arrow in `logLine`. Debit
    // PIN turns the server's 4 into 3, while debit or credit keeps 4 as 4 and turns 2 into 4.
    int32_t result;
    // Shows the arguments after the bridge has converted them. Our language 1 arrives as 0, 2 as 1
    // and an unknown 3 as -1; the prompt "Vehicle Id" arrives as 2, but "vehicle id" as -1, since
    // the match is case-sensitive.
    std::string logLine;  // the server's log of the call
    // Does nothing by default, so the loop can call it for every row without testing for an empty
    // function.
    std::function<void()> outputs = [] {};
  } cases[] = {
      {"debit PIN without a title",
       {"PromptDebitPin\t0\tpinBlock=AB12\tpinKey=K9"},
       [&](TKeystrel2& p) {
         // An empty title selects the server's PromptDebitPin; the next row's title selects
         // PromptDebitPinEx, which has an extra argument for it.
         return p.PromptDebitPIN("", "4111111111111111", "12.50", &s[0], &s[1]);
       },
       0,
       "PromptDebitPin\tccNum=411111******1111\tamount=\"12.50\"\tpinBlock=given\t-> 0",
       [&] {
         EXPECT_EQ(s[0], "AB12");
         EXPECT_EQ(s[1], "K9");
       }},
      {"debit PIN with a title",
       {"PromptDebitPinEx\t0"},
       [&](TKeystrel2& p) {
         return p.PromptDebitPIN("Enter PIN", "4111111111111111", "1.00", &s[0], &s[1]);
       },
       0,
       "PromptDebitPinEx\ttitle=\"Enter "
       "PIN\"\tccNum=411111******1111\tamount=\"1.00\"\tpinBlock=given\t-> 0"},
      {"debit PIN answered 4 is a cancel",
       {"PromptDebitPin\t4"},
       [&](TKeystrel2& p) {
         // The mark proves that a cancelled PIN entry writes nothing to the caller's PIN block.
         s[0] = "old";
         return p.PromptDebitPIN("", "4111111111111111", "1.00", &s[0], &s[1]);
       },
       3,
       "PromptDebitPin\tccNum=411111******1111\tamount=\"1.00\"\tpinBlock=given\t-> 4",
       [&] { EXPECT_EQ(s[0], "old"); }},
      {"debit PIN answered 9 fails",
       {"PromptDebitPin\t9"},
       [&](TKeystrel2& p) { return p.PromptDebitPIN("", "1", "1.00", &s[0], &s[1]); },
       4,
       "PromptDebitPin\tccNum=1\tamount=\"1.00\"\tpinBlock=given\t-> 9"},
      {"debit or credit",
       {"PromptDebitOrCredit\t0\tcardType=0"},
       [&](TKeystrel2& p) { return p.PromptDebitOrCredit(&n); },
       0,
       "PromptDebitOrCredit\tcardType=0\t-> 0",
       [&] { EXPECT_EQ(n, 0); }},
      {"debit or credit answered 4",
       {"PromptDebitOrCredit\t4\tcardType=1"},
       [&](TKeystrel2& p) { return p.PromptDebitOrCredit(&n); },
       4,
       "PromptDebitOrCredit\tcardType=1\t-> 4",
       [&] { EXPECT_EQ(n, 1); }},
      {"debit or credit answered 2",
       {"PromptDebitOrCredit\t2"},
       [&](TKeystrel2& p) { return p.PromptDebitOrCredit(&n); },
       4,
       "PromptDebitOrCredit\tcardType=1\t-> 2"},
      {"debit or credit answered 3",
       {"PromptDebitOrCredit\t3"},
       [&](TKeystrel2& p) { return p.PromptDebitOrCredit(&n); },
       3,
       "PromptDebitOrCredit\tcardType=1\t-> 3"},
      {"card swipe",
       {"PromptCardSwipe\t0\tccNum=5454545454545454\texpMonth=07\texpYear=29\tname=DOE/J"},
       [&](TKeystrel2& p) {
         return p.PromptCardSwipe(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]);
       },
       0,
       "PromptCardSwipe\tccNum=545454******5454\t-> 0",
       [&] {
         EXPECT_EQ(s[4], "5454545454545454");
         EXPECT_EQ(s[5], "07");
         EXPECT_EQ(s[6], "29");
         EXPECT_EQ(s[7], "DOE/J");
         // The script gives no track text, yet track 2 is expected to agree with the scripted
         // fields: the number, "=", then the year 29 before the month 07.
         EXPECT_EQ(s[2], "5454545454545454=29071010000000000");
       }},
      {"card swipe answered 3 leaves the buffers",
       {"PromptCardSwipe\t3"},
       [&](TKeystrel2& p) {
         // All eight texts are marked, so a write to any of them after the refusal would show. The
         // log line proves the server had a card number to give, and it must not reach the caller.
         for (auto& t : s) t = "kept";
         return p.PromptCardSwipe(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]);
       },
       3,
       "PromptCardSwipe\tccNum=411111******1111\t-> 3",
       [&] {
         for (auto& t : s) EXPECT_EQ(t, "kept");
       }},
      {"manual entry",
       {"PromptManualCardData\t0"},
       [&](TKeystrel2& p) {
         // The prompt option goes to the server as given, unlike the language numbers, which are
         // converted.
         return p.PromptManualCardData(2, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]);
       },
       0,
       "PromptManualCardData\tpromptOption=2\tccNum=411111******1111\t-> 0"},
      {"yes/no",
       {"PromptYesNo\t0\tyesNo=-1"},
       [&](TKeystrel2& p) { return p.PromptYesNo("Cash back?", &yes); },
       0,
       "PromptYesNo\ttext=\"Cash back?\"\tyesNo=-1\t-> 0",
       [&] { EXPECT_TRUE(yes); }},
      {"signature",
       {"PromptSignatureEx\t0\tfileName=C:\\sig.bmp"},
       [&](TKeystrel2& p) { return p.PromptSignature("Sign", &s[0], true); },
       0,
       "PromptSignatureEx\ttitle=\"Sign\"\tdisplayCapturedSignature=-1\tfileName=\"C:\\sig.bmp\"\t-"
       "> 0",
       [&] { EXPECT_EQ(s[0], "C:\\sig.bmp"); }},
      {"tip in English",
       {"PromptTipEx\t0\ttipAmount=150"},
       [&](TKeystrel2& p) { return p.PromptTipEx(1, "10.00", &n); },
       0,
       "PromptTipEx\tlanguage=0\tamount=\"10.00\"\ttipAmount=150\t-> 0",
       [&] { EXPECT_EQ(n, 150); }},
      {"tip in French",
       {},
       [&](TKeystrel2& p) { return p.PromptTipEx(2, "1.00", &n); },
       0,
       "PromptTipEx\tlanguage=1\tamount=\"1.00\"\ttipAmount=0\t-> 0"},
      {"tip in another language",
       {},
       [&](TKeystrel2& p) { return p.PromptTipEx(3, "1.00", &n); },
       0,
       "PromptTipEx\tlanguage=-1\tamount=\"1.00\"\ttipAmount=0\t-> 0"},
      {"tip answered 7",
       {"PromptTip\t7\ttipAmount=5"},
       [&](TKeystrel2& p) { return p.PromptTip(&n); },
       4,
       "PromptTip\ttipAmount=5\t-> 7",
       [&] { EXPECT_EQ(n, 5); }},
      {"fleet",
       {"PromptFleet\t0\tvalue=A17"},
       [&](TKeystrel2& p) { return p.PromptFleet("Vehicle Id", &s[0]); },
       0,
       "PromptFleet\tprompt=2\tvalue=\"A17\"\t-> 0",
       [&] { EXPECT_EQ(s[0], "A17"); }},
      {"fleet in other letter case",
       {},
       [&](TKeystrel2& p) { return p.PromptFleet("vehicle id", &s[0]); },
       0,
       "PromptFleet\tprompt=-1\tvalue=\"\"\t-> 0"},
      {"display text",
       {"DisplayText\t2"},
       [&](TKeystrel2& p) { return p.DisplayText("Hello"); },
       2,
       "DisplayText\ttext=\"Hello\"\t-> 2"},
      {"logo", {}, [&](TKeystrel2& p) { return p.ShowLogo(); }, 0, "ShowLogo\t\t-> 0"},
      {"forms are the slides",
       {},
       [&](TKeystrel2& p) { return p.LoadFormsToDevice(); },
       0,
       "LoadSlides\t\t-> 0"},
      {"Canadian debit operation",
       {},
       [&](TKeystrel2& p) { return p.CanadianDebitOperation(3, 2, "a", "b"); },
       0,
       "CanadianDebitOperation\toperation=3\tlanguage=1\tvalue1=\"a\"\tvalue2=\"b\"\t-> 0"},
      {"MAC result as text",
       {"GetCanadianDebitResponseValidation\t0\tmacResult=-12"},
       [&](TKeystrel2& p) {
         // Language 1 is logged as 0. The call has no field key to pass, so the server sees it
         // empty, and the numeric MAC result -12 comes back to the caller as the text "-12".
         return p.GetCanadianDebitResponseValidation(1, "MB", "MK", "PK", "MAK", "00", "000",
                                                     "1.00", "M1", "0101", "1200", 4, "AP", "77",
                                                     &s[0]);
       },
       0,
       "GetCanadianDebitResponseValidation\tlanguage=0\tmacBlock=given\tbalanceEncryption="
       "given\tfieldKey=empty\t"
       "pinKey=given\tmacKey=given\tisoResponseCode=\"00\"\tbankResponseCode=\"000\"\tbalance=\"1."
       "00\"\tmid=\"M1\"\t"
       "tranDate=\"0101\"\ttranTime=\"1200\"\ttransactionType=4\tapprovalCode="
       "\"AP\"\tposSequenceNo=\"77\"\t"
       "newFieldKey=0\tnewPinKey=0\tnewMacKey=0\tmacResult=-12\t-> 0",
       [&] { EXPECT_EQ(s[0], "-12"); }},
      {"MID",
       {"GetDeviceMid\t0\tmid=M42"},
       [&](TKeystrel2& p) { return p.GetDeviceMID(&s[0]); },
       0,
       "GetDeviceMid\tmid=\"M42\"\t-> 0",
       [&] { EXPECT_EQ(s[0], "M42"); }},
      {"serial number answered 1 is not copied",
       {"GetCanadianDebitSerialNo\t1"},
       [&](TKeystrel2& p) {
         // The server fills in SN0001 even while answering 1, so the mark shows that the bridge
         // copies the number only on an accepted answer.
         s[0] = "kept";
         return p.GetCanadianDebitSerialNo(&s[0]);
       },
       1,
       "GetCanadianDebitSerialNo\tserialNo=\"SN0001\"\t-> 1",
       [&] { EXPECT_EQ(s[0], "kept"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object lives for one pass of the loop, so the previous one has released the server
    // before the next script is loaded.
    auto pad = Pad(c.script);
    EXPECT_EQ(c.call(*pad), c.result);
    // Read while the object is still alive, because its destruction sends a Close that would add a
    // second line.
    auto log = sim.log();
    // Guards the access to `log[0]`; a failure here ends the whole test, so later rows do not run.
    ASSERT_EQ(log.size(), 1u) << sim.logText();
    EXPECT_EQ(log[0], c.logLine);
    c.outputs();
  }
}

TEST_F(Keystrel2Test, CapabilitiesCarryOurTypeAndStopAtTheFirstRefusal) {
  // Features are asked one at a time: 8 is supported, 9 is not, and 10 is refused with 6, which
  // becomes the result of the whole query.
  auto pad = Pad({"GetConfiguredDevice\t0\tdevice=3", "GetDeviceName\t0\tdeviceName=iSC250",
                  "SupportsFeature:8\t0\tsupported=-1", "SupportsFeature:9\t0\tsupported=0",
                  "SupportsFeature:10\t6"});
  int32_t type = 0;
  std::string name;
  bool f[11] = {};
  // Set beforehand so that the "not supported" answer for feature 9 must actively write false.
  f[1] = true;
  EXPECT_EQ(pad->GetConfiguredDeviceCapsEx2(&type, &name, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                                            &f[6], &f[7], &f[8], &f[9], &f[10]),
            6);
  EXPECT_EQ(type, kIngenicoISC250);  // not the server's 3
  EXPECT_EQ(name, "iSC250");
  EXPECT_TRUE(f[0]);
  EXPECT_FALSE(f[1]);
  for (int i = 2; i < 11; ++i) EXPECT_FALSE(f[i]) << i;
  // Two calls for the device and its name, then features 8, 9 and 10. A sixth line would mean the
  // query went on after the refusal.
  EXPECT_EQ(sim.log().size(), 5u) << sim.logText();

  // All supported: every flag in order, feature 22 in Future1, 35 last.
  pad.reset();  // one device object at a time: the server is library-wide
  // With an empty script the simulator reports every feature asked here as supported.
  pad = Pad({});
  bool g[11] = {};
  EXPECT_EQ(pad->GetConfiguredDeviceCapsEx2(&type, &name, &g[0], &g[1], &g[2], &g[3], &g[4], &g[5],
                                            &g[6], &g[7], &g[8], &g[9], &g[10]),
            0);
  for (bool b : g) EXPECT_TRUE(b);
  // The order of the server calls, which is also the order of the flags; it is not numeric, as
  // feature 1 is asked between 13 and 14.
  const std::vector<int> order = {8, 9, 10, 11, 12, 13, 1, 14, 16, 22, 35};
  auto log = sim.log();
  // The first two lines are the device and name calls, hence 2 + 11 = 13 lines and the offset of 2
  // below.
  ASSERT_EQ(log.size(), 2 + order.size());
  // `rfind` with position 0 tests for a prefix. The tab after the number keeps feature 1 from
  // matching a line for 10 or 14.
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(log[2 + i].rfind("SupportsFeature\tfeature=" + std::to_string(order[i]) + "\t", 0),
              0u)
        << log[2 + i];

  // The Canadian-debit query leaves Future2 to Future5 alone.
  pad.reset();  // one device object at a time: the server is library-wide
  pad = Pad({});
  bool h[12] = {};
  // Two of the untouched flags start true and `h[9]` starts false. As the simulator answers
  // "supported", a query for `h[9]` would turn it true, so both starting values reveal a write.
  h[8] = h[11] = true;
  EXPECT_EQ(pad->GetCanadianDebitDeviceCaps(&type, &name, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5],
                                            &h[6], &h[7], &h[8], &h[9], &h[10], &h[11]),
            0);
  EXPECT_TRUE(h[8]);
  EXPECT_FALSE(h[9]);
  EXPECT_TRUE(h[11]);
}

TEST_F(Keystrel2Test, ANameRefusedLeavesTheNameEmpty) {
  // The refusal still carries the name X, so the empty result shows that the answer code is
  // checked before the text is used.
  auto pad = Pad({"GetDeviceName\t4\tdeviceName=X"});
  EXPECT_EQ(pad->DeviceName, "");
  pad.reset();  // one device object at a time: the server is library-wide
  pad = Pad({});
  EXPECT_EQ(pad->DeviceName, "Test second-generation pad");
}

TEST_F(Keystrel2Test, CanadianDebitPINAndMACDataAnswer1WithoutTheServer) {
  auto pad = Pad({});
  std::string s[4] = {"a", "b", "c", "d"};
  int32_t tip = 9;
  // Both operations give 1, the "not supported" answer, and leave the caller's outputs alone;
  // clearing them is left to the exports.
  EXPECT_EQ(pad->PromptCanadianDebitPIN(";4=", "1.00", 1, 0, 0, &s[0], &s[1], &s[2], &s[3], &tip),
            1);
  EXPECT_EQ(pad->GetCanadianDebitMACData("M", 0, "1.00", "1", "2", "3", &s[0]), 1);
  EXPECT_EQ(s[0], "a");
  EXPECT_EQ(tip, 9);
  EXPECT_TRUE(sim.log().empty());
}

TEST_F(Keystrel2Test, AFailingServerCallGives4AndIsTracedNeverSuccess) {
  // "fail" makes the COM call itself fail, unlike a number, which is an answer from a call that
  // succeeded.
  auto pad = Pad({"PromptCardSwipe\tfail", "PromptDebitPin\tfail", "Init\tfail"});
  std::string s[8];
  for (auto& t : s) t = "kept";
  EXPECT_EQ(pad->PromptCardSwipe(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]), 4);
  for (auto& t : s) EXPECT_EQ(t, "kept");
  EXPECT_EQ(pad->PromptDebitPIN("", "4111111111111111", "1.00", &s[0], &s[1]), 4);
  // One line for each of the two failures trapped so far; the Init failure further down is thrown
  // instead.
  ASSERT_EQ(g_trace.size(), 2u);
  EXPECT_EQ(g_trace[0].rfind("Exception in ppd2 card swipe: 'IKeystrel2::PromptCardSwipe': ", 0),
            0u)
      << g_trace[0];
  EXPECT_EQ(g_trace[1].rfind("Exception in prompt debit pin: ", 0), 0u) << g_trace[1];
  // The debit PIN call was given a number starting with 4111, so this checks that card data stays
  // out of the trace.
  for (const std::string& line : g_trace) EXPECT_EQ(line.find("4111"), std::string::npos);
  // Without a trap the error reaches the export, which gives 4.
  EXPECT_THROW(pad->InitPINPad(0), KeystrelError);
}

TEST_F(Keystrel2Test, DestroyingTheObjectClosesAndReleasesTheServer) {
  auto pad = Pad({});
  EXPECT_TRUE(SecondGenerationServerHeld());
  // An explicit close does not release the server, and destruction closes again without
  // remembering this one, which is why the log holds two Close lines.
  EXPECT_EQ(pad->ClosePINPad(), 0);
  pad.reset();
  EXPECT_FALSE(SecondGenerationServerHeld());
  auto log = sim.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Close\t\t-> 0");
  EXPECT_EQ(log[1], "Close\t\t-> 0");
}

TEST_F(Keystrel2Test, AServerThatIsNotRegisteredFailsTheConstruction) {
  // The fixture has already registered the simulator, so it is taken out of the registry before
  // construction tries to load it.
  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_SIM_KEYSTREL2), S_OK);
  EXPECT_THROW(TKeystrel2 pad(kIngenicoISC250), KeystrelError);
  // A constructor that throws gets no destructor call, so the failed construction must not leave
  // the server marked as held.
  EXPECT_FALSE(SecondGenerationServerHeld());
}

TEST_F(Keystrel2Test, TheUnusedSerialOperationsRaise) {
  // The server is present and working, so the errors come from the operations themselves.
  auto pad = Pad({});
  EXPECT_THROW(pad->LoadSettings(), KeystrelError);
  EXPECT_THROW(pad->InitComPort(), KeystrelError);
  EXPECT_THROW(pad->SetToIdlePrompt(), KeystrelError);
}

}  // namespace
