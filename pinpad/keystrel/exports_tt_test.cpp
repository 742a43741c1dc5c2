// The HHP TT pads as an outside host meets them: the C host of the HHP pads
// (test_hosts/hhp_host.c) loads libKeystrel.so with dlopen and runs the exports against the
// stand-ins (the TT8810's pad library installed in the library's registered folder, the TT8500's
// and TT8501's script servers). The signature file it reports must be there, and the host must
// end cleanly after unloading the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/base/library_class.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kFolder = "C:\\Program Files\\Keystrel\\";

class TTFromACHost : public ::testing::Test {
 protected:
  void Configure(const std::string& name) {
    pinpad::WriteConfiguredDeviceName(name);
    const std::string key = pinpad::DeviceSettingsKey(name);
    platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", "3");
    platform::regWriteString(HKEY_CURRENT_USER, key, "Echo Timeout", "1");
  }
  // The host's lines, one per call, the signature's path replaced by whether the file is there;
  // "host failed" last when it did not end with 0.
  Lines Run(const Lines& calls) {
    Lines arguments{KEL_KEYSTREL_LIBRARY};
    arguments.insert(arguments.end(), calls.begin(), calls.end());
    std::string output, errors;
    const int code =
        testing_support::runProgram(KEL_HHP_HOST, arguments, prefix, {}, 120000, &errors, &output);
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string l = output.substr(start, end - start);
      if (l.rfind("sig 0 ", 0) == 0)
        l = std::string("sig 0 ") + (l.ends_with("\\Signature.bmp") ? "Signature.bmp" : l) +
            (platform::fileExists(l.substr(6)) ? " written" : " missing");
      lines.push_back(l);
    }
    if (code != 0) lines.push_back("host failed: " + errors);
    return lines;
  }

  testing_support::TempPrefix prefix;
};

TEST_F(TTFromACHost, TheTT8810ThroughItsPadLibrary) {
  sim::RegisterServerFolder(pinpad::CLSID_PINPad, kFolder);
  sim::TT8810StandIn stand(prefix.root(), KEL_SIM_PADCOM8810, kFolder);
  Configure("HHP TT8810");
  pinpad::WriteTT8810Settings("3", "Serial");
  stand.script({"signature\t100,100 200,150 300,120;120,180 260,190",
                "pin\t710FFFF9876543210E00001ABCDEF0123456789", "touches\t1,1 900,1900"});
  // After a reset the next call initialises again; the close then switches the pad off.
  EXPECT_EQ(Run({"init", "sig", "Sign here", "0", "pin", "4111111111111111", "12.50", "pin",
                 "4111111111111111", "-1.00", "yesno", "Is the amount right?", "display",
                 "<CENTER>Thank you</CENTER>", "logo", "reset", "init", "close", "close"}),
            (Lines{"init 0", "sig 0 Signature.bmp written",
                   "pin 0 ABCDEF0123456789 FFFF9876543210E00001", "pin 10 - -", "yesno 0 1",
                   "display 0", "logo 0", "reset 0", "init 0", "close 0", "close 0"}));
  EXPECT_EQ(stand.calls("pad8800Off").size(), 1u);

  // Unloaded with the pad still held: no close, and the host still ends with 0.
  stand.script({"touches\t1,1 2000,1900"});
  EXPECT_EQ(Run({"init", "yesno", "Again?"}), (Lines{"init 0", "yesno 0 0"}));

  // A pad that does not answer: initialisation fails, and so does the prompt that tries again.
  stand.script({"silent"});
  EXPECT_EQ(Run({"init", "yesno", "Anyone?", "close"}), (Lines{"init 7", "yesno 7 0", "close 0"}));
}

// A pad library whose PIN entry does not come back for ten minutes: the prompt fails at the
// customer's limit, the close answers without waiting for the library, and the host unloads the
// library and ends while the library's thread is still inside the call. (A host that hangs is
// ended by the runner's bound and fails the test.)
TEST_F(TTFromACHost, TheTT8810HostEndsWhileAPadLibraryCallIsStillUnderWay) {
  sim::RegisterServerFolder(pinpad::CLSID_PINPad, kFolder);
  sim::TT8810StandIn stand(prefix.root(), KEL_SIM_PADCOM8810, kFolder);
  Configure("HHP TT8810");
  platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey("HHP TT8810"),
                           "Customer Timeout", "5");
  pinpad::WriteTT8810Settings("3", "Serial");
  stand.script({"delay\t600000", "pin\t710FFFF9876543210E00001ABCDEF0123456789"});
  EXPECT_EQ(Run({"init", "pin", "4111111111111111", "12.50", "yesno", "Now?", "close"}),
            (Lines{"init 0", "pin 3 - -", "yesno 3 0", "close 0"}));
  // Unloaded without a close while the call is under way.
  EXPECT_EQ(Run({"init", "pin", "4111111111111111", "12.50"}), (Lines{"init 0", "pin 3 - -"}));
  EXPECT_TRUE(stand.calls("pad8800GetDUKPTtextPIN").empty()) << "the call never came back";
}

