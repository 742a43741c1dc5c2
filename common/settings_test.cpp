/*
 * Runs the settings readers against a temporary prefix that stands in for drive C, with a user
 * interface that records messages instead of showing them. The fixture creates the temporary
 * folder in mixed case but announces it in upper case, so an expected path in mixed case proves
 * that the names came from the disk. Tests that need a settings file write it first; the others
 * leave it missing.
 */
#include "common/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::RecordingUi;
using testing_support::TempPrefix;

// A prefix whose temporary folder is named in another letter case than it has on disk.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(prefix.root() / "drives/c/Users/Clerk/AppData/Local/Temp");
    // The trailing backslash matters: it yields the final "." that SettingsFilePath cuts off.
    setenv("KEL_TEMP", "C:\\USERS\\CLERK\\APPDATA\\LOCAL\\TEMP\\", 1);
  }
  // The variable belongs to the whole process and would otherwise carry over into later tests.
  void TearDown() override { unsetenv("KEL_TEMP"); }

  void writeIni(const std::string& body) {
    prefix.writeFile("C:\\Users\\Clerk\\AppData\\Local\\Temp\\KelCatalog.ini", body);
  }

  TempPrefix prefix;
  RecordingUi ui;
};

TEST_F(SettingsTest, FindsTheFileThroughTheLongFormOfTheTemporaryFolder) {
  EXPECT_EQ(common::GetTmpPath(), "C:\\USERS\\CLERK\\APPDATA\\LOCAL\\TEMP\\");
  EXPECT_EQ(common::LongFileName(common::GetTmpPath()),
            "C:\\Users\\Clerk\\AppData\\Local\\Temp\\.");
  EXPECT_EQ(common::SettingsFilePath(), "C:\\Users\\Clerk\\AppData\\Local\\Temp\\KelCatalog.ini");

  writeIni("[Zennel]\r\nServer=S1\r\nDirectory=KEL2\r\nCatalogShare=Cat\r\n");
  auto s = common::ReadSettings();
  EXPECT_EQ(s.server, "S1");
  EXPECT_EQ(s.storeDigit, "2");
  EXPECT_EQ(s.catalogShare, "Cat");
  EXPECT_EQ(s.linkRoot, "\\\\S1\\KELLINK\\KEL2");
  EXPECT_EQ(common::ReadLinkRootSettings(), "\\\\S1\\KELLINK\\KEL2");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SettingsTest, MissingFileShowsDudErrorAndLeavesValuesEmpty) {
  auto s = common::ReadSettings();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  EXPECT_EQ(ui.messages[0].text,
            "You are missing file: C:\\Users\\Clerk\\AppData\\Local\\Temp\\KelCatalog.ini"
            "    Are you running Brightmoor Workstation?");
  EXPECT_TRUE(ui.messages[0].style & platform::kMbSystemModal);
  // The mask separates the button choice from the modal flag held in the same number.
  EXPECT_EQ(ui.messages[0].style & platform::kMbButtonsMask, platform::kMbOk);
  EXPECT_EQ(s.server, "");
  EXPECT_EQ(s.linkRoot, "");
  EXPECT_EQ(common::ReadLinkRootSettings(), "");
  // The second reader reports the missing file again, as nothing is remembered between calls.
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(SettingsTest, ValuesAreCutTo99CharactersAndEmptyDirectoryGivesNoDigit) {
  // The 100-character buffer includes the terminating zero: 99 characters fit whole, 120 are cut
  // to 99.
  std::string v99(99, 'x'), v120(120, 'y');
  // Section and key are in another letter case, lines end in LF alone, and Directory is absent.
  writeIni("[ZENNEL]\nserver=" + v99 + "\nCatalogShare=" + v120 + "\n");
  auto s = common::ReadSettings();
  EXPECT_EQ(s.server, v99);
  EXPECT_EQ(s.catalogShare, std::string(99, 'y'));
  EXPECT_EQ(s.storeDigit, "");
  // The link root keeps its last backslash with nothing after it.
  EXPECT_EQ(s.linkRoot, "\\\\" + v99 + "\\KELLINK\\");
}

TEST_F(SettingsTest, LongFileNameLeavesAnEmptyNameForAMissingComponent) {
  std::filesystem::create_directories(prefix.root() / "drives/c/Program Files");
  // "nothere" and "x.txt" are both missing, and each adds just its backslash, hence two at the
  // end.
  EXPECT_EQ(common::LongFileName("c:\\PROGRAM FILES\\nothere\\x.txt"), "c:\\Program Files\\\\");
}

}  // namespace
