/*
 * Checks how TRMRegistry behaves: one component holds a root, a path and an access mask, opens a
 * single key and then reads, writes, lists, saves or mounts what lies below it. The tests set
 * RootKey and SubKey, call OpenKey and use the other methods, often comparing the result with the
 * platform's own registry calls, so that an error shared by writing and reading would still show.
 * A failure takes one of three routes: a KeystrelError when no OnError handler is set, a text
 * passed to the handler when one is, or a plain false, 0, -1 or empty answer from the quieter
 * methods. The expected message texts are compared exactly and are therefore part of the contract.
 */
#include "pinpad/core/settings/rm_registry.h"

#include <filesystem>
#include <fstream>
#include <functional>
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
  // Full access has to be switched off as well as read access switched on. openForWrite leaves the
  // mask alone and can write, so a new component asks for more than reading.
  reg.AccessMask.key_ALL_ACCESS = false;
  reg.AccessMask.key_READ = true;
  reg.SubKey = path;
}

// Runs f and hands back the text of the KeystrelError it raises, so that one EXPECT_EQ checks both
// that a call threw and what it said. The fixed text at the end makes a call that did not throw
// fail with a readable difference. An exception of another type is not caught here and reaches the
// test framework.
std::string thrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const KeystrelError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// The framework builds a new fixture object for each test, so each one starts with its own
// TempPrefix and must store the keys it wants to read.
class RegistryComponent : public ::testing::Test {
 protected:
  // Its root holds user.reg, the file behind HKEY_CURRENT_USER, which one test below rewrites by
  // hand.
  TempPrefix prefix;
};

TEST_F(RegistryComponent, ReadingAMissingKeyCreatesItEmpty) {
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh");
  // The argument true asks for creation. It works although the mask asks for reading only, and the
  // key is then open without the right to write.
  ASSERT_TRUE(reg.OpenKey(true));
  // No OnError handler is set, so a reported failure would throw here. A missing value is
  // therefore no error for these three reads: they answer with an empty text, 0 and false.
  EXPECT_EQ(reg.ReadString("COM Port"), "");
  EXPECT_EQ(reg.ReadInteger("SlideCount"), 0);
  EXPECT_FALSE(reg.ReadBool("SlideShow Enabled"));
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh"));
  // Reading a missing value must not store its default in the key.
  EXPECT_TRUE(platform::regValueNames(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Fresh").empty());
  // Opened read-only: a write is refused with the system's text.
  EXPECT_EQ(thrownBy([&] { reg.WriteString("COM Port", "3"); }), "Access is denied.");

  TRMRegistry missing;
  forRead(missing, hkey_CURRENT_USER, "SOFTWARE\\Keystrel\\Other");
  // With false a missing key is neither created nor reported; the return value is the one sign of
  // it.
  EXPECT_FALSE(missing.OpenKey(false));
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Other"));
}

TEST_F(RegistryComponent, AKeyThatCannotBeCreatedRaisesTheSystemText) {
  // This switch is set by a free function and not by the fixture, so the test has to turn it back
  // itself. Just EXPECT checks stand before the reset; an ASSERT that failed there would leave the
  // function early and skip it.
  platform::setMachineHiveReadOnly(true);
  TRMRegistry reg;
  forRead(reg, hkey_LOCAL_MACHINE, "SOFTWARE\\OLEforRetail\\ServiceOPOS\\PINPad\\Ing6XXX");
  EXPECT_EQ(thrownBy([&] { reg.OpenKey(true); }), "Access is denied.");

  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry& sender, const std::string& text) {
    EXPECT_EQ(&sender, &reg);
    reported.push_back(text);
  };
  // The same failure as above, now with a handler: the text goes to the handler once, nothing is
  // thrown, and OpenKey returns false.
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
  // A negative number is stored as its 32-bit pattern: -2 becomes 0xFFFFFFFE, which the platform
  // call below reads as an unsigned value and ReadInteger turns back into -2.
  reg.WriteInteger("SlideShow Start", -2);
  reg.WriteBool("SlideShow Enabled", true);
  reg.WriteString("Caf\u00e9", "\u20AC 5");
  reg.CloseKey();

  const char* path = "SOFTWARE\\Keystrel\\VeriFone Mx 830";
  // Read through the platform first, so that the stored form is checked without relying on the
  // component's own reads.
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
  // Value names are matched without regard to case, and that holds beyond ASCII: the name was
  // written with a small accented letter and is looked up with the capital one.
  EXPECT_EQ(back.ReadString("caf\u00c9"), "\u20AC 5");
  // The stored type is not checked: a text read as a number is too long for 4 bytes.
  EXPECT_EQ(back.ReadInteger("COM Port"), 0x33);  // "3" and its zero, padded with zeros
  EXPECT_TRUE(back.ValueExists("com port"));
  EXPECT_FALSE(back.ValueExists("MID"));
}

// The limit counts the stored bytes including the zero. 1023 letters and the zero make 1024 and
// fit; 1024 letters make 1025, and the read answers with an empty text instead of a shortened one,
// without raising anything.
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
  // The accented letter takes one byte in the hive and two in the UTF-8 text returned: 1022 + 2 =
  // 1024. The result can thus be longer than the 1023 characters that passed the limit.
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
  // 256 is stored least significant byte first as 00 01 00 00, so its first byte is 0 and the
  // answer is false although the number is not zero.
  EXPECT_FALSE(reg.ReadBool("256"));
  EXPECT_TRUE(reg.ReadBool("1"));
  // The text "1" is stored as 0x31 and a zero. The first byte is not zero, so it counts as true;
  // the text is not parsed.
  EXPECT_TRUE(reg.ReadBool("text one"));
  EXPECT_FALSE(reg.ReadBool("text True"));  // five bytes do not fit the 4-byte buffer
  EXPECT_FALSE(reg.ReadBool("missing"));
}

