#include "pinpad/hhp/tt8500/hhp_script_interface.h"

#include <gtest/gtest.h>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "platform/known_folders.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace pinpad {
namespace {

class ScriptInterface : public ::testing::Test {
 protected:
  // The value of a slide's mark as it is stored.
  bool Marked(int32_t n) {
    // Reads the registry directly with the path written out, so that a changed key in the class
    // shows up. OpenKey(false) does not make a missing key, and only the value's presence counts.
    TRMRegistry reg;
    reg.RootKey = hkey_CURRENT_USER;
    reg.AccessMask.key_ALL_ACCESS = false;
    reg.AccessMask.key_READ = true;
    reg.SubKey = "SOFTWARE\\Keystrel\\HHP TT8500\\SlideShowObjects";
    return reg.OpenKey(false) && reg.ValueExists("ID " + std::to_string(n));
  }

  // Must stay ahead of server_, whose initializer uses prefix_.root().
  testing_support::TempPrefix prefix_;
  sim::ScriptServerStandIn server_{prefix_.root(), KEL_SIM_SCRIPTIFACE};
};

TEST_F(ScriptInterface, ANewObjectConnectsAsTheTt8500sSettingsSay) {
  {
    THHPIScriptInterface missing;  // no "COM Type" saved
    EXPECT_EQ(missing.ConnectionType(), -1);
    EXPECT_TRUE(missing.HasServer());
    EXPECT_FALSE(missing.PortOpen());
  }
  WriteTT8500Settings("4", "Serial");
  WriteTT8501Settings("7", "USB");  // the TT8501's settings play no part
  THHPIScriptInterface serial;
  EXPECT_EQ(serial.ConnectionType(), 0);
  EXPECT_EQ(serial.Port(), 4);
  EXPECT_EQ(serial.BaudRate(), 38400);
  EXPECT_EQ(server_.calls("Create"),
            (std::vector<std::string>{"Create\tserver=usb", "Create\tserver=serial"}));
}

TEST_F(ScriptInterface, SlidesAreMarkedUnderTheTt8500KeyForBothModels) {
  THHPIScriptInterface client;
  // Starts as true so that the false expected below proves the call wrote it.
  bool stored = true;
  EXPECT_FALSE(client.IsSlideShowObjectStored(3, stored));
  EXPECT_FALSE(stored);
  client.MarkSlideShowObject(3);
  EXPECT_TRUE(client.IsSlideShowObjectStored(3, stored));
  EXPECT_TRUE(stored);
  EXPECT_TRUE(Marked(3));
  // Without "blank.jpg" nothing is sent to the pad, and the mark goes all the same.
  EXPECT_TRUE(client.DeleteSlideShowObject(3));
  EXPECT_FALSE(client.IsSlideShowObjectStored(3, stored));
  EXPECT_TRUE(server_.calls("LoadMemBitmap").empty());
  // With it, the pad's copy is overwritten by the blank picture (mode 2).
  client.MarkSlideShowObject(5);
  // Deleting only checks that the file exists, so these four letters need not be a real picture.
  prefix_.writeFile(platform::tempFolder() + "blank.jpg", "JPEG");
  EXPECT_TRUE(client.DeleteSlideShowObject(5));
  EXPECT_EQ(server_.calls("LoadMemBitmap"),
            std::vector<std::string>{"LoadMemBitmap\t5\t2\t\"" + platform::tempFolder() +
                                     "blank.jpg\"\t-> 1"});
  EXPECT_FALSE(Marked(5));
}

TEST_F(ScriptInterface, WhileTheLibraryUnloadsThePortIsLeftAlone) {
  {
    THHPIScriptInterface client;
    client.Connect(0, 2, 38400);
    ASSERT_TRUE(client.OpenPort());
    // Set inside the block, so the client's destructor runs at the brace with the closing hook
    // answering true and the port still open.
    _ClosingApplication = 1;
  }
  _ClosingApplication = 0;
  EXPECT_TRUE(server_.calls("ClosePort").empty());
  {
    THHPIScriptInterface client;
    client.Connect(0, 2, 38400);
    ASSERT_TRUE(client.OpenPort());
  }
  // The log still covers the first client, so a count of 1 means this destructor closed the port
  // once and the earlier one not at all.
  EXPECT_EQ(server_.calls("ClosePort").size(), 1u);
}

}  // namespace
}  // namespace pinpad
