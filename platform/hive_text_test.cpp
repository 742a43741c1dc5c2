// The hive files' text as the registry reads and writes it: quoting, the code page, sorted
// sections in regedit's form, hand-written hives, and files that are no hive.
#include "platform/hive_text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/registry_test_support.h"
#include "testing/temp_prefix.h"

namespace {

using namespace platform::registry_test;
using testing_support::TempPrefix;

// A hive as an administrator writes it by hand: LF and CR LF lines, comments, blanks around
// "=", an unescaped backslash, continued hex lines, other roots, removals.
constexpr std::string_view kHandWrittenSystemHive =
    "REGEDIT4\n"
    "\n"
    "; serial ports of this workstation\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brightmoor\\SerialPorts]\n"
    "\"COM1\"=\"/dev/ttyUSB0\"\n"
    "\"COM2\" = \"/dev/ttyS1\"\r\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Paylane]\n"
    "\"IgnoreLibraryHandleParameter\"=dword:00000001\n"
    "\"VERSION\"=\"4.2.1\"\n"
    "\"Path\"=\"C:\\Paylane\\bin\"\n"
    "\"Quoted\"=\"say \\\"hi\\\" \\\\o/\"\n"
    "@=\"default\"\n"
    "\"Blob\"=hex:01,02,\\\n"
    "  03,ff\n"
    "\"Expand\"=hex(2):25,54,45,4d,50,25,00\n"
    "\"Gone\"=\"x\"\n"
    "\"Gone\"=-\n"
    "\"Broken\"=dword:xyz\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\Keystrel.PINPad\\CLSID]\n"
    "@=\"{2E46D751-3F49-4C71-858F-AF523BA2C899}\"\n"
    "\n"
    "[HKEY_USERS\\.DEFAULT\\Ignored]\n"
    "\"x\"=\"y\"\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
    "\"a\"=\"b\"\n"
    "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Paylane\\Names]\n"
    "\"Owner\"=\"Zo\xEB \x80\"\n";

// Values go in through the registry functions and are checked twice: read back through an open
// key, then as raw bytes of user.reg. The second check is needed because a writer and a reader
// that shared one quoting mistake would still agree with each other.
TEST(HiveText, KeepsQuotesBackslashesAndNonAsciiThroughTheFile) {
  TempPrefix prefix;
  // "Brackets" holds text that looks like a section header; its line still starts with a quote, so
  // the reader takes it for a value. "Path" ends in a backslash, which would escape the closing
  // quote if it were written single.
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"Path", "C:\\Program Files\\\"Q\"\\"},
      {"Name \"x\" \\y", "v"},
      {"Euro", "\u20AC 5 Zo\u00EB"},
      {"Lines", "one\r\ntwo"},
      {"Tab", "a\tb"},
      {"Empty", ""},
      {"Brackets", "[HKEY_CURRENT_USER\\x]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Esc", c.name, c.value),
              ERROR_SUCCESS);
  HKEY k = openKey(HKEY_CURRENT_USER, "Software\\Esc");
  for (const auto& c : cases) EXPECT_EQ(queryString(k, c.name), c.value) << c.name;
  RegCloseKey(k);

  std::string file = readHostFile(prefix.root() / "user.reg");
  EXPECT_EQ(file.rfind("REGEDIT4\r\n\r\n", 0), 0u);
  // Each backslash and quote gains a backslash in front. "Lines" cannot be quoted, since its CR LF
  // would split the line, so it becomes hex(1) with the bytes 0d,0a in the middle and the closing
  // 00. "Empty" is still quoted: its data is the terminator alone.
  for (const char* line : {
           "\"Path\"=\"C:\\\\Program Files\\\\\\\"Q\\\"\\\\\"\r\n",
           "\"Name \\\"x\\\" \\\\y\"=\"v\"\r\n",
           "\"Euro\"=\"\x80 5 Zo\xEB\"\r\n",
           "\"Lines\"=hex(1):6f,6e,65,0d,0a,74,77,6f,00\r\n",
           "\"Empty\"=\"\"\r\n",
       })
    EXPECT_NE(file.find(line), std::string::npos) << line << "\nin\n" << file;
  EXPECT_EQ(file.find("\xE2\x82\xAC"), std::string::npos)
      << "the file holds Windows-1252, not UTF-8";
}

