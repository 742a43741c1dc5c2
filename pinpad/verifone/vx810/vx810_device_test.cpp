// The Vx 810 end to end: the library's exports with "Pin Pad" set to the Vx 810, the generic
// status window, the serial link on a pseudo-terminal, the Vx 810 simulator playing the customer
// and the simulated card-data object parsing the swipes.
#include "pinpad/verifone/vx810/vx810_device.h"

#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <clocale>
#include <cstring>

#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/test_helpers/outside_server_sim.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "testing/recording_ui.h"
#include "pinpad/core/exports/setup_dialog_services.h"
#include "pinpad/core/test_helpers/setup_dialog_actions.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_test_support.h"
#include "pinpad/verifone/vx810/vx810_family.h"
#include "sim/verifone/vx810/vx810_pad_sim.h"
#include "testing/temp_prefix.h"

namespace {

namespace ex = pinpad::exports;
using namespace pinpad;
using pinpad_test::actWhen;
using pinpad_test::FastTicks;
using pinpad_test::shownStatusWindow;
using Texts = std::vector<std::string>;

// This number ties the settings to the "KEL_SERIAL_COM6" variable set in SetUp; if the two differ,
// the device does not open the simulator's link.
constexpr int kCom = 6;
// The most a wait that ends at once or at a short limit (1 s) may take on a loaded machine: far
// below the 120 s default limit and the 600 s one that these tests tell it apart from.
constexpr uint32_t kVx810WaitBoundMs = 60000;
const std::string& kTrack1 = canadian_debit_test::kTestTrack1;
const std::string& kTrack2 = canadian_debit_test::kTestTrack2;
// The lengths matter: ReadPinReply cuts 8 characters of MAC, 16 of PIN block and 9 of serial
// number at fixed positions, so a shorter MAC or PIN block here would shift the fields after it.
const std::string kMac = "A1B2C3D4", kPinBlock = "0123456789ABCDEF", kSerial = "SER000042";

// Library state, registrations and settings outlive a single test, so SetUp builds them anew
// around a fresh simulator and TearDown takes them back.
class Vx810Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KEL_SERIAL_COM6", pad.linkPath().c_str(), 1);
    // Runs before the registrations and settings below, so that nothing left by an earlier test in
    // the process is carried into this one.
    pinpad::test_support::ForgetLibraryState();
    Library().CreateDeviceObject = CreateConfiguredDeviceObject;
    RegisterDriverEntries("Generic", GenericDriverEntries());
    RegisterVx810Family();
    TheSensitiveCCStore().Clear();
    pad.setCustomerDelayMs(20);
    WriteConfiguredDeviceName(TVX810::kDeviceName);
    // "TID12345" is the merchant id the MAC and validation messages carry and GetDeviceMID
    // returns.
    WriteVX810Settings(std::to_string(kCom), "TID12345");
  }
  void TearDown() override {
    // The device is closed while the library still holds it; forgetting the state first would
    // leave nothing to close.
    ex::PINDevice_Close(0);
    pinpad::test_support::ForgetLibraryState();
    // The empty entries replace the class and the page of this device type, so later tests in the
    // same process do not find the Vx 810.
    RegisterDeviceClass(kVeriFoneVx810, {});
    RegisterSetupPage(kVeriFoneVx810, {});
    TheSensitiveCCStore().Clear();
    unsetenv("KEL_SERIAL_COM6");
  }

  // The commands the pad received since `from`, field separators as "|".
  Texts commandsFrom(std::size_t from) {
    return canadian_debit_test::shownFrom(pad.commands(), from);
  }
  // Moves `start` past the commands of the initialisation, so that commandsFrom(start) shows just
  // what the call under test sends.
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    start = pad.commands().size();
  }
  void SetCustomerTimeout(const std::string& seconds) {
    canadian_debit_test::SetCustomerTimeout(TVX810::kDeviceName, seconds);
  }
  // Clears the buffers and sets the tip to -1 before each call, so a value left by an earlier call
  // cannot pass for a new one. The buffers receive the PIN block, the MAC block, the account type
  // and the serial number, in that order.
  int32_t Pin(const char* track2, const char* amount, int32_t type, int32_t tip,
              int32_t language = 1) {
    std::memset(out, 0, sizeof out);
    tipAmount = -1;
    return ex::PINDevice_PromptCanadianDebitPIN(0, track2, amount, language, type, tip, out[0],
                                                out[1], out[2], out[3], &tipAmount);
  }

  // Declared before `cardData`, which is constructed from it: members are built in declaration
  // order and destroyed in reverse.
  testing_support::TempPrefix prefix;
  pinpad_test::CardDataSim cardData{prefix, KEL_SIM_CARD_DATA};
  sim::Vx810PadSim pad;
  std::size_t start = 0;
  char out[4][256] = {};
  int32_t tipAmount = 0;
};

