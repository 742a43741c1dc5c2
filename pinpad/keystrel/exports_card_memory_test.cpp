// Card data left behind in a host's memory: a C host (test_hosts/card_memory_host.c) swipes a card
// through libKeystrel.so and closes the pad, then reads every writable mapping of its own that a
// core dump would hold for the card number and the cardholder's name (the host's own output
// buffers are left out). One row a family that reads cards; any copy fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pinpad/core/base/library_class.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/ingenico/ingenico_models.h"
#include "pinpad/ingenico/ingenico_test_fixture.h"
#include "pinpad/penware/test_helpers/pw_test_pad.h"
#include "platform/com/activation.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "sim/opos/opos_sim_files.h"
#include "sim/penware/penware_pad_sim.h"
#include "sim/verifone/mx_pad_sim.h"
#include "sim/verifone/sc5000/sc5000_pad_sim.h"
#include "sim/verifone/vx810/vx810_pad_sim.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kMemoryCardNumber = "4111111111111111";
const std::string kMemoryCardName = "DOE/JOHN";
const std::string kMemoryTrack1 =
    "B" + kMemoryCardNumber + "^" + kMemoryCardName + "^30121010000000000000";
const std::string kMemoryTrack2 = kMemoryCardNumber + "=30121010000000000";

// The host's form of the texts it looks for: each byte XOR 0x5A in hexadecimal, so that its
// command line holds no card number.
std::string HostNeedles(const std::vector<std::string>& texts) {
  std::string given;
  for (const std::string& t : texts) {
    if (!given.empty()) given += ',';
    for (unsigned char c : t) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c ^ 0x5A);
      given += hex;
    }
  }
  return given;
}

// The host's lines; "host failed" last when it did not end with 0.
Lines RunMemoryHost(const testing_support::TempPrefix& prefix, const Lines& calls) {
  Lines arguments{KEL_KEYSTREL_LIBRARY, HostNeedles({kMemoryCardNumber, kMemoryCardName})};
  arguments.insert(arguments.end(), calls.begin(), calls.end());
  std::string output, errors;
  const int code = testing_support::runProgram(KEL_CARD_MEMORY_HOST, arguments, prefix, {}, 120000,
                                               &errors, &output);
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  if (code != 0) lines.push_back("host failed: " + errors);
  return lines;
}

// A pad on a COM port of the host: the port's variable names the simulator's terminal while the
// object lives.
template <class Pad>
struct MemoryPadOnPort {
  MemoryPadOnPort(int com) : variable("KEL_SERIAL_COM" + std::to_string(com)) {
    ::setenv(variable.c_str(), pad.linkPath().c_str(), 1);
    pad.setCustomerDelayMs(20);
  }
  ~MemoryPadOnPort() { ::unsetenv(variable.c_str()); }
  std::string variable;
  Pad pad;
};

struct MemoryHHP3100Pad {
  MemoryHHP3100Pad() : pad({.model = 3000}) {
    penware::test_support::mapPorts(pad.linkPath().string());
  }
  ~MemoryHHP3100Pad() { penware::test_support::unmapPorts(); }
  sim::PenWarePadSim pad;
};

// The card's bytes in the form the stand-ins that live in the host take ("hex:..."): they keep
// only that form, as a pad keeps the card in its own memory, not the host's.
std::string HiddenForStandIn(const std::string& text) {
  std::string hex = "hex:";
  for (unsigned char c : text) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", c);
    hex += two;
  }
  return hex;
}

struct MemoryFamily {
  const char* name;
  // Configures the family in the prefix and readies its pad with the card; what it returns
  // lives while the host runs.
  std::function<std::shared_ptr<void>(const testing_support::TempPrefix&)> plug;
};

constexpr const char* kMemoryTTFolder = "C:\\Program Files\\Keystrel\\";

// The device name configured, with the customer's limit and the pad's echo limit.
void ConfigureForMemoryTest(const std::string& name) {
  pinpad::WriteConfiguredDeviceName(name);
  const std::string key = pinpad::DeviceSettingsKey(name);
  platform::regWriteString(HKEY_CURRENT_USER, key, "Customer Timeout", "20");
  platform::regWriteString(HKEY_CURRENT_USER, key, "Echo Timeout", "1");
}

