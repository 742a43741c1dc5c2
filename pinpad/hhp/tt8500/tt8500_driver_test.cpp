// The HHP TT8500 and TT8501 through the library's exports against the stand-ins of their script
// servers: connecting, the signature file, the PIN prompt's checks, the yes/no exchange in the
// contract's order, the card swipe, the credit/debit choice, text and logo, and a pad that is not
// there or stops answering.
#include "pinpad/hhp/tt8500/tt8500_driver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/export_swipe.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_driver_fixture.h"
#include "pinpad/hhp/tt8500/tt8500_status_form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8500 {
namespace {

uint32_t Since(uint32_t start) { return platform::tickCount() - start; }

struct ModelCase {
  const char* name;
  bool tt8501;
};
constexpr ModelCase kModels[] = {{"HHP TT8500", false}, {"HHP TT8501", true}};

TEST_F(TT8500Test, InitConnectsEachModelOnItsSavedConnection) {
  struct Case {
    const char* name;
    const char* server;
    const char* openPort;
  } cases[] = {{"HHP TT8500", "Create\tserver=serial", "OpenPort\t2\t38400\t-> 1"},
               {"HHP TT8501", "Create\tserver=usb", "OpenPort\t4\t38400\t-> 1"}};
  for (const Case& c : cases) {
    Configure(c.name);
    server_.clearLog();
    ASSERT_EQ(ex::PINDevice_Init(0), 0) << c.name;
    EXPECT_TRUE(Library().DeviceInitialized);
    const auto log = Calls();
    EXPECT_NE(std::find(log.begin(), log.end(), c.server), log.end()) << server_.logText();
    EXPECT_EQ(server_.calls("OpenPort").back(), c.openPort);
    ASSERT_NE(CurrentScriptInterface(), nullptr);
    // The close deletes the interface and the window.
    EXPECT_EQ(ex::PINDevice_Close(0), 0);
    EXPECT_EQ(CurrentScriptInterface(), nullptr);
    EXPECT_EQ(frmHHP8500Status, nullptr);
    EXPECT_EQ(frmHHP8501Status, nullptr);
  }
}

TEST_F(TT8500Test, APadThatIsNotThereGivesSevenAndIsLeftClosed) {
  server_.script({"OpenPort\t0"});
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_LT(Since(start), kConnectLimitMs) << "ended at the refusal, not the connect's limit";
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(server_.calls("ClosePort").size(), 1u);
}

TEST_F(TT8500Test, SignatureIsReportedOnlyWhenTheServerWroteIt) {
  for (const ModelCase& m : kModels) {
    Configure(m.name);
    server_.script({"padSignature\t1\tDIALOGRESULT=1\tSIGPOINTS=10,10 100,100;20,200 200,20"});
    std::string path;
    ASSERT_EQ(Signature(&path), 0) << m.name;
    EXPECT_EQ(path, SignatureFilePath());
    EXPECT_TRUE(platform::fileExists(path));

    // Signed on the pad, but the server did not write the file: no signature.
    server_.script({"padSignature\t0\tDIALOGRESULT=1\tSIGPOINTS=1,1 2,2", "SaveSigAs\t0"});
    EXPECT_EQ(Signature(&path), 3);
    EXPECT_EQ(path, "");
    EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
    // Cancelled on the pad.
    server_.script({"padSignature\t0\tDIALOGRESULT=2"});
    EXPECT_EQ(Signature(&path), 3);
  }
}

// A signature shown for the operator's answer in the kept window: nobody at the PC declines it at
// the operator's limit (shortened here), and a Decline leaves no limit behind for the next call.
TEST_F(TT8500Test, AShownSignatureNobodyAnswersIsDeclinedAtTheOperatorsLimit) {
  // A customer limit far beyond the pad's late answer below, so that only a limit the Decline left
  // behind could end that call.
  Configure("HHP TT8500", "600");
  Open();
  ASSERT_NE(frmHHP8500Status, nullptr);
  frmHHP8500Status->SetOperatorWaitLimitMs(200);
  // The operator: notes each wait on a shown signature; presses `answer` when there is one.
  QPushButton* answer = nullptr;
  int waitsSeen = 0;
  QObject context;
  const auto watch = [&] {
    pinpad_test::actWhen(
        &context,
        [] { return frmHHP8500Status && frmHHP8500Status->OperatorWaitRemainingMs() >= 0; },
        [&] {
          ++waitsSeen;
          if (answer) answer->click();
        });
  };
  char file[256] = "untouched";
  server_.script({"padSignature\t1\tDIALOGRESULT=1\tSIGPOINTS=10,10 100,100;20,200 200,20"});
  watch();
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Please sign", file, 1), 3);
  EXPECT_GE(Since(start), 190u);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(waitsSeen, 1);

  answer = frmHHP8500Status->btnDecline;
  watch();
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Please sign", file, 1), 3);
  EXPECT_EQ(waitsSeen, 2);
  // Answered on the pad only after the declined wait's limit would have run out.
  server_.script({"padYesNo\t300\tDIALOGRESULT=1\tYESNO=Y"});
  uint8_t yes = 0;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Cash back?", &yes), 0);
  EXPECT_EQ(yes, 1);
}

TEST_F(TT8500Test, YesNoSetsTheScriptsVariablesInTheContractsOrder) {
  Open();
  server_.script({"padYesNo\t1\tDIALOGRESULT=1\tYESNO=Y"});
  uint8_t answer = 0;
  ASSERT_EQ(ex::PINDevice_PromptYesNo(0, "Is the amount of $25.00 ok", &answer), 0);
  EXPECT_EQ(answer, 1);
  std::vector<std::string> expected{
      "SetTextVar\t\"YESNOTEXT1\"\t\"Is the amount of $25.00 ok\"\t-> 1"};
  for (int i = 2; i <= 7; ++i)
    expected.push_back("SetTextVar\t\"YESNOTEXT" + std::to_string(i) + "\"\t\" \"\t-> 1");
  expected.insert(expected.end(),
                  {"SetTextVar\t\"YESNO\"\t\" \"\t-> 1", "SetNumVar\t\"DIALOGRESULT\"\t0\t-> 1",
                   "GotoLabel\t\"padYesNo\"\t-> 1"});
  const auto calls = Calls();
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
  // Then the answer is read, the idle screen started and the logo shown.
  std::vector<std::string> tail{"GetTextVar\t\"YESNO\"\t\"Y\"\t-> 1",
                                "GotoLabel\t\"padStart\"\t-> 1", "GotoLabel\t\"padText\"\t-> 1",
                                "DisplayObject\t100\t1,1\t-> 1"};
  EXPECT_EQ(std::vector<std::string>(calls.end() - tail.size(), calls.end()), tail);

  // A "N" is no; the operator may answer on the PC instead.
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=N"});
  ASSERT_EQ(ex::PINDevice_PromptYesNo(0, "Again?", &answer), 0);
  EXPECT_EQ(answer, 0);
}

using Outputs = std::vector<std::string>;

TEST_F(TT8500Test, CardSwipeGivesTheParsedFieldsAndStoresTheTrackData) {
  pinpad_test::CardDataSim cardData(prefix_, KEL_SIM_CARD_DATA);
  const std::string t1 = "%B4111111111111111^DOE/JOHN^2512101?";
  const std::string t2 = ";4111111111111111=25121010000000000000?";
  struct Case {
    std::string track1, track2, track3, data, name;  // track 2 carries no name
  } cases[] = {
      {t1, t2, "", t1 + t2, "DOE/JOHN"}, {t1, t1, "", t1, "DOE/JOHN"}, {"", t2, "", t2, ""}};
  for (const ModelCase& m : kModels) {
    Configure(m.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(m.name) + " " + c.data);
      server_.script({"padMSR\t1\tDIALOGRESULT=1\tTRACK1=" + c.track1 + "\tTRACK2=" + c.track2 +
                      "\tTRACK3=" + c.track3 + "\tACCOUNT=4111111111111111"});
      const auto s = pinpad_test::SwipeThroughExports();
      ASSERT_EQ(s.result, 0);
      const std::string id = s.outputs[0];
      EXPECT_EQ(id.rfind("PLSECURETEMPID_", 0), 0u) << id;
      EXPECT_EQ(s.outputs, (Outputs{id, id, id, id, "XXXXXXXXXXXX1111", "12", "25", c.name}));
      const auto stored = TheSensitiveCCStore().FindByID(id, false);
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->TrackData.view(), c.data);
    }
  }
}