// Keys and values are written out of order on purpose: b before A, and "v" before the default
// value. The order in the file can then come only from the writer.
TEST(HiveText, WritesKeysSortedInRegeditForm) {
  TempPrefix prefix;
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\b", "v", "1"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\b", "", "d"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regWriteDword(HKEY_CURRENT_USER, "Software\\A", "x", 42), ERROR_SUCCESS);
  // A key without values must still get a section, or it would be lost when the file is read
  // again.
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\C"));
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\A\\z"));
  // The order ignores case: A, b, C, where plain byte order would give A, C, b. Software appears
  // with an empty section because it has no values of its own, while the root, also without
  // values, gets none. 42 is written as eight hex digits, 0000002a.
  const std::string expected =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\A]\r\n"
      "\"x\"=dword:0000002a\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\A\\z]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\b]\r\n"
      "@=\"d\"\r\n"
      "\"v\"=\"1\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\C]\r\n"
      "\r\n";
  EXPECT_EQ(readHostFile(prefix.root() / "user.reg"), expected);
  EXPECT_EQ(platform::regExportHive(HKEY_CURRENT_USER), expected);
  EXPECT_EQ(platform::regSubKeys(HKEY_CURRENT_USER, "Software"),
            (std::vector<std::string>{"A", "b", "C"}));
  // Each hive has its own file, so writes to the user's hive alone must not create the machine's.
  EXPECT_FALSE(std::filesystem::exists(prefix.root() / "system.reg"));
}

TEST(HiveText, ReadsAHiveWrittenByHand) {
  TempPrefix prefix;
  writeHostFile(prefix.root() / "system.reg", kHandWrittenSystemHive);

  // Run once on the hand-written text and once after a write has replaced it, so that whatever the
  // first reading understood must survive the rewriting.
  auto check = [&] {
    const char* ports = "Software\\Brightmoor\\SerialPorts";
    // The file says "COM1" and "SOFTWARE"; asking for "com1" under "Software" shows that names are
    // found without regard to case.
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, ports, "com1"), "/dev/ttyUSB0");
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, ports, "COM2"), "/dev/ttyS1");
    const char* paylane = "SOFTWARE\\Paylane";
    EXPECT_EQ(platform::regReadDword(HKEY_LOCAL_MACHINE, paylane, "IgnoreLibraryHandleParameter"),
              1u);
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, "VERSION"), "4.2.1");
    // The file has single backslashes here. Neither stands before a backslash or a quote, so the
    // reader keeps both as they are.
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, "Path"), "C:\\Paylane\\bin");
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, "Quoted"), "say \"hi\" \\o/");
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, ""), "default");
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, "Expand"), "%TEMP%");
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, paylane, "Gone"), std::nullopt);
    // "dword:xyz" has no hex digits to read, so the line is kept as raw text and no value of that
    // name exists.
    EXPECT_EQ(platform::regReadDword(HKEY_LOCAL_MACHINE, paylane, "Broken"), std::nullopt);
    EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane\\Names", "Owner"),
              "Zo\u00EB \u20AC");
    // HKEY_CLASSES_ROOT is no hive of its own: the reader puts its sections under Software\Classes
    // of the machine's hive.
    EXPECT_EQ(platform::regReadString(HKEY_CLASSES_ROOT, "Keystrel.PINPad\\CLSID", ""), kClsid);
    EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Old"));
    // The HKEY_USERS section belongs to neither hive. Its lines are kept as text, and no key may
    // come of them.
    EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE, ".DEFAULT"));

    HKEY k = openKey(HKEY_LOCAL_MACHINE, paylane);
    uint8_t blob[8];
    // `size` goes in as the room in the buffer, 8, and comes back as the length of the data, 4:
    // two bytes from the first line and two from its continuation.
    DWORD type = 0, size = sizeof blob;
    EXPECT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blob), size), "\x01\x02\x03\xff");
    RegCloseKey(k);
  };
  check();

  // A write keeps everything that was there, in the form this registry writes.
  EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "New", "1"),
            ERROR_SUCCESS);
  check();
  std::string file = readHostFile(prefix.root() / "system.reg");
  // The continued hex value comes back on a single line.
  EXPECT_NE(file.find("\"Blob\"=hex:01,02,03,ff\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Expand\"=hex(2):25,54,45,4d,50,25,00\r\n"), std::string::npos) << file;
  // The header now names the real path. It says SOFTWARE although the reader maps the root to
  // "Software", because the key already existed from an earlier section and keeps its first
  // spelling.
  EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Keystrel.PINPad\\CLSID]"),
            std::string::npos)
      << file;
}

TEST(HiveText, ReadsAHiveSavedAsUtf8WithItsMark) {
  TempPrefix prefix;
  // The mark makes the reader convert the text to the ANSI code page first; without it the two
  // UTF-8 bytes of the "ë" would be taken for two characters.
  writeHostFile(
      prefix.root() / "user.reg",
      "\xEF\xBB\xBFREGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"Owner\"=\"Zo\u00EB\"\n");
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "Software\\X", "Owner"), "Zo\u00EB");
}

