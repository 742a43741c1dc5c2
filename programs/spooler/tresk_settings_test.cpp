/*
 * Checks how ReadTreskSettings() joins the server, share and directory of KelCatalog.ini with the
 * store number saved in the registry. The tests write both sources, read the settings and compare
 * the resulting store number and folder. The RecordingUi shows whether a message box came up on
 * the way.
 */
#include "programs/spooler/tresk_settings.h"

#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace {

class TreskSettingsTest : public ::testing::Test {
 protected:
  void writeIni(const std::string& body) {
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini", body);
  }
  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

TEST_F(TreskSettingsTest, StoreNumberIsTheSavedOneElseTheFourthCharacterOfDirectory) {
  struct Case {
    const char* directory;
    const char* saved;  // nullptr: nothing saved
    const char* store;
  } cases[] = {
      {"KEL1", nullptr, "1"},
      {"KEL12", nullptr, "1"},
      // Shorter than four characters: no default (earlier reads leave nothing behind).
      {"K", nullptr, ""},
      {"KEL1", "7", "7"},
      {"KEL1", "", "1"},
      // A saved value that names no single folder is not used.
      {"KEL1", "..\\x", "1"},
  };
  for (const auto& c : cases) {
    writeIni(std::string("[Zennel]\r\nServer=SERVER1\r\nDirectory=") + c.directory +
             "\r\nCatalogShare=VOXHUB\r\n");
    // The rows share one fixture, so a number saved by an earlier row would otherwise still be
    // there for a row that saves nothing.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\Tresk");
    if (c.saved) platform::SaveSetting("Tresk", "Tresk\\Settings", "Directory", c.saved);
    auto s = tresk::ReadTreskSettings();
    EXPECT_EQ(s.server, "SERVER1");
    EXPECT_EQ(s.catalogShare, "VOXHUB");
    EXPECT_EQ(s.storeNumber, c.store) << c.directory << " " << (c.saved ? c.saved : "-");
    // "KEL12" without a saved number gives \\SERVER1\VOXHUB\tresk1\; "K" gives the same path
    // ending in tresk\, with no number.
    EXPECT_EQ(s.storeFolder, "\\\\SERVER1\\VOXHUB\\tresk" + std::string(c.store) + "\\");
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TreskSettingsTest, MissingFileLeavesEverythingEmpty) {
  // A saved number is no help without the file: the store number is expected empty too.
  platform::SaveSetting("Tresk", "Tresk\\Settings", "Directory", "5");
  auto s = tresk::ReadTreskSettings();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "DudError");
  EXPECT_EQ(s.storeNumber, "");
  EXPECT_EQ(s.storeFolder, "");
}

}  // namespace
