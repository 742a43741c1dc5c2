#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "platform/errors.h"
#include "platform/registry_test_support.h"
#include "testing/temp_prefix.h"

extern char** environ;

namespace {

using namespace platform::registry_test;
using testing_support::TempPrefix;

LONG setString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
}

LONG setDword(HKEY key, const char* name, uint32_t value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
}

TEST(Registry, CreatesOpensAndReadsKeysAndValues) {
  TempPrefix prefix;
  DWORD disposition = 0;
  HKEY device = createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\VeriFone Mx 830", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\VeriFone Mx 830", &disposition));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  EXPECT_EQ(setString(device, "COM Port", "3"), ERROR_SUCCESS);
  EXPECT_EQ(setDword(device, "SlideCount", 7), ERROR_SUCCESS);
  EXPECT_EQ(setString(device, nullptr, "default text"), ERROR_SUCCESS);
  EXPECT_EQ(setString(device, "COM Port", "4"), ERROR_SUCCESS);  // overwrites

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(device, "COM Port", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 2u);
  uint32_t count = 0;
  size = sizeof count;
  EXPECT_EQ(RegQueryValueExA(device, "SlideCount", nullptr, &type,
                             reinterpret_cast<uint8_t*>(&count), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(queryString(device, ""), "default text");
  EXPECT_EQ(RegQueryValueExA(device, "MID", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);

  // Opened again through a parent handle, from what is on disk.
  HKEY base = openKey(HKEY_CURRENT_USER, "Software\\Keystrel");
  HKEY again = openKey(base, "VeriFone Mx 830");
  EXPECT_EQ(queryString(again, "COM Port"), "4");
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, "Software\\Keystrel\\VeriFone Mx 830"),
            (std::vector<std::string>{"", "COM Port", "SlideCount"}));

  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(RegOpenKeyExA(base, "VeriFone Mx 850", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\Keystrel\\VeriFone Mx 830"));
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\Keystrel\\VeriFone Mx 850"));
  for (HKEY h : {device, base, again}) EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST(Registry, DeletesValuesKeysAndTrees) {
  TempPrefix prefix;
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\T\\A\\B"));
  HKEY c = createKey(HKEY_CURRENT_USER, "Software\\T\\C");
  EXPECT_EQ(setString(c, "v", "1"), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValueA(c, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(c, "v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\A"), ERROR_ACCESS_DENIED);  // has B
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\A\\B"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\A"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

  // Emptying a key keeps the key.
  HKEY t = openKey(HKEY_CURRENT_USER, "Software\\T", KEY_ALL_ACCESS);
  EXPECT_EQ(setString(t, "x", "y"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(t, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\T"));
  EXPECT_TRUE(platform::regSubKeys(HKEY_CURRENT_USER, "Software\\T").empty());
  EXPECT_TRUE(platform::regValueNames(HKEY_CURRENT_USER, "Software\\T").empty());

  // A handle whose key is gone says so.
  EXPECT_EQ(setString(c, "v", "1"), ERROR_KEY_DELETED);
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\T\\X\\Y\\Z"));
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\T"), ERROR_SUCCESS);
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\T"));
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "Software"));
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\T"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(t, "x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(t, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueA(t, "x"), ERROR_KEY_DELETED);
  RegCloseKey(t);
  RegCloseKey(c);
}

TEST(Registry, NamesCompareWithoutRegardToCase) {
  TempPrefix prefix;
  EXPECT_EQ(
      platform::regWriteString(HKEY_CURRENT_USER, "Software\\Keystrel", "Pin Pad", "HHP TT8810"),
      ERROR_SUCCESS);
  HKEY k = openKey(HKEY_CURRENT_USER, "SOFTWARE\\KEYSTREL", KEY_ALL_ACCESS);
  EXPECT_EQ(queryString(k, "PIN PAD"), "HHP TT8810");
  EXPECT_EQ(setString(k, "pin pad", "Ingenico 6550"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, "software\\keystrel"),
            std::vector<std::string>{"Pin Pad"});
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "Software\\Keystrel", "Pin Pad"),
            "Ingenico 6550");
  RegCloseKey(k);

  // Letters beyond ASCII fold too, as Windows folds them.
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Caf\u00E9", "Zo\u00EB", "1"),
            ERROR_SUCCESS);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "SOFTWARE\\CAF\u00C9", "ZO\u00CB"), "1");

  // The first spelling is the one kept.
  std::string text = platform::regExportHive(HKEY_CURRENT_USER);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Keystrel]"), std::string::npos) << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Caf\u00E9]"), std::string::npos) << text;
}

