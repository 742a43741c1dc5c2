// The HHP TT8810 through the library's exports against the stand-in of its pad library: opening
// and closing, the kept window, the signature file, the PIN prompt's checks, the yes/no screen,
// the card swipe and the credit/debit choice, text and logo, a missing or incomplete library, and a
// pad that stops answering.
#include "pinpad/hhp/tt8810/tt8810_driver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/library_class.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/export_swipe.h"
#include "pinpad/core/test_helpers/host_command_line.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/hhp/tt8810/tt8810_driver_fixture.h"
#include "pinpad/hhp/tt8810/tt8810_status_form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_handles.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/helpers.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {
namespace {

uint32_t Since(uint32_t start) { return platform::tickCount() - start; }

// Waits, without a limit of its own, until `done` holds (the test runner's bound catches a wait
// that never ends).
void WaitFor(const std::function<bool()>& done) {
  while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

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

TEST_F(TT8810Test, OKOnASignatureResetsThePadToItsLogo) {
  Install();
  stand().script({"signature\t100,100 200,150"});
  pinpad_test::actWhen(
      &context_, [] { return CaptureShown(); },
      [this] {
        stand().clearLog();
        frmHHP8810Status->btnAccept->click();
      });
  EXPECT_EQ(Signature(true), 0);
  std::vector<std::string> calls;
  for (const std::string& line : stand().log()) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name == "pad8800PromptReset" || name == "pad8800Clear" || name == "pad8800PutLogo")
      calls.push_back(name);
  }
  EXPECT_EQ(calls,
            (std::vector<std::string>{"pad8800PromptReset", "pad8800Clear", "pad8800PutLogo"}));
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

TEST_F(TT8810Test, APinReplyThatHoldsNoPinBlockFailsWithFour) {
  Install();
  Open();
  for (const char* reply :
       {"710FFFF9876543210E00001ABCDEF012345678G", "710 PIN OK, BLOCK: 0123456789ABCDEF!",
        "ABCDEF0123456789", "The quick brown fox jumps over the lazy dog and runs away!"}) {
    stand().script({std::string("pin\t") + reply});
    char block[64] = "x", key[64] = "x";
    EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 4)
        << reply;
    EXPECT_STREQ(block, "") << reply;
    EXPECT_STREQ(key, "") << reply;
  }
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

using Outputs = std::vector<std::string>;

TEST_F(TT8810Test, CardSwipeGivesTheParsedFieldsAndStoresTheTracks) {
  pinpad_test::CardDataSim cardData(prefix_, KEL_SIM_CARD_DATA);
  Install();
  Open();
  const std::string t1 = "%B4111111111111111^DOE/JOHN^2512101?";
  const std::string t2 = ";4111111111111111=25121010000000000000?";
  stand().script({"swipe-polls\t1", "card\t" + t1 + "\t" + t2 + "\t"});
  auto s = pinpad_test::SwipeThroughExports();
  ASSERT_EQ(s.result, 0);
  // The four track outputs carry the card's temporary id; the parsed fields come out, the
  // number masked.
  const std::string id = s.outputs[0];
  EXPECT_EQ(id.rfind("PLSECURETEMPID_", 0), 0u) << id;
  EXPECT_EQ(s.outputs, (Outputs{id, id, id, id, "XXXXXXXXXXXX1111", "12", "25", "DOE/JOHN"}));
  const auto stored = TheSensitiveCCStore().FindByID(id, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->TrackData.view(), t1 + t2);
  EXPECT_EQ(stand().calls("pad8800PutLogo").size(), 1u) << "the pad is back on its logo";

  // A track that does not parse is still a swipe: the parsed fields stay empty.
  stand().script({"swipe-polls\t0", "card\t\t\t+T3DATA?"});
  s = pinpad_test::SwipeThroughExports();
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.outputs[0].rfind("PLSECURETEMPID_", 0), 0u);
  EXPECT_EQ(Outputs(s.outputs.begin() + 4, s.outputs.end()), Outputs(4, ""));
}

TEST_F(TT8810Test, CardSwipeEndsWithThreeAtCancelOrTheLimit) {
  Install();
  // A customer limit far beyond the bound, so that only the button can end the cancelled swipe.
  SetCustomerLimit("600");
  Open();
  stand().script({"swipe-polls\t0"});  // no card comes
  pinpad_test::actWhen(
      &context_,
      [] {
        return frmHHP8810Status && frmHHP8810Status->isVisible() &&
               frmHHP8810Status->btnCancel->isVisible() && frmHHP8810Status->btnCancel->isEnabled();
      },
      [] { frmHHP8810Status->btnCancel->click(); });
  uint32_t start = platform::tickCount();
  auto s = pinpad_test::SwipeThroughExports();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.outputs, Outputs(8, ""));
  EXPECT_LT(Since(start), kTTWaitBoundMs) << "ended by the button, not the limit";

  // Nobody swipes or cancels: the customer's 2 s.
  ASSERT_EQ(ex::PINDevice_Close(0), 0);
  HHP8810_Close(0);
  SetCustomerLimit("2");
  Open();
  stand().script({"swipe-polls\t0"});  // no card comes
  start = platform::tickCount();
  s = pinpad_test::SwipeThroughExports();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.outputs, Outputs(8, ""));
  EXPECT_GE(Since(start), 1900u);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
}

