#include "pinpad/core/settings/rm_registry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pinpad/core/base/keystrel_error.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using testing_support::TempPrefix;

// The way every caller in the library uses the component: one instance, root and path set,
// read-only for reads.
void forRead(TRMRegistry& reg, TRURegKeys root, const std::string& path) {
  reg.RootKey = root;
  reg.AccessMask.key_ALL_ACCESS = false;
  reg.AccessMask.key_READ = true;
  reg.SubKey = path;
}

std::string thrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const KeystrelError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

class RegistryComponent : public ::testing::Test {
 protected:
  TempPrefix prefix;
};

TEST_F(RegistryComponent, ReadingAMissingKeyCreatesItEmpty) {
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh");
  ASSERT_TRUE(reg.OpenKey(true));
  EXPECT_EQ(reg.ReadString("COM Port"), "");
  EXPECT_EQ(reg.ReadInteger("SlideCount"), 0);
  EXPECT_FALSE(reg.ReadBool("SlideShow Enabled"));
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh"));
  EXPECT_TRUE(platform::regValueNames(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh").empty());
  // Opened read-only: a write is refused with the system's text.
  EXPECT_EQ(thrownBy([&] { reg.WriteString("COM Port", "3"); }), "Access is denied.");

  TRMRegistry missing;
  forRead(missing, hkey_CURRENT_USER, "SOFTWARE\\Keystrel\\Other");
  EXPECT_FALSE(missing.OpenKey(false));
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Other"));
}

TEST_F(RegistryComponent, AKeyThatCannotBeCreatedRaisesTheSystemText) {
  platform::setMachineHiveReadOnly(true);
  TRMRegistry reg;
  forRead(reg, hkey_LOCAL_MACHINE, "SOFTWARE\\OLEforRetail\\ServiceOPOS\\PINPad\\Ing6XXX");
  EXPECT_EQ(thrownBy([&] { reg.OpenKey(true); }), "Access is denied.");

  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry& sender, const std::string& text) {
    EXPECT_EQ(&sender, &reg);
    reported.push_back(text);
  };
  EXPECT_FALSE(reg.OpenKey(true));
  EXPECT_EQ(reported, std::vector<std::string>{"Access is denied."});
  platform::setMachineHiveReadOnly(false);
}

TEST_F(RegistryComponent, TypedValuesRoundTripWithTheirRegistryTypes) {
  TRMRegistry reg;
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Keystrel\\VeriFone Mx 830";
  ASSERT_TRUE(reg.OpenKey(true));
  reg.WriteString("COM Port", "3");
  reg.WriteString("", "default text");
  reg.WriteInteger("SlideShow Start", -2);
  reg.WriteBool("SlideShow Enabled", true);
  reg.WriteString("Caf\u00e9", "\u20AC 5");
  reg.CloseKey();

  const char* path = "SOFTWARE\\Keystrel\\VeriFone Mx 830";
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, path, "COM Port"), "3");
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, path, "SlideShow Start"), 0xFFFFFFFEu);
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, path, "SlideShow Enabled"), 1u);

  TRMRegistry back;
  forRead(back, hkey_CURRENT_USER, path);
  ASSERT_TRUE(back.OpenKey(false));
  EXPECT_EQ(back.ReadString("COM Port"), "3");
  EXPECT_EQ(back.ReadString(""), "default text");  // the empty name reads the default value
  EXPECT_EQ(back.ReadInteger("SlideShow Start"), -2);
  EXPECT_TRUE(back.ReadBool("SlideShow Enabled"));
  EXPECT_EQ(back.ReadString("caf\u00c9"), "\u20AC 5");
  // The stored type is not checked: a text read as a number is too long for 4 bytes.
  EXPECT_EQ(back.ReadInteger("COM Port"), 0x33);  // "3" and its zero, padded with zeros
  EXPECT_TRUE(back.ValueExists("com port"));
  EXPECT_FALSE(back.ValueExists("MID"));
}

TEST_F(RegistryComponent, ReadStringTakesAtMost1024BytesWithTheTerminatingZero) {
  const char* path = "SOFTWARE\\Keystrel\\Long";
  ASSERT_EQ(platform::regWriteString(HKEY_CURRENT_USER, path, "1023", std::string(1023, 'a')),
            ERROR_SUCCESS);
  ASSERT_EQ(platform::regWriteString(HKEY_CURRENT_USER, path, "1024", std::string(1024, 'a')),
            ERROR_SUCCESS);
  // Counted in the hive's code page: 1023 one-byte characters there, two bytes each here.
  ASSERT_EQ(platform::regWriteString(HKEY_CURRENT_USER, path, "e1023",
                                     std::string(1023, 'x').replace(0, 1, "\u00e9")),
            ERROR_SUCCESS);
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, path);
  ASSERT_TRUE(reg.OpenKey(false));
  EXPECT_EQ(reg.ReadString("1023"), std::string(1023, 'a'));
  EXPECT_EQ(reg.ReadString("1024"), "");
  EXPECT_EQ(reg.ReadString("e1023").size(), 1024u);
}

