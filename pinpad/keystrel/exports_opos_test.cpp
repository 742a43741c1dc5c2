// The Ingenico pads as an outside host meets them: a C program (test_hosts/keystrel2_host.c) loads
// libKeystrel.so with an Ingenico model configured, the OPOS-style controls and the simulated
// pad's services registered, runs a list of exports, and the pad's log shows what reached it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pinpad/core/card/secrets.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "pinpad/ingenico/ingenico_test_fixture.h"
#include "platform/com/activation.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "sim/opos/opos_sim_files.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

using pinpad_test::RunKeystrel2Host;

// Who registers the controls: the test, or the install step the test runs.
enum class Controls { Registered, LeftToTheInstallStep };

// A workstation with the model configured, its forms in its folder and in the pad's memory, and
// the pad's own services registered.
struct Workstation {
  explicit Workstation(int32_t model, Controls controls = Controls::Registered) {
    if (controls == Controls::Registered) {
      EXPECT_EQ(platform::com::registerServerLibrary(KEL_OPOS_LIBRARY), S_OK);
    }
    EXPECT_EQ(platform::com::registerServerLibrary(KEL_SIM_OPOS_LIBRARY), S_OK);
    ::setenv("KEL_SIM_CARD_DATA_PASSWORD", std::string(64, 'k').c_str(), 1);
    pinpad::ProvisionCardDataAccessPassword(std::string(64, 'k'));
    pinpad_test::ConfigureIngenico(prefix, pad, model);
  }
  ~Workstation() { ::unsetenv("KEL_SIM_CARD_DATA_PASSWORD"); }

  TempPrefix prefix;
  pinpad_test::OutsideServerSim cardData{prefix, KEL_SIM_CARD_DATA, "KEL_SIM_CARD_DATA"};
  sim::OposSimFiles pad{prefix.root()};
};

const std::string kOposTrack2 = "4111111111111111=30121010000000000";
// An answer from the pad closes its transaction on the PIN pad control (the control refuses it
// unless the PIN pad is enabled, so the pad hears of it only then).
const std::string kEndOfTransaction = "PINPad.EndEFTTransaction\tcompletion=1";

struct Row {
  const char* name;
  int32_t model;
  std::vector<std::string> script;
  std::vector<std::string> calls;
  std::vector<std::string> output;  // "{temp}" stands for the temporary folder
  std::vector<std::string> logged;  // each a part of the pad's log, in this order
};

std::string LineMarkup(int from, int to) {
  std::string markup = "Line " + std::to_string(from);
  for (int i = from + 1; i <= to; ++i) markup += "<BR>Line " + std::to_string(i);
  return markup;
}

// Lines 3 to 16 of a 16-line text, as the 6780's 40-character lines.
std::string LastFourteenLines() {
  std::string text;
  for (int i = 3; i <= 16; ++i) {
    const std::string line = "Line " + std::to_string(i);
    text += line + std::string(40 - line.size(), ' ') + (i < 16 ? "\\r\\n" : "");
  }
  return text;
}

// The pad's log holds each part, in this order.
void ExpectLogged(const std::string& log, const std::vector<std::string>& parts) {
  size_t from = 0;
  for (const std::string& part : parts) {
    const size_t at = log.find(part, from);
    EXPECT_NE(at, std::string::npos) << part << "\nin:\n" << log.substr(from);
    if (at != std::string::npos) from = at + part.size();
  }
}