TEST(Registry, QueryGivesSizesAsWindowsDoes) {
  TempPrefix prefix;
  HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Sizes");
  EXPECT_EQ(setString(k, "abc", "abc"), ERROR_SUCCESS);
  EXPECT_EQ(setString(k, "long1023", std::string(1023, 'L')), ERROR_SUCCESS);
  EXPECT_EQ(setString(k, "long1024", std::string(1024, 'L')), ERROR_SUCCESS);
  EXPECT_EQ(setString(k, "accent", "\u00E9"), ERROR_SUCCESS);
  // Written without its NUL, and with text after an embedded NUL.
  EXPECT_EQ(RegSetValueExA(k, "noNul", 0, REG_SZ, reinterpret_cast<const uint8_t*>("xyz"), 3),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, "embedded", 0, REG_SZ, reinterpret_cast<const uint8_t*>("ab\0cd"), 6),
            ERROR_SUCCESS);

  struct Case {
    const char* name;
    DWORD buffer;
    LONG result;
    DWORD size;
  } cases[] = {
      {"abc", 3, ERROR_MORE_DATA, 4},
      {"abc", 4, ERROR_SUCCESS, 4},
      {"abc", 100, ERROR_SUCCESS, 4},
      {"long1023", 1024, ERROR_SUCCESS, 1024},
      {"long1024", 1024, ERROR_MORE_DATA, 1025},
      {"accent", 3, ERROR_SUCCESS, 3},
      {"noNul", 4, ERROR_SUCCESS, 4},
      {"embedded", 100, ERROR_SUCCESS, 3},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buf(c.buffer, 0xAA);
    DWORD size = c.buffer;
    EXPECT_EQ(RegQueryValueExA(k, c.name, nullptr, nullptr, buf.data(), &size), c.result) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(buf[size - 1], 0) << c.name;
    }
  }
  EXPECT_EQ(queryString(k, "noNul"), "xyz");
  EXPECT_EQ(queryString(k, "embedded"), "ab");
  uint8_t one[1];
  EXPECT_EQ(RegQueryValueExA(k, "abc", nullptr, nullptr, one, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(k);
}

// A user hive with one key `depth` levels below the root.
std::string nestedHive(size_t depth) {
  std::string path = "HKEY_CURRENT_USER";
  for (size_t i = 0; i < depth; ++i) path += "\\k";
  return "REGEDIT4\r\n\r\n[" + path + "]\r\n\"deep\"=\"yes\"\r\n\r\n";
}

// Damaged lines among good ones: a section header without its bracket (the values under it
// belong to no key that can be read), a value that cannot be read, a comment, a section of a
// root that is not this hive's, and a last line without its ending.
constexpr std::string_view kDamagedHive =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"a\"=\"1\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Spooler\n"
    "\"Printer\"=\"Laser 5\"\r\n"
    "\"Copies\"=dword:00000002\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
    "\"m\"=\"1\"\n"
    "[HKEY_CURRENT_USER\\Software\\Zed]\r\n"
    "\"broken\"=dword:xyz\r\n"
    "\"z\"=\"1\"\r\n"
    "  ; a comment\t\r\n"
    "\"half\"=hex:01,zz";

// What this registry writes for kDamagedHive once "b" is added to Software\Other.
constexpr std::string_view kDamagedHiveWritten =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"a\"=\"1\"\r\n"
    "\"b\"=\"2\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Spooler\n"
    "\"Printer\"=\"Laser 5\"\r\n"
    "\"Copies\"=dword:00000002\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
    "\"m\"=\"1\"\n"
    "[HKEY_CURRENT_USER\\Software\\Zed]\r\n"
    "\"broken\"=dword:xyz\r\n"
    "\"z\"=\"1\"\r\n"
    "  ; a comment\t\r\n"
    "\"half\"=hex:01,zz\r\n"
    "\r\n";

// What a hive path holds, for telling whether a call replaced or changed it: the kind of file,
// its inode, size and time, and the content of a small regular file.
std::string hiveState(const std::filesystem::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "missing";
  std::string state = std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" +
                      std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
  if (S_ISREG(st.st_mode) && st.st_size < (1 << 20)) state += "\n" + readHostFile(p);
  return state;
}

// Runs `call` on another thread and gives its result; a call that has not returned after ten
// seconds fails the test (and the hive FIFO, if any, is opened for writing to release it).
LONG returnsAtOnce(const std::filesystem::path& hive, std::function<LONG()> call) {
  auto result = std::async(std::launch::async, std::move(call));
  if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return result.get();
  ADD_FAILURE() << "the registry call hangs on " << hive;
  int fd = ::open(hive.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  return result.get();
}

TEST(Registry, HiveFilesThatAreDamagedOrHostile) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;  // makes user.reg
    LONG read;                                               // opening HKEY_CURRENT_USER
    LONG write;                                              // a value written to Software\Other
    bool unchanged;            // the file is as it was after the write
    std::string_view written;  // else, when not empty: the whole file after the write
  };
  auto text = [](std::string t) {
    return [t](const std::filesystem::path& p) { writeHostFile(p, t); };
  };
  auto fifo = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  auto large = [](const std::filesystem::path& p) {  // 100 MB that begin as a good hive
    writeHostFile(p, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n");
    std::filesystem::resize_file(p, 100u << 20);
  };
  auto zero = [](const std::filesystem::path& p) {
    std::filesystem::create_symlink("/dev/zero", p);
  };
  auto folder = [](const std::filesystem::path& p) { std::filesystem::create_directory(p); };
  const Case cases[] = {
      {"600 levels", text(nestedHive(600)), ERROR_BADDB, ERROR_BADDB, true, {}},
      {"513 levels", text(nestedHive(513)), ERROR_BADDB, ERROR_BADDB, true, {}},
      {"50000 levels in 100 KB", text(nestedHive(50000)), ERROR_BADDB, ERROR_BADDB, true, {}},
      {"512 levels", text(nestedHive(512)), ERROR_SUCCESS, ERROR_SUCCESS, false, {}},
      {"500 levels", text(nestedHive(500)), ERROR_SUCCESS, ERROR_SUCCESS, false, {}},
      {"damaged lines", text(std::string(kDamagedHive)), ERROR_SUCCESS, ERROR_SUCCESS, false,
       kDamagedHiveWritten},
      {"a FIFO", fifo, ERROR_BADDB, ERROR_BADDB, true, {}},
      {"100 MB", large, ERROR_BADDB, ERROR_BADDB, true, {}},
      {"a link to /dev/zero", zero, ERROR_BADDB, ERROR_BADDB, true, {}},
      {"a folder", folder, ERROR_BADDB, ERROR_BADDB, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempPrefix prefix;
    const auto hive = prefix.root() / "user.reg";
    c.make(hive);
    const std::string before = hiveState(hive);
    HKEY h = nullptr;
    EXPECT_EQ(returnsAtOnce(
                  hive, [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &h); }),
              c.read);
    if (h) RegCloseKey(h);
    EXPECT_EQ(returnsAtOnce(hive,
                            [] {
                              return platform::regWriteString(HKEY_CURRENT_USER, "Software\\Other",
                                                              "b", "2");
                            }),
              c.write);
    if (c.unchanged) {
      EXPECT_TRUE(hiveState(hive) == before) << "the hive was rewritten";
      continue;
    }
    const std::string after = readHostFile(hive);
    if (!c.written.empty()) {
      EXPECT_EQ(after, c.written);
    }
    EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "Software\\Other", "b"), "2");
    EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Other", "b", "3"), c.write);
    if (!c.written.empty()) {  // a second write changes the value only
      std::string again(c.written);
      again.replace(again.find("\"b\"=\"2\""), 7, "\"b\"=\"3\"");
      EXPECT_EQ(readHostFile(hive), again);
    }
  }
}