TEST_F(Vx810Test, CapabilitiesNeedNoPadAndInitShowsTheIdlePrompt) {
  int32_t type = 0;
  char name[256] = {};
  uint8_t f[15] = {};
  ASSERT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(&type, name, &f[0], &f[1], &f[2], &f[3], &f[4],
                                                     &f[5], &f[6], &f[7], &f[8], &f[9], &f[10],
                                                     &f[11], &f[12], &f[13], &f[14]),
            0);
  EXPECT_EQ(type, 11);
  EXPECT_STREQ(name, "VeriFone Vx 810 (Canadian Debit)");
  // In the flag order of GetConfiguredDeviceCapsEx2 the ones are debit PIN, card swipe, Canadian
  // debit and tip prompt. The export has four flags more than the method, and they are expected to
  // be 0.
  const uint8_t expected[15] = {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(f, expected, sizeof f), 0);

  uint8_t c[12] = {};
  type = 0;
  ASSERT_EQ(
      ex::PINDevice_GetCanadianDebitDeviceCaps(&type, name, &c[0], &c[1], &c[2], &c[3], &c[4],
                                               &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11]),
      0);
  EXPECT_EQ(type, 11);
  // The eight named abilities of GetCanadianDebitDeviceCaps are all on and its four "future" flags
  // off.
  const uint8_t debit[12] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(c, debit, sizeof c), 0);
  // Has to be checked before PINDevice_Init, which sends the first commands.
  EXPECT_TRUE(pad.commands().empty());

  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_EQ(commandsFrom(0), (Texts{"S00", "S01"}));
  EXPECT_EQ(pad.screen(), "idle");
}

TEST_F(Vx810Test, ASwipeGivesParsedFieldsAMaskedNumberAndATemporaryId) {
  Open();
  // `kTrack2` comes without its sentinels, so ";" and "?" are put around it here.
  pad.swipeCard(kTrack1 + ";" + kTrack2 + "?");
  canadian_debit_test::ExportSwipe swipe;
  ASSERT_EQ(swipe.Run(), 0);
  canadian_debit_test::ExpectTestCardHandedOut(swipe);
  // "S20000" is the swipe code followed by the fixed "000" of CardSwipeCommand; "S00" and "S01"
  // are the closing step.
  EXPECT_EQ(commandsFrom(start), (Texts{"S20000", "S00", "S01"}));
  EXPECT_EQ(shownStatusWindow(), nullptr);
}

TEST_F(Vx810Test, SwipeRepliesThatAreNotACard) {
  Open();
  std::string o[8];
  const auto swipe = [&] {
    return GENERIC_CardSwipe(0, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7]);
  };
  pad.cancelSwipe();
  EXPECT_EQ(swipe(), 3);
  pad.swipeCard(";" + kTrack2 + "?", '1');  // not ending in "0"
  EXPECT_EQ(swipe(), 4);
  // The flag tells two failures with the same result 4 apart: a reply refused for its last
  // character leaves it off, while a damaged track found by the parser turns it on.
  auto& device = dynamic_cast<TVX810&>(*Library().CurrentPINPad);
  EXPECT_FALSE(device.IgnoreErrorTracks);
  pad.swipeCard(";4506445006931933=3012?%Bdamaged");  // a track the parser calls damaged
  EXPECT_EQ(swipe(), 4);
  EXPECT_TRUE(device.IgnoreErrorTracks);
  for (const std::string& field : o) EXPECT_EQ(field, "");
}