TEST_F(RegistryComponent, FailedChecksRaiseInsufficientCriteria) {
  TRMRegistry reg;  // nothing open
  // Without an open key these methods raise their own text, which names the method called, before
  // any message of the system.
  EXPECT_EQ(thrownBy([&] { reg.ReadString("x"); }), "Insufficient Criteria: ReadString");
  EXPECT_EQ(thrownBy([&] { reg.WriteString("x", "y"); }), "Insufficient Criteria: WriteString");
  EXPECT_EQ(thrownBy([&] { reg.WriteInteger("x", 1); }), "Insufficient Criteria: WriteInteger");
  EXPECT_EQ(thrownBy([&] { reg.ValueExists("x"); }), "Insufficient Criteria: ValueExists");

  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Keystrel";
  ASSERT_TRUE(reg.OpenKey(true));
  // The name is now the failing condition, since a key is open. ReadInteger, ReadBool, WriteBool
  // and ValueExists refuse the empty name, while ReadString and WriteString accept it as the key's
  // default value.
  EXPECT_EQ(thrownBy([&] { reg.ReadInteger(""); }), "Insufficient Criteria: ReadInteger");
  EXPECT_EQ(thrownBy([&] { reg.ReadBool(""); }), "Insufficient Criteria: ReadBool");
  EXPECT_EQ(thrownBy([&] { reg.WriteBool("", true); }), "Insufficient Criteria: WriteBool");
  EXPECT_EQ(thrownBy([&] { reg.ValueExists(""); }), "Insufficient Criteria: ValueExists");
}

// A handler changes the control flow, not just the way the text travels: once it returns, the
// method carries on from the failed check. Code that sets OnError can therefore get two reports
// from one call.
TEST_F(RegistryComponent, WithAHandlerTheOperationGoesOnAfterTheReport) {
  TRMRegistry reg;
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  // The failed check is reported first; the write is then still tried without a key, and the
  // system's refusal is reported second.
  reg.WriteString("COM Port", "3");
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: WriteString",
                                                "The handle is invalid."}));
  reported.clear();
  // The reads report their failed check once and then answer with the empty value, with no second
  // message.
  EXPECT_EQ(reg.ReadString("COM Port"), "");
  EXPECT_EQ(reg.ReadInteger("COM Port"), 0);
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: ReadString",
                                                "Insufficient Criteria: ReadInteger"}));
}