// A hive or its lock that is a symbolic link is never followed: the calls fail, the file is named
// on standard error, and the link, its target and the place it dangles to are left as they were.
TEST(Registry, HivesAndLocksThatAreLinksAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    const char* link;   // in the prefix
    bool targetExists;  // the link's target holds a good hive (mode 0666), else it is missing
    LONG read;          // opening HKEY_CURRENT_USER
    LONG write;         // a value written to Software\Other
  };
  const Case cases[] = {
      {"a hive linked to a world-writable hive", "user.reg", true, ERROR_BADDB, ERROR_BADDB},
      {"a hive link that dangles", "user.reg", false, ERROR_BADDB, ERROR_BADDB},
      {"a lock link that dangles", "user.reg.lock", false, ERROR_SUCCESS, ERROR_WRITE_FAULT},
      {"a lock linked to a file", "user.reg.lock", true, ERROR_SUCCESS, ERROR_WRITE_FAULT},
  };
  const std::string goodHive =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=\"1\"\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempPrefix prefix;
    std::filesystem::create_directory(prefix.root() / "elsewhere");
    const auto outside = prefix.root() / "elsewhere" / "hive.reg";
    if (c.targetExists) {
      writeHostFile(outside, goodHive);
      ASSERT_EQ(::chmod(outside.c_str(), 0666), 0);
    }
    const auto link = prefix.root() / c.link;
    std::filesystem::create_symlink(outside, link);
    const std::string before = hiveState(link), targetBefore = hiveState(outside);

    ::testing::internal::CaptureStderr();
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &h), c.read);
    if (h) RegCloseKey(h);
    EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Other", "b", "2"), c.write);
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find(link.string() + " is a symbolic link"), std::string::npos) << said;
    EXPECT_EQ(said.find(link.string(), said.find(link.string()) + 1), std::string::npos)
        << "named more than once: " << said;
    EXPECT_TRUE(hiveState(link) == before) << "the link was replaced";
    EXPECT_TRUE(hiveState(outside) == targetBefore) << "the link's target was touched";
    EXPECT_EQ(std::filesystem::read_symlink(link), outside);
  }
}

