// The HHP TT8810 through the library's exports against the stand-in of its pad library: opening
// and closing, the kept window, the signature file, the PIN prompt's checks, the yes/no screen,
// text and logo, a missing or incomplete library, and a pad that stops answering.
#include "pinpad/hhp/tt8810/tt8810_driver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/library_class.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/hhp/tt8810/tt8810_driver_fixture.h"
#include "pinpad/hhp/tt8810/tt8810_status_form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {
namespace {

uint32_t Since(uint32_t start) { return platform::tickCount() - start; }

// The window shows a finished capture to the operator.
bool CaptureShown() {
  return frmHHP8810Status && frmHHP8810Status->isVisible() &&
         frmHHP8810Status->btnAccept->isVisible() && frmHHP8810Status->btnAccept->isEnabled();
}

TEST_F(TT8810Test, InitConnectsOnTheSavedPortAndKeepsTheWindowAndLibrary) {
  Install();
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(stand().calls("pad8800SetPort"), std::vector<std::string>{"pad8800SetPort\t3\t-> 1"});
  EXPECT_EQ(stand().calls("pad8800SetType"),
            std::vector<std::string>{"pad8800SetType\t8800\t-> 1"});
  // Later calls reuse the window and its connection.
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "Hello"), 0);
  EXPECT_EQ(stand().calls("pad8800Connect").size(), 1u);
  ASSERT_NE(frmHHP8810Status, nullptr);
  EXPECT_FALSE(frmHHP8810Status->isVisible()) << "display and logo never show the window";
  EXPECT_NE(padcom::HeldPadLibrary(0), nullptr);

  // Only the close frees the window and unloads the library.
  stand().clearLog();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(frmHHP8810Status, nullptr);
  EXPECT_EQ(padcom::HeldPadLibrary(0), nullptr);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(stand().calls("pad8800Off").size(), 1u);
}

TEST_F(TT8810Test, EveryPadCallComesFromTheThreadThatLoadedTheLibrary) {
  Install();
  stand().script({"signature\t100,100 200,150 300,120;120,180 260,190", "touches\t1,1 900,1900"});
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(Signature(false), 0);
  uint8_t answer = 9;
  ASSERT_EQ(YesNo("Pay now?", &answer), 0);
  ASSERT_EQ(ex::PINDevice_Close(0), 0);
  // The log marks each change of the calling thread: one thread made every call.
  size_t threads = 0;
  for (const std::string& line : stand().log()) threads += line.rfind("thread", 0) == 0;
  EXPECT_LE(threads, 1u) << stand().logText();
}

TEST_F(TT8810Test, SignatureIsWrittenToTheTemporaryFolderOnlyWhenCaptured) {
  Install();
  stand().script({"signature\t100,100 200,150 300,120;120,180 260,190", "signature"});
  std::string path;
  ASSERT_EQ(Signature(false, &path), 0);
  EXPECT_EQ(path, SignatureFilePath());
  EXPECT_TRUE(platform::fileExists(path));
  const auto prompt = stand().calls("pad8800PromptSignature");
  ASSERT_EQ(prompt.size(), 1u);
  EXPECT_NE(prompt[0].find("Sign here"), std::string::npos);

  // Not signed: 3, no path, and the older file is gone.
  EXPECT_EQ(Signature(false, &path), 3);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
}

TEST_F(TT8810Test, TheOperatorAcceptsOrDeclinesTheCapturedSignature) {
  Install();
  stand().script({"signature\t100,100 200,150", "signature\t100,100 200,150"});
  pinpad_test::actWhen(
      &context_, [] { return CaptureShown(); }, [] { frmHHP8810Status->btnAccept->click(); });
  std::string path;
  EXPECT_EQ(Signature(true, &path), 0);
  EXPECT_EQ(path, SignatureFilePath());
  pinpad_test::actWhen(
      &context_, [] { return CaptureShown(); }, [] { frmHHP8810Status->btnDecline->click(); });
  EXPECT_EQ(Signature(true, &path), 3);
  EXPECT_EQ(path, "");
}

TEST_F(TT8810Test, PinPromptRefusesItsArgumentsBeforeAnyPinEntry) {
  Install();
  Open();
  char block[64] = "x", key[64] = "x";
  std::string pinBlock = "x", pinKey = "x";
  struct Case {
    const char *card, *amount;
    int32_t result;
  } cases[] = {
      {"4111111111111111", "-1.00", 10},
      {"1234", "-1.00", 10},  // the amount first
      {"4111111111111112", "1.00", 9},
      {"1234", "1.00", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", c.card, c.amount, block, key), c.result)
        << c.card << " " << c.amount;
    EXPECT_STREQ(block, "");
    // The driver function refuses them before its device checks: no device configured still
    // gives 10 and 9, not 5.
    WriteConfiguredDeviceName("");
    EXPECT_EQ(HHP8810_PromptDebitPIN(0, "Enter PIN", c.card, c.amount, &pinBlock, &pinKey),
              c.result);
    EXPECT_EQ(pinBlock, "");
    WriteConfiguredDeviceName("HHP TT8810");
  }
  EXPECT_TRUE(stand().calls("pad8800GetDUKPTtextPIN").empty());
  EXPECT_FALSE(frmHHP8810Status->isVisible());
}

TEST_F(TT8810Test, PinEntrySplitsTheReplyAndWipesTheWindow) {
  Install();
  Open();
  stand().script({"pin\t710FFFF9876543210E00001ABCDEF0123456789", "pin\t710"});
  char block[64] = "", key[64] = "";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 0);
  EXPECT_STREQ(block, "ABCDEF0123456789");
  EXPECT_STREQ(key, "FFFF9876543210E00001");
  ASSERT_NE(frmHHP8810Status, nullptr);
  EXPECT_TRUE(frmHHP8810Status->PINBlock.empty());
  EXPECT_TRUE(frmHHP8810Status->Card.CCNum.empty());
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_STREQ(block, "");
}

