/*
 * Exercises the settings routines against a temporary registry and checks the stored values
 * through the platform functions, apart from the code under test. A table with one row per device
 * lets the same three tests run over every writer and reader pair: defaults, round trip and bad
 * port. Further tests cover the fallback to the OPOS service key, the configured device, the swipe
 * delay, the machine-wide keys and the slide-show values. Each test works under a TempPrefix, and
 * loops that need an empty registry for each case make another one inside.
 */
#include "pinpad/core/settings/device_settings.h"

#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using testing_support::TempPrefix;
using Texts = std::vector<std::string>;

// One row per device: its key, the value names in the order of its routines, and the routines
// themselves, the reader's port given back as decimal text.
struct DeviceRow {
  // The display name, which is also the name of the device's key.
  const char* name;
  Texts valueNames;
  // Expects as many texts as valueNames has; the lambdas index them without a check.
  std::function<void(const Texts&)> write;
  std::function<Texts()> read;
};

// Wraps the port in a list, so that readers with one value return the same shape as the others.
Texts port(int32_t p) { return {std::to_string(p)}; }

// Built on the first call and kept for the whole run. Each reader starts its outputs at -9 and
// "?", which occur in no expected result, so a routine that leaves an argument unset fails the
// comparison.
const std::vector<DeviceRow>& deviceRows() {
  static const std::vector<DeviceRow> rows = {
      {"VeriFone PINPad 1000",
       {"COM Port", "Default Message"},
       [](const Texts& v) { WritePINPad1000Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadPINPad1000Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"VeriFone SC 5000 (Canadian Debit)",
       {"COM Port", "MID"},
       [](const Texts& v) { WriteSC5000Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadSC5000Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"VeriFone Vx 810 (Canadian Debit)",
       {"COM Port", "MID"},
       [](const Texts& v) { WriteVX810Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadVX810Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"VeriFone Vx 820 (Canadian Debit)",
       {"COM Port", "MID"},
       [](const Texts& v) { WriteVX820Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadVX820Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"VeriFone Mx 830",
       {"COM Port"},
       [](const Texts& v) { WriteMX830Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMX830Settings(p));
         return port(p);
       }},
      {"VeriFone Mx 850",
       {"COM Port"},
       [](const Texts& v) { WriteMX850Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMX850Settings(p));
         return port(p);
       }},
      {"VeriFone Mx 860",
       {"COM Port"},
       [](const Texts& v) { WriteMX860Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMX860Settings(p));
         return port(p);
       }},
      {"VeriFone Mx 870",
       {"COM Port"},
       [](const Texts& v) { WriteMX870Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMX870Settings(p));
         return port(p);
       }},
      {"VeriFone Mx 880",
       {"COM Port"},
       [](const Texts& v) { WriteMX880Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMX880Settings(p));
         return port(p);
       }},
      {"MagTek IPAD SC",
       {"COM Port"},
       [](const Texts& v) { WriteMagTekIPADSettings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMagTekIPADSettings(p));
         return port(p);
       }},
      {"MagTek DynaPro SC",
       {"COM Port"},
       [](const Texts& v) { WriteMagTekDynaProSettings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadMagTekDynaProSettings(p));
         return port(p);
       }},
      {"Ingenico iSC250",
       {"COM Port", "Default Message"},
       [](const Texts& v) { WriteIngenicoISC250Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadIngenicoISC250Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"Ingenico iPP320 (US)",
       {"COM Port", "Default Message"},
       [](const Texts& v) { WriteIngenicoIPP320Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string m = "?";
         EXPECT_TRUE(ReadIngenicoIPP320Settings(p, m));
         return Texts{std::to_string(p), m};
       }},
      {"WelchAllyn HHP 3100",
       {"COM Port"},
       [](const Texts& v) { WriteHHP3100Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadHHP3100Settings(p));
         return port(p);
       }},
      {"HHP TT8810",
       {"COM Port", "COM Type"},
       [](const Texts& v) { WriteTT8810Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string t = "?";
         EXPECT_TRUE(ReadTT8810Settings(p, t));
         return Texts{std::to_string(p), t};
       }},
      {"HHP TT8500",
       {"COM Port", "COM Type"},
       [](const Texts& v) { WriteTT8500Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string t = "?";
         EXPECT_TRUE(ReadTT8500Settings(p, t));
         return Texts{std::to_string(p), t};
       }},
      {"HHP TT8501",
       {"COM Port", "COM Type"},
       [](const Texts& v) { WriteTT8501Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string t = "?";
         EXPECT_TRUE(ReadTT8501Settings(p, t));
         return Texts{std::to_string(p), t};
       }},
      {"Ingenico 3070",
       {"COM Port"},
       [](const Texts& v) { WriteIngenico3070Settings(v[0]); },
       [] {
         int32_t p = -9;
         EXPECT_TRUE(ReadIngenico3070Settings(p));
         return port(p);
       }},
      {"Ingenico 6550",
       {"COM Port", "COM Type"},
       [](const Texts& v) { WriteIngenico6550Settings(v[0], v[1]); },
       [] {
         int32_t p = -9;
         std::string t = "?";
         EXPECT_TRUE(ReadIngenico6550Settings(p, t));
         return Texts{std::to_string(p), t};
       }},
      {"Ingenico 6780",
       {"COM Port", "COM Type", "IP Address", "IP Port"},
       [](const Texts& v) { WriteIngenico6780Settings(v[0], v[1], v[2], v[3]); },
       [] {
         int32_t p = -9;
         // The four names follow valueNames: t is the type, a the address and ip the IP port.
         std::string t = "?", a = "?", ip = "?";
         EXPECT_TRUE(ReadIngenico6780Settings(p, t, a, ip));
         return Texts{std::to_string(p), t, a, ip};
       }},
  };
  return rows;
}

