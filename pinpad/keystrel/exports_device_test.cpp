// The device exports as an outside host meets them: a C program loads libKeystrel.so with dlopen
// and checks the configured device code, the result texts and the initialisation without a
// device, runs a status-window operation against the pad simulator in a process without Qt, a
// swipe and signatures on the Mx pad simulator with the simulated card-data object of the
// payment product parsing the swipe, and opens and cancels the set-up dialog (see
// test_hosts/keystrel_host.c).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "platform/registry.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/temp_prefix.h"
#include "testing/programs.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"

namespace {

using testing_support::TempPrefix;

using testing_support::CommandRun;
// The host's exit code and output; it inherits the prefix and the COM ports of the running test.
CommandRun RunHost(int expectedType, const std::string& more,
                   const std::string& library = KEL_KEYSTREL_LIBRARY) {
  std::string command =
      std::string("'") + KEL_KEYSTREL_HOST + "' '" + library + "' " + std::to_string(expectedType);
  command += more + " 2>&1";
  return testing_support::runCommand(command);
}

TEST(DeviceExports, AnOutsideHostGetsTheConfiguredDeviceAndTheResultTexts) {
  struct Row {
    std::optional<std::string> configured;  // nothing: no "Pin Pad" value at all
    int type;
    std::optional<int> init;  // checked where no device is configured
  } rows[] = {
      {"VeriFone Mx 860", 17, std::nullopt},
      {"verifone mx 860", 0, 5},
      {"VeriFone Mx 860 ", 0, 5},
      {"HHP TT8810", 4, std::nullopt},
      {"VeriFone SC 5000 (Canadian Debit)", 5, std::nullopt},
      {"Ingenico iPP320 (US)", 25, std::nullopt},
      {"No Device Configured", 0, 5},
      {"", 0, 5},
      {std::nullopt, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.configured.value_or("(no value)"));
    TempPrefix prefix;
    if (row.configured) pinpad::WriteConfiguredDeviceName(*row.configured);
    CommandRun run = RunHost(row.type, row.init ? " init " + std::to_string(*row.init) : "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  }
}

TEST(DeviceExports, ACHostWithoutQtRunsAStatusWindowOperationAgainstThePad) {
  TempPrefix prefix;
  pinpad_test::PadOnPort sim;  // the pad on COM 7, which the test device class of the library uses
  sim.pad.scriptReply("S95", {"MID4711"});
  pinpad::WriteConfiguredDeviceName("VeriFone Mx 850");
  CommandRun run = RunHost(13, " mid MID4711", KEL_KEYSTREL_TEST_PAD_LIBRARY);
  EXPECT_EQ(run.exitCode, 0) << run.output << sim.pad.hexLog();
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  // The idle prompt of the initialisation, the MID request and the idle prompt of the close.
  EXPECT_EQ(sim.pad.receivedTexts(), (std::vector<std::string>{"72", "S95", "72"}));
}

// The value of a "Name=value" line of the host's output.
std::string Value(const std::string& output, const std::string& name) {
  const auto at = output.find("\n" + name + "=");
  if (at == std::string::npos) return "(missing)";
  const auto from = at + name.size() + 2;
  return output.substr(from, output.find('\n', from) - from);
}

class MxFromACHost : public ::testing::Test {
 protected:
  MxFromACHost() {
    setenv("KEL_SERIAL_COM7", pad.linkPath().c_str(), 1);
    pad.setCustomerDelayMs(20);
    pinpad::WriteConfiguredDeviceName("VeriFone Mx 850");
    pinpad::WriteMX850Settings("7");
  }
  ~MxFromACHost() override { unsetenv("KEL_SERIAL_COM7"); }

  TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  sim::MxPadSim pad;
};

TEST_F(MxFromACHost, ASwipeReturnsTheCardFieldsThroughTheCardDataParser) {
  pad.swipeCard("B4111111111111111^DOE/JOHN^30121010000000000000",
                "4111111111111111=30121010000000000");
  const CommandRun run = RunHost(13, " swipe");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Value(run.output, "CCNum"), "XXXXXXXXXXXX1111");
  EXPECT_EQ(Value(run.output, "ExpMonth"), "12");
  EXPECT_EQ(Value(run.output, "ExpYear"), "30");
  EXPECT_EQ(Value(run.output, "Name"), "DOE/JOHN");
  EXPECT_EQ(Value(run.output, "TrackData").rfind("PLSECURETEMPID_", 0), 0u) << run.output;
}

TEST_F(MxFromACHost, LongSignaturesArriveByteForByte) {
  struct Case {
    std::size_t size, packet;
  } cases[] = {{74 * 32, 32}, {60 * 1024, 1000}};
  for (const Case& c : cases) {
    std::string bitmap = "BM";
    for (std::size_t i = 2; i < c.size; ++i) bitmap += static_cast<char>((i * 131 + 7) % 256);
    pad.sign(bitmap, c.packet);
    const CommandRun run = RunHost(13, " signature");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string fileName = Value(run.output, "FileName");
    EXPECT_EQ(prefix.readFile(fileName), bitmap) << c.size << " bytes in " << c.packet;
  }
}

// A host without Qt: the library makes its application object for the dialog (the tests'
// library variant presses Cancel once it shows), and the host gets control back.
TEST_F(MxFromACHost, ACHostWithoutQtOpensTheSetupDialogAndCancelsIt) {
  const CommandRun run = RunHost(13, " setup", KEL_KEYSTREL_TEST_PAD_LIBRARY);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "VeriFone Mx 850");
}

// A yes/no under way, and the same prompt from a second thread of the host meanwhile (the HHP
// pads' host, test_hosts/hhp_host.c, which any configured pad serves): the second is refused at
// once with 3 and changes nothing; the customer answers only then, the first call gives that
// answer as it would have alone, and the host ends.
TEST_F(MxFromACHost, ASecondCallerWhileAPromptRunsIsRefused) {
  std::string form;
  pinpad_test::SecondCallerGate gate(
      prefix.root() / "gate",
      [&] {
        form = pad.shownForm();
        return pad.question() == "Anyone?" && form.ends_with("_CBYN");
      },
      [&] { pad.link().sendFrame("XEVT210" + form); });  // Yes, pressed only now
  const std::vector<std::string> lines = pinpad_test::RunPromptHostIn(
      prefix, {"init", "both", gate.path(), "yesno", "Anyone?", "close"});
  EXPECT_EQ(lines, (std::vector<std::string>{"init 0", "yesno 0 1", "other yesno 3 0", "close 0"}));
}

// After a Reset the close gives the port back: another opener can take it while the host runs.
TEST_F(MxFromACHost, CloseAfterAResetGivesThePortBack) {
  const std::string port = pad.linkPath().string();
  EXPECT_EQ(
      pinpad_test::RunPromptHostIn(prefix, {"init", "port", port, "reset", "close", "port", port}),
      (std::vector<std::string>{"init 0", "port held", "reset 0", "close 0", "port free"}));
}

}  // namespace