// The driver's own swipe; the exports put the caller's window in place around every family call.
TEST_F(TT8810Test, ACardSwipeUnderStayOnTopLeavesTheApplicationWindowAlone) {
  Install();
  Open();
  QWidget caller;
  const uint32_t callerHandle = platform::handleOf(&caller);
  const uint32_t before = Library().ApplicationWindow;
  ASSERT_NE(before, callerHandle);
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop);
    pinpad_test::HostCommandLine line(onTop ? std::vector<std::string>{"host", "/STAYONTOP"}
                                            : std::vector<std::string>{"host"});
    stand().script({"swipe-polls\t0"});  // no card comes
    uint32_t during = 0;
    pinpad_test::actWhen(
        &context_,
        [] {
          return frmHHP8810Status && frmHHP8810Status->isVisible() &&
                 frmHHP8810Status->btnCancel->isVisible() &&
                 frmHHP8810Status->btnCancel->isEnabled();
        },
        [&during] {
          during = Library().ApplicationWindow;
          frmHHP8810Status->btnCancel->click();
        });
    CardOutputs card;
    EXPECT_EQ(HHP8810_CardSwipe(callerHandle, "", card), 3);
    EXPECT_EQ(during, onTop ? before : callerHandle);
    EXPECT_EQ(Library().ApplicationWindow, before);
  }
}

TEST_F(TT8810Test, TheWindowStaysOnTopWhenTheHostAsks) {
  Install();
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop);
    pinpad_test::HostCommandLine line(onTop ? std::vector<std::string>{"host", "/stayontop:1"}
                                            : std::vector<std::string>{"host"});
    Open();
    ASSERT_NE(frmHHP8810Status, nullptr);
    EXPECT_EQ(frmHHP8810Status->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    EXPECT_EQ(ex::PINDevice_Close(0), 0);
    HHP8810_Close(0);
    EXPECT_EQ(frmHHP8810Status, nullptr);
  }
}

TEST_F(TT8810Test, DebitOrCreditIsChosenOnThePadOrOnThePC) {
  Install();
  Open();
  // Credit and Debit sit where Yes and No do (600..1300 and 2000..2700 wide), higher up; the
  // first touch is never an answer.
  struct Case {
    const char* touches;
    int32_t type;
  } cases[] = {{"touches\t2300,1500 900,1500", 1}, {"touches\t900,1500 2300,1500", 0}};
  for (const Case& c : cases) {
    stand().script({c.touches});
    int32_t type = 9;
    EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0) << c.touches;
    EXPECT_EQ(type, c.type) << c.touches;
  }
  // No answer on the pad: the operator presses Debit on the window.
  stand().script({"touches\t5,5"});
  pinpad_test::actWhen(
      &context_, [] { return frmHHP8810Status && frmHHP8810Status->btnDebit->isVisible(); },
      [] { frmHHP8810Status->btnDebit->click(); });
  int32_t type = 9;
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0);
  EXPECT_EQ(type, 0);
  // Nobody answers: 3 at the customer's limit.
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 3);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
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
    // The next operations try again without a word: the report came once for this Init.
    uint8_t answer = 0;
    EXPECT_EQ(YesNo("Pay?", &answer), 7);
    EXPECT_EQ(ex::PINDevice_ShowLogo(0), 7);
    EXPECT_EQ(ex::PINDevice_Init(0), 7);
    EXPECT_EQ(ui_.messages.size(), 1u);
    if (c.library) {
      EXPECT_EQ(stand().calls("pad8800Connect").size(), 0u);
    }
    // After the close, the next Init reports it again.
    HHP8810_Close(0);
    EXPECT_EQ(ex::PINDevice_Init(0), 7);
    EXPECT_EQ(ui_.messages.size(), 2u);
    HHP8810_Close(0);
    stand_.reset();
  }
  // Installed meanwhile (in a folder of its own: the process still holds the incomplete file's
  // library under the old name): the kept window binds it at the next initialisation.
  ui_.messages.clear();
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  Install(KEL_SIM_PADCOM8810, "C:\\Program Files\\Keystrel 2\\");
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(TT8810Test, AnUnpluggedPadFailsWithinItsLimits) {
  Install();
  stand().script({"silent"});
  uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_LT(Since(start), kConnectLimitMs) << "ended at the echo's limit, not the connect's";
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
  EXPECT_LT(Since(start), kTTWaitBoundMs);
  start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Reset(0), 7);
  EXPECT_LT(Since(start), kTTWaitBoundMs);
}