// The path is spelled out here and not taken from DeviceSettingsKey, so a changed path in that
// function makes these checks fail.
std::string deviceKey(const char* name) { return std::string("SOFTWARE\\Keystrel\\") + name; }

// The device key's values as the hive holds them, in the row's order; "(none)" when missing.
Texts stored(const DeviceRow& row) {
  // The marker "(none)" keeps a missing value apart from a stored empty text, a difference that
  // the readers themselves do not show.
  Texts out;
  for (const std::string& value : row.valueNames)
    out.push_back(
        platform::regReadString(HKEY_CURRENT_USER, deviceKey(row.name), value).value_or("(none)"));
  return out;
}

// GoogleTest builds a new fixture object for each test, so each test gets a prefix of its own.
class DeviceSettingsTest : public ::testing::Test {
 protected:
  TempPrefix prefix;
};

TEST_F(DeviceSettingsTest, EveryDeviceReadsItsDefaultsFromAFreshHive) {
  // Port 1 and empty texts; the Ingenico readers find an empty OPOS service key and write what
  // they derive from it back into the device key.
  const std::map<std::string, Texts> derived = {
      {"Ingenico 3070", {"1"}},
      {"Ingenico 6550", {"1", "Serial"}},
      {"Ingenico 6780", {"1", "TCP/IP", "", "0"}},
  };
  // Ties the two tables together: a device added to the layouts without a row here stops the test,
  // so it cannot go untested unnoticed.
  ASSERT_EQ(deviceRows().size(), DeviceSettingsLayouts().size());
  for (const DeviceRow& row : deviceRows()) {
    SCOPED_TRACE(row.name);
    // A further prefix for each row, so that no row finds keys left by an earlier one.
    TempPrefix fresh;
    // Without an entry in derived, the reader gives "1" and empty texts while the key holds no
    // values. With an entry, the same list is expected from the reader and in the key, since it
    // has been written back.
    Texts expected = Texts(row.valueNames.size(), "");
    expected[0] = "1";
    Texts inKey(row.valueNames.size(), "(none)");
    if (auto it = derived.find(row.name); it != derived.end()) expected = inKey = it->second;
    // Reading has to come first, because the read is what creates the key and writes the derived
    // values checked below.
    EXPECT_EQ(row.read(), expected);
    EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, deviceKey(row.name)));
    EXPECT_EQ(stored(row), inKey);
  }
}

