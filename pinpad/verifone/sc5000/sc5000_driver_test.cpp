// The SC 5000's prompts through the exports against its simulator: initialisation, PIN entry,
// card swipe, cancel, the customer's limit, a silent pad and the set-up test on a port.
#include "pinpad/verifone/sc5000/sc5000_driver.h"

#include <QComboBox>
#include <clocale>
#include <functional>

#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/verifone/sc5000/sc5000_test_fixture.h"
#include "testing/recording_ui.h"

namespace {

using namespace sc5000_test;
using pinpad::Library;
using pinpad_test::actWhen;

TEST_F(SC5000Test, InitIdlesAndResetsThePad) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(commandsFrom(0), (Texts{"S01", "03", "S01"}));
  EXPECT_EQ(pad.screen(), "idle");
  EXPECT_EQ(pinpad::sc5000::TfrmSC5000Status::Current(), nullptr);  // freed with its port
}

TEST_F(SC5000Test, PinEntryWithTip) {
  Open();
  pad.enterPin('A', kMac, kPinBlock, kSerial, "125");
  ASSERT_EQ(Pin(kTrack2.c_str(), "12.5", 0, 1), 0);
  EXPECT_STREQ(out[0], kPinBlock.c_str());
  EXPECT_STREQ(out[1], kMac.c_str());
  EXPECT_STREQ(out[2], "1");
  EXPECT_STREQ(out[3], kSerial.c_str());
  EXPECT_EQ(tipAmount, 125);
  EXPECT_EQ(commandsFrom(start), (Texts{"S700012.50|01|;" + kTrack2 + "?", "S01"}));

  // Another account character, a tip flag of two digits, French, a tip that is no number.
  start = pad.commands().size();
  pad.enterPin('C', kMac, kPinBlock, kSerial, "x1");
  ASSERT_EQ(Pin((";" + kTrack2 + "?").c_str(), "7", 1, 10, 2), 0);
  EXPECT_STREQ(out[2], "2");
  EXPECT_EQ(tipAmount, 0);
  EXPECT_EQ(commandsFrom(start)[0], "S70117.00|10|;" + kTrack2 + "?");
}

TEST_F(SC5000Test, AmountsUseAPointWhateverTheLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no locale with a decimal comma";
  Open();
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  const int32_t pin = Pin(kTrack2.c_str(), "1234.5", 0, 0);
  char mac[256] = {};
  const int32_t macResult =
      ex::PINDevice_GetCanadianDebitMACData(0, "", 0, "12.5", "1", "7", kTrack2.c_str(), mac);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(pin, 0);
  EXPECT_EQ(macResult, 0);
  const Texts sent = commandsFrom(start);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0].substr(0, 14), "S70001234.50|0");
  EXPECT_NE(sent[2].find("MO00000000"
                         "1250"
                         "1"),
            std::string::npos)
      << sent[2];
}

TEST_F(SC5000Test, PinEntryStatuses) {
  Open();
  struct Case {
    std::string reply;
    int32_t result;
  } cases[] = {{"03", 3}, {"02", 3}, {"04", 4},        {"06", 11},
               {"01", 4}, {"05", 4}, {"00A" + kMac, 4}};  // "00" without a PIN block
  for (const Case& c : cases) {
    pad.answerPin(c.reply);
    EXPECT_EQ(Pin(kTrack2.c_str(), "1.00"), c.result) << c.reply;
    EXPECT_STREQ(out[0], "") << c.reply;
    EXPECT_EQ(tipAmount, 0) << c.reply;
  }
}

TEST_F(SC5000Test, RefusalsBeforeAnyByteAndAPadThatCannotBeInitialised) {
  Open();
  const std::size_t before = pad.commands().size();
  EXPECT_EQ(Pin(kTrack2.c_str(), "-12.50"), 10);
  EXPECT_EQ(Pin(" \t\r\n", "12.50"), 11);
  EXPECT_EQ(Pin("", "12.50"), 11);
  EXPECT_EQ(Pin(kTrack2.c_str(), "12,50"), 4);
  EXPECT_EQ(pad.commands().size(), before);

  // Not initialised, with a pad that does not answer: the initialisation's failure.
  Library().DeviceInitialized = false;
  pad.link().setSilent(true);
  pinpad_test::FastTicks faster(40);
  std::string o[4];
  EXPECT_EQ(pinpad::SC5000_PromptCanadianDebitPIN(0, kTrack2, "1.00", 1, 0, 0, &o[0], &o[1], &o[2],
                                                  &o[3], &tipAmount),
            7);
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(SC5000Test, CancelEndsThePinWaitAndCancelsThePromptOnThePad) {
  Open();
  QObject context;
  actWhen(
      &context, [] { return cancellableWindow() != nullptr; },
      [] { cancellableWindow()->btnCancel->click(); });
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00"), 3);
  const Texts sent = commandsFrom(start);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Texts(sent.begin() + 1, sent.end()), (Texts{"03", "S01"}));
  EXPECT_EQ(pad.screen(), "idle");
}

TEST_F(SC5000Test, ASilentCustomerEndsAtTheDevicesLimitAsCancelled) {
  SetCustomerTimeout("2");
  Open();
  const uint32_t begin = platform::tickCount();
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00"), 3);
  EXPECT_GE(platform::tickCount() - begin, 2000u);
  EXPECT_LT(platform::tickCount() - begin, 10000u);
  EXPECT_EQ(commandsFrom(start)[1], "03");  // the prompt cancelled on the pad

  start = pad.commands().size();
  char o[8][256] = {};
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]), 3);
  EXPECT_EQ(commandsFrom(start), (Texts{"S20000", "03", "S01"}));
}

