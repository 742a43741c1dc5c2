// The second-generation path as an outside host meets it: a C program (test_hosts/keystrel2_host.c)
// loads libKeystrel.so with "Ingenico iSC250" configured and the simulated second-generation
// server (sim/outside_servers/keystrel2_server) registered, runs a list of exports, and the
// server's call log shows what reached it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"
#include "testing/temp_prefix.h"

namespace {

using pinpad_test::OutsideServerSim;
using testing_support::TempPrefix;

using pinpad_test::RunKeystrel2Host;

// The server's log lines of the construction of the device object and of its end.
const std::string kNameAsked = "GetDeviceName\tdeviceName=\"iSC250 sim\"\t-> 0";
const std::string kClosed = "Close\t\t-> 0";

std::vector<std::string> CapsLog(const std::vector<int>& features) {
  std::vector<std::string> lines = {"GetConfiguredDevice\tdevice=7\t-> 0", kNameAsked};
  for (int f : features)
    lines.push_back("SupportsFeature\tfeature=" + std::to_string(f) + "\tsupported=-1\t-> 0");
  return lines;
}

TEST(SecondGenerationExports, ACHostDrivesTheServerThroughTheBridge) {
  const std::vector<int> caps = {8, 9, 10, 11, 12, 13, 1, 14, 16, 22, 35};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Row {
    const char* name;
    std::vector<std::string> script;
    std::vector<std::string> calls;
    std::vector<std::string> output;
    std::vector<std::string> log;
  } rows[] = {
      {"init, capabilities, close",
       {},
       {"Init", "Caps", "Close"},
       {"Init 0", "Caps 0 type=24 name=iSC250 sim flags=111111111110000", "Close 0"},
       join({{kNameAsked, "Init\t\t-> 0"}, CapsLog(caps), {kClosed, kClosed}})},
      {"capabilities before init make the object; a refused feature ends the query",
       {"SupportsFeature:10\t1"},
       {"Caps", "Close"},
       {"Caps 1 type=24 name=iSC250 sim flags=110000000000000", "Close 0"},
       join({{kNameAsked},
             CapsLog({8, 9}),
             {"SupportsFeature\tfeature=10\tsupported=-1\t-> 1", kClosed, kClosed}})},
      {"a refused init keeps the object, the next export tries again",
       {"Init\t2", "Init\t0"},
       {"Init", "Display:Hello", "Close"},
       {"Init 2", "Display 0", "Close 0"},
       {kNameAsked, "Init\t\t-> 2", "Init\t\t-> 0", "DisplayText\ttext=\"Hello\"\t-> 0", kClosed,
        kClosed}},
      {"prompts",
       {"PromptDebitOrCredit\t0\tcardType=0", "PromptDebitPin\t4", "PromptTipEx\t0\ttipAmount=200",
        "PromptYesNo\t0\tyesNo=0"},
       {"Init", "Swipe", "DebitOrCredit", "PIN:4111111111111111:12.50",
        "PINEx:Your PIN:4111111111111111:12.50", "TipEx:2:20.00", "YesNo:Cash back?",
        "Signature:Sign here", "Fleet:2", "Close"},
       {"Init 0", "Swipe 0 ccNum=XXXXXXXXXXXX1111 exp=1230 idGiven=1", "DebitOrCredit 0 value=0",
        "PIN 3 pinBlock=empty", "PINEx 0 pinBlock=given", "TipEx 0 tip=200", "YesNo 0 yes=0",
        "Signature 0 file=C:\\Users\\Public\\Signature.bmp", "Fleet 0 value=", "Close 0"},
       join({{kNameAsked, "Init\t\t-> 0", "PromptCardSwipe\tccNum=411111******1111\t-> 0",
              "PromptDebitOrCredit\tcardType=0\t-> 0",
              "PromptDebitPin\tccNum=411111******1111\tamount=\"12.50\"\tpinBlock=given\t-> 4",
              "PromptDebitPinEx\ttitle=\"Your "
              "PIN\"\tccNum=411111******1111\tamount=\"12.50\"\tpinBlock=given\t-> 0",
              "PromptTipEx\tlanguage=1\tamount=\"20.00\"\ttipAmount=200\t-> 0"},
             CapsLog(caps),
             {"PromptYesNo\ttext=\"Cash back?\"\tyesNo=0\t-> 0",
              "PromptSignatureEx\ttitle=\"Sign "
              "here\"\tdisplayCapturedSignature=-1\tfileName=\"C:\\Users\\Public\\Signature."
              "bmp\"\t-> 0",
              "PromptFleet\tprompt=2\tvalue=\"\"\t-> 0", kClosed, kClosed}})},
      {"a failing server call is 4, never success",
       {"PromptCardSwipe\tfail", "GetConfiguredDevice\tfail"},
       {"Init", "Swipe", "Caps", "Close"},
       {"Init 0", "Swipe 4 ccNum= exp= idGiven=0", "Caps 4 type=0 name= flags=000000000000000",
        "Close 0"},
       {kNameAsked, "Init\t\t-> 0", "PromptCardSwipe\t\t-> fail", "GetConfiguredDevice\t\t-> fail",
        kClosed, kClosed}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempPrefix prefix;
    pinpad::WriteConfiguredDeviceName("Ingenico iSC250");
    OutsideServerSim sim(prefix, KEL_SIM_KEYSTREL2, "KEL_SIM_KEYSTREL2");
    std::vector<std::string> script = row.script;
    script.push_back("GetDeviceName\t0\tdeviceName=iSC250 sim");
    sim.script(script);
    EXPECT_EQ(RunKeystrel2Host(row.calls), row.output);
    EXPECT_EQ(sim.log(), row.log) << sim.logText();
  }
}

// A yes/no under way on the server, and the same prompt from a second thread of the host meanwhile
// (test_hosts/hhp_host.c, which any configured pad serves): the second is refused at once with 3
// and never reaches the server; the customer answers only then, the first call gives that answer
// as it would have alone, and the host ends.
TEST(SecondGenerationExports, ASecondCallerWhileAPromptRunsIsRefused) {
  TempPrefix prefix;
  pinpad::WriteConfiguredDeviceName("Ingenico iSC250");
  OutsideServerSim sim(prefix, KEL_SIM_KEYSTREL2, "KEL_SIM_KEYSTREL2");
  const std::string answered = (prefix.root() / "answered").string();
  sim.script(
      {"GetDeviceName\t0\tdeviceName=iSC250 sim", "PromptYesNo\t0\tyesNo=1\twaitFor=" + answered});
  pinpad_test::SecondCallerGate gate(
      prefix.root() / "gate",
      [&] { return sim.logText().find("PromptYesNo\twaiting") != std::string::npos; },
      [&] { std::ofstream(answered).close(); });
  EXPECT_EQ(pinpad_test::RunPromptHostIn(
                prefix, {"init", "both", gate.path(), "yesno", "Anyone?", "close"}),
            (std::vector<std::string>{"init 0", "yesno 0 1", "other yesno 3 0", "close 0"}));
  size_t asked = 0;
  for (const std::string& line : sim.log()) asked += line.rfind("PromptYesNo\ttext=", 0) == 0;
  EXPECT_EQ(asked, 1u) << sim.logText();
}

}  // namespace