// A hive the registry creates is its owner's alone, whatever the process's umask; a hive that is
// there keeps its mode through a write.
TEST(Registry, ANewHiveIsTheOwnersAlone) {
  TempPrefix prefix;
  const mode_t mask = ::umask(0);
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\A", "a", "1"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "Software\\A", "a", "1"), ERROR_SUCCESS);
  ::umask(mask);
  for (const char* name : {"user.reg", "system.reg"}) {
    struct stat st;
    ASSERT_EQ(::lstat((prefix.root() / name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  ASSERT_EQ(::chmod((prefix.root() / "system.reg").c_str(), 0644), 0);
  EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "Software\\A", "b", "2"), ERROR_SUCCESS);
  struct stat st;
  ASSERT_EQ(::lstat((prefix.root() / "system.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(Registry, DeepKeysAreReadAndWrittenWithinTheLimit) {
  TempPrefix prefix;
  writeHostFile(prefix.root() / "user.reg", nestedHive(500));
  std::string path = "k";
  for (int i = 1; i < 500; ++i) path += "\\k";
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, path, "deep"), "yes");
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, path, "more", "1"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, path, "more"), "1");
  // Twelve levels more reach the limit; the thirteenth is refused and nothing is written.
  std::string twelve = path;
  for (int i = 0; i < 12; ++i) twelve += "\\k";
  HKEY h = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, twelve.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const std::string before = readHostFile(prefix.root() / "user.reg");
  HKEY deeper = nullptr;
  EXPECT_EQ(RegCreateKeyExA(h, "k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(deeper, nullptr);
  RegCloseKey(h);
  EXPECT_EQ(readHostFile(prefix.root() / "user.reg"), before);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &h), ERROR_SUCCESS);
  RegCloseKey(h);
}

TEST(Registry, AWriteThatWouldMakeTheHiveTooLargeToReadIsRefused) {
  TempPrefix prefix;
  ASSERT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Big", "small", "1"),
            ERROR_SUCCESS);
  const std::string before = readHostFile(prefix.root() / "user.reg");
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Big", "huge",
                                     std::string(65u << 20, 'x')),
            ERROR_WRITE_FAULT);
  EXPECT_EQ(readHostFile(prefix.root() / "user.reg"), before);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "Software\\Big", "small"), "1");
}

TEST(Registry, LinesKeptFromTheFileOutliveTheKeyBeforeThem) {
  TempPrefix prefix;
  const auto hive = prefix.root() / "user.reg";
  writeHostFile(hive, kDamagedHive);
  // Deleting the key whose section the damaged header followed moves the kept lines up to the
  // parent's section; deleting a key deletes the lines inside its own section.
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Other"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Zed"), ERROR_SUCCESS);
  EXPECT_EQ(readHostFile(hive),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Spooler\n"
            "\"Printer\"=\"Laser 5\"\r\n"
            "\"Copies\"=dword:00000002\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
            "\"m\"=\"1\"\n");
  EXPECT_FALSE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\Spooler"));
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{});
}