TEST_F(SC5000Test, ASwipeGivesParsedFieldsAndCancelEndsIt) {
  Open();
  pad.swipeCard(canadian_debit_test::kTestTrack1 + ";" + kTrack2 + "?");
  canadian_debit_test::ExportSwipe swipe;
  ASSERT_EQ(swipe.Run(), 0);
  canadian_debit_test::ExpectTestCardHandedOut(swipe);
  EXPECT_EQ(commandsFrom(start), Texts{"S20000"});  // no idle prompt after a swipe

  // Cancel once the pad has the swipe request: a click before it is sent ends the call first.
  start = pad.commands().size();
  QObject context;
  actWhen(
      &context, [this] { return cancellableWindow() != nullptr && pad.commands().size() > start; },
      [] { cancellableWindow()->btnCancel->click(); });
  EXPECT_EQ(swipe.Run(), 3);
  EXPECT_EQ(commandsFrom(start), (Texts{"S20000", "03", "S01"}));
}

TEST_F(SC5000Test, ASwipeTheParserRefusesIsStillASwipe) {
  Open();
  pad.swipeCard(";4506445006931933=3012?%Bdamaged");
  pinpad::CardOutputs card;
  ASSERT_EQ(pinpad::SC5000_CardSwipe(0, "", card), 0);
  EXPECT_EQ(card.TrackData.view(), ";4506445006931933=3012?%Bdamaged");
  EXPECT_TRUE(card.CCNum.empty() && card.Track2.empty() && card.Name.empty());
  pad.answerSwipe("01");
  EXPECT_EQ(pinpad::SC5000_CardSwipe(0, "", card), 3);
  EXPECT_TRUE(card.TrackData.empty());
}

TEST_F(SC5000Test, APadThatRefusesACopyAndAPulledPlug) {
  Open();
  pad.link().nakNextFrames(1);
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  ASSERT_EQ(Pin(kTrack2.c_str(), "1.00"), 0);
  EXPECT_EQ(pad.link().eotsReceived(), 0);

  pad.setCustomerDelayMs(60000);
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  QObject context;
  actWhen(
      &context, [this] { return pad.screen() == "pin"; }, [this] { pad.link().unplug(); });
  const uint32_t begin = platform::tickCount();
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00"), 4);
  EXPECT_LT(platform::tickCount() - begin, 60000u);
}

// A PIN entry the pad does not take (a pad gone silent, or one refusing every copy) gets no
// customer's answer: it fails once the link's tries are spent, without the customer's wait, and
// asks the pad for nothing more.
TEST_F(SC5000Test, APINEntryThePadDoesNotAcknowledgeFailsAtTheLinksLimit) {
  SetCustomerTimeout("60");
  const std::function<void()> troubles[] = {
      [this] { pad.link().setSilent(true); },
      [this] { pad.link().nakNextFrames(4); },
  };
  for (const auto& trouble : troubles) {
    Open();
    trouble();
    pad.enterPin('A', kMac, kPinBlock, kSerial);
    EXPECT_EQ(Pin(kTrack2.c_str(), "1.00"), 4);
    const Texts sent = commandsFrom(start);
    ASSERT_FALSE(sent.empty());
    for (const std::string& command : sent) EXPECT_EQ(command.rfind("S70", 0), 0u) << command;
    EXPECT_TRUE(out[0][0] == 0) << "no PIN block";
    pad.link().setSilent(false);
    ex::PINDevice_Close(0);
  }
}

TEST_F(SC5000Test, TheTestOnAPort) {
  pinpad::WriteConfiguredDeviceName("VeriFone Mx 850");  // the test ignores the configuration
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, 0), 4);
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, 10), 4);
  EXPECT_TRUE(pad.commands().empty());

  pad.enterPin('B', kMac, kPinBlock, kSerial, "0");
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, kCom), 0);
  EXPECT_EQ(commandsFrom(0), (Texts{"S01", "03", "S01",
                                    "S70"
                                    "0"
                                    "0"
                                    "12.34|01|;4111111111111111=30121010000000000000?",
                                    "S01"}));
  pad.answerPin("05");
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, kCom), 3);

  // A port with nothing behind it, and a pad that does not answer.
  ::setenv("KEL_SERIAL_COM9", (prefix.root() / "no-such-device").c_str(), 1);
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, 9), 7);
  ::unsetenv("KEL_SERIAL_COM9");
  pad.link().setSilent(true);
  pinpad_test::FastTicks faster(40);
  EXPECT_EQ(pinpad::SC5000_TestOnPort(0, kCom), 7);
}

// The page's test on the port chosen there, with the SC 5000 configured and open: it answers in
// a box and leaves the pad not initialised.
TEST_F(SC5000Test, TheSetupPageTestsThePadOnItsPort) {
  const std::string name(pinpad::sc5000::kDeviceName);
  Open();
  testing_support::RecordingUi ui;
  pinpad::TfrmPinPadSetup dialog(pinpad::ExportSetupDialogServices());
  pinpad_test::Pick(dialog, name);
  dialog.PageOf(name)->port->setCurrentText(QString::number(kCom));
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  pinpad_test::Press(dialog, name, "Te&st...");
  pad.answerPin("05");
  pinpad_test::Press(dialog, name, "Te&st...");
  EXPECT_EQ(pinpad_test::BoxTexts(ui),
            (Texts{"The test was successful", "The test was unsuccessful:  Function Canceled"}));
  EXPECT_FALSE(Library().DeviceInitialized);
  pinpad_test::Press(dialog, name, "?");
  EXPECT_EQ(pinpad_test::BoxTexts(ui).back().rfind("Merchant ID Format:", 0), 0u);
}

}  // namespace