TEST_F(Vx810Test, TheSwipeEndsAtTheCustomerLimitOrOnCancelAsCancelled) {
  SetCustomerTimeout("1");
  Open();
  char o[8][256] = {};
  // Also the starting point of the second bound below, so both waits together must stay under it.
  const uint32_t begin = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]), 3);
  EXPECT_GE(platform::tickCount() - begin, 1000u);
  EXPECT_LT(platform::tickCount() - begin, kVx810WaitBoundMs);  // not the default 120 s

  // With the limit raised to 600 s, only the Cancel click can end the second wait within the
  // bound.
  SetCustomerTimeout("600");
  QObject context;
  // Armed before the call, because the prompt does not return until its wait ends. The condition
  // holds the click back until the window is shown and the device is really waiting.
  actWhen(
      &context, [] { return shownStatusWindow() != nullptr && pinpad_test::deviceAwaitsReply(); },
      [] { shownStatusWindow()->btnCancel->click(); });
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]), 3);
  EXPECT_LT(platform::tickCount() - begin, kVx810WaitBoundMs);  // not the 600 s limit
  EXPECT_EQ(pad.screen(), "idle");
}

TEST_F(Vx810Test, TipWithTheTotalConfirmedOrDeclined) {
  Open();
  pad.enterTip(250);
  pad.confirmTotal();
  int32_t tip = -1;
  ASSERT_EQ(ex::PINDevice_PromptTipEx(0, 1, "10", &tip), 0);
  EXPECT_EQ(tip, 250);
  // Language 1 is sent as digit 0 and "10" becomes "10.00", which gives "S21" + "0" + "10.00". The
  // confirmation shows the total, 10.00 + 2.50 = 12.50.
  EXPECT_EQ(commandsFrom(start), (Texts{"S21010.00|100|", "S11PURCHASE|12.50 - OK", "S00", "S01"}));

  start = pad.commands().size();
  pad.enterTip(5);
  pad.declineTotal();
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 2, "0.1", &tip), 3);
  // A declined total resets the tip to 0, although 5 cents had been entered.
  EXPECT_EQ(tip, 0);
  // Language 2 is sent as digit 1, so "S2110.10" reads as "S21", "1", "0.10"; the total is 0.10 +
  // 0.05 = 0.15.
  EXPECT_EQ(commandsFrom(start), (Texts{"S2110.10|100|", "S11ACHAT|0.15 - OK", "S00", "S01"}));

  pad.cancelTip();
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "10.00", &tip), 3);
}

TEST_F(Vx810Test, AmountsUseAPointWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no locale with a decimal comma";
  Open();
  pad.enterTip(250);
  pad.confirmTotal();
  int32_t tip = 0;
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "1234.5", &tip), 0);
  pad.setMacReply("00F00DCAFE");
  char mac[256] = {};
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitMACData(0, "", 0, "12.5", "1", "7", kTrack2.c_str(), mac),
            0);
  // Restored before the assertion that can leave the test early, so that a failure does not pass
  // the German locale on to later tests.
  std::setlocale(LC_ALL, saved.c_str());
  const Texts sent = commandsFrom(start);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "S2101234.50|100|");
  EXPECT_EQ(sent[1], "S11PURCHASE|1237.00 - OK");
  // The fifth command is the MAC request, after the tip prompt, the confirmation and the two
  // closing commands. Its amount is in cents without any point: "12.5" becomes "1250".
  EXPECT_NE(sent[4].find("MO00000000"
                         "1250"
                         "1"),
            std::string::npos)
      << sent[4];
}