TEST(Registry, ClassesRootIsMachineSoftwareClasses) {
  TempPrefix prefix;
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(HKEY_CLASSES_ROOT, "", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);

  std::string clsKey = std::string("CLSID\\") + kClsid;
  HKEY server = createKey(HKEY_CLASSES_ROOT, (clsKey + "\\InprocServer32").c_str());
  EXPECT_EQ(setString(server, nullptr, "/opt/brightmoor/lib/libKeystrel.so"), ERROR_SUCCESS);
  EXPECT_EQ(setString(server, "ThreadingModel", "Apartment"), ERROR_SUCCESS);
  RegCloseKey(server);
  EXPECT_EQ(platform::regWriteString(HKEY_CLASSES_ROOT, "Keystrel.PINPad\\CLSID", "", kClsid),
            ERROR_SUCCESS);

  std::string machinePath = "Software\\Classes\\" + clsKey + "\\InprocServer32";
  EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, machinePath, "ThreadingModel"),
            "Apartment");
  EXPECT_EQ(platform::regSubKeys(HKEY_CLASSES_ROOT, ""),
            (std::vector<std::string>{"CLSID", "Keystrel.PINPad"}));
  std::string text = platform::regExportHive(HKEY_LOCAL_MACHINE);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Classes\\" + clsKey +
                      "\\InprocServer32]\r\n"
                      "@=\"/opt/brightmoor/lib/libKeystrel.so\"\r\n"
                      "\"ThreadingModel\"=\"Apartment\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_FALSE(std::filesystem::exists(prefix.root() / "user.reg"));

  // Unregistering twice succeeds as far as the caller cares; the second finds nothing.
  EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, clsKey.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, clsKey.c_str()), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE,
                                      "Software\\Classes\\CLSID\\" + std::string(kClsid)));
  EXPECT_TRUE(platform::regKeyExists(HKEY_CLASSES_ROOT, "Keystrel.PINPad"));
}

TEST(Registry, ReadOnlyMachineHiveRefusesWritesOnly) {
  TempPrefix prefix;
  const char* pinPadKey = "SOFTWARE\\OLEforRetail\\ServiceOPOS\\PINPad\\Ing6XXX";
  ASSERT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "4.2"),
            ERROR_SUCCESS);
  RegCloseKey(createKey(HKEY_LOCAL_MACHINE, pinPadKey));
  const std::string before = readHostFile(prefix.root() / "system.reg");

  auto refused = [&](const char* how) {
    SCOPED_TRACE(how);
    HKEY k = openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", KEY_ALL_ACCESS);
    EXPECT_EQ(queryString(k, "VERSION"), "4.2");
    EXPECT_EQ(setString(k, "VERSION", "5"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(setDword(k, "UseFormFile", 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(k, "VERSION"), ERROR_ACCESS_DENIED);
    RegCloseKey(k);

    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\OLEforRetail\\ServiceOPOS\\LineDisplay\\Ing6XXX", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Keystrel.PINPad", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);
    DWORD disposition = 0;
    RegCloseKey(createKey(HKEY_LOCAL_MACHINE, pinPadKey, &disposition));  // exists: opens
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, pinPadKey), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "6"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::systemErrorText(ERROR_ACCESS_DENIED), "Access is denied.");
    // The user's hive is not concerned.
    EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Keystrel", "Pin Pad", "x"),
              ERROR_SUCCESS);
    EXPECT_EQ(readHostFile(prefix.root() / "system.reg"), before);
  };

  platform::setMachineHiveReadOnly(true);
  refused("setMachineHiveReadOnly");
  platform::setMachineHiveReadOnly(false);
  setenv("KEL_HKLM_READONLY", "1", 1);
  refused("KEL_HKLM_READONLY");
  unsetenv("KEL_HKLM_READONLY");

  EXPECT_EQ(platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "5"),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, pinPadKey), ERROR_SUCCESS);
}

TEST(Registry, HandlesFollowWindowsRules) {
  TempPrefix prefix;
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234567), "", 0, KEY_READ, &h),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(nullptr, "x", nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Keystrel"));
  for (const char* bad : {"\\Software", "Software\\\\Keystrel"})
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, bad, 0, KEY_READ, &h), ERROR_BAD_PATHNAME) << bad;
  h = openKey(HKEY_CURRENT_USER, "Software\\Keystrel\\");
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);

  // A key opened, or created, for reading refuses writes, as on Windows.
  DWORD disposition = 0;
  HKEY readOnly =
      createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\HHP TT8810", &disposition, KEY_READ);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(queryString(readOnly, "COM Port"), std::nullopt);
  EXPECT_EQ(setString(readOnly, "COM Port", "2"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(readOnly, "COM Port"), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(readOnly, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Keystrel");
  const uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(RegSetValueExA(k, "multi", 0, REG_MULTI_SZ, bytes, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(k, "short", 0, REG_DWORD, bytes, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(setString(k, "two\nlines", "x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(k, "bad\rname", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_INVALID_PARAMETER);

  // Each call reads the hive as it is now: a change by another program shows at once.
  writeHostFile(prefix.root() / "user.reg",
                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Keystrel]\r\n\"Pin Pad\"=\"Ingenico "
                "6780\"\r\n");
  EXPECT_EQ(queryString(k, "Pin Pad"), "Ingenico 6780");
  RegCloseKey(k);
}

TEST(Registry, ConvenienceReadersCheckTheType) {
  TempPrefix prefix;
  const char* key = "Software\\Keystrel\\HHP TT8500\\SlideShowObjects";
  EXPECT_EQ(platform::regWriteDword(HKEY_CURRENT_USER, key, "ID 1", 1), ERROR_SUCCESS);
  EXPECT_EQ(platform::regWriteString(HKEY_CURRENT_USER, key, "Text", "12"), ERROR_SUCCESS);
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, key, "ID 1"), 1u);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, "ID 1"), std::nullopt);
  EXPECT_EQ(platform::regReadDword(HKEY_CURRENT_USER, key, "Text"), std::nullopt);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, "Missing"), std::nullopt);
  EXPECT_EQ(platform::regReadString(HKEY_CURRENT_USER, "Software\\None", "Text"), std::nullopt);
  EXPECT_TRUE(platform::regSubKeys(HKEY_CURRENT_USER, "Software\\None").empty());
  EXPECT_EQ(platform::regSubKeys(HKEY_CURRENT_USER, "Software\\Keystrel"),
            std::vector<std::string>{"HHP TT8500"});
}

