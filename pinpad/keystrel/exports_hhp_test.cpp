// The WelchAllyn HHP 3100 and 1500 as an outside host meets them: a C program loads
// libKeystrel.so with dlopen and runs the exports against the PenWare pad simulator on a
// pseudo-terminal, with the simulated card-data object parsing the swipes (see
// test_hosts/hhp_host.c). The signature file it reports is opened as the report programs open it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "components/report/picture.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "platform/registry.h"
#include "sim/penware/penware_pad_sim.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

using Lines = std::vector<std::string>;
using Pad = sim::PenWarePadSim;

const std::string kHhpTrack1 = "%B4111111111111111^DOE/JOHN^2512101?";
const std::string kHhpTrack2 = ";4111111111111111=25121010000000000000?";

// The host's lines, one per call; "host failed" last when it did not end with 0. It runs in the
// prefix and inherits the COM ports of the running test.
Lines RunHost(const testing_support::TempPrefix& prefix, const Lines& calls) {
  Lines arguments{KEL_KEYSTREL_LIBRARY};
  arguments.insert(arguments.end(), calls.begin(), calls.end());
  std::string output;
  const int code =
      testing_support::runProgram(KEL_HHP_HOST, arguments, prefix, {}, 120000, nullptr, &output);
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  if (code != 0) lines.push_back("host failed");
  return lines;
}

Pad::Stroke Line(int x1, int y1, int x2, int y2) {
  Pad::Stroke s;
  for (int i = 0; i <= 10; ++i) s.push_back({x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10});
  return s;
}

class HHPFromACHost : public ::testing::Test {
 protected:
  ~HHPFromACHost() override { penware::test_support::unmapPorts(); }
  Pad& Plug(Pad::Options options, const std::string& displayName) {
    pad = std::make_unique<Pad>(std::move(options));
    penware::test_support::mapPorts(pad->linkPath().string());
    pinpad::WriteConfiguredDeviceName(displayName);
    platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey(displayName),
                             "Customer Timeout", "5");
    return *pad;
  }
  // Lines from the host, the signature's path replaced by whether the report programs open it
  // as a picture of at least 200 x 60 pixels.
  Lines Run(const Lines& calls) {
    Lines lines = RunHost(prefix, calls);
    for (std::string& l : lines)
      if (l.rfind("sig 0 ", 0) == 0) {
        const report::Picture picture = report::Picture::load(l.substr(6));
        const bool readable =
            !picture.isNull() && picture.image().width() >= 200 && picture.image().height() >= 60;
        l = std::string("sig 0 ") + (l.ends_with("\\Signature.bmp") ? "Signature.bmp" : l) +
            (readable ? " readable" : " unreadable");
      }
    return lines;
  }

  testing_support::TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  std::unique_ptr<Pad> pad;
};

