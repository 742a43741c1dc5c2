// The Canadian-debit pads as an outside host meets them: a C program loads libKeystrel.so with
// dlopen and runs the exports against the Vx 810 and SC 5000 simulators on pseudo-terminals, with
// the simulated card-data object parsing the swipes (see test_hosts/canadian_debit_host.c).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "platform/registry.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "sim/verifone/sc5000/sc5000_pad_sim.h"
#include "sim/verifone/vx810/vx810_pad_sim.h"
#include "testing/temp_prefix.h"
#include "pinpad/keystrel/test_hosts/device_host_runner.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kDebitTrack1 = "%B4506445006931933^CARD/TEST^30121010000000000000?";
const std::string kDebitTrack2 = "4506445006931933=30121010000000000000";
const std::string kMac = "A1B2C3D4", kPinBlock = "0123456789ABCDEF";
const std::string kLog = "C:\\ProgramData\\Ostrander\\Paylane\\HVT\\Keystrel_Errors.log";

// The host's lines, one per call; "host failed" last when it did not end with 0. It inherits the
// prefix and the COM ports of the running test.
Lines RunCanadianDebitHost(const Lines& calls) {
  return pinpad_test::RunDeviceHost(KEL_CANADIAN_DEBIT_HOST, KEL_KEYSTREL_LIBRARY, calls);
}

// One transaction's calls: PIN entry with a tip on 12.50, MAC data, response validation, serial
// number, MID, a swipe, the four display operations, a negative amount and a blank track 2.
const Lines kTransaction = {
    "init", "pin", kDebitTrack2, "12.50",    "0",          "1",     "mac",   "12.50",
    "1",    "7",   kDebitTrack2, "validate", "serial",     "mid",   "swipe", "op",
    "1",    "1",   "-",          "-",        "op",         "2",     "1",     "1",
    "0",    "op",  "3",          "1",        "-",          "-",     "op",    "4",
    "1",    "11",  "14",         "pin",      kDebitTrack2, "-1.00", "0",     "0",
    "pin",  " ",   "1.00",       "0",        "0",          "close"};

class CanadianDebitFromACHost : public ::testing::Test {
 protected:
  CanadianDebitFromACHost() {
    setenv("KEL_SERIAL_COM6", vx810.linkPath().c_str(), 1);
    setenv("KEL_SERIAL_COM3", sc5000.linkPath().c_str(), 1);
    vx810.setCustomerDelayMs(20);
    sc5000.setCustomerDelayMs(20);
    pinpad::WriteVX810Settings("6", "TID12345");
    pinpad::WriteSC5000Settings("3", "TID12345");
  }
  ~CanadianDebitFromACHost() override {
    unsetenv("KEL_SERIAL_COM6");
    unsetenv("KEL_SERIAL_COM3");
  }

  testing_support::TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  sim::Vx810PadSim vx810;
  sim::SC5000PadSim sc5000;
};

TEST_F(CanadianDebitFromACHost, TheVx810) {
  pinpad::WriteConfiguredDeviceName("VeriFone Vx 810 (Canadian Debit)");
  vx810.enterTip(250);
  vx810.enterPin('A', kMac, kPinBlock, "SER000042");
  vx810.setMacReply("00F00DCAFE");
  vx810.setSerialNo("123456789");
  vx810.swipeCard(kDebitTrack1 + ";" + kDebitTrack2 + "?");
  vx810.answerPrinterDown("00");
  const Lines lines = RunCanadianDebitHost(kTransaction);
  EXPECT_EQ(lines, (Lines{"init 0", "pin 0 " + kPinBlock + " " + kMac + " 1 SER000042 250",
                          "mac 0 F00DCAFE", "validate 0 00", "serial 0 123456789", "mid 0 TID12345",
                          "swipe 0 XXXXXXXXXXXX1933 12 30 CARD/TEST", "op 0", "op 0", "op 0",
                          "op 0", "pin 10 - - - - 0", "pin 11 - - - - 0", "close 0"}));
  // The tip prompt, then the PIN entry for the total of 12.50 and the tip.
  const Lines sent = vx810.commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(),
                      "S700015.00\x1C"
                      "4506445006931933\x1CPLACEHOLDER"),
            sent.end());
}