TEST_F(TT8500Test, CardSwipeEndsWithThreeWithoutTracksAtCancelOrTheLimit) {
  // A customer limit far beyond the bound, so that only the button can end the cancelled swipe.
  Configure("HHP TT8500", "600");
  Open();
  // Read, but no track came: nothing to give.
  server_.script({"padMSR\t0\tDIALOGRESULT=1\tTRACK1=\tTRACK2=\tTRACK3="});
  auto s = pinpad_test::SwipeThroughExports();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.outputs, Outputs(8, ""));

  // The operator cancels on the PC: the pending swipe is cleared on the pad.
  server_.script({});  // no card comes
  server_.clearLog();
  QObject context;
  pinpad_test::actWhen(
      &context,
      [] {
        return frmHHP8500Status && frmHHP8500Status->isVisible() &&
               frmHHP8500Status->btnCancel->isVisible() && frmHHP8500Status->btnCancel->isEnabled();
      },
      [] { frmHHP8500Status->btnCancel->click(); });
  uint32_t start = platform::tickCount();
  s = pinpad_test::SwipeThroughExports();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.outputs, Outputs(8, ""));
  EXPECT_LT(Since(start), kTTWaitBoundMs) << "ended by the button, not the limit";
  const auto gotos = server_.calls("GotoLabel");
  EXPECT_NE(std::find(gotos.begin() + 1, gotos.end(), "GotoLabel\t\"ClearSwipe\"\t-> 1"),
            gotos.end())
      << server_.logText();

  // Nobody swipes or cancels: the customer's 2 s.
  Configure("HHP TT8500");
  Open();
  server_.script({});  // no card comes
  start = platform::tickCount();
  s = pinpad_test::SwipeThroughExports();
  EXPECT_EQ(s.result, 3);
  EXPECT_GE(Since(start), 1900u);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
}