struct MemoryIngenicoPad {
  explicit MemoryIngenicoPad(const testing_support::TempPrefix& prefix) : pad(prefix.root()) {
    EXPECT_EQ(platform::com::registerServerLibrary(KEL_OPOS_LIBRARY), S_OK);
    EXPECT_EQ(platform::com::registerServerLibrary(KEL_SIM_OPOS_LIBRARY), S_OK);
    pinpad_test::ConfigureIngenico(prefix, pad, pinpad::kIngenico3070, "20");
    pad.script({"Customer.Form4\t0\ttrack1=" + HiddenForStandIn(kMemoryTrack1) +
                "\ttrack2=" + HiddenForStandIn(kMemoryTrack2)});
  }
  sim::OposSimFiles pad;
};

const MemoryFamily kMemoryFamilies[] = {
    {"VeriFone Mx 850",
     [](const testing_support::TempPrefix&) {
       ConfigureForMemoryTest("VeriFone Mx 850");
       auto port = std::make_shared<MemoryPadOnPort<sim::MxPadSim>>(7);
       pinpad::WriteMX850Settings("7");
       port->pad.swipeCard(kMemoryTrack1, kMemoryTrack2);
       return port;
     }},
    {"VeriFone Vx 810",
     [](const testing_support::TempPrefix&) {
       ConfigureForMemoryTest("VeriFone Vx 810 (Canadian Debit)");
       auto port = std::make_shared<MemoryPadOnPort<sim::Vx810PadSim>>(6);
       pinpad::WriteVX810Settings("6", "TID12345");
       port->pad.swipeCard("%" + kMemoryTrack1 + "?;" + kMemoryTrack2 + "?");
       return port;
     }},
    {"VeriFone SC 5000",
     [](const testing_support::TempPrefix&) {
       ConfigureForMemoryTest("VeriFone SC 5000 (Canadian Debit)");
       auto port = std::make_shared<MemoryPadOnPort<sim::SC5000PadSim>>(3);
       pinpad::WriteSC5000Settings("3", "TID12345");
       port->pad.swipeCard("%" + kMemoryTrack1 + "?;" + kMemoryTrack2 + "?");
       return port;
     }},
    {"WelchAllyn HHP 3100",
     [](const testing_support::TempPrefix&) {
       ConfigureForMemoryTest("WelchAllyn HHP 3100");
       auto hhp = std::make_shared<MemoryHHP3100Pad>();
       pinpad::WriteHHP3100Settings("3");
       hhp->pad.swipeCardAtTrackQuery(1, "%" + kMemoryTrack1 + "?", ";" + kMemoryTrack2 + "?", "");
       return hhp;
     }},
    {"Ingenico",
     [](const testing_support::TempPrefix& prefix) {
       return std::make_shared<MemoryIngenicoPad>(prefix);
     }},
    {"HHP TT8810",
     [](const testing_support::TempPrefix& prefix) {
       ConfigureForMemoryTest("HHP TT8810");
       sim::RegisterServerFolder(pinpad::CLSID_PINPad, kMemoryTTFolder);
       auto stand =
           std::make_shared<sim::TT8810StandIn>(prefix.root(), KEL_SIM_PADCOM8810, kMemoryTTFolder);
       pinpad::WriteTT8810Settings("3", "Serial");
       stand->script({"swipe-polls\t1", "card\t" + HiddenForStandIn("%" + kMemoryTrack1 + "?") +
                                            "\t" + HiddenForStandIn(";" + kMemoryTrack2 + "?") +
                                            "\t"});
       return stand;
     }},
    {"HHP TT8500",
     [](const testing_support::TempPrefix& prefix) {
       ConfigureForMemoryTest("HHP TT8500");
       auto server = std::make_shared<sim::ScriptServerStandIn>(prefix.root(), KEL_SIM_SCRIPTIFACE);
       pinpad::WriteTT8500Settings("2", "Serial");
       server->script(
           {"padMSR\t1\tDIALOGRESULT=1\tTRACK1=" + HiddenForStandIn("%" + kMemoryTrack1 + "?") +
            "\tTRACK2=" + HiddenForStandIn(";" + kMemoryTrack2 + "?")});
       return server;
     }},
};

TEST(CardMemory, NoCopyOfTheCardStaysInTheHostAfterASwipeAndClose) {
  for (const MemoryFamily& family : kMemoryFamilies) {
    SCOPED_TRACE(family.name);
    testing_support::TempPrefix prefix;
    pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
    const std::shared_ptr<void> pad = family.plug(prefix);
    EXPECT_EQ(RunMemoryHost(prefix, {"swipe", "close"}),
              (Lines{"swipe 0 XXXXXXXXXXXX1111", "close 0", "clean"}));
  }
}

}  // namespace