TEST(HiveText, LeavesAFileThatIsNoHiveAlone) {
  TempPrefix prefix;
  // The second line is a valid section header: the first line that is not blank decides alone
  // whether the file is a hive.
  const std::string junk = "this is not a hive\n[HKEY_CURRENT_USER\\Software]\n";
  writeHostFile(prefix.root() / "user.reg", junk);
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &h), ERROR_BADDB);
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\X", "v", "1"), ERROR_BADDB);
  // Reading a setting falls back to the default given, but saving one must throw, or the caller
  // would believe the value was stored.
  EXPECT_EQ(platform::GetSetting("App", "Section", "Key", "dflt"), "dflt");
  EXPECT_THROW(platform::SaveSetting("App", "Section", "Key", "v"), platform::Error);
  EXPECT_EQ(readHostFile(prefix.root() / "user.reg"), junk);
  // The other hive is not concerned.
  EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "Software\\X", "v", "1"), ERROR_SUCCESS);
}

// The reader and the writer without files: what a text reads as, written back. The writer's
// form is regedit's: CR LF, the root's section only for its values, keys sorted without regard
// to case, the default value first, a blank line after each section; lines the reader could not
// make sense of stay where they stood.
TEST(HiveText, ReadAndWrittenBack) {
  using platform::hive::Hive;
  struct Case {
    const char* what;
    // Decides which roots are read as keys; sections of the others are kept as text. "types" needs
    // Machine, since HKEY_CLASSES_ROOT leads there.
    Hive hive;
    std::string text;
    std::optional<std::string> written;  // nothing: the text is refused
  };
  // The depth counts the keys below the root: nested(2) gives "[HKEY_CURRENT_USER\k\k]".
  auto nested = [](size_t depth) {
    std::string path = "HKEY_CURRENT_USER";
    for (size_t i = 0; i < depth; ++i) path += "\\k";
    return "REGEDIT4\n[" + path + "]\n";
  };
  // In "kept lines", "; top" precedes any section, so it hangs on the root and is written before
  // the first key. "; inside" and the bad dword stay within a, with their own LF. The other root's
  // section and the header without "]" follow a's blank line, each with the line under it; "last"
  // had no line ending and gains CR LF.
  const Case cases[] = {
      {"empty", Hive::User, "", "REGEDIT4\r\n\r\n"},
      {"blank lines only", Hive::User, "\r\n \t\n", "REGEDIT4\r\n\r\n"},
      {"no REGEDIT4 line", Hive::User, "[HKEY_CURRENT_USER\\Software]\n", std::nullopt},
      {"REGEDIT5", Hive::User, "REGEDIT5\n", std::nullopt},
      {"513 levels", Hive::User, nested(513), std::nullopt},
      {"sorted, default first, LF read", Hive::User,
       "regedit4\n[HKEY_CURRENT_USER\\b]\n\"v\" = \"1\"\n@=\"d\"\n[HKCU\\A\\z]\n",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\r\n[HKEY_CURRENT_USER\\A\\z]\r\n\r\n"
       "[HKEY_CURRENT_USER\\b]\r\n@=\"d\"\r\n\"v\"=\"1\"\r\n\r\n"},
      {"types", Hive::Machine,
       "REGEDIT4\n[HKEY_CLASSES_ROOT\\x]\n\"n\"=dword:0000002A\n\"b\"=hex:01,\\\n  ff\n"
       "\"e\"=hex(2):41,00\n\"t\"=hex(1):61,0d,0a,00\n",
       "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\Software\\Classes]\r\n\r\n"
       "[HKEY_LOCAL_MACHINE\\Software\\Classes\\x]\r\n\"n\"=dword:0000002a\r\n"
       "\"b\"=hex:01,ff\r\n\"e\"=hex(2):41,00\r\n\"t\"=hex(1):61,0d,0a,00\r\n\r\n"},
      {"removals", Hive::User,
       "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"x\"=-\n"
       "[HKEY_CURRENT_USER\\b]\n[-HKEY_CURRENT_USER\\b]\n",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n\"y\"=\"2\"\r\n\r\n"},
      {"kept lines", Hive::User,
       "REGEDIT4\n; top\n[HKEY_CURRENT_USER\\a]\n; inside\n\"bad\"=dword:xyz\n"
       "[HKEY_LOCAL_MACHINE\\other]\n\"m\"=\"1\"\n[HKEY_CURRENT_USER\\a\n\"last\"",
       "REGEDIT4\r\n\r\n; top\n[HKEY_CURRENT_USER\\a]\r\n; inside\n\"bad\"=dword:xyz\n\r\n"
       "[HKEY_LOCAL_MACHINE\\other]\n\"m\"=\"1\"\n[HKEY_CURRENT_USER\\a\n\"last\"\r\n"},
      {"UTF-8 with its mark", Hive::User,
       "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"Owner\"=\"Zo\u00EB \u20AC\"\n",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\x]\r\n\"Owner\"=\"Zo\xEB \x80\"\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh root for each case, because the reader adds to the key it is given.
    platform::hive::Key root;
    const bool read = platform::hive::parseHive(c.text, c.hive, root);
    EXPECT_EQ(read, c.written.has_value());
    if (read && c.written) {
      // Both sides are optional, so a refusal by the writer would fail here too.
      EXPECT_EQ(platform::hive::serializeHive(c.hive, root), c.written);
    }
  }
}

}  // namespace
