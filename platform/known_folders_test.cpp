/*
 * Checks the folder names, the host rights of the temporary folder and the length rules of
 * GetTempPathA. Each test makes a TempPrefix and then sets or clears KEL_TEMP through a
 * TempOverride, which holds for its scope. That variable is shared by the whole process, so these
 * tests must not run at the same time in one process.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

// Sets (or clears) $KEL_TEMP for one test and puts back what was there.
class TempOverride {
 public:
  explicit TempOverride(std::optional<std::string> winFolder) {
    // The old text is copied, as the pointer from getenv may not survive the setenv or unsetenv
    // that follows.
    if (const char* old = std::getenv("KEL_TEMP")) old_ = old;
    if (winFolder)
      setenv("KEL_TEMP", winFolder->c_str(), 1);
    else
      unsetenv("KEL_TEMP");
  }
  ~TempOverride() {
    if (old_)
      setenv("KEL_TEMP", old_->c_str(), 1);
    else
      unsetenv("KEL_TEMP");
  }

 private:
  std::optional<std::string> old_;
};

// A Windows folder path of exactly `length` characters, ending in "\".
std::string folderOfLength(size_t length) {
  std::string path = "C:\\T\\";
  while (path.size() < length) {
    // One character is kept back for the backslash. For 259 the parts are 100, 100 and 51 long: 5
    // + 101 + 101 + 52. A hundred also stays below the usual 255-byte limit for a host file name,
    // which matters because tempFolder creates these folders.
    size_t part = std::min<size_t>(100, length - path.size() - 1);
    path += std::string(part, 'x') + "\\";
  }
  return path;
}

fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

TEST(KnownFolders, TempFolderIsPrivateToTheUser) {
  TempPrefix p;
  TempOverride none(std::nullopt);
  std::string expected = "C:\\Users\\" + platform::userName() + "\\AppData\\Local\\Temp\\";
  EXPECT_EQ(platform::tempFolder(), expected);
  fs::path host =
      p.root() / "drives" / "c" / "Users" / platform::userName() / "AppData" / "Local" / "Temp";
  ASSERT_TRUE(fs::is_directory(host));
  EXPECT_EQ(permsOf(host), fs::perms::owner_all);

  // This is mode 0741, which has bits within 0077, so the next call must narrow it.
  fs::permissions(host, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  platform::tempFolder();
  EXPECT_EQ(permsOf(host), fs::perms::owner_all);
}

TEST(KnownFolders, TempFolderFromEnvironmentAndFixedFolders) {
  TempPrefix p;
  TempOverride t("c:/work/tmp");
  EXPECT_EQ(platform::tempFolder(), "C:\\work\\tmp\\");
  EXPECT_EQ(permsOf(p.host("C:\\work\\tmp")), fs::perms::owner_all);
  EXPECT_EQ(platform::commonAppDataFolder(), "C:\\ProgramData\\");
  struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(platform::userName(), pw->pw_name);
}

TEST(KnownFolders, GetTempPathFollowsWindowsRules) {
  TempPrefix p;
  TempOverride t("C:\\Tmp\\");
  char buf[300];

  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetTempPathA(260, buf), 7u);
  EXPECT_STREQ(buf, "C:\\Tmp\\");

  // The path has 7 characters and needs 8 bytes with its NUL, so 8 is the smallest size that
  // copies and 7 already returns 8.
  struct Case {
    uint32_t size;
    uint32_t result;
    const char* buffer;  // null: untouched
  } cases[] = {{8, 7, "C:\\Tmp\\"}, {7, 8, nullptr}, {1, 8, nullptr}, {0, 8, nullptr}};
  for (const auto& c : cases) {
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetTempPathA(c.size, buf), c.result) << c.size;
    if (c.buffer)
      EXPECT_STREQ(buf, c.buffer) << c.size;
    else
      EXPECT_EQ(std::string(buf, 10), std::string(10, '#')) << c.size;
  }
  EXPECT_EQ(GetTempPathA(0, nullptr), 8u);
}

TEST(KnownFolders, GetTempPathGivesNothingBeyond259Characters) {
  TempPrefix p;
  char buf[600];
  {
    std::string longest = folderOfLength(259);
    ASSERT_EQ(longest.size(), 259u);
    TempOverride t(longest);
    // 259 characters and the NUL fill exactly the 260 allowed; buf is larger, so only that limit
    // decides.
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), 259u);
    EXPECT_EQ(std::string(buf), longest);
  }
  {
    std::string tooLong = folderOfLength(260);
    ASSERT_EQ(tooLong.size(), 260u);
    TempOverride t(tooLong);
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), 0u);
    EXPECT_EQ(std::string(buf, 10), std::string(10, '#'));
  }
}

}  // namespace