TEST_F(DeviceSettingsTest, EveryDeviceReadsBackWhatItsWriterStored) {
  // Four texts suit the longest row, and shorter rows take the front part. The message text also
  // lands in "COM Type" for some devices, which shows that writers do not check the texts. The
  // second sample puts an empty text in the middle, so a lost or shifted value would show.
  const Texts samples[] = {{"3", "Welcome to the store", "10.1.2.3", "9100"},
                           {"12", "USB", "", "0"}};
  for (const DeviceRow& row : deviceRows()) {
    SCOPED_TRACE(row.name);
    for (const Texts& sample : samples) {
      // For a port-only row the first sample is cut to "3"; for the 6780 it stays at its full four
      // texts.
      Texts values(sample.begin(), sample.begin() + static_cast<long>(row.valueNames.size()));
      row.write(values);
      EXPECT_EQ(stored(row), values);  // each text under its own name, as given
      // This holds for the Ingenico pads as well, because their port or type is filled in and the
      // service key is not asked.
      EXPECT_EQ(row.read(), values);
    }
  }
}

TEST_F(DeviceSettingsTest, APortThatIsNoWholeNumberReadsAsOneButTheIngenico3070Raises) {
  for (const DeviceRow& row : deviceRows()) {
    SCOPED_TRACE(row.name);
    // The type must not be empty: otherwise the 6550 and 6780 would take their port from the
    // service key and the stored text would not be put to the test.
    Texts values(row.valueNames.size(), "USB");
    // "COM3" would pass as an OPOS port text, but the device key is expected to hold the bare
    // number.
    values[0] = "COM3";
    row.write(values);
    if (std::string(row.name) == "Ingenico 3070") {
      EXPECT_THROW(row.read(), KeystrelError);
    } else {
      EXPECT_EQ(row.read()[0], "1");
    }
  }
}

TEST_F(DeviceSettingsTest, TheConfiguredDevice) {
  std::string name = "?";
  EXPECT_TRUE(ReadConfiguredDeviceName(name));
  EXPECT_EQ(name, "No Device Configured");
  // The read above has created the key, although there was nothing to read.
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel"));

  WriteConfiguredDeviceName("VeriFone Mx 860");
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Pin Pad"),
            "VeriFone Mx 860");
  ReadConfiguredDeviceName(name);
  EXPECT_EQ(name, "VeriFone Mx 860");
  // The name handed back has to be one that the type lookup recognises, since that is how a stored
  // name becomes a device type.
  EXPECT_EQ(DeviceTypeFromDisplayName(name), kVeriFoneMx860);

  WriteConfiguredDeviceName("verifone mx 860");  // handed back as stored; the lookup decides
  ReadConfiguredDeviceName(name);
  EXPECT_EQ(name, "verifone mx 860");
  EXPECT_EQ(DeviceTypeFromDisplayName(name), kNoDeviceConfigured);

  // An empty text that is really stored must read the same as the missing value at the start of
  // the test.
  WriteConfiguredDeviceName("");
  ReadConfiguredDeviceName(name);
  EXPECT_EQ(name, "No Device Configured");
}

TEST_F(DeviceSettingsTest, CardSwipeDelayKeepsSensibleValuesOnly) {
  // On an empty registry the first call returns the default and also stores it as text, which the
  // next check confirms.
  EXPECT_EQ(ReadCardSwipeDelay(), 3000);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Card Swipe Delay"),
            "3000");

  // The cases sit on both sides of each limit: 500 and 10000 are kept, 499 and 10001 are not. A
  // leading blank or a unit makes the text no whole number, and 99999999999 does not fit into 32
  // bits.
  struct Case {
    const char* stored;
    int32_t delay;
  } cases[] = {{"1500", 1500},  {"500", 500},    {"10000", 10000}, {"499", 3000},
               {"10001", 3000}, {"0", 3000},     {"-1500", 3000},  {"abc", 3000},
               {"", 3000},      {" 1500", 3000}, {"1500ms", 3000}, {"99999999999", 3000}};
  for (const Case& c : cases) {
    platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Card Swipe Delay", c.stored);
    EXPECT_EQ(ReadCardSwipeDelay(), c.delay) << c.stored;
    // What is stored is left alone.
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel", "Card Swipe Delay"),
              c.stored);
  }
}