TEST(Registry, SystemErrorTexts) {
  struct Case {
    LONG code;
    const char* text;
  } cases[] = {
      {2, "The system cannot find the file specified."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {87, "The parameter is incorrect."},
      {127, "The specified procedure could not be found."},
      {234, "More data is available."},
      {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
      {1009, "The configuration registry database is corrupt."},
      {424242, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::systemErrorText(c.code), c.text) << c.code;
}

TEST(VbSettings, SaveSettingAndGetSetting) {
  TempPrefix prefix;
  EXPECT_EQ(platform::GetSetting("Posteris", "SendEmail\\Settings", "ForeGroundColor", "0"), "0");
  EXPECT_EQ(platform::GetSetting("Posteris", "SendEmail\\Settings", "ForeGroundColor"), "");
  platform::SaveSetting("Posteris", "SendEmail\\Settings", "ForeGroundColor", "16711680");
  platform::SaveSetting("Tresk", "Tresk\\Settings", "Directory", "07");
  EXPECT_EQ(platform::GetSetting("Posteris", "SendEmail\\Settings", "ForeGroundColor", "0"),
            "16711680");
  EXPECT_EQ(platform::GetSetting("POSTERIS", "sendemail\\settings", "foregroundcolor"), "16711680");
  EXPECT_EQ(platform::GetSetting("Tresk", "Tresk\\Settings", "Directory"), "07");
  EXPECT_EQ(
      platform::regReadString(
          HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\Posteris\\SendEmail\\Settings",
          "ForeGroundColor"),
      "16711680");

  long number = 0;
  try {
    platform::SaveSetting("", "Section", "Key", "v");
  } catch (const platform::Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, 5);
}

// Several programs share a hive: writes that overlap in time must all arrive.
TEST(RegistryConcurrency, TwoProcessesWritingOneHiveLoseNothing) {
  TempPrefix prefix;
  const char* key = "Software\\Stress";
  pid_t pids[2];
  const char* names[2] = {"first-", "second-"};
  for (int i = 0; i < 2; ++i) {
    char* argv[] = {const_cast<char*>(KEL_REGISTRY_WRITER), const_cast<char*>(key),
                    const_cast<char*>(names[i]), const_cast<char*>("500"), nullptr};
    ASSERT_EQ(posix_spawn(&pids[i], KEL_REGISTRY_WRITER, nullptr, nullptr, argv, environ), 0);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, key).size(), 1000u);
  for (const char* name : names)
    for (int n = 1; n <= 500; ++n)
      ASSERT_EQ(platform::regReadString(HKEY_CURRENT_USER, key, name + std::to_string(n)),
                std::to_string(n))
          << name << n;
  // No temporary file is left behind.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(prefix.root()))
    if (e.is_regular_file()) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

TEST(RegistryConcurrency, ThreadsWritingOneHiveLoseNothing) {
  TempPrefix prefix;
  constexpr int kThreads = 4, kWrites = 100;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      for (int n = 0; n < kWrites; ++n) {
        HKEY k = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr) != ERROR_SUCCESS ||
            setString(k, ("t" + std::to_string(t) + "-" + std::to_string(n)).c_str(), "v") !=
                ERROR_SUCCESS ||
            RegCloseKey(k) != ERROR_SUCCESS)
          ++failures[static_cast<size_t>(t)];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, "Software\\Threads").size(),
            static_cast<size_t>(kThreads * kWrites));
}