TEST_F(RegistryComponent, BooleansLookAtTheFirstByteOnly) {
  const char* path = "SOFTWARE\\Keystrel\\Flags";
  platform::regWriteDword(HKEY_CURRENT_USER, path, "256", 256);
  platform::regWriteDword(HKEY_CURRENT_USER, path, "1", 1);
  platform::regWriteString(HKEY_CURRENT_USER, path, "text one", "1");
  platform::regWriteString(HKEY_CURRENT_USER, path, "text True", "True");
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, path);
  ASSERT_TRUE(reg.OpenKey(false));
  EXPECT_FALSE(reg.ReadBool("256"));
  EXPECT_TRUE(reg.ReadBool("1"));
  EXPECT_TRUE(reg.ReadBool("text one"));
  EXPECT_FALSE(reg.ReadBool("text True"));  // five bytes do not fit the 4-byte buffer
  EXPECT_FALSE(reg.ReadBool("missing"));
}

TEST_F(RegistryComponent, FailedChecksRaiseInsufficientCriteria) {
  TRMRegistry reg;  // nothing open
  EXPECT_EQ(thrownBy([&] { reg.ReadString("x"); }), "Insufficient Criteria: ReadString");
  EXPECT_EQ(thrownBy([&] { reg.WriteString("x", "y"); }), "Insufficient Criteria: WriteString");
  EXPECT_EQ(thrownBy([&] { reg.WriteInteger("x", 1); }), "Insufficient Criteria: WriteInteger");
  EXPECT_EQ(thrownBy([&] { reg.ValueExists("x"); }), "Insufficient Criteria: ValueExists");

  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Keystrel";
  ASSERT_TRUE(reg.OpenKey(true));
  EXPECT_EQ(thrownBy([&] { reg.ReadInteger(""); }), "Insufficient Criteria: ReadInteger");
  EXPECT_EQ(thrownBy([&] { reg.ReadBool(""); }), "Insufficient Criteria: ReadBool");
  EXPECT_EQ(thrownBy([&] { reg.WriteBool("", true); }), "Insufficient Criteria: WriteBool");
  EXPECT_EQ(thrownBy([&] { reg.ValueExists(""); }), "Insufficient Criteria: ValueExists");
}

TEST_F(RegistryComponent, WithAHandlerTheOperationGoesOnAfterTheReport) {
  TRMRegistry reg;
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  reg.WriteString("COM Port", "3");
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: WriteString",
                                                "The handle is invalid."}));
  reported.clear();
  EXPECT_EQ(reg.ReadString("COM Port"), "");
  EXPECT_EQ(reg.ReadInteger("COM Port"), 0);
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: ReadString",
                                                "Insufficient Criteria: ReadInteger"}));
}

TEST_F(RegistryComponent, DeleteValueAndReservedReportNothing) {
  TRMRegistry reg;
  EXPECT_FALSE(reg.DeleteValue("x"));
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Keystrel";
  ASSERT_TRUE(reg.OpenKey(true));
  EXPECT_FALSE(reg.DeleteValue("missing"));
  EXPECT_FALSE(reg.DeleteValue(""));
  reg.WriteString("Pin Pad", "HHP TT8810");
  EXPECT_TRUE(reg.DeleteValue("Pin Pad"));
  EXPECT_FALSE(reg.ValueExists("Pin Pad"));
  reg.SetReserved(5);
  EXPECT_EQ(reg.Reserved(), 0u);
}

TEST_F(RegistryComponent, KeyExistsNamesTheRootInThePath) {
  platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\HHP TT8500", "COM Port", "2");
  TRMRegistry reg;
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {
      {"HKEY_CURRENT_USER\\SOFTWARE\\Keystrel\\HHP TT8500", true},
      {"\\\\hkey_current_user\\software\\keystrel", true},
      {"HKEY_CURRENT_USER\\", true},
      {"HKEY_CURRENT_USER", false},  // a bare root name
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Keystrel", false},
      {"HKCU\\SOFTWARE\\Keystrel", false},
      {"", false},
      {"\\\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reg.KeyExists(c.path), c.exists) << c.path;
  EXPECT_FALSE(reg.IsOpen());
}

}  // namespace