TEST_F(DeviceSettingsTest, OposPortRule) {
  // "COM" and "xCOM" have nothing after the prefix and give 1, as does the lower-case "com4".
  // "Serial COM2" shows that the prefix may stand anywhere in the text.
  struct Case {
    const char* port;
    int32_t number;
  } cases[] = {{"COM4", 4}, {"COM12", 12}, {"\\\\.\\COM7", 7}, {"COM", 1},        {"0", 1},
               {"com4", 1}, {"", 1},       {"xCOM", 1},        {"Serial COM2", 2}};
  for (const Case& c : cases) EXPECT_EQ(OposPortNumber(c.port), c.number) << c.port;
  // Everything after "COM" must be a number: a trailing letter raises, and so does the blank in
  // "COM 4". Neither falls back to 1.
  EXPECT_THROW(OposPortNumber("COM4x"), KeystrelError);
  EXPECT_THROW(OposPortNumber("COM 4"), KeystrelError);
}

// The signature-capture service key as an Ingenico driver leaves it.
void setServiceKey(const char* connectType, const char* port, const char* ip = nullptr,
                   uint32_t ipPort = 0) {
  std::string key(kOposSignatureCaptureKey);
  platform::regWriteString(HKEY_LOCAL_MACHINE, key, "ConnectType", connectType);
  platform::regWriteString(HKEY_LOCAL_MACHINE, key, "Port", port);
  // Without an address neither network value is written, so the reader meets both as missing.
  if (ip) {
    platform::regWriteString(HKEY_LOCAL_MACHINE, key, "IPAddress", ip);
    platform::regWriteDword(HKEY_LOCAL_MACHINE, key, "IPPort", ipPort);
  }
}

TEST_F(DeviceSettingsTest, Ingenico6780TakesAnEmptyTypeFromTheServiceKeyOnce) {
  // The type text is translated to "Serial", the port is taken from behind the device prefix, and
  // the IP port, a number in the service key, comes back as text.
  setServiceKey("Serial Port", "\\\\.\\COM12", "192.168.1.20", 9100);
  int32_t port = 0;
  std::string type, address, ipPort;
  ReadIngenico6780Settings(port, type, address, ipPort);
  EXPECT_EQ(port, 12);
  EXPECT_EQ(type, "Serial");
  EXPECT_EQ(address, "192.168.1.20");
  EXPECT_EQ(ipPort, "9100");
  const std::string key = "SOFTWARE\\Keystrel\\Ingenico 6780";
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, "COM Port"), "12");
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, "COM Type"), "Serial");

  // Written back: the next read no longer asks the service key.
  setServiceKey("USB Device", "COM3", "10.0.0.1", 1);
  // Had the service key been asked again, this would give port 3, type "USB" and the other
  // address.
  ReadIngenico6780Settings(port, type, address, ipPort);
  EXPECT_EQ(port, 12);
  EXPECT_EQ(type, "Serial");
  EXPECT_EQ(address, "192.168.1.20");
}

TEST_F(DeviceSettingsTest, IngenicoConnectTypes) {
  // The two pads differ in their fallback: a network connection is "Serial" for the 6550 and
  // "TCP/IP" for the 6780. The lower-case "usb device" shows that the comparison is
  // case-sensitive, as it ends in each pad's fallback.
  struct Case {
    const char* connectType;
    const char* type6550;
    const char* type6780;
  } cases[] = {{"USB Device", "USB", "USB"},
               {"Serial Port", "Serial", "Serial"},
               {"TCP/IP Port", "Serial", "TCP/IP"},
               {"usb device", "Serial", "TCP/IP"}};
  for (const Case& c : cases) {
    // Needed for each case, because the type written back by the previous one would keep the
    // service key from being read.
    TempPrefix fresh;
    setServiceKey(c.connectType, "COM5");
    int32_t port = 0;
    std::string type, address, ipPort;
    ReadIngenico6550Settings(port, type);
    EXPECT_EQ(type, c.type6550) << c.connectType;
    EXPECT_EQ(port, 5);
    // The 6780 still has an empty key of its own here, so the read of the 6550 above does not
    // influence it.
    ReadIngenico6780Settings(port, type, address, ipPort);
    EXPECT_EQ(type, c.type6780) << c.connectType;
  }
}

