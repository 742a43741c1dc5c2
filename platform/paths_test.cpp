/*
 * Checks how Windows paths become host paths and how the prefix folder is chosen from the
 * environment. Text rules are run as tables of inputs and expected results. Tests that depend on
 * the disk make a TempPrefix, lay out folders below its root as "drives/<letter>" or
 * "unc/<server>/<share>", and compare the mapped path with that tree. The environment variables
 * and the current Windows directory belong to the whole process, so a test that changes them sets
 * them again before it ends.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/registry.h"

#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// The prefix comes from KEL_PREFIX, else from HOME; as text it is the same path.
TEST(Prefix, FromKelPrefixElseFromHomeAsPathAndAsText) {
  // Copies the value at once, because a later setenv may invalidate the pointer getenv returned.
  // Unset and empty stay distinct, so the restore at the end is exact.
  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> kel = saved("KEL_PREFIX"), home = saved("HOME");
  auto put = [](const char* name, const std::optional<std::string>& value) {
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  };
  // An empty KEL_PREFIX counts as unset, and an empty or missing HOME falls back to /tmp.
  // KEL_PREFIX keeps its trailing slash, while HOME joins without doubling one: "/root/" gives
  // "/root/.local/share/brightmoor" and "/" gives "/.local/share/brightmoor".
  const struct {
    std::optional<std::string> kel, home;
    const char* expected;
  } cases[] = {
      {"/srv/prefix", "/root", "/srv/prefix"},
      {"/srv/prefix/", std::nullopt, "/srv/prefix/"},
      {"", "/root", "/root/.local/share/brightmoor"},
      {std::nullopt, "/root/", "/root/.local/share/brightmoor"},
      {std::nullopt, "/", "/.local/share/brightmoor"},
      {std::nullopt, "", "/tmp/.local/share/brightmoor"},
      {std::nullopt, std::nullopt, "/tmp/.local/share/brightmoor"},
      {std::nullopt, "relative", "relative/.local/share/brightmoor"},
  };
  for (const auto& c : cases) {
    put("KEL_PREFIX", c.kel);
    put("HOME", c.home);
    EXPECT_EQ(platform::prefixText(), c.expected)
        << c.kel.value_or("-") << " " << c.home.value_or("-");
    // Compared as text, because path equality treats repeated separators as one and would hide a
    // doubled slash.
    EXPECT_EQ(platform::prefix().string(), c.expected);
  }
  put("KEL_PREFIX", kel);
  put("HOME", home);
}

TEST(WindowsPath, Normalises) {
  // Fixes the base for relative inputs: "..\f.txt" climbs from C:\Work\Dir to C:\Work\f.txt, while
  // "\top.txt" takes only the drive from it.
  platform::setCurrentDirectory("C:\\Work\\Dir");
  // Server and share together act as the root of a network path, so three ".." after
  // "\\srv\share\a" still end in that share. A server without a share has no root and gives an
  // empty result. "D:x" starts at the root of D: because the current directory is on C:.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\a\\b\\..\\c", "C:\\a\\c"},
      {"c:/a//b/./c", "C:\\a\\b\\c"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\a\\", "C:\\a\\"},
      {"C:", "C:\\Work\\Dir"},
      {"D:x", "D:\\x"},
      {"rel\\f.txt", "C:\\Work\\Dir\\rel\\f.txt"},
      {"..\\f.txt", "C:\\Work\\f.txt"},
      {"\\top.txt", "C:\\top.txt"},
      {"\\\\srv\\share\\a\\..\\..\\..\\b", "\\\\srv\\share\\b"},
      {"\\\\srv\\share", "\\\\srv\\share\\"},
      {"\\\\srv", ""},
      {"\\\\srv\\\\x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::normalizeWindowsPath(c.in), c.out) << c.in;
  platform::setCurrentDirectory("C:\\");
}

TEST(WindowsPath, HostPathMatchesCaseOfWhatIsOnDisk) {
  TempPrefix p;
  // New.txt is not created, so the folders take their case from the disk and the last name keeps
  // the caller's spelling.
  std::filesystem::create_directories(p.root() / "unc" / "Srv1" / "VoxHub" / "tresk2" / "Temp");
  auto host = platform::toHostPath("\\\\SRV1\\voxhub\\TRESK2\\temp\\New.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, p.root() / "unc" / "Srv1" / "VoxHub" / "tresk2" / "Temp" / "New.txt");
  EXPECT_EQ(*platform::toHostPath("c:\\x"), p.root() / "drives" / "c" / "x");
}

TEST(WindowsPath, ALibraryIsNamedByAnAbsoluteHostPathOrAWindowsPathOnly) {
  TempPrefix p;
  std::filesystem::create_directories(p.root() / "drives" / "c" / "KEL");
  EXPECT_EQ(platform::libraryHostPath("/opt/kel/libX.so"),
            std::filesystem::path("/opt/kel/libX.so"));
  EXPECT_EQ(platform::libraryHostPath("c:\\kel\\Pad.dll"),
            p.root() / "drives" / "c" / "KEL" / "Pad.dll");
  EXPECT_EQ(platform::libraryHostPath("\\\\srv\\share\\Pad.dll"),
            p.root() / "unc" / "srv" / "share" / "Pad.dll");
  // A bare or relative name would let the loader's search pick the file.
  for (const char* refused : {"Pad.dll", "kel\\Pad.dll", "./Pad.dll", "C:Pad.dll", ""})
    EXPECT_FALSE(platform::libraryHostPath(refused)) << refused;
  // The explicit length keeps the NUL inside the view. A host call that takes a C string would
  // stop there and see only "/x".
  EXPECT_FALSE(platform::libraryHostPath(std::string_view("/x\0y", 4)));
}

TEST(WindowsPath, DotDotCannotLeaveTheShare) {
  TempPrefix p;
  std::filesystem::create_directories(p.root() / "unc" / "srv" / "share");
  // This sibling share really exists, so a path that climbed out would reach a real folder.
  // Instead the ".." is dropped at the share's root and "other" becomes a folder inside "share".
  std::filesystem::create_directories(p.root() / "unc" / "srv" / "other");
  auto host = platform::toHostPath("\\\\srv\\share\\..\\other\\secret.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, p.root() / "unc" / "srv" / "share" / "other" / "secret.txt");
  auto drive = platform::toHostPath("C:\\..\\..\\..\\etc\\passwd");
  EXPECT_EQ(*drive, p.root() / "drives" / "c" / "etc" / "passwd");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Sets KEL_PREFIX for one scope and puts the former value back.
struct PrefixVariable {
  explicit PrefixVariable(const std::string& value) {
    if (const char* old = std::getenv("KEL_PREFIX")) former = old;
    setenv("KEL_PREFIX", value.c_str(), 1);
  }
  ~PrefixVariable() {
    if (former)
      setenv("KEL_PREFIX", former->c_str(), 1);
    else
      unsetenv("KEL_PREFIX");
  }
  // Empty when the variable was unset, which tells the destructor to remove it instead of leaving
  // it set to an empty text.
  std::optional<std::string> former;
};

// A KEL_PREFIX that names no folder is refused and nothing ever creates it: not the temporary
// folder, not a registry write, not a folder made through the file layer.
TEST(Prefix, AKelPrefixThatNamesNoFolderIsRefusedAndNeverCreated) {
  TempPrefix p;
  EXPECT_EQ(platform::prefixRefusal(), std::nullopt);
  const fs::path missing = p.root() / "no such prefix";
  const fs::path file = p.root() / "a file";
  std::ofstream(file) << "x";
  {
    PrefixVariable v(missing.string());
    auto refused = platform::prefixRefusal();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "KEL_PREFIX=" + missing.string() +
                            " names no folder (it is not created); create it, or unset "
                            "KEL_PREFIX to use the default prefix");
    EXPECT_FALSE(platform::createHostFolders(missing / "drives" / "c"));
    EXPECT_FALSE(platform::createFolder("C:\\KEL"));
    (void)platform::tempFolder();
    // A failing return is not enough on its own; the check that follows also shows that no attempt
    // left the folder behind.
    EXPECT_NE(platform::regWriteString(HKEY_CURRENT_USER, "Software\\Kel", "x", "y"),
              ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(missing));
  }
  {
    // An existing plain file is refused too, with a different reason from that of a missing path.
    PrefixVariable v(file.string());
    auto refused = platform::prefixRefusal();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(" is not a folder"), std::string::npos) << *refused;
  }
  // The scope above has put the valid prefix back, so the same call now succeeds: the refusal
  // follows the current variable and is not remembered.
  EXPECT_TRUE(platform::createFolder("C:\\KEL"));
}

TEST(Prefix, WhereAFileWasLookedForNamesTheHostFolderAndThePrefix) {
  TempPrefix p;
  // "me" does not exist, so the expected text has "Users" in the disk's case and "me" as it was
  // asked for.
  fs::create_directories(p.root() / "drives" / "c" / "Users");
  EXPECT_EQ(platform::hostLookupText("C:\\USERS\\me\\KelCatalog.ini"),
            "looked in host folder " + (p.root() / "drives/c/Users/me").string() +
                " for KelCatalog.ini; prefix " + p.root().string() + " (KEL_PREFIX)");
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  // Without KEL_PREFIX the default is built from HOME, which is pointed at the temporary root. The
  // text is taken while both variables are changed and compared once they are set again.
  unsetenv("KEL_PREFIX");
  setenv("HOME", p.root().c_str(), 1);
  const std::string description = platform::prefixDescription();
  setenv("HOME", oldHome.c_str(), 1);
  setenv("KEL_PREFIX", p.root().c_str(), 1);
  EXPECT_EQ(description, (p.root() / ".local/share/brightmoor").string() +
                             " (the default; KEL_PREFIX is not set)");
}

}  // namespace