TEST_F(Vx810Test, PinEntryWithTip) {
  Open();
  // The tip is added without a confirmation on the pad: 12.50 + 2.50 = 15.00 goes straight into
  // the PIN entry, and no "S11" is sent as PromptTipEx would.
  pad.enterTip(250);
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  ASSERT_EQ(Pin(kTrack2.c_str(), "12.5", 0, 1), 0);
  EXPECT_STREQ(out[0], kPinBlock.c_str());
  EXPECT_STREQ(out[1], kMac.c_str());
  EXPECT_STREQ(out[2], "1");
  EXPECT_STREQ(out[3], kSerial.c_str());
  EXPECT_EQ(tipAmount, 250);
  // The tip prompt takes the amount as given; the PIN entry the total, and the card number the
  // parser read from the wrapped track.
  EXPECT_EQ(commandsFrom(start),
            (Texts{"S21012.5|100|", "S700015.00|4506445006931933|PLACEHOLDER", "S00", "S01"}));
  EXPECT_EQ(pad.screen(), "idle");
}

TEST_F(Vx810Test, PinEntryWithoutTipAndTheAccountTypes) {
  Open();
  struct Case {
    int32_t type, tip;
    char account;
    const char* bankAccountType;
    std::string command;
  } cases[] = {
      // A refund asks no tip; the track the parser refuses goes as wrapped.
      {1, 1, '1', "1", "S70017.00|;4506=30?|PLACEHOLDER"},
      {0, 0, 'C', "2", "S70007.00|;4506=30?|PLACEHOLDER"},
      {2, 5, 'S', "2", "S70027.00|;4506=30?|PLACEHOLDER"},
  };
  for (const Case& c : cases) {
    // Moved on each pass, so every case is compared with its own commands alone.
    start = pad.commands().size();
    pad.enterPin(c.account, kMac, kPinBlock, kSerial);
    ASSERT_EQ(Pin("4506=30", "7", c.type, c.tip), 0) << c.command;
    // ReadPinReply turns 'A' and '1' into "1" and other characters, here 'C' and 'S', into "2".
    EXPECT_STREQ(out[2], c.bankAccountType);
    EXPECT_EQ(tipAmount, 0);  // not written: the export's 0
    EXPECT_EQ(commandsFrom(start), (Texts{c.command, "S00", "S01"}));
  }
  // A track with its sentinels goes unchanged.
  start = pad.commands().size();
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  ASSERT_EQ(Pin(";4506=30?", "7", 1, 0, 2), 0);
  // After "S70" come the language digit 1 (for language 2), the transaction type 1 and the amount
  // 7.00.
  EXPECT_EQ(commandsFrom(start)[0], "S70117.00|;4506=30?|PLACEHOLDER");
}

TEST_F(Vx810Test, PinEntryStatusesAndRefusalsBeforeAnyByte) {
  Open();
  struct Case {
    std::string reply;
    // The last reply has status "00" but just 11 characters, fewer than the 27 ReadPinReply needs,
    // so it counts as a failure and none of its fields is handed out.
    int32_t result;
  } cases[] = {{"03", 3}, {"04", 3}, {"05", 4}, {"00A" + kMac, 4}};
  for (const Case& c : cases) {
    pad.answerPin(c.reply);
    EXPECT_EQ(Pin(kTrack2.c_str(), "1.00", 0, 0), c.result) << c.reply;
    EXPECT_STREQ(out[0], "") << c.reply;
  }
  start = pad.commands().size();
  EXPECT_EQ(Pin(kTrack2.c_str(), "-1.00", 0, 1), 10);
  EXPECT_EQ(Pin(" \t\r\n", "1.00", 0, 1), 11);
  EXPECT_EQ(Pin("", "1.00", 0, 1), 11);
  EXPECT_EQ(Pin(kTrack2.c_str(), "abc", 0, 1), 4);
  // These calls ask for a tip, yet not even the tip prompt was sent: the amount and the track are
  // checked first.
  EXPECT_EQ(pad.commands().size(), start);
}

TEST_F(Vx810Test, CancelEndsThePinWaitAndASilentCustomerEndsAtTheLimit) {
  Open();
  QObject context;
  actWhen(
      &context, [] { return shownStatusWindow() != nullptr && pinpad_test::deviceAwaitsReply(); },
      [] { shownStatusWindow()->btnCancel->click(); });
  const uint32_t begin = platform::tickCount();
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00", 0, 0), 3);
  EXPECT_LT(platform::tickCount() - begin, kVx810WaitBoundMs);  // not the default 120 s
  EXPECT_EQ(pad.screen(), "idle");

  FastTicks fast(50);  // the pad's 120 s in a few seconds
  // A PIN entry nobody answers is a failure (4), unlike the swipe, whose limit counts as cancelled
  // (3).
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00", 0, 0), 4);
}