TEST_F(DeviceSettingsTest, Ingenico3070TakesAnEmptyPortFromTheServiceKey) {
  // The device key is still empty, so the port has to come from this text: "COM4" gives 4.
  setServiceKey("Serial Port", "COM4");
  int32_t port = 0;
  ReadIngenico3070Settings(port);
  EXPECT_EQ(port, 4);
  EXPECT_EQ(
      platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 3070", "COM Port"),
      "4");
}

TEST_F(DeviceSettingsTest, AServicePortThatIsNoNumberRaisesAndWritesNothingBack) {
  setServiceKey("Serial Port", "COM4x");
  // Start values that no read would give, so the checks below can tell that a raised error leaves
  // both arguments alone.
  int32_t port = 77;
  std::string type = "kept";
  EXPECT_THROW(ReadIngenico3070Settings(port), KeystrelError);
  EXPECT_THROW(ReadIngenico6550Settings(port, type), KeystrelError);
  EXPECT_EQ(port, 77);
  EXPECT_EQ(type, "kept");
  // The conversion raises before the write-back, so the key holds no values, not even a port
  // without its type.
  EXPECT_TRUE(
      platform::regValueNames(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 3070").empty());
  EXPECT_TRUE(
      platform::regValueNames(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6550").empty());
}

TEST_F(DeviceSettingsTest, IngenicoServiceKeysByModel) {
  // The numbers 8, 9 and 10 are the device types of the 6780, 6550 and 3070, written out so that a
  // renumbering shows up here.
  struct Case {
    int32_t type;
    Texts lineDisplay;  // DefaultBGColor, DefaultFGColor, DeviceModel, DisplayMode
  } cases[] = {{8, {"15", "1", "6780", "14x40"}},
               {9, {"0", "1", "6550", "20x40"}},
               {10, {"0", "1", "6510", "4x16"}}};
  for (const Case& c : cases) {
    // Each model starts from an empty registry, so a value that one of them fails to write cannot
    // be covered by the previous one.
    TempPrefix fresh;
    WriteIngenicoServiceKeys(c.type);
    std::string pinPad(kOposPinPadKey), lineDisplay(kOposLineDisplayKey);
    EXPECT_EQ(platform::regReadDword(HKEY_LOCAL_MACHINE, pinPad, "UseFormFile"), 0u);
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, pinPad, "FormFile"), "C:\\PIN.icg");
    // Compares the full list of names, so a surplus value fails the test as well as a missing one.
    EXPECT_EQ(platform::regValueNames(HKEY_LOCAL_MACHINE, lineDisplay),
              (Texts{"DefaultBGColor", "DefaultFGColor", "DeviceModel", "DisplayMode"}));
    Texts values;
    for (const char* name : {"DefaultBGColor", "DefaultFGColor", "DeviceModel", "DisplayMode"})
      values.push_back(
          platform::regReadString(HKEY_LOCAL_MACHINE, lineDisplay, name).value_or("(none)"));
    EXPECT_EQ(values, c.lineDisplay) << c.type;
  }
  // A pad of another make has no row in the model table and must raise instead of getting some
  // default.
  EXPECT_THROW(WriteIngenicoServiceKeys(kVeriFoneSC5000), KeystrelError);
}

TEST_F(DeviceSettingsTest, AMachineHiveThatRefusesWritesRaisesTheSystemText) {
  // The setting outlasts this block, so the error is caught here and the hive is made writable
  // again below, before later tests write to it.
  platform::setMachineHiveReadOnly(true);
  try {
    WriteIngenicoServiceKeys(kIngenico6780);
    // Reached just when the call returns normally; without this the test would pass with no error
    // raised.
    ADD_FAILURE() << "nothing raised";
  } catch (const KeystrelError& e) {
    EXPECT_STREQ(e.what(), "Access is denied.");
  }
  platform::setMachineHiveReadOnly(false);
  // The pin-pad key comes first in the writer, so the refusal there means that the line-display
  // key was not made.
  EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE, std::string(kOposLineDisplayKey)));
}