TEST_F(RegistryComponent, DeleteValueAndReservedReportNothing) {
  TRMRegistry reg;
  // DeleteValue is one of the quiet methods. With no handler set a report would throw, so these
  // calls also prove that a closed key, a missing value and an empty name give nothing but false.
  EXPECT_FALSE(reg.DeleteValue("x"));
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Keystrel";
  ASSERT_TRUE(reg.OpenKey(true));
  EXPECT_FALSE(reg.DeleteValue("missing"));
  EXPECT_FALSE(reg.DeleteValue(""));
  reg.WriteString("Pin Pad", "HHP TT8810");
  EXPECT_TRUE(reg.DeleteValue("Pin Pad"));
  EXPECT_FALSE(reg.ValueExists("Pin Pad"));
  // The setter has no lasting effect: after storing 5 the property still reads 0.
  reg.SetReserved(5);
  EXPECT_EQ(reg.Reserved(), 0u);
}

TEST_F(RegistryComponent, KeyExistsNamesTheRootInThePath) {
  platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\HHP TT8500", "COM Port", "2");
  TRMRegistry reg;
  // The path carries its own root, so RootKey and SubKey are not set here. Leading backslashes are
  // skipped and case is ignored, but the root's full name must be followed by a backslash:
  // "HKEY_CURRENT_USER\\" is found, the bare name is not, and the short form HKCU is not known.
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
  // The lookups must not leave the component with an open key.
  EXPECT_FALSE(reg.IsOpen());
}

// A component with SubKey opened for writing below HKEY_CURRENT_USER.
void openForWrite(TRMRegistry& reg, const std::string& path) {
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = path;
  // A failing ASSERT returns from this helper alone. The calling test goes on, and its own checks
  // then run against a component that is not open.
  ASSERT_TRUE(reg.OpenKey(true));
}

// Stores a value of any type straight through the registry's calls.
void storeRaw(const char* path, const char* name, DWORD type, const std::string& data) {
  // Needed for types that the component is not asked to write in these tests, such as REG_NONE.
  // The size passed is exactly data.size(), so no terminating zero is added: an empty text stores
  // a value of 0 bytes.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const uint8_t*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryComponent, DataTypesAndSizesOfStoredValues) {
  const char* path = "SOFTWARE\\Keystrel\\Types";
  TRMRegistry reg;
  openForWrite(reg, path);
  reg.WriteString("text", "abc");
  reg.WriteExpandString("expand", "%TEMP%\\x");
  reg.WriteInteger("number", 7);
  reg.WriteFloat("float", 1.5);
  const uint8_t bytes[3] = {1, 2, 3};
  reg.WriteBinaryData("bytes", bytes, 3);
  storeRaw(path, "nothing", REG_NONE, "");

  // Text sizes include the terminating zero: "abc" gives 4, and "%TEMP%\\x" with its 8 characters
  // gives 9, so it is measured unexpanded. A float is kept as 8 bytes of binary data, so its type
  // cannot be told from that of other binary values.
  struct Case {
    const char* name;
    TRURegDataType type;
    int32_t size;
  } cases[] = {
      {"text", reg_SZ, 4},      {"expand", reg_EXPAND_SZ, 9}, {"number", reg_DWORD, 4},
      {"float", reg_BINARY, 8}, {"bytes", reg_BINARY, 3},     {"nothing", reg_NONE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
    EXPECT_EQ(reg.GetDataSize(c.name), c.size) << c.name;
    // Neither reg_LINK nor -5 occurs in the table, so a field that GetDataInfo failed to fill
    // would show.
    TRURegDataInfo info{reg_LINK, -5};
    EXPECT_TRUE(reg.GetDataInfo(c.name, info)) << c.name;
    EXPECT_EQ(info.RegData, c.type) << c.name;
    EXPECT_EQ(info.DataSize, c.size) << c.name;
  }

  // Missing values and missing arguments: nothing is reported, the answers say so.
  TRURegDataInfo untouched{reg_LINK, -5};
  // On failure the record keeps what the caller put in. The return value has to be checked before
  // the fields are used.
  EXPECT_FALSE(reg.GetDataInfo("missing", untouched));
  EXPECT_FALSE(reg.GetDataInfo("", untouched));
  EXPECT_EQ(untouched.RegData, reg_LINK);
  EXPECT_EQ(untouched.DataSize, -5);
  // The size answers differ: -1 stands for a value that is not there, while 0 is given for an
  // empty name, for a closed key and also for a value that holds no data. A size of 0 therefore
  // does not prove that the value exists.
  EXPECT_EQ(reg.GetDataSize("missing"), -1);
  EXPECT_EQ(reg.GetDataSize(""), 0);
  EXPECT_EQ(reg.GetDataType("missing"), reg_NONE);
  reg.CloseKey();
  EXPECT_EQ(reg.GetDataSize("text"), 0);
  EXPECT_EQ(reg.GetDataType("text"), reg_NONE);
  EXPECT_FALSE(reg.GetDataInfo("text", untouched));
}

TEST_F(RegistryComponent, ATypeOutsideTheRecordLeavesTheStartingValue) {
  const char* path = "SOFTWARE\\Keystrel\\Odd";
  platform::regWriteString(HKEY_CURRENT_USER, path, "known", "x");
  // The hive is exported as text and one more value line is added at its end, where it falls under
  // the key written just before. In this file format hex(b) marks a 64-bit number.
  std::string hive = platform::regExportHive(HKEY_CURRENT_USER);
  std::string odd = hive + "\"odd\"=hex(b):01,00,00,00,00,00,00,00\r\n";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the component opens the key.
  std::ofstream(prefix.root() / "user.reg", std::ios::binary) << odd;
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, path);
  ASSERT_TRUE(reg.OpenKey(false));
  // GetDataType has no entry for this type and answers reg_NONE, the same answer as for a missing
  // value.
  EXPECT_EQ(reg.GetDataType("odd"), reg_NONE);
  TRURegDataInfo info{reg_MULTI_SZ, 0};
  // GetDataInfo still succeeds: it fills in the size but leaves RegData as the caller set it. A
  // caller that did not initialise the record would read a meaningless type here.
  EXPECT_TRUE(reg.GetDataInfo("odd", info));
  EXPECT_EQ(info.RegData, reg_MULTI_SZ);
  EXPECT_EQ(info.DataSize, 8);
}