// The names and data of a key's values as enumeration hands them out.
std::vector<std::string> enumeratedValues(HKEY key) {
  std::vector<std::string> out;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD nameSize = sizeof name, type = 0, dataSize = 0;
    uint8_t data[64];
    dataSize = sizeof data;
    LONG st = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
    if (st == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(st, ERROR_SUCCESS);
    if (st != ERROR_SUCCESS) break;
    EXPECT_EQ(std::strlen(name), nameSize);
    out.push_back(std::string(name, nameSize) + "=" + std::to_string(type) + ":" +
                  std::string(reinterpret_cast<const char*>(data), dataSize));
  }
  return out;
}

std::vector<std::string> enumeratedKeys(HKEY key) {
  std::vector<std::string> out;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD nameSize = sizeof name;
    LONG st = RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(st, ERROR_SUCCESS);
    if (st != ERROR_SUCCESS) break;
    out.emplace_back(name, nameSize);
  }
  return out;
}

TEST(RegistryEnumeration, KeysSortedValuesInFileOrderCommentsLeftOut) {
  TempPrefix prefix;
  writeHostFile(prefix.root() / "user.reg",
                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Pad]\r\n"
                "\"Zeta\"=\"z\"\r\n; a comment kept in place\r\n@=\"default\"\r\n"
                "\"Path\"=hex(2):25,41,25,00\r\n\"Bytes\"=hex:01,02\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Pad\\beta]\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Pad\\Alpha]\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Pad\\Caf\xe9]\r\n\r\n");
  HKEY k = openKey(HKEY_CURRENT_USER, "Software\\Pad");
  EXPECT_EQ(enumeratedKeys(k), (std::vector<std::string>{"Alpha", "beta", "Caf\u00e9"}));
  EXPECT_EQ(enumeratedValues(k),
            (std::vector<std::string>{"Zeta=1:z" + std::string(1, '\0'),
                                      "=1:default" + std::string(1, '\0'),
                                      "Path=2:%A%" + std::string(1, '\0'), "Bytes=3:\x01\x02"}));
  EXPECT_EQ(platform::regValueNames(HKEY_CURRENT_USER, "Software\\Pad"),
            (std::vector<std::string>{"Zeta", "", "Path", "Bytes"}));

  DWORD subKeys = 0, maxKey = 0, values = 0, maxName = 0, maxData = 0, maxClass = 9, sd = 9;
  FILETIME written;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxKey, &maxClass, &values,
                             &maxName, &maxData, &sd, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(maxKey, 5u);  // "Caf\u00e9" is five bytes here
  EXPECT_EQ(values, 4u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 8u);  // "default" and its NUL
  EXPECT_EQ(maxClass, 0u);
  EXPECT_EQ(sd, 0u);
  EXPECT_NE(written.dwHighDateTime, 0u);

  // A buffer too small for the name and its NUL asks for more.
  char small[5];  // room for "beta" and its NUL, not for "Caf\u00e9"
  DWORD size = sizeof small;
  EXPECT_EQ(RegEnumKeyExA(k, 2, small, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  size = sizeof small;
  EXPECT_EQ(RegEnumKeyExA(k, 3, small, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  uint8_t tiny[2];
  DWORD tinySize = sizeof tiny, nameSize = sizeof small;
  EXPECT_EQ(RegEnumValueA(k, 1, small, &nameSize, nullptr, nullptr, tiny, &tinySize),
            ERROR_MORE_DATA);
  EXPECT_EQ(tinySize, 8u);  // "default" and its NUL
  RegCloseKey(k);

  HKEY gone = createKey(HKEY_CURRENT_USER, "Software\\Gone");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Gone");
  EXPECT_EQ(RegQueryInfoKeyA(gone, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExA(gone, 0, small, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  RegCloseKey(gone);
}

TEST(RegistryValueTypes, BinaryNoneAndExpandableTextsAreStored) {
  TempPrefix prefix;
  HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Types");
  const uint8_t bytes[3] = {0, 0xff, 7};
  const std::string expand = "%PATH%\\\u20ac";
  struct Case {
    const char* name;
    DWORD type;
    std::string given, stored;
  } cases[] = {
      {"bin", REG_BINARY, std::string(reinterpret_cast<const char*>(bytes), 3),
       std::string(reinterpret_cast<const char*>(bytes), 3)},
      {"empty", REG_BINARY, "", ""},
      {"none", REG_NONE, "ab", "ab"},
      {"expand", REG_EXPAND_SZ, expand + std::string(1, '\0'), expand + std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegSetValueExA(k, c.name, 0, c.type, reinterpret_cast<const uint8_t*>(c.given.data()),
                             static_cast<DWORD>(c.given.size())),
              ERROR_SUCCESS)
        << c.name;
    DWORD type = 99, size = 64;
    uint8_t data[64];
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, data, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.stored) << c.name;
  }
  // The hive keeps them in its own notation: binary as hex, expandable texts in Windows-1252.
  std::string hive = readHostFile(prefix.root() / "user.reg");
  EXPECT_NE(hive.find("\"bin\"=hex:00,ff,07"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"expand\"=hex(2):25,50,41,54,48,25,5c,80,00"), std::string::npos) << hive;
  RegCloseKey(k);
}

TEST(RegistryKeyFiles, SaveRestoreLoadAndUnload) {
  TempPrefix prefix;
  prefix.writeFile("C:\\keys\\placeholder", "");
  HKEY pad = createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\Pad");
  setString(pad, "COM Port", "3");
  setDword(pad, "Slides", 2);
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\Pad\\SlideShowObjects\\1"));

  ASSERT_EQ(RegSaveKeyA(pad, "C:\\keys\\pad.key", nullptr), ERROR_SUCCESS);
  // An existing file is never written over.
  EXPECT_EQ(RegSaveKeyA(pad, "C:\\keys\\pad.key", nullptr), ERROR_ALREADY_EXISTS);

  // Restoring replaces what the key holds now.
  setString(pad, "COM Port", "9");
  setString(pad, "Extra", "x");
  RegCloseKey(createKey(HKEY_CURRENT_USER, "Software\\Keystrel\\Pad\\Other"));
  HKEY readOnly = openKey(HKEY_CURRENT_USER, "Software\\Keystrel\\Pad");
  EXPECT_EQ(RegRestoreKeyA(readOnly, "C:\\keys\\pad.key", 0), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);
  ASSERT_EQ(RegRestoreKeyA(pad, "C:\\keys\\pad.key", 0), ERROR_SUCCESS);
  EXPECT_EQ(queryString(pad, "COM Port"), "3");
  EXPECT_EQ(queryString(pad, "Extra"), std::nullopt);
  EXPECT_EQ(platform::regSubKeys(HKEY_CURRENT_USER, "Software\\Keystrel\\Pad"),
            std::vector<std::string>{"SlideShowObjects"});
  EXPECT_EQ(RegRestoreKeyA(pad, "C:\\keys\\missing.key", 0), ERROR_FILE_NOT_FOUND);
  prefix.writeFile("C:\\keys\\junk.key", "not a hive");
  EXPECT_EQ(RegRestoreKeyA(pad, "C:\\keys\\junk.key", 0), ERROR_BADDB);
  EXPECT_EQ(queryString(pad, "COM Port"), "3") << "a refused file changes nothing";

  // Loaded as a sub-key of another key; unloading writes the changes back to the file.
  HKEY machine = createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mounts");
  ASSERT_EQ(RegLoadKeyA(machine, "Pad", "C:\\keys\\pad.key"), ERROR_SUCCESS);
  EXPECT_EQ(RegLoadKeyA(machine, "Pad", "C:\\keys\\pad.key"), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(RegLoadKeyA(machine, "Two\\Levels", "C:\\keys\\pad.key"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(platform::regReadDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mounts\\Pad", "Slides"), 2u);
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mounts\\Pad", "Added", "yes");
  EXPECT_EQ(RegUnLoadKeyA(machine, "Other"), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegUnLoadKeyA(HKEY_LOCAL_MACHINE, "software\\mounts\\PAD"), ERROR_SUCCESS);
  EXPECT_FALSE(platform::regKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mounts\\Pad"));
  EXPECT_EQ(RegUnLoadKeyA(machine, "Pad"), ERROR_INVALID_PARAMETER) << "unloaded once only";
  ASSERT_EQ(RegRestoreKeyA(pad, "C:\\keys\\pad.key", 0), ERROR_SUCCESS);
  EXPECT_EQ(queryString(pad, "Added"), "yes");
  RegCloseKey(machine);
  RegCloseKey(pad);
}

TEST(RegistryKeyFiles, AFileTooDeepForTheHiveIsRefused) {
  TempPrefix prefix;
  std::string text = "REGEDIT4\r\n\r\n";
  std::string path = "[HKEY_CURRENT_USER";
  for (int i = 0; i < 510; ++i) {
    path += "\\k";
  }
  text += path + "]\r\n\r\n";
  prefix.writeFile("C:\\deep.key", text);
  HKEY k = createKey(HKEY_CURRENT_USER, "Software\\A\\B");
  EXPECT_EQ(RegRestoreKeyA(k, "C:\\deep.key", 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegLoadKeyA(k, "Deep", "C:\\deep.key"), ERROR_INVALID_PARAMETER);
  RegCloseKey(k);
  // The hive is still one that can be read.
  EXPECT_TRUE(platform::regKeyExists(HKEY_CURRENT_USER, "Software\\A\\B"));
}

}  // namespace