TEST_F(HHPFromACHost, TheHHP3100) {
  Plug({.model = 3000}, "WelchAllyn HHP 3100");
  pinpad::WriteHHP3100Settings("3");
  pad->setSignature({Line(400, 2000, 3600, 1500), Line(600, 3000, 3400, 3200)});
  pad->setPinReply("710FFFF9876543210E00001ABCDEF0123456789");
  pad->penStrokes({{{1000, 3000}}}, 50);  // YES
  EXPECT_EQ(Run({"init", "sig", "Sign here", "0", "pin", "4111111111111111", "12.50", "pin",
                 "4111111111111111", "-1.00", "yesno", "Is the amount right?", "display",
                 "<CENTER>Thank you</CENTER>", "logo", "reset", "close", "close"}),
            (Lines{"init 0", "sig 0 Signature.bmp readable",
                   "pin 0 ABCDEF0123456789 FFFF9876543210E00001", "pin 10 - -", "yesno 0 1",
                   "display 0", "logo 0", "reset 0", "close 0", "close 0"}));

  pad->penStrokes({{{1000, 2500}}}, 50);  // Credit
  EXPECT_EQ(Run({"dc", "close"}), (Lines{"dc 0 1", "close 0"}));

  // The customer swipes once the swipe screen looks at the reader.
  std::atomic<bool> done{false};
  std::thread customer([&] {
    while (!done && pad->commandsWith(0xE040).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pad->swipeCard(kHhpTrack1, kHhpTrack2, "");
  });
  const Lines swipe = Run({"swipe", "close"});
  done = true;
  customer.join();
  EXPECT_EQ(swipe, (Lines{"swipe 0 XXXXXXXXXXXX1111 12 25 DOE/JOHN", "close 0"}));
}

TEST_F(HHPFromACHost, TheHHP1500) {
  Plug({.model = 1500}, "WelchAllyn HHP 1500");
  pad->setSignature({Line(100, 300, 900, 500), Line(150, 700, 850, 650)});
  pad->penStrokes({{{700, 800}}}, 50);  // NO
  EXPECT_EQ(Run({"init", "sig", "Sign here", "0", "yesno", "Is the amount right?", "pin",
                 "4111111111111111", "1.00", "display", "Hello", "logo", "close", "close"}),
            (Lines{"init 0", "sig 0 Signature.bmp readable", "yesno 0 0", "pin 1 - -", "display 1",
                   "logo 1", "close 0", "close 0"}));
}

TEST_F(HHPFromACHost, WithoutAPadOrWithASilentOneInitialisationFails) {
  Plug({.model = 3000}, "WelchAllyn HHP 3100");
  pinpad::WriteHHP3100Settings("4");  // nothing there
  EXPECT_EQ(Run({"init", "sig", "Sign here", "0", "close"}),
            (Lines{"init 7", "sig 7 -", "close 0"}));
  pinpad::WriteHHP3100Settings("3");
  pad->setBehaviour(Pad::Behaviour::Silent);
  EXPECT_EQ(Run({"init", "yesno", "Anyone?", "close"}), (Lines{"init 7", "yesno 7 0", "close 0"}));
}

TEST_F(HHPFromACHost, APadUnpluggedAfterInitialisationFailsEachCallWithinTheLimit) {
  Plug({.model = 3000}, "WelchAllyn HHP 3100");
  // A customer limit far beyond the bound below, so that a prompt that waited for it shows.
  platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey("WelchAllyn HHP 3100"),
                           "Customer Timeout", "600");
  pinpad::WriteHHP3100Settings("3");
  pad->setSignature({Line(400, 2000, 3600, 1500)}, 60000);  // the customer never signs
  // The plug is pulled once the pad has been set up.
  std::atomic<bool> done{false};
  std::thread pull([&] {
    while (!done && pad->commandsWith(0x3620).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!done) pad->unplug();
  });
  const auto start = std::chrono::steady_clock::now();
  const Lines lines = Run({"init", "sig", "Sign here", "0", "yesno", "Anyone?", "display", "Hello",
                           "logo", "close", "close"});
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  pull.join();
  EXPECT_EQ(lines,
            (Lines{"init 0", "sig 3 -", "yesno 3 0", "display 4", "logo 4", "close 0", "close 0"}));
  // A bound for a loaded machine, far below the customer's 600 s of either prompt.
  EXPECT_LT(took, std::chrono::seconds(60));
}

// A signature the customer never gives, and the same prompt from a second thread of the host once
// the pad was asked for it: the second is refused at once with 3, the first ends at "Customer
// Timeout", and the host ends.
TEST_F(HHPFromACHost, ASecondCallerWhileAPromptRunsIsRefused) {
  for (int model : {3000, 1500}) {
    const std::string name = model == 3000 ? "WelchAllyn HHP 3100" : "WelchAllyn HHP 1500";
    SCOPED_TRACE(name);
    Plug({.model = model}, name);
    pinpad::WriteHHP3100Settings("3");
    pad->setSignature({Line(400, 2000, 3600, 1500)}, 60000);  // the customer never signs
    pinpad_test::SecondCallerGate gate(prefix.root() / ("gate-" + std::to_string(model)),
                                       [&] { return !pad->commandsWith(0x6070).empty(); });
    EXPECT_EQ(Run({"init", "both", gate.path(), "sig", "Sign here", "0", "close"}),
              (Lines{"init 0", "sig 3 -", "other sig 3 -", "close 0"}));
  }
}

// After a Reset, and after an initialisation that failed, the close gives the port back: another
// opener can take it while the host still runs.
TEST_F(HHPFromACHost, CloseAfterAResetOrAFailedInitGivesThePortBack) {
  for (int model : {3000, 1500}) {
    const std::string name = model == 3000 ? "WelchAllyn HHP 3100" : "WelchAllyn HHP 1500";
    SCOPED_TRACE(name);
    Plug({.model = model}, name);
    pinpad::WriteHHP3100Settings("3");
    const std::string port = pad->linkPath().string();
    EXPECT_EQ(Run({"init", "port", port, "reset", "close", "port", port}),
              (Lines{"init 0", "port held", "reset 0", "close 0", "port free"}));
    pad->setBehaviour(Pad::Behaviour::Silent);
    EXPECT_EQ(Run({"init", "close", "port", port}), (Lines{"init 7", "close 0", "port free"}));
  }
}

}  // namespace