TEST_F(TT8810Test, YesNoIsAnsweredOnThePadOrOnThePC) {
  Install();
  Open();
  // Tablet 3200 x 2400 over a 320 x 240 display: Yes is 600..1300 x 1650..2250. The first touch
  // is never an answer, even inside a box.
  stand().script({"touches\t2000,1900 900,1900"});
  uint8_t answer = 9;
  EXPECT_EQ(YesNo("Do you agree to the terms?", &answer), 0);
  EXPECT_EQ(answer, 1) << "the first touch, in No, was dropped";
  EXPECT_EQ(stand().calls("pad8800PutText")[0],
            "pad8800PutText\t4,20\t\"Do you agree to the terms?\"\t-> 1");
  stand().script({"touches\t900,1900 2000,1900"});
  EXPECT_EQ(YesNo("Again?", &answer), 0);
  EXPECT_EQ(answer, 0);

  // No touch: the operator presses Yes on the window.
  stand().script({"touches\t5,5"});
  pinpad_test::actWhen(
      &context_, [] { return frmHHP8810Status && frmHHP8810Status->btnYes->isVisible(); },
      [] { frmHHP8810Status->btnYes->click(); });
  answer = 0;
  EXPECT_EQ(YesNo("Operator?", &answer), 0);
  EXPECT_EQ(answer, 1);
}

TEST_F(TT8810Test, DisplayTextDrawsTheMarkupAndTheLogoIsShown) {
  Install();
  Open();
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>"), 0);
  EXPECT_EQ(stand().calls("pad8800PutText"),
            std::vector<std::string>{"pad8800PutText\t140,2\t\"Hello\"\t-> 1"});
  stand().clearLog();
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  EXPECT_EQ(stand().calls("pad8800PutLogo").size(), 1u);
}

TEST_F(TT8810Test, AMissingOrIncompleteLibraryIsReportedAndInitGivesSeven) {
  struct Case {
    const char* library;  // nullptr: none installed
    const char* missing;  // what the message names as missing
  } cases[] = {{nullptr, "The system cannot find the file specified."},
               {KEL_SIM_PADCOM8810_INCOMPLETE, "pad8800MemReset"}};
  for (const Case& c : cases) {
    if (c.library) Install(c.library);
    ui_.messages.clear();
    EXPECT_EQ(ex::PINDevice_Init(0), 7);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "TT8810");
    EXPECT_EQ(ui_.messages[0].text.rfind("Required file not found - ", 0), 0u);
    EXPECT_NE(ui_.messages[0].text.find(c.missing), std::string::npos) << ui_.messages[0].text;
    if (!c.library) {
      EXPECT_EQ(ui_.messages[0].text.rfind("Required file not found - PadCom8810Serial.dll", 0), 0u)
          << ui_.messages[0].text;
    }
    // The next operation tries again (and reports again); nothing was called on a pad.
    uint8_t answer = 0;
    EXPECT_EQ(YesNo("Pay?", &answer), 7);
    EXPECT_EQ(ui_.messages.size(), 2u);
    if (c.library) {
      EXPECT_EQ(stand().calls("pad8800Connect").size(), 0u);
    }
    stand_.reset();
  }
  // Installed meanwhile (in a folder of its own: the process still holds the incomplete file's
  // library under the old name): the kept window binds it at the next initialisation.
  Install(KEL_SIM_PADCOM8810, "C:\\Program Files\\Keystrel 2\\");
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
}

TEST_F(TT8810Test, AnUnpluggedPadFailsWithinItsLimits) {
  Install();
  stand().script({"silent"});
  uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_LT(Since(start), 5000u);
  EXPECT_FALSE(Library().DeviceInitialized);

  // A pad pulled after it was opened: the prompt ends at the customer's limit (2 s), the reset
  // at the echo's.
  stand().script({});
  Open();
  stand().script({"silent"});
  start = platform::tickCount();
  uint8_t answer = 1;
  EXPECT_EQ(YesNo("Pay?", &answer), 3);
  EXPECT_EQ(answer, 0);
  EXPECT_LT(Since(start), 12000u);
  start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Reset(0), 7);
  EXPECT_LT(Since(start), 8000u);
}

}  // namespace
}  // namespace pinpad::tt8810