TEST_F(RegistryComponent, KeysAndValuesAreListedAndCounted) {
  TRMRegistry reg;
  openForWrite(reg, "SOFTWARE\\Keystrel\\HHP TT8500");
  reg.WriteString("COM Port", "2");
  reg.WriteString("", "default");
  reg.WriteInteger("SlideCount", 12);
  // The first path creates two levels, SlideShowObjects and 1 below it. Just the upper one is a
  // direct sub-key, so the key ends up with three and not four.
  for (const char* sub : {"SlideShowObjects\\1", "beta", "Alpha"}) {
    TRMRegistry child;
    openForWrite(child, std::string("SOFTWARE\\Keystrel\\HHP TT8500\\") + sub);
  }

  // The old entry shows that the list is replaced and not added to.
  std::vector<std::string> names{"left over"};
  reg.GetKeyNames(names);
  // The order ignores case. Sorted by bytes, "beta" would come after "SlideShowObjects".
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "SlideShowObjects"}));
  reg.GetValueNames(names);
  // The hive file holds the default value first.
  EXPECT_EQ(names, (std::vector<std::string>{"", "COM Port", "SlideCount"}));
  EXPECT_TRUE(reg.HasSubKeys());

  TRURegKeyInfo info;
  // Filled beforehand so that the check below proves the field is overwritten with an empty text.
  info.Class = "stale";
  ASSERT_TRUE(reg.GetKeyInfo(info));
  EXPECT_EQ(info.Class, "");
  EXPECT_EQ(info.ClassLength, 0u);
  EXPECT_EQ(info.SubKeys, 3u);
  EXPECT_EQ(info.MaxSubKeyLength, 16u);  // "SlideShowObjects"
  EXPECT_EQ(info.Values, 3u);
  EXPECT_EQ(info.MaxValueNameLength, 10u);               // "SlideCount"
  // The largest data wins, not the longest name: "2" takes 2 bytes, the number 4, and "default" 7
  // + 1 = 8.
  EXPECT_EQ(info.MaxValueLength, 8u);                    // "default" and its zero
  EXPECT_GT(info.LastWriteTime, 116444736000000000ull);  // after 1970

  // DeleteKey removes a sub-key without sub-keys of its own only.
  EXPECT_FALSE(reg.DeleteKey("SlideShowObjects"));
  EXPECT_TRUE(reg.DeleteKey("beta"));
  EXPECT_FALSE(reg.DeleteKey("beta"));
  EXPECT_FALSE(reg.DeleteKey(""));
  reg.GetKeyNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "SlideShowObjects"}));

  TRMRegistry leaf;
  openForWrite(leaf, "SOFTWARE\\Keystrel\\HHP TT8500\\Alpha");
  EXPECT_FALSE(leaf.HasSubKeys());
  // An open key without values empties the list, which still held two names. This differs from a
  // closed key, where the list is left untouched.
  leaf.GetValueNames(names);
  EXPECT_TRUE(names.empty());

  // Without an open key: the lists stay as they were and nothing is reported.
  TRMRegistry closed;
  names = {"kept"};
  closed.GetKeyNames(names);
  closed.GetValueNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  EXPECT_FALSE(closed.HasSubKeys());
  EXPECT_FALSE(closed.GetKeyInfo(info));
  EXPECT_FALSE(closed.DeleteKey("Alpha"));
}