TEST_F(CanadianDebitFromACHost, TheSC5000) {
  pinpad::WriteConfiguredDeviceName("VeriFone SC 5000 (Canadian Debit)");
  prefix.writeFile("C:\\ProgramData\\Ostrander\\Paylane\\HVT\\keep", "");
  sc5000.enterPin('A', kMac, kPinBlock, "SER042", "125");
  sc5000.setMacReply("00F00DCAFE");
  sc5000.setSerialNo("654321");
  sc5000.swipeCard(kDebitTrack1 + ";" + kDebitTrack2 + "?");
  const Lines lines = RunCanadianDebitHost(kTransaction);
  EXPECT_EQ(lines, (Lines{"init 0", "pin 0 " + kPinBlock + " " + kMac + " 1 SER042 125",
                          "mac 0 F00DCAFE", "validate 0 00", "serial 0 654321", "mid 0 TID12345",
                          "swipe 0 XXXXXXXXXXXX1933 12 30 CARD/TEST", "op 0", "op 0", "op 0",
                          "op 0", "pin 10 - - - - 0", "pin 11 - - - - 0", "close 0"}));
  EXPECT_FALSE(std::filesystem::exists(prefix.host(kLog)));

  // A validation the pad refuses is logged without the keys; an over-long MAC fails and is not
  // handed out.
  sc5000.setValidationStatus("05");
  sc5000.setMacReply("00" + std::string(12, 'M'));
  EXPECT_EQ(RunCanadianDebitHost({"validate", "mac", "1.00", "1", "1", kDebitTrack2}),
            (Lines{"validate 4 05", "mac 4 -"}));
  const std::string log = prefix.readFile(kLog);
  EXPECT_NE(log.find("CA Debit Response Validation Failed!"), std::string::npos) << log;
  EXPECT_NE(log.find("   RCV = 05\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("KEY0123456789"), std::string::npos) << log;
  EXPECT_EQ(log.find(kDebitTrack2), std::string::npos) << log;
}

// A swipe the customer never makes, and the same prompt from a second thread of the host once the
// pad's card reader is on: the second is refused at once with 3, the first ends at "Customer
// Timeout", and the host ends.
TEST_F(CanadianDebitFromACHost, ASecondCallerWhileAPromptRunsIsRefused) {
  struct Pad {
    const char* name;
    std::function<std::vector<std::string>()> commands;
  } pads[] = {{"VeriFone Vx 810 (Canadian Debit)", [&] { return vx810.commands(); }},
              {"VeriFone SC 5000 (Canadian Debit)", [&] { return sc5000.commands(); }}};
  for (const Pad& pad : pads) {
    SCOPED_TRACE(pad.name);
    pinpad::WriteConfiguredDeviceName(pad.name);
    platform::regWriteString(HKEY_CURRENT_USER, pinpad::DeviceSettingsKey(pad.name),
                             "Customer Timeout", "3");
    pinpad_test::SecondCallerGate gate(prefix.root() / (std::string("gate-") + pad.name), [&] {
      const std::vector<std::string> sent = pad.commands();
      return std::find(sent.begin(), sent.end(), "S20000") != sent.end();
    });
    EXPECT_EQ(pinpad_test::RunPromptHostIn(prefix, {"init", "both", gate.path(), "swipe", "close"}),
              (Lines{"init 0", "swipe 3 - - - -", "other swipe 3 - - - -", "close 0"}));
  }
}

// After a Reset, and after an initialisation that failed, the close gives the port back: another
// opener can take it while the host still runs.
TEST_F(CanadianDebitFromACHost, CloseAfterAResetOrAFailedInitGivesThePortBack) {
  struct Pad {
    const char* name;
    std::string port;
    const char* afterInit;  // the SC 5000 opens its port for each call only
  } pads[] = {{"VeriFone Vx 810 (Canadian Debit)", vx810.linkPath().string(), "port held"},
              {"VeriFone SC 5000 (Canadian Debit)", sc5000.linkPath().string(), "port free"}};
  for (const Pad& pad : pads) {
    SCOPED_TRACE(pad.name);
    pinpad::WriteConfiguredDeviceName(pad.name);
    EXPECT_EQ(pinpad_test::RunPromptHostIn(
                  prefix, {"init", "port", pad.port, "reset", "close", "port", pad.port}),
              (Lines{"init 0", pad.afterInit, "reset 0", "close 0", "port free"}));
  }
}

}  // namespace