TEST_F(DeviceSettingsTest, IgnoreLibraryHandleParameterIsReadWithoutMakingTheKey) {
  EXPECT_FALSE(ReadIgnoreLibraryHandleParameter());
  // This is the difference from the settings readers, which create the key they ask for; here a
  // read must leave the machine hive as it was.
  EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE, std::string(kProductKey)));
  // 0x100 is not zero as a whole, but its lowest byte is, so it reads as false.
  struct Case {
    uint32_t stored;
    bool expected;
  } cases[] = {{1, true}, {0, false}, {0x100, false}};  // the first byte counts
  for (const Case& c : cases) {
    // Ends the test if the preparation fails, since the cases that expect false would pass without
    // a stored value too.
    ASSERT_EQ(platform::regWriteDword(HKEY_LOCAL_MACHINE, kProductKey,
                                      "IgnoreLibraryHandleParameter", c.stored),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadIgnoreLibraryHandleParameter(), c.expected) << c.stored;
  }
}

TEST(SlideFlags, IngenicoSlotsInTheDeviceKey) {
  TempPrefix prefix;
  // Nothing has been stored yet, so the flag reads false, and the next check shows that the read
  // alone made the key.
  EXPECT_FALSE(ReadUseSlideShowForm(9, 3));
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6550"));

  // Two slots with different values show that the slot number is part of the value name and that
  // false is stored as 0, not left out.
  WriteUseSlideShowForm(8, 2, true);
  WriteUseSlideShowForm(8, 5, false);
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780",
                                   "UseSlideShowForm2"),
            1u);
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780",
                                   "UseSlideShowForm5"),
            0u);
  EXPECT_TRUE(ReadUseSlideShowForm(8, 2));
  EXPECT_FALSE(ReadUseSlideShowForm(8, 5));
  EXPECT_FALSE(ReadUseSlideShowForm(9, 2));  // the other device's key

  // Other devices keep no slide flags and leave the registry alone.
  WriteUseSlideShowForm(10, 1, true);
  // The write before this was skipped too; a key made by either call would fail the next check.
  EXPECT_FALSE(ReadUseSlideShowForm(10, 1));
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 3070"));
}

}  // namespace

namespace {

TEST_F(DeviceSettingsTest, SlideShowValuesDefaultToFiveSecondsAndDisabled) {
  // Each start value differs from the expected default, so a field that the reader leaves out
  // would be noticed.
  SlideShowSettings s{.startDelay = -1, .pause = -1, .enabled = true};
  ASSERT_TRUE(ReadSlideShowSettings("HHP TT8810", s));
  EXPECT_EQ(s.startDelay, 5);
  EXPECT_EQ(s.pause, 5);
  EXPECT_FALSE(s.enabled);

  WriteSlideShowSettings("HHP TT8810", {.startDelay = 0, .pause = 12, .enabled = true});
  // The 0 is stored unchanged, which places the replacement by 5 in the reader and not in the
  // writer.
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\HHP TT8810",
                                   "SlideShow Start"),
            0u);
  ASSERT_TRUE(ReadSlideShowSettings("HHP TT8810", s));
  EXPECT_EQ(s.startDelay, 5);  // 0 stored reads as the default
  EXPECT_EQ(s.pause, 12);
  EXPECT_TRUE(s.enabled);

  // A negative value stored by anyone reads as the default too.
  for (const int32_t stored : {-1, -30, INT32_MIN}) {
    // The values run from just below zero to the lowest 32-bit number; each must survive storage
    // as a negative number to be recognised as unset.
    WriteSlideShowSettings("HHP TT8810", {.startDelay = stored, .pause = stored, .enabled = true});
    ASSERT_TRUE(ReadSlideShowSettings("HHP TT8810", s));
    EXPECT_EQ(s.startDelay, 5) << stored;
    EXPECT_EQ(s.pause, 5) << stored;
  }
}

TEST_F(DeviceSettingsTest, SlideCountReadsZeroWhenMissing) {
  // No key exists at this point: the read creates it, finds no value and gives 0, and the write
  // then uses the same key.
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 0);
  EXPECT_TRUE(WriteSlideCount("VeriFone Mx 850", 4));
  EXPECT_EQ(ReadSlideCount("VeriFone Mx 850"), 4);
}

}  // namespace
