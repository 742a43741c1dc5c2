/*
 * Tests the simulated pad by writing real script files, calling its methods directly and reading
 * back their results, the log and a drawn bitmap. Each test gets a fresh temporary prefix that
 * holds the script, the log and the simulated drive C. The cases cover labels that complete or
 * hang, scripted results and failures, signature drawing, and the masking of card data.
 */
#include "sim/hhp/script_pad_sim.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace {

class ScriptPad : public ::testing::Test {
 protected:
  // The whole text goes in as one element, and script() adds a newline after it, so the file ends
  // in a blank line.
  void Script(const std::string& text) { files_.script({text}); }
  std::string Log() { return files_.logText(); }
  // Low byte first, the order SaveSigAs expects: the character "1" becomes 0x31, 0x00.
  static std::vector<uint8_t> Utf16(const std::u16string& s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
      out.push_back(static_cast<uint8_t>(c & 0xff));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
  }

  // Declared before files_, whose initialiser needs the root folder; it is also destroyed after
  // it.
  testing_support::TempPrefix prefix_;
  sim::ScriptedLog files_{prefix_.root(), "KEL_SIM_SCRIPTIFACE"};
};

TEST_F(ScriptPad, ALabelCompletesAfterItsPollsWithItsVariables) {
  Script("padYesNo\t2\tDIALOGRESULT=1\tYESNO=Y\n");
  sim::ScriptPadSim pad("serial");
  pad.SetNumVar("DIALOGRESULT", 0);
  ASSERT_EQ(pad.GotoLabel("padYesNo").value, 1);
  // Starts at -1, so a call that writes nothing is not mistaken for a 0.
  int32_t result = -1;
  for (int poll = 0; poll < 2; ++poll) {
    pad.GetNumVar("DIALOGRESULT", &result);
    EXPECT_EQ(result, 0) << poll;
  }
  pad.GetNumVar("DIALOGRESULT", &result);
  EXPECT_EQ(result, 1);
  std::string answer;
  EXPECT_EQ(pad.GetTextVar("YESNO", &answer).value, 1);
  EXPECT_EQ(answer, "Y");
  // A variable never set is reported as not there.
  EXPECT_EQ(pad.GetTextVar("CREDITDEBIT", &answer).value, 0);
}

TEST_F(ScriptPad, ALabelTheScriptDoesNotNameNeverCompletes) {
  sim::ScriptPadSim pad("usb");
  pad.SetNumVar("DIALOGRESULT", 0);
  pad.GotoLabel("padPin");
  int32_t result = -1;
  for (int poll = 0; poll < 50; ++poll) pad.GetNumVar("DIALOGRESULT", &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(Log().find("Create\tserver=usb"), std::string::npos);
}

TEST_F(ScriptPad, MethodsAnswerAsScriptedAndFailAtTheComLevel) {
  Script("OpenPort\t0\nClosePort\tfail\n");
  sim::ScriptPadSim pad("serial");
  EXPECT_EQ(pad.OpenPort(3, 38400).value, 0);
  EXPECT_TRUE(FAILED(pad.ClosePort().status));
  EXPECT_EQ(pad.DisplayObject(100, 1, 1).value, 1);
  EXPECT_NE(Log().find("OpenPort\t3\t38400\t-> 0"), std::string::npos);
  // ClosePort has no arguments, so its empty column leaves two tabs in a row.
  EXPECT_NE(Log().find("ClosePort\t\t-> fail"), std::string::npos);
}

TEST_F(ScriptPad, SaveSigAsDrawsThePointsAndRefusesAWrongCount) {
  sim::ScriptPadSim pad("serial");
  const auto points = Utf16(u"10,10 100,100;200,20 210,200");
  ASSERT_EQ(pad.SaveSigAs(points, static_cast<int32_t>(points.size()), "C:\\Temp\\Sig.bmp").value,
            0);  // no such folder: nothing written
  std::filesystem::create_directories(prefix_.root() / "drives" / "c" / "Temp");
  ASSERT_EQ(pad.SaveSigAs(points, static_cast<int32_t>(points.size()), "C:\\Temp\\Sig.bmp").value,
            1);
  QImage image(QString::fromStdString((prefix_.root() / "drives/c/Temp/Sig.bmp").string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 320);
  // (55,55) lies on the first stroke, the diagonal from (10,10) to (100,100).
  EXPECT_EQ(image.pixelColor(55, 55), QColor(Qt::black));
  // The 28 characters make 56 bytes, so a count of 3 is refused before a file is opened.
  EXPECT_EQ(pad.SaveSigAs(points, 3, "C:\\Temp\\Other.bmp").value, 0);
  EXPECT_FALSE(std::filesystem::exists(prefix_.root() / "drives/c/Temp/Other.bmp"));
  // The points are logged by their size only.
  EXPECT_EQ(Log().find("100,100"), std::string::npos);
}

TEST_F(ScriptPad, CardDataAndThePinAreLoggedByLengthOnly) {
  Script("padPin\t0\tDIALOGRESULT=1\tPIN=123FFFF9876543210E00001ABCDEF0123456789\n");
  sim::ScriptPadSim pad("serial");
  pad.SetTextVar("ACCOUNT", "4111111111111111");
  pad.GotoLabel("padPin");
  int32_t result = 0;
  // The script gives 0 polls, so this single read completes the label and sets PIN.
  pad.GetNumVar("DIALOGRESULT", &result);
  std::string pin;
  pad.GetTextVar("PIN", &pin);
  // The caller still receives all 39 characters; only the log is shortened.
  EXPECT_EQ(pin.size(), 39u);
  const std::string log = Log();
  EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
  EXPECT_EQ(log.find("ABCDEF"), std::string::npos);
  EXPECT_NE(log.find("\"ACCOUNT\"\t16 chars"), std::string::npos);
}

}  // namespace