TEST_F(Vx810Test, MacDataAndResponseValidation) {
  Open();
  pad.setMacReply("00F00DCAFE");
  char mac[256] = {};
  ASSERT_EQ(
      ex::PINDevice_GetCanadianDebitMACData(0, "IGNORED", 1, "12.50", "2", "42", "4506=30", mac),
      0);
  // The first two characters of the reply are the status; the eight after them are the MAC data.
  EXPECT_STREQ(mac, "F00DCAFE");
  // The merchant id comes from the settings, not from the "IGNORED" argument. The sequence number
  // 42 is padded to "042" inside "0010010420", and the wrapped track closes the message.
  EXPECT_EQ(commandsFrom(start), (Texts{"S669.00TID12345              000000000000MO04000000"
                                        "1250"
                                        "2"
                                        "0010010420"
                                        ";4506=30?"}));
  pad.setMacReply("05BAD");
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitMACData(0, "", 0, "1.00", "1", "1", "4506=30", mac), 4);
  // The data is handed out even when the status fails the call, and it may be shorter than eight
  // characters.
  EXPECT_STREQ(mac, "BAD");

  const auto validate = [&](char* result) {
    return ex::PINDevice_GetCanadianDebitResponeValidation(
        0, 1, "A1B2C3D4", "MSGKEY0123456789", "PINKEY0123456789", "MACKEY0123456789", "00", "001",
        "100.00", "IGNORED", "240131", "134500", 0, "AP1234", "7", result);
  };
  char result[256] = {};
  start = pad.commands().size();
  ASSERT_EQ(validate(result), 0);
  EXPECT_STREQ(result, "00");
  // The message inside the command joins date and time as "240131134500", pads the approval code
  // with blanks and writes sequence number 7 as "007". Neither the balance nor the "IGNORED"
  // merchant id appears in it.
  EXPECT_EQ(commandsFrom(start),
            (Texts{"S710A1B2C3D4||MSGKEY0123456789|PINKEY0123456789|MACKEY0123456789|00|001|"
                   "9.00TID12345              240131134500MO00000001AP1234  "
                   "MACKEY0123456789MSGKEY0123456789PINKEY01234567890010010070"}));
  pad.setValidationStatus("05");
  EXPECT_EQ(validate(result), 4);
  // The pad's status reaches the caller as text next to the failing result.
  EXPECT_STREQ(result, "05");
}

TEST_F(Vx810Test, SerialNumberAndMerchantId) {
  Open();
  pad.setSerialNo("123456789");
  char serial[256] = {};
  ASSERT_EQ(ex::PINDevice_GetCanadianDebitSerialNo(0, serial), 0);
  EXPECT_STREQ(serial, "123456789");
  EXPECT_EQ(commandsFrom(start), Texts{"S95"});

  char mid[256] = {};
  start = pad.commands().size();
  ASSERT_EQ(ex::PINDevice_GetDeviceMID(0, mid), 0);
  EXPECT_STREQ(mid, "TID12345");
  // Changed without initialising again: the merchant id is read from the settings on each call. An
  // empty one is still a success, and it overwrites the "TID12345" left in the buffer.
  WriteVX810Settings(std::to_string(kCom), "");
  ASSERT_EQ(ex::PINDevice_GetDeviceMID(0, mid), 0);
  EXPECT_STREQ(mid, "");
  EXPECT_EQ(pad.commands().size(), start);  // the pad is never asked
}