TEST_F(RegistryComponent, AKeyDeletedUnderAnOpenComponentFailsItsQueries) {
  TRMRegistry reg;
  openForWrite(reg, "SOFTWARE\\Keystrel\\Doomed");
  // The key goes away behind the component's back. Its handle stays open, so the component still
  // takes itself to be open and the system is what refuses the queries.
  RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Doomed");
  TRURegKeyInfo info;
  EXPECT_EQ(thrownBy([&] { reg.GetKeyInfo(info); }),
            "Illegal operation attempted on a registry key that has been marked for deletion.");
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  // Of these three queries GetKeyInfo alone reports the failure; HasSubKeys and GetDataSize turn
  // it into false and -1.
  EXPECT_FALSE(reg.GetKeyInfo(info));
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_FALSE(reg.HasSubKeys());
  // The answer is -1 and not the 0 of a closed component, because here the query was made and
  // failed.
  EXPECT_EQ(reg.GetDataSize("x"), -1);
  EXPECT_EQ(reported.size(), 1u) << "the other queries report nothing";
}

TEST_F(RegistryComponent, EightByteValuesRoundTripAsBinary) {
  const char* path = "SOFTWARE\\Keystrel\\Numbers";
  TRMRegistry reg;
  openForWrite(reg, path);
  reg.WriteFloat("float", -2.25);
  reg.WriteDate("date", 46373.0);
  reg.WriteDateTime("datetime", 46373.5);
  reg.WriteTime("time", 0.75);
  reg.WriteCurrency("currency", -123456789);  // -12345.6789

  // Exact comparison is sound because these numbers have an exact binary form, and the 8 bytes are
  // stored without conversion.
  EXPECT_EQ(reg.ReadFloat("float"), -2.25);
  EXPECT_EQ(reg.ReadDate("date"), 46373.0);
  EXPECT_EQ(reg.ReadDateTime("datetime"), 46373.5);
  EXPECT_EQ(reg.ReadTime("time"), 0.75);
  EXPECT_EQ(reg.ReadCurrency("currency"), -123456789);
  // Each is stored as its 8 bytes, least significant first.
  uint8_t raw[8] = {};
  EXPECT_EQ(reg.ReadBinaryData("float", raw, 8), 8);
  // -2.25 is -1.125 times 2, which as a double is 0xC002000000000000. Stored from the low end, the
  // six zero bytes come first.
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 8),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x02, 0xC0}));
  EXPECT_EQ(reg.ReadBinaryData("currency", raw, 8), 8);
  // -123456789 is 0xFFFFFFFFF8A432EB as a 64-bit number. Currency is handled as a scaled integer,
  // not as a double.
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 8),
            (std::vector<uint8_t>{0xEB, 0x32, 0xA4, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The stored type is not checked: a number of 4 bytes reads as its value.
  reg.WriteInteger("four", 5);
  // Four bytes are fewer than the read asks for; the upper half counts as zero, so 05 00 00 00
  // gives 5.
  EXPECT_EQ(reg.ReadCurrency("four"), 5);
}

TEST_F(RegistryComponent, EightByteReadsAndWritesReportTheirFailures) {
  const char* path = "SOFTWARE\\Keystrel\\Numbers";
  // 15 characters and the zero make 16 bytes, twice what an eight-byte read can take.
  platform::regWriteString(HKEY_CURRENT_USER, path, "long text", "more than eight");
  TRMRegistry reg;
  forRead(reg, hkey_CURRENT_USER, path);
  ASSERT_TRUE(reg.OpenKey(false));
  const std::string missing = "The system cannot find the file specified.";
  const std::string tooLong = "More data is available.";
  const std::string denied = "Access is denied.";
  // Two things here are easy to break. A missing value raises an error in the eight-byte reads,
  // while ReadInteger answers 0 in silence. The texts also do not always name the method called:
  // ReadDate and ReadTime fail as ReadDateTime, and WriteDateTime and WriteTime fail as WriteDate.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {"ReadFloat missing", [&] { reg.ReadFloat("missing"); }, missing},
      {"ReadFloat long", [&] { reg.ReadFloat("long text"); }, tooLong},
      {"ReadFloat no name", [&] { reg.ReadFloat(""); }, "Insufficient Criteria: ReadFloat"},
      {"ReadDate", [&] { reg.ReadDate(""); }, "Insufficient Criteria: ReadDateTime"},
      {"ReadTime", [&] { reg.ReadTime(""); }, "Insufficient Criteria: ReadDateTime"},
      {"ReadDateTime", [&] { reg.ReadDateTime("missing"); }, missing},
      {"ReadCurrency", [&] { reg.ReadCurrency(""); }, "Insufficient Criteria: ReadCurrency"},
      {"ReadCurrency long", [&] { reg.ReadCurrency("long text"); }, tooLong},
      {"WriteFloat", [&] { reg.WriteFloat("", 1); }, "Insufficient Criteria: WriteFloat"},
      {"WriteFloat read-only", [&] { reg.WriteFloat("f", 1); }, denied},
      {"WriteCurrency", [&] { reg.WriteCurrency("", 1); }, "Insufficient Criteria: WriteCurrency"},
      {"WriteDate", [&] { reg.WriteDate("", 1); }, "Insufficient Criteria: WriteDate"},
      {"WriteDateTime", [&] { reg.WriteDateTime("", 1); }, "Insufficient Criteria: WriteDate"},
      {"WriteTime", [&] { reg.WriteTime("", 1); }, "Insufficient Criteria: WriteDate"},
      {"WriteExpandString", [&] { reg.WriteExpandString("", "x"); },
       "Insufficient Criteria: WriteExpandString"},
      {"WriteExpandString read-only", [&] { reg.WriteExpandString("e", "x"); }, denied},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownBy(c.call), c.text) << c.what;

  // With a handler a failed read answers 0 after the report.
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  EXPECT_EQ(reg.ReadFloat("missing"), 0.0);
  EXPECT_EQ(reg.ReadCurrency("long text"), 0);
  EXPECT_EQ(reported, (std::vector<std::string>{missing, tooLong}));
  reported.clear();
  TRMRegistry closed;
  // The handler refers to the list by reference, so the reports of both components end up in the
  // same place.
  closed.OnError = reg.OnError;
  // As with WriteString, the write is still attempted after the failed check, which gives the
  // second message.
  closed.WriteDateTime("d", 1);
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: WriteDate",
                                                "The handle is invalid."}));
}

