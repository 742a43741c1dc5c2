// The shipped library as an outside host in C meets it (test_hosts/keystrel_host.c, a process
// without Qt): a swipe and signatures on the Mx pad simulator, with the simulated card-data
// object of the payment product parsing the swipe; and the set-up dialog opened and cancelled.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "platform/registry.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

struct ProgramRun {
  int exitCode;
  std::string output;
};

// The host's exit code and output; it inherits the prefix and the COM port of the running test.
ProgramRun RunHost(const std::string& library, int expectedType, const std::string& mode) {
  const std::string command = std::string("'") + KEL_KEYSTREL_HOST + "' '" + library + "' " +
                              std::to_string(expectedType) + " " + mode + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start the host"};
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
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
  const ProgramRun run = RunHost(KEL_KEYSTREL_LIBRARY, 13, "swipe");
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
    const ProgramRun run = RunHost(KEL_KEYSTREL_LIBRARY, 13, "signature");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string fileName = Value(run.output, "FileName");
    EXPECT_EQ(prefix.readFile(fileName), bitmap) << c.size << " bytes in " << c.packet;
  }
}

// A host without Qt: the library makes its application object for the dialog (the tests'
// library variant presses Cancel once it shows), and the host gets control back.
TEST_F(MxFromACHost, ACHostWithoutQtOpensTheSetupDialogAndCancelsIt) {
  const ProgramRun run = RunHost(KEL_KEYSTREL_TEST_PAD_LIBRARY, 13, "setup");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "VeriFone Mx 850");
}

}  // namespace
