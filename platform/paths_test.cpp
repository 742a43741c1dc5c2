#include "platform/paths.h"

#include <gtest/gtest.h>

#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

TEST(WindowsPath, Normalises) {
  platform::setCurrentDirectory("C:\\Work\\Dir");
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
  std::filesystem::create_directories(p.root() / "unc" / "Srv1" / "VoxHub" / "tresk2" / "Temp");
  auto host = platform::toHostPath("\\\\SRV1\\voxhub\\TRESK2\\temp\\New.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, p.root() / "unc" / "Srv1" / "VoxHub" / "tresk2" / "Temp" / "New.txt");
  EXPECT_EQ(*platform::toHostPath("c:\\x"), p.root() / "drives" / "c" / "x");
}

TEST(WindowsPath, DotDotCannotLeaveTheShare) {
  TempPrefix p;
  std::filesystem::create_directories(p.root() / "unc" / "srv" / "share");
  std::filesystem::create_directories(p.root() / "unc" / "srv" / "other");
  auto host = platform::toHostPath("\\\\srv\\share\\..\\other\\secret.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, p.root() / "unc" / "srv" / "share" / "other" / "secret.txt");
  auto drive = platform::toHostPath("C:\\..\\..\\..\\etc\\passwd");
  EXPECT_EQ(*drive, p.root() / "drives" / "c" / "etc" / "passwd");
}

}  // namespace