// The script servers' objects live on a thread of the library and come from another library: the
// host unloads the library after the close and must still end with 0; a server object the host
// left held is released, not lost (the sanitizers' leak check runs at the host's exit).
TEST_F(TTFromACHost, TheTT8500AndTT8501ThroughTheirScriptServers) {
  sim::ScriptServerStandIn server(prefix.root(), KEL_SIM_SCRIPTIFACE);
  pinpad::WriteTT8500Settings("2", "Serial");
  pinpad::WriteTT8501Settings("4", "USB");
  for (const char* name : {"HHP TT8500", "HHP TT8501"}) {
    SCOPED_TRACE(name);
    Configure(name);
    server.script({"padYesNo\t1\tDIALOGRESULT=1\tYESNO=Y"});
    EXPECT_EQ(Run({"init", "yesno", "Is the amount right?", "display", "Thank you", "close"}),
              (Lines{"init 0", "yesno 0 1", "display 0", "close 0"}));
    // Unloaded with the pad still held: the library lets the server go without a crash.
    server.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=N"});
    EXPECT_EQ(Run({"init", "yesno", "Again?"}), (Lines{"init 0", "yesno 0 0"}));
    // A pad that is not there.
    server.script({"OpenPort\t0"});
    EXPECT_EQ(Run({"init", "yesno", "Anyone?", "close"}),
              (Lines{"init 7", "yesno 7 0", "close 0"}));
  }
}

// A prompt that waits for a customer who never answers, and the same prompt from a second thread
// of the host meanwhile: the second is refused at once with 3 and changes nothing, the first
// ends at "Customer Timeout" as it would have alone, and the host ends.
TEST_F(TTFromACHost, ASecondCallerWhileAPromptRunsIsRefused) {
  {
    SCOPED_TRACE("HHP TT8810");
    sim::RegisterServerFolder(pinpad::CLSID_PINPad, kFolder);
    sim::TT8810StandIn stand(prefix.root(), KEL_SIM_PADCOM8810, kFolder);
    Configure("HHP TT8810");
    pinpad::WriteTT8810Settings("3", "Serial");
    stand.script({"# no touches: the customer never answers"});
    // The second caller starts once the yes/no screen waits for the pen.
    pinpad_test::SecondCallerGate gate(prefix.root() / "gate-8810",
                                       [&] { return !stand.calls("pad8800Record").empty(); });
    EXPECT_EQ(Run({"init", "both", gate.path(), "yesno", "Anyone?", "close"}),
              (Lines{"init 0", "yesno 3 0", "other yesno 3 0", "close 0"}));
    EXPECT_EQ(stand.calls("pad8800Off").size(), 1u);
  }
  sim::ScriptServerStandIn server(prefix.root(), KEL_SIM_SCRIPTIFACE);
  pinpad::WriteTT8500Settings("2", "Serial");
  pinpad::WriteTT8501Settings("4", "USB");
  for (const char* name : {"HHP TT8500", "HHP TT8501"}) {
    SCOPED_TRACE(name);
    Configure(name);
    server.script({"# padYesNo never completes"});
    server.clearLog();
    pinpad_test::SecondCallerGate gate(prefix.root() / (std::string("gate-") + name), [&] {
      return server.logText().find("GotoLabel\t\"padYesNo\"") != std::string::npos;
    });
    EXPECT_EQ(Run({"init", "both", gate.path(), "yesno", "Anyone?", "close"}),
              (Lines{"init 0", "yesno 3 0", "other yesno 3 0", "close 0"}));
    EXPECT_EQ(server.calls("ClosePort").size(), 1u);
  }
}

// After a Reset, and after an initialisation that failed, the close lets go of what the pad holds:
// the TT8810 is switched off and its library's port given back, the script server's port closed.
TEST_F(TTFromACHost, CloseAfterAResetOrAFailedInitLetsThePadGo) {
  {
    SCOPED_TRACE("HHP TT8810");
    sim::RegisterServerFolder(pinpad::CLSID_PINPad, kFolder);
    sim::TT8810StandIn stand(prefix.root(), KEL_SIM_PADCOM8810, kFolder);
    Configure("HHP TT8810");
    pinpad::WriteTT8810Settings("3", "Serial");
    stand.script({"# a pad that answers"});
    EXPECT_EQ(Run({"init", "reset", "close"}), (Lines{"init 0", "reset 0", "close 0"}));
    EXPECT_EQ(stand.calls("pad8800Off").size(), 1u);
  }
  sim::ScriptServerStandIn server(prefix.root(), KEL_SIM_SCRIPTIFACE);
  pinpad::WriteTT8500Settings("2", "Serial");
  pinpad::WriteTT8501Settings("4", "USB");
  for (const char* name : {"HHP TT8500", "HHP TT8501"}) {
    SCOPED_TRACE(name);
    Configure(name);
    server.script({"# a pad that answers"});
    server.clearLog();
    EXPECT_EQ(Run({"init", "reset", "close"}), (Lines{"init 0", "reset 0", "close 0"}));
    // The reset opens the port again; the close's ClosePort is the server's last call.
    ASSERT_FALSE(server.log().empty());
    EXPECT_EQ(server.log().back(), "ClosePort\t\t-> 1") << server.logText();
  }
}

// A script server that never returns from "OpenPort": the initialisation gives up with 7, the
// close and the unload make no call on the stuck server and never wait for it, and the host ends.
TEST_F(TTFromACHost, AServerStuckInOpenPortDoesNotKeepTheHostFromEnding) {
  sim::ScriptServerStandIn server(prefix.root(), KEL_SIM_SCRIPTIFACE);
  pinpad::WriteTT8500Settings("2", "Serial");
  Configure("HHP TT8500");
  server.script({"OpenPort\tblock"});
  EXPECT_EQ(Run({"init", "close"}), (Lines{"init 7", "close 0"}));
  EXPECT_EQ(Run({"init"}), (Lines{"init 7"}));
  for (const std::string& line : server.log())
    EXPECT_EQ(line.find("ClosePort"), std::string::npos) << server.logText();
}

}  // namespace