TEST_F(TT8500Test, DebitOrCreditIsTheScriptsChoice) {
  Open();
  for (auto [answer, type] : {std::pair{"C", 1}, {"D", 0}}) {
    server_.script({std::string("padCreditDebit\t1\tDIALOGRESULT=1\tCREDITDEBIT=") + answer});
    int32_t got = 9;
    EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &got), 0) << answer;
    EXPECT_EQ(got, type) << answer;
  }
  server_.script({});  // nobody answers
  int32_t got = 9;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &got), 3);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
}

TEST_F(TT8500Test, PinPromptRefusesItsArgumentsBeforeAnyScriptCall) {
  Open();
  struct Case {
    const char *card, *amount;
    int32_t result;
  } cases[] = {{"4111111111111111", "-1.00", 10},
               {"1234", "-1.00", 10},
               {"4111111111111112", "1.00", 9},
               {"1234", "1.00", 9}};
  char block[64] = "x", key[64] = "x";
  for (const Case& c : cases)
    EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", c.card, c.amount, block, key), c.result)
        << c.card << " " << c.amount;
  EXPECT_EQ(server_.calls("GotoLabel").size(), 0u);
  EXPECT_STREQ(block, "");

  server_.script({"padPin\t0\tDIALOGRESULT=1\tPIN= 123FFFF9876543210E00001ABCDEF0123456789 "});
  ASSERT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "5", block, key), 0);
  EXPECT_STREQ(block, "ABCDEF0123456789");
  EXPECT_STREQ(key, "FFFF9876543210E00001");
  EXPECT_TRUE(frmHHP8500Status->PINBlock.empty()) << "wiped after the call";
}