TEST_F(TT8810Test, ResetWaitsForTheEchoAsLongAsTheDeviceSaysAndNoLonger) {
  // The pad's echo limit is its "Echo Timeout": 7 s here, where the library's own default is 3.
  platform::regWriteString(HKEY_CURRENT_USER, DeviceSettingsKey("HHP TT8810"), "Echo Timeout", "7");
  Install();
  Open();
  stand().script({"silent"});
  testing_support::TickScale fast(50);
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Reset(0), 7);
  EXPECT_GE(Since(start), 7000u);
}

// A library call that does not come back (a PIN entry blocked for ten minutes): the prompt ends at
// the customer's limit, every later call answers at once without waiting for the library, the
// close lets the pad go once the call has come back, and the library is then unloaded.
TEST_F(TT8810Test, ALibraryCallThatDoesNotComeBackHoldsUpNothing) {
  Install();
  Open();
  stand().script({"delay\t600000", "pin\t710FFFF9876543210E00001ABCDEF0123456789"});
  char block[64] = "x", key[64] = "x";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_STREQ(block, "");
  ASSERT_NE(frmHHP8810Status, nullptr);
  ASSERT_TRUE(frmHHP8810Status->PadBusy()) << "the library's thread is still in the PIN entry";

  uint8_t answer = 9;
  EXPECT_EQ(YesNo("Pay?", &answer), 3);
  EXPECT_EQ(Signature(false), 3);
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "Hello"), 4);
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 4);
  EXPECT_EQ(ex::PINDevice_Reset(0), 7);
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(frmHHP8810Status, nullptr);
  EXPECT_EQ(stand().calls("pad8800GetDUKPTtextPIN").size(), 0u) << "still inside the first";
  EXPECT_EQ(stand().calls("pad8800Off").size(), 0u);
  // Initialising again while the call is still under way fails at once.
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  HHP8810_Close(0);

  // The call comes back (a new script ends the stand-in's delay): the pad is switched off after
  // it, its late reply is dropped, and the library goes.
  stand().script({"pin\t710FFFF9876543210E00001ABCDEF0123456789",
                  "pin\t710FFFF9876543210E00001ABCDEF0123456789"});
  WaitFor([this] { return !stand().calls("pad8800Off").empty(); });
  WaitFor([] { return padcom::HeldPadLibrary(0) == nullptr; });
  const std::vector<std::string> log = stand().log();
  std::vector<std::string> after;
  for (const std::string& line : log)
    if (line.rfind("thread", 0) != 0) after.push_back(line.substr(0, line.find('\t')));
  const auto pin = std::find(after.begin(), after.end(), "pad8800GetDUKPTtextPIN");
  ASSERT_GE(after.end() - pin, 5) << stand().logText();
  EXPECT_EQ(std::vector<std::string>(pin + 1, pin + 5),
            (std::vector<std::string>{"pad8800Stop", "pad8800PromptReset", "pad8800PutLogo",
                                      "pad8800Off"}))
      << stand().logText();

  // The pad can be opened afresh.
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 0);
  EXPECT_STREQ(block, "ABCDEF0123456789");
}

// The interactive screens run their pad calls on a worker too: a library that does not come back
// from one ends the prompt at the customer's limit, and the next call answers at once.
TEST_F(TT8810Test, AScreenWhoseLibraryCallDoesNotComeBackEndsAtItsLimit) {
  Install();
  Open();
  const std::function<int32_t()> screens[] = {
      [this] {
        uint8_t answer = 9;
        return YesNo("Pay?", &answer);
      },
      [] {
        int32_t type = 9;
        return ex::PINDevice_PromptDebitOrCredit(0, &type);
      },
      [] { return pinpad_test::SwipeThroughExports().result; },
  };
  int n = 0;
  for (const auto& screen : screens) {
    SCOPED_TRACE(n);
    stand().script({"hang-screens", "# " + std::to_string(n++)});
    EXPECT_EQ(screen(), 3);
    ASSERT_TRUE(frmHHP8810Status->PadBusy());
    EXPECT_EQ(screen(), 3);
    EXPECT_EQ(ex::PINDevice_ShowLogo(0), 4);
    // Let go (a new script): once the library is free again, so is the pad.
    stand().script({"# let go " + std::to_string(n)});
    WaitFor([] { return !frmHHP8810Status->PadBusy(); });
    EXPECT_EQ(ex::PINDevice_DisplayText(0, "Hello"), 0);
  }
}

}  // namespace
}  // namespace pinpad::tt8810