TEST_F(Vx810Test, TheFourDisplayOperations) {
  Open();
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 1, "", ""), 0);
  EXPECT_EQ(commandsFrom(start), (Texts{"S00", "S01"}));

  start = pad.commands().size();
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 2, 1, "1", "0"), 0);
  std::string line1, line2;
  // Operation 2 pads its values with zeros before the lookup: "1" becomes "001" and "0" becomes
  // "00".
  GetInteracResponseText("001", "00", 1, line1, line2);
  EXPECT_EQ(commandsFrom(start), Texts{"S09" + line1 + "|" + line2});
  // No closing step follows operation 2, so the response stays on the pad's screen.
  EXPECT_EQ(pad.screen(), line1 + "|" + line2);

  start = pad.commands().size();
  pad.answerPrinterDown("00");
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 3, 2, "", ""), 0);
  EXPECT_EQ(commandsFrom(start), (Texts{"S101", "S00", "S01"}));
  pad.answerPrinterDown("01");
  // A printer-down answer of "01" is reported as cancelled, not as a failure.
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 3, 1, "", ""), 3);

  start = pad.commands().size();
  // The values are row numbers of the prompt table: 9 and 10 give the two French lines. In the
  // next call "x" names no row and gives an empty line, while 21 is the last row.
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 4, 2, "9", "10"), 0);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 4, 1, "x", "21"), 0);
  EXPECT_EQ(commandsFrom(start), (Texts{"S14RECU NON|DISPONIBLE?", "S14|CHQ SAV"}));

  start = pad.commands().size();
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 5, 1, "", ""), 4);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 3, "", ""), 4);  // language refused
  EXPECT_EQ(pad.commands().size(), start);
}

TEST_F(Vx810Test, ASilentPadFailsInitialisationAndAPulledPlugFailsThePrompt) {
  pad.link().setSilent(true);
  {
    FastTicks fast(50);
    EXPECT_EQ(ex::PINDevice_Init(0), 7);
  }
  // A failed initialisation must leave no current device behind.
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  pad.link().setSilent(false);
  Open();
  pad.link().unplug();
  // A command the pad cannot acknowledge fails the call (4); "Communication error" (2) is no
  // answer of this pad's.
  EXPECT_EQ(Pin(kTrack2.c_str(), "1.00", 0, 0), 4);
  char o[8][256] = {};
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]), 4);
  int32_t tip = -1;
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "10", &tip), 4);
  char serial[256] = {};
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitSerialNo(0, serial), 4);
}

// The plug is pulled while the pad waits for the customer's tip: a failure, not a cancel.
TEST_F(Vx810Test, APlugPulledWhileTheTipIsAwaitedFailsTheCall) {
  // The long limit keeps the customer wait from ending by itself before the plug is pulled.
  SetCustomerTimeout("600");
  Open();
  QObject context;
  actWhen(
      &context, [] { return pinpad_test::deviceAwaitsReply(); }, [this] { pad.link().unplug(); });
  int32_t tip = -1;
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "10", &tip), 4);
  // Shows that the tip prompt had been sent, so the failure comes from the wait and not from a
  // command refused earlier.
  EXPECT_EQ(commandsFrom(start).front(), "S21010.00|100|");
}

TEST_F(Vx810Test, TheSetupPageRunsTheCanadianDebitTest) {
  const std::string name(TVX810::kDeviceName);
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Paylane", "VERSION", "7.1.2");
  // Stands in for the real message boxes, whose texts are compared below; it has to exist before
  // the first press.
  testing_support::RecordingUi ui;
  TfrmPinPadSetup dialog(ExportSetupDialogServices());
  pinpad_test::Pick(dialog, name);
  pad.enterPin('A', kMac, kPinBlock, kSerial);
  pinpad_test::Press(dialog, name, "Te&st...");
  // Each answer is set before its press, as the press runs the whole PIN entry.
  pad.answerPin("03");
  pinpad_test::Press(dialog, name, "Te&st...");
  EXPECT_EQ(pinpad_test::BoxTexts(ui),
            (Texts{"The test was successful", "The test was unsuccessful:  Function Canceled"}));
  // Counted from 0 because this test never calls Open. Each press sends one English purchase of
  // 1.00, "S70" + "0" + "0" + "1.00"; the rest of the command is not compared.
  const Texts sent = commandsFrom(0);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::string& c) { return c.rfind("S70001.00|", 0) == 0; }),
            2);
}

}  // namespace