TEST_F(RegistryComponent, BinaryDataAndExpandableTexts) {
  const char* path = "SOFTWARE\\Keystrel\\Binary";
  TRMRegistry reg;
  openForWrite(reg, path);
  const uint8_t bytes[5] = {0, 0xFF, 0x10, 0, 7};
  reg.WriteBinaryData("bytes", bytes, 5);
  // A size of 0 is valid when a buffer is given: the value is created with no data. A negative
  // size is refused further down.
  reg.WriteBinaryData("empty", bytes, 0);
  reg.WriteExpandString("path", "%SystemRoot%\\Caf\u00e9");

  // The filler of nines shows how far the read writes: after 5 bytes of data the last three must
  // still be 9.
  uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(reg.ReadBinaryData("bytes", buffer, 8), 5);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
            (std::vector<uint8_t>{0, 0xFF, 0x10, 0, 7, 9, 9, 9}));
  EXPECT_EQ(reg.ReadBinaryData("empty", buffer, 8), 0);
  EXPECT_EQ(reg.GetDataType("empty"), reg_BINARY);
  EXPECT_EQ(reg.ReadString("path"), "%SystemRoot%\\Caf\u00e9");  // kept as written, unexpanded
  EXPECT_EQ(reg.GetDataType("path"), reg_EXPAND_SZ);

  // Data larger than the buffer is a failed read: nothing is copied past the buffer.
  uint8_t small[4] = {1, 1, 1, 1};
  // The value has 5 bytes and the buffer 4. The read fails as a whole rather than delivering the
  // first 4.
  EXPECT_EQ(thrownBy([&] { reg.ReadBinaryData("bytes", small, 4); }), "More data is available.");
  EXPECT_EQ(std::vector<uint8_t>(small, small + 4), (std::vector<uint8_t>{1, 1, 1, 1}));

  struct Case {
    const char* what;
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {"no buffer", [&] { reg.ReadBinaryData("bytes", nullptr, 8); },
       "Insufficient Criteria: ReadBinaryData"},
      {"size 0", [&] { reg.ReadBinaryData("bytes", buffer, 0); },
       "Insufficient Criteria: ReadBinaryData"},
      {"no name", [&] { reg.ReadBinaryData("", buffer, 8); },
       "Insufficient Criteria: ReadBinaryData"},
      {"missing", [&] { reg.ReadBinaryData("missing", buffer, 8); },
       "The system cannot find the file specified."},
      {"write no buffer", [&] { reg.WriteBinaryData("b", nullptr, 3); },
       "Insufficient Criteria: WriteBinaryData"},
      {"write negative size", [&] { reg.WriteBinaryData("b", bytes, -1); },
       "Insufficient Criteria: WriteBinaryData"},
      {"write no name", [&] { reg.WriteBinaryData("", bytes, 1); },
       "Insufficient Criteria: WriteBinaryData"},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownBy(c.call), c.text) << c.what;

  // A handler hears of a missing buffer, and the call then stops: there is nothing to use.
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  // One report for each call shows that these methods really stop, unlike WriteString, whose write
  // goes on to a second failure.
  EXPECT_EQ(reg.ReadBinaryData("bytes", nullptr, 8), 0);
  reg.WriteBinaryData("b", nullptr, 3);
  reg.WriteBinaryData("b", bytes, -1);
  EXPECT_EQ(reported, (std::vector<std::string>{"Insufficient Criteria: ReadBinaryData",
                                                "Insufficient Criteria: WriteBinaryData",
                                                "Insufficient Criteria: WriteBinaryData"}));
  EXPECT_FALSE(reg.ValueExists("b"));
}