TEST_F(TT8500Test, AnAnswerTheScriptNeverSetsFailsWithFour) {
  Open();
  struct Case {
    const char* yesNo;
    int32_t result;
    uint8_t answer;
  } yesNoCases[] = {{"Y", 0, 1}, {"N", 0, 0}, {"Q", 4, 0}, {" ", 4, 0}, {"y", 4, 0}};
  for (const Case& c : yesNoCases) {
    server_.script({std::string("padYesNo\t0\tDIALOGRESULT=1\tYESNO=") + c.yesNo});
    uint8_t answer = 9;
    EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Pay?", &answer), c.result) << c.yesNo;
    EXPECT_EQ(answer, c.answer) << c.yesNo;
  }
  // A PIN that is no key serial number and PIN block of hexadecimal digits is handed out as
  // nothing, and is no "no PIN" either.
  struct PinCase {
    const char* pin;
    int32_t result;
  } pinCases[] = {{"710", 3},
                  {"123FFFF9876543210E00001ABCDEF012345678X", 4},
                  {"ABCDEF0123456789", 4},
                  {"garbage garbage garbage garbage garbage", 4}};
  for (const PinCase& c : pinCases) {
    server_.script({std::string("padPin\t0\tDIALOGRESULT=1\tPIN=") + c.pin});
    char block[64] = "x", key[64] = "x";
    EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "5", block, key),
              c.result)
        << c.pin;
    EXPECT_STREQ(block, "") << c.pin;
    EXPECT_STREQ(key, "") << c.pin;
  }
}

TEST_F(TT8500Test, DisplayTextAndLogoOfEachModel) {
  Open();
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>"), 0);
  EXPECT_EQ(server_.calls("PutText"), std::vector<std::string>{"PutText\t140,2\t\"Hello\"\t-> 1"});
  EXPECT_EQ(server_.calls("GotoLabel")[0], "GotoLabel\t\"padText\"\t-> 1");
  server_.clearLog();
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  server_.script({"DisplayObject\t0"});
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 4) << "the server did not show the logo";

  Configure("HHP TT8501");
  Open();
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>"), 0);
  const auto vars = server_.calls("SetTextVar");
  ASSERT_EQ(vars.size(), 16u);
  EXPECT_EQ(vars[0], "SetTextVar\t\"DISPLAYTEXT1\"\t\"                 Hello\"\t-> 1");
  EXPECT_EQ(vars[15], "SetTextVar\t\"DISPLAYTEXT16\"\t\" \"\t-> 1");
  EXPECT_EQ(server_.calls("GotoLabel").back(), "GotoLabel\t\"padText2\"\t-> 1");
}

TEST_F(TT8500Test, APadThatStopsAnsweringEndsThePromptAtItsLimit) {
  Open();
  server_.script({});  // no label ever completes
  uint8_t answer = 1;
  uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Pay?", &answer), 3);
  EXPECT_EQ(answer, 0);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
  std::string path;
  start = platform::tickCount();
  EXPECT_EQ(Signature(&path), 3);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
  // A failing server call ends the call with the export's failure, and the window is usable.
  server_.script({"GotoLabel\tfail"});
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Pay?", &answer), 4);
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=Y"});
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Pay?", &answer), 0);
}

TEST_F(TT8500Test, TheSetUpTestAsksOnAGivenConnectionAndCloses) {
  Configure("HHP TT8501");  // the set-up functions work whatever is configured
  server_.script({"padYesNo\t0\tDIALOGRESULT=1\tYESNO=Y"});
  ASSERT_EQ(HHP8500_InitOnPort(0, "Serial", 5), 0);
  EXPECT_EQ(server_.calls("OpenPort").back(), "OpenPort\t5\t38400\t-> 1");
  bool yes = false;
  EXPECT_EQ(HHP8500_TestYesNo(0, "Works?", &yes), 0);
  EXPECT_TRUE(yes);
  EXPECT_EQ(CurrentScriptInterface(), nullptr) << "closed after the test";
  EXPECT_EQ(frmHHP8500Status, nullptr);
  EXPECT_EQ(HHP8500_TestYesNo(0, "Works?", &yes), 7) << "nothing connected";
}

}  // namespace
}  // namespace pinpad::tt8500