TEST(OposExports, ACHostDrivesEachModelThroughTheControls) {
  const Row rows[] = {
      {"6780: every prompt",
       pinpad::kIngenico6780,
       {"Customer.Form4\t0\ttrack1=\ttrack2=" + kOposTrack2, "Customer.Form3\t0\tkey=Credit",
        "Customer.Form2\t0\tkey=Yes", "Customer.PIN\t0\tpin=8F1D3A2B4C5D6E7F\tinfo=FFFF0001",
        "Customer.Form5\t0\tpoints=10,10 90,40 160,20\tkey=Enter"},
       {"Init", "Caps", "Swipe", "DebitOrCredit", "YesNo:Cash back?", "PIN:4111111111111111:12.50",
        "Signature:Sign here:0", "Display:" + LineMarkup(1, 16), "Close"},
       {"Init 0", "Caps 0 type=8 name=Ingenico 6780 flags=111111100000000",
        "Swipe 0 ccNum=XXXXXXXXXXXX1111 exp=1230 idGiven=1", "DebitOrCredit 0 value=1",
        "YesNo 0 yes=1", "PIN 0 pinBlock=given", "Signature 0 file={temp}Signature.bmp",
        "Display 0", "Close 0"},
       {"SignatureCapture.Open\tdevice=Ing6XXX\tConnectType=text:TCP/IP "
        "Port\tPort=text:\\\\.\\COM1",
        "DeviceModel=text:6780\tDisplayMode=text:14x40",
        "Customer.Form4\tswipe\ttrack1=0 characters\ttrack2=34 characters",
        "Customer.Form3\tpressed\tcode=5", "Customer.Form2\tpressed\tcode=3",
        "PINPad.EnablePINEntry\taccount=411111******1111\tamount=12.5000",
        "Customer.Form5\tpressed\tcode=58", kEndOfTransaction,
        "SignatureCapture.DisplayText\ttext=\"" + LastFourteenLines() + "\"",
        "SignatureCapture.Destroyed", "MSR.Destroyed", "PINPad.Destroyed"}},
      {"6550: a claim that fails, then one that works",
       pinpad::kIngenico6550,
       {"PINPad.ClaimDevice\t112", "PINPad.ClaimDevice\t0", "Customer.Form3\t0\tkey=Cancel"},
       {"Init", "Init", "DebitOrCredit", "Logo", "Close"},
       {"Init 7", "Init 0", "DebitOrCredit 3 value=0", "Logo 0", "Close 0"},
       {"PINPad.ClaimDevice\ttimeout=5000\t-> 112", "MSR.CloseService",
        "PINPad.ClaimDevice\ttimeout=5000\t-> 0",
        "SignatureCapture.Open\tdevice=Ing6XXX\tConnectType=text:Serial Port",
        "DeviceModel=text:6550\tDisplayMode=text:10x30", "Customer.Form3\tpressed\tcode=59",
        "SignatureCapture.DisplayFormOnDevice\tindex=1"}},
      {"3070: swipe and PIN, no signature",
       pinpad::kIngenico3070,
       {"Customer.Form4\t0\ttrack1=B4111111111111111^DOE/JOHN^30121010000000000000\ttrack2=" +
            kOposTrack2,
        "Customer.PIN\t0\tpin=0A0B0C0D0E0F0102\tinfo=FFFF9876543210E00001"},
       {"Swipe", "PINEx:Your PIN:4111111111111111:3", "Signature:Sign here:0", "Close"},
       {"Swipe 0 ccNum=XXXXXXXXXXXX1111 exp=1230 idGiven=1", "PINEx 0 pinBlock=given",
        "Signature 1 file=", "Close 0"},
       {"IPPort=dword:65000\tDeviceModel=text:6510\tDisplayMode=text:4x16",
        "Customer.Form4\tswipe\ttrack1=47 characters\ttrack2=34 characters",
        "PINPad.EnablePINEntry\taccount=411111******1111\tamount=3.0000",
        "SignatureCapture.Destroyed"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workstation station(row.model);
    station.pad.script(row.script);
    std::vector<std::string> expected;
    for (std::string line : row.output) {
      if (size_t at = line.find("{temp}"); at != std::string::npos)
        line.replace(at, 6, platform::tempFolder());
      expected.push_back(line);
    }
    EXPECT_EQ(RunKeystrel2Host(row.calls), expected);
    ExpectLogged(station.pad.logText(), row.logged);
  }
}

// An initialisation that fails part way gives back what it claimed and closes what it opened,
// so nothing is left held on the pad; a close after that, or a second close, is answered 0 and
// reaches no control.
TEST(OposExports, AFailedInitGivesBackWhatItClaimedAndCloseTwiceIsHarmless) {
  struct Case {
    const char* name;
    int32_t model;
    std::vector<std::string> script, calls, output;
    std::vector<std::string> logged;  // each a part of the pad's log, in this order
    std::vector<std::string> absent;  // never in the pad's log
  } cases[] = {
      {"6780: the form's claim fails",
       pinpad::kIngenico6780,
       {"SignatureCapture.ClaimDevice\t111"},
       {"Init", "Close", "Close"},
       {"Init 7", "Close 0", "Close 0"},
       {"MSR.ClaimDevice\ttimeout=5000\t-> 0", "PINPad.ClaimDevice\ttimeout=5000\t-> 0",
        "SignatureCapture.ClaimDevice\ttimeout=5000\t-> 111", "MSR.ReleaseDevice",
        "PINPad.ReleaseDevice", "SignatureCapture.CloseService", "MSR.CloseService",
        "PINPad.CloseService", "PINPad.Destroyed"},
       {}},
      {"6550: the reader's claim fails",
       pinpad::kIngenico6550,
       {"MSR.ClaimDevice\t111"},
       {"Init", "Close", "Close"},
       {"Init 7", "Close 0", "Close 0"},
       {"MSR.ClaimDevice\ttimeout=5000\t-> 111", "MSR.CloseService", "MSR.Destroyed"},
       {"PINPad.Open", "MSR.ReleaseDevice"}},
      {"6550: opened, closed twice",
       pinpad::kIngenico6550,
       {},
       {"Init", "Close", "Close"},
       {"Init 0", "Close 0", "Close 0"},
       {"SignatureCapture.ClaimDevice\ttimeout=5000\t-> 0", "MSR.ReleaseDevice",
        "PINPad.ReleaseDevice", "SignatureCapture.ReleaseDevice", "SignatureCapture.CloseService",
        "MSR.CloseService", "PINPad.CloseService"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workstation station(c.model);
    station.pad.script(c.script);
    EXPECT_EQ(RunKeystrel2Host(c.calls), c.output);
    const std::string log = station.pad.logText();
    ExpectLogged(log, c.logged);
    for (const std::string& part : c.absent) EXPECT_EQ(log.find(part), std::string::npos) << part;
    // Each service was opened and closed once at most: the second close reached none.
    for (const char* service : {"MSR", "PINPad", "SignatureCapture"})
      EXPECT_LE(station.pad.logOf(std::string(service) + ".CloseService").size(), 1u) << service;
  }
}

// A host that unloads the library with the pad still open: the controls go with the library,
// released without a call of the library's own (their end gives the claims back), and the host
// ends cleanly with nothing left behind (the sanitizers' leak check runs at its exit).
TEST(OposExports, AnUnloadWithThePadStillOpenReleasesTheControls) {
  Workstation station(pinpad::kIngenico6550);
  station.pad.script({"Customer.Form3\t0\tkey=Credit"});
  EXPECT_EQ(RunKeystrel2Host({"Init", "DebitOrCredit"}),
            (std::vector<std::string>{"Init 0", "DebitOrCredit 0 value=1"}));
  const std::string log = station.pad.logText();
  ExpectLogged(log, {"Customer.Form3\tpressed\tcode=5"});
  for (const char* service : {"MSR", "PINPad", "SignatureCapture"})
    EXPECT_EQ(station.pad.logOf(std::string(service) + ".CloseService").size(), 1u) << service;
}

// The install step registers the controls: in a fresh prefix that holds only the pad's own
// services (the simulated pad standing for its maker's), a host drives the pad with no step of
// its own; before the install step the same host cannot make the controls.
TEST(OposExports, TheInstallStepRegistersTheControls) {
  Workstation station(pinpad::kIngenico6780, Controls::LeftToTheInstallStep);
  EXPECT_EQ(RunKeystrel2Host({"Init"}), std::vector<std::string>{"Init 4"});

  const std::string install = "bash '" KEL_INSTALL_SCRIPT "' '" KEL_BUILD_FOLDER "' '" +
                              station.prefix.root().string() + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  station.pad.script({"Customer.Form4\t0\ttrack1=\ttrack2=" + kOposTrack2});
  EXPECT_EQ(
      RunKeystrel2Host({"Swipe", "Close"}),
      (std::vector<std::string>{"Swipe 0 ccNum=XXXXXXXXXXXX1111 exp=1230 idGiven=1", "Close 0"}));
}

// A yes/no the customer never answers, and the same prompt from a second thread of the host
// meanwhile (test_hosts/hhp_host.c, which any configured pad serves): the second is refused at
// once with 3 and shows nothing on the pad, the first ends at "Customer Timeout", and the host
// ends.
TEST(OposExports, ASecondCallerWhileAPromptRunsIsRefused) {
  Workstation station(pinpad::kIngenico6780);
  platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey("Ingenico 6780"),
                           "Customer Timeout", "3");
  station.pad.script({"# the customer never answers"});
  pinpad_test::SecondCallerGate gate(station.prefix.root() / "gate", [&] {
    return station.pad.logText().find("YesNo.icg") != std::string::npos;
  });
  EXPECT_EQ(pinpad_test::RunPromptHostIn(
                station.prefix, {"init", "both", gate.path(), "yesno", "Anyone?", "close"}),
            (std::vector<std::string>{"init 0", "yesno 3 0", "other yesno 3 0", "close 0"}));
  const std::string log = station.pad.logText();
  size_t shown = 0;
  for (size_t at = log.find("YesNo.icg"); at != std::string::npos;
       at = log.find("YesNo.icg", at + 1))
    ++shown;
  EXPECT_EQ(shown, 1u) << log;
}

}  // namespace