TEST_F(RegistryComponent, KeysGoToFilesAndComeBack) {
  // Nothing reads readme.txt again. What the test needs is the folder around it, since the key
  // file is saved there.
  prefix.writeFile("C:\\Keystrel\\readme.txt", "");
  platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780", "COM Port", "5");
  platform::regWriteDword(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780\\Forms", "Count",
                          3);
  TRMRegistry reg;
  const char* key = "HKEY_CURRENT_USER\\SOFTWARE\\Keystrel\\Ingenico 6780";
  const char* file = "C:\\Keystrel\\ingenico.key";

  // These refusals come back as false with no exception, although no handler is set. The key file
  // methods thus give no reason, and their result has to be checked.
  struct Case {
    const char* what;
    std::function<bool()> call;
    bool result;
  } refusals[] = {
      {"save, no path", [&] { return reg.SaveKey("", file); }, false},
      {"save, no file", [&] { return reg.SaveKey(key, ""); }, false},
      {"save, bare root", [&] { return reg.SaveKey("HKEY_CURRENT_USER", file); }, false},
      {"save, missing key", [&] { return reg.SaveKey("HKEY_CURRENT_USER\\Nothing", file); }, false},
      {"restore, missing file", [&] { return reg.RestoreKey(key, "C:\\Keystrel\\no.key"); }, false},
      {"load, nothing open", [&] { return reg.LoadKey("Copy", file); }, false},
      {"unload, never loaded", [&] { return reg.UnLoadKey(key); }, false},
      {"unload, no path", [&] { return reg.UnLoadKey(""); }, false},
  };
  for (const Case& c : refusals) EXPECT_EQ(c.call(), c.result) << c.what;
  // The refused saves must not leave a file behind, not even an empty one: the save below would
  // then fail, as an existing file is not overwritten.
  EXPECT_FALSE(std::filesystem::exists(prefix.host(file)));

  ASSERT_TRUE(reg.SaveKey(key, file));
  EXPECT_FALSE(reg.SaveKey(key, file)) << "an existing file is left alone";
  // One value is changed and one sub-key added after the save, so that the restore has something
  // to undo of both kinds.
  platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780", "COM Port", "7");
  platform::regWriteString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780\\New", "x", "y");
  // The path is accepted with a leading backslash and in another case, as in KeyExists.
  ASSERT_TRUE(reg.RestoreKey("\\hkey_current_user\\software\\keystrel\\INGENICO 6780", file));
  EXPECT_EQ(
      platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780", "COM Port"),
      "5");
  // Restoring replaces the whole tree and does not merge: the key New, which is not in the file,
  // is gone.
  EXPECT_EQ(platform::regSubKeys(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780"),
            std::vector<std::string>{"Forms"});

  // Loaded below the open key, changed there, and written back by the unload.
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = "SOFTWARE\\Mounted";
  ASSERT_TRUE(reg.OpenKey(true));
  // LoadKey takes a name relative to the open key, whereas SaveKey, RestoreKey and UnLoadKey take
  // a full path with its root. Hence the key is opened first.
  ASSERT_TRUE(reg.LoadKey("Copy", file));
  // The name Copy is already taken by the first load.
  EXPECT_FALSE(reg.LoadKey("Copy", file));
  EXPECT_FALSE(reg.LoadKey("", file));
  EXPECT_FALSE(reg.LoadKey("Other", ""));
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, "SOFTWARE\\Mounted\\Copy\\Forms", "Count"),
            3u);
  platform::regWriteDword(HKEY_CURRENT_USER, "SOFTWARE\\Mounted\\Copy\\Forms", "Count", 4);
  ASSERT_TRUE(reg.UnLoadKey("HKEY_CURRENT_USER\\SOFTWARE\\Mounted\\Copy"));
  EXPECT_FALSE(reg.HasSubKeys());
  // The original key still holds Count 3 at this point. Reading 4 after the restore proves that
  // the unload wrote the change into the file.
  ASSERT_TRUE(reg.RestoreKey(key, file));
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, "SOFTWARE\\Keystrel\\Ingenico 6780\\Forms",
                                   "Count"),
            4u);
}

TEST_F(RegistryComponent, KeyFilesAreRefusedWhereTheMachineHiveIsReadOnly) {
  prefix.writeFile("C:\\Keystrel\\readme.txt", "");
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "7.2");
  TRMRegistry reg;
  // The file is saved and loaded while the hive can still be written, so that each of the three
  // calls below has a real file or a loaded key to work on.
  ASSERT_TRUE(reg.SaveKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Paylane", "C:\\Keystrel\\pay.key"));
  reg.RootKey = hkey_LOCAL_MACHINE;
  reg.SubKey = "SOFTWARE";
  ASSERT_TRUE(reg.OpenKey(false));
  ASSERT_TRUE(reg.LoadKey("Loaded", "C:\\Keystrel\\pay.key"));
  // As above, nothing but EXPECT checks stand before the reset, so that a failure cannot carry the
  // switch over into other tests.
  platform::setMachineHiveReadOnly(true);
  EXPECT_FALSE(reg.RestoreKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Paylane", "C:\\Keystrel\\pay.key"));
  EXPECT_FALSE(reg.LoadKey("Again", "C:\\Keystrel\\pay.key"));
  EXPECT_FALSE(reg.UnLoadKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Loaded"));
  platform::setMachineHiveReadOnly(false);
  // The refused unload must have left the key loaded, or this one would have nothing to unload.
  EXPECT_TRUE(reg.UnLoadKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Loaded"));
}

TEST_F(RegistryComponent, TheUnbuiltMembersSaySo) {
  TRMRegistry reg;
  // Each of these members raises a text with its own name and does no work, so the arguments do
  // not matter.
  struct Case {
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {[&] { reg.MoveKey("a", "b", true); }, "MoveKey: not implemented yet."},
      {[&] { reg.RenameValue("a", "b"); }, "RenameValue: not implemented yet."},
      {[&] { reg.ReplaceKey("a", "b", "c"); }, "ReplaceKey: not implemented yet."},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownBy(c.call), c.text);
  std::vector<std::string> reported;
  reg.OnError = [&](TRMRegistry&, const std::string& text) { reported.push_back(text); };
  // This error takes the same route as the others: with a handler set the text is reported,
  // nothing is thrown, and the method answers false.
  EXPECT_FALSE(reg.ReplaceKey("a", "b", "c"));
  EXPECT_EQ(reported, std::vector<std::string>{"ReplaceKey: not implemented yet."});
}

}  // namespace
