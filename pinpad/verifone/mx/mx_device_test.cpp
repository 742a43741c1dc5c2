// The Mx 8xx pads end to end: the library's exports with "Pin Pad" set to each model, the generic
// status window, the serial link on a pseudo-terminal, and the Mx pad simulator playing the
// customer.
#include "pinpad/verifone/mx/mx_device.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/device/device_object.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/slide_files.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "pinpad/core/base/utilities.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "sim/verifone/mx_pad_sim.h"
#include "testing/temp_prefix.h"

namespace {

namespace ex = pinpad::exports;
using namespace pinpad;
using pinpad_test::actWhen;
using pinpad_test::FastTicks;
using pinpad_test::shownStatusWindow;

constexpr int kCom = 7;
const std::string kTrack1 = "B4111111111111111^DOE/JOHN^2512101?";
const std::string kTrack2 = "4111111111111111=25121010000000000000";

// The card-data parser of the tests: account and expiry from track 2, the name from track 1.
int32_t ParseTracks(const std::string& swipe, bool, ParsedCard& card) {
  const auto semi = swipe.find(';');
  const auto equals = swipe.find('=', semi);
  if (semi == std::string::npos || equals == std::string::npos || swipe.size() < equals + 5)
    return 1;
  card.Account = swipe.substr(semi + 1, equals - semi - 1);
  card.ExpYear = swipe.substr(equals + 1, 2);
  card.ExpMonth = swipe.substr(equals + 3, 2);
  const auto caret = swipe.find('^');
  if (caret != std::string::npos && caret < semi)
    card.Name = swipe.substr(caret + 1, swipe.find('^', caret + 1) - caret - 1);
  return 0;
}

void ForgetLibraryState() {
  LibraryState& lib = Library();
  lib.CurrentPINPad.reset();
  lib.DeviceInitialized = false;
  lib.ActiveDeviceType = 0;
  lib.ApplicationWindow = 0;
}

// A bitmap whose bytes hold every control character of the framing.
std::string SignatureBitmap(std::size_t size) {
  std::string bmp = "BM";
  for (std::size_t i = 2; i < size; ++i) bmp += static_cast<char>((i * 37 + 3) % 256);
  bmp[10] = '\x02';
  bmp[11] = '\x03';
  bmp[12] = '\x06';
  bmp[13] = '\x15';
  return bmp;
}

// A bitmap file that the status window can show.
std::string RealBitmap(Qt::GlobalColor colour) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

class MxTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    setenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str(), sim.linkPath().c_str(), 1);
    ForgetLibraryState();
    Library().CreateDeviceObject = CreateConfiguredDeviceObject;
    RegisterDriverEntries("Generic", GenericDriverEntries());
    RegisterMXDevices();
    RegisterSlideShow({});
    SetCardDataParser(ParseTracks);
    TheSensitiveCCStore().Clear();
    sim.setCustomerDelayMs(30);
    Configure(GetParam());
  }
  void TearDown() override {
    ex::PINDevice_Close(0);
    ForgetLibraryState();
    SetCardDataParser({});
    TheSensitiveCCStore().Clear();
    unsetenv(("KEL_SERIAL_COM" + std::to_string(kCom)).c_str());
  }

  void Configure(int32_t type, int slides = 0) {
    name = std::string(DeviceDisplayName(type));
    WriteConfiguredDeviceName(name);
    TRMRegistry reg;
    reg.RootKey = hkey_CURRENT_USER;
    reg.SubKey = DeviceSettingsKey(name);
    ASSERT_TRUE(reg.OpenKey(true));
    reg.WriteString("COM Port", std::to_string(kCom));
    reg.WriteInteger("SlideCount", slides);
  }
  const mx::Model& model() { return *mx::FindModel(GetParam()); }
  TMXDevice& device() { return dynamic_cast<TMXDevice&>(*Library().CurrentPINPad); }
  std::vector<std::string> commands() { return sim.commands(); }
  // The commands since `from`, field separators as "|".
  std::vector<std::string> commandsFrom(std::size_t from) {
    std::vector<std::string> out;
    auto all = commands();
    for (std::size_t i = from; i < all.size(); ++i) {
      std::string c = all[i];
      for (char& ch : c)
        if (ch == '\x1C') ch = '|';
      out.push_back(c.size() > 120 ? c.substr(0, 120) : c);
    }
    return out;
  }
  std::string idle() { return "XIFM|" + std::string(model().FormIdle) + "|0"; }

  testing_support::TempPrefix prefix;
  sim::MxPadSim sim;
  std::string name;
};

INSTANTIATE_TEST_SUITE_P(EveryModel, MxTest, ::testing::Values(13, 14, 15, 16, 17),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

TEST_P(MxTest, InitShowsTheIdleFormAndTheCapabilitiesNeedNoPad) {
  int32_t type = 0;
  char deviceName[256] = {};
  uint8_t f[15] = {};
  ASSERT_EQ(ex::PINDevice_GetConfiguredDeviceCapsEx2(&type, deviceName, &f[0], &f[1], &f[2], &f[3],
                                                     &f[4], &f[5], &f[6], &f[7], &f[8], &f[9],
                                                     &f[10], &f[11], &f[12], &f[13], &f[14]),
            0);
  EXPECT_EQ(type, GetParam());
  EXPECT_EQ(std::string(deviceName), name);
  const uint8_t expected[15] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(f, expected, sizeof f), 0);
  EXPECT_TRUE(commands().empty());  // the port was never opened

  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_EQ(commandsFrom(0), (std::vector<std::string>{"72", idle(), "XSFM"}));
  EXPECT_EQ(sim.shownForm(), model().FormIdle);
  EXPECT_EQ(device().ComNumber, kCom);
}

TEST_P(MxTest, SettingsUnsupportedOperationsAndABusyDisplay) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::size_t start = commands().size();
  char out[8][1000] = {};
  EXPECT_EQ(ex::PINDevice_PromptManualCardData(0, 1, out[0], out[1], out[2], out[3], out[4], out[5],
                                               out[6], out[7]),
            1);
  char value[256] = {};
  EXPECT_EQ(ex::PINDevice_PromptFleet(0, 0, value), 1);
  EXPECT_EQ(commands().size(), start);  // nothing went to the pad

  device().DisplayBusy = true;  // a text on its way: no reset may cut in
  EXPECT_EQ(device().Reset(), 4);
  device().DisplayBusy = false;
  EXPECT_EQ(commands().size(), start);

  TRMRegistry reg;
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = DeviceSettingsKey(name);
  ASSERT_TRUE(reg.OpenKey(true));
  reg.WriteString("COM Port", "COM3");
  reg.WriteInteger("SlideCount", 4);
  EXPECT_EQ(device().LoadSettings(), 1);
  EXPECT_EQ(device().ComNumber, 1);
  EXPECT_EQ(device().SlideCount, 4);
}

TEST_P(MxTest, ACardSwipeGivesTracksAMaskedNumberAndATemporaryId) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::size_t start = commands().size();
  sim.swipeCard(kTrack1, kTrack2);
  char trackData[1000] = {}, t1[255] = {}, t2[255] = {}, t3[255] = {}, cc[50] = {}, mm[10] = {},
       yy[10] = {}, holder[255] = {};
  ASSERT_EQ(ex::PINDevice_PromptCardSwipe(0, trackData, t1, t2, t3, cc, mm, yy, holder), 0);
  EXPECT_EQ(std::string(trackData).rfind("PLSECURETEMPID_", 0), 0u) << trackData;
  EXPECT_STREQ(cc, "XXXXXXXXXXXX1111");
  EXPECT_STREQ(mm, "12");
  EXPECT_STREQ(yy, "25");
  EXPECT_STREQ(holder, "DOE/JOHN");
  auto stored = TheSensitiveCCStore().FindByID(trackData, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CardNumber.str(), "4111111111111111");
  EXPECT_EQ(commandsFrom(start),
            (std::vector<std::string>{"72", "XIFM|" + std::string(model().FormSwipe) + "|1", "XSFM",
                                      "Q13", "72", idle(), "XSFM"}));
  EXPECT_EQ(shownStatusWindow(), nullptr);
}

// The device's own outputs, before the export replaces them with the store's id and mask.
TEST_P(MxTest, TheSwipeWrapsTrackTwoAndKeepsTrackOneAsReceived) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  sim.swipeCard(kTrack1, kTrack2);
  std::string out[8];
  ASSERT_EQ(
      GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
      0);
  EXPECT_EQ(out[0], "%" + kTrack1 + ";" + kTrack2 + "?");
  EXPECT_EQ(out[1], kTrack1);
  EXPECT_EQ(out[2], ";" + kTrack2 + "?");
  EXPECT_EQ(out[3], "");
  EXPECT_EQ(out[4], "4111111111111111");

  // Tracks the parser refuses still come back, without the parsed fields; a cancel on the pad is 3.
  sim.swipeCard("", "garbage");
  ASSERT_EQ(
      GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
      0);
  EXPECT_EQ(out[2], ";garbage?");
  EXPECT_EQ(out[4], "");
  EXPECT_TRUE(device().IgnoreErrorTracks);
  sim.cancelSwipe();
  EXPECT_EQ(
      GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
      3);
}

TEST_P(MxTest, PinEntryGivesTheKeyAndTheBlock) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::size_t start = commands().size();
  sim.enterPin("73000000FFFF9876543210E000010123456789ABCDEF");
  char block[50] = {}, key[50] = {};
  ASSERT_EQ(ex::PINDevice_PromptPIN(0, "4111111111111111", "12.50", block, key), 0);
  EXPECT_STREQ(block, "0123456789ABCDEF");
  EXPECT_STREQ(key, "FFFF9876543210E00001");
  const std::string lines = GetParam() == 17 ? "Please enter your |PIN" : "Please enter |your PIN";
  EXPECT_EQ(commandsFrom(start)[1], "Z62.4111111111111111|0412N" + lines + "| ");
  sim.enterPin("XE");
  EXPECT_EQ(ex::PINDevice_PromptPIN(0, "4111111111111111", "12.50", block, key), 3);
  sim.enterPin("1");
  EXPECT_EQ(ex::PINDevice_PromptPIN(0, "4111111111111111", "12.50", block, key), 4);
}

TEST_P(MxTest, YesNoAsksOnTheYesNoFormAndCountsOnlyTheYesEvent) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::size_t start = commands().size();
  sim.pressYes();
  uint8_t yes = 0;
  ASSERT_EQ(ex::PINDevice_PromptYesNo(0, "Pay now?\r\nReally?", &yes), 0);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(sim.question(), "Pay now?\nReally?");
  EXPECT_EQ(commandsFrom(start),
            (std::vector<std::string>{"72", "XIFM|" + std::string(model().FormYesNo), "XCTT|3",
                                      "XATT|3|Pay now?\nReally?", "XSFM", "72", idle(), "XSFM"}));
  sim.pressNo();
  ASSERT_EQ(ex::PINDevice_PromptYesNo(0, "Again?", &yes), 0);
  EXPECT_EQ(yes, 0);
}

TEST_P(MxTest, DebitOrCreditByTheModelsEvents) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  int32_t cardType = -1;
  sim.pressCredit();
  ASSERT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &cardType), 0);
  EXPECT_EQ(cardType, 1);
  sim.pressDebit();
  ASSERT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &cardType), 0);
  EXPECT_EQ(cardType, 0);
  EXPECT_EQ(sim.shownForm(), model().FormIdle);
}

TEST_P(MxTest, TipsInWholeCentsWithTheirQuestions) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  int32_t tip = -1;
  sim.enterTip("  1.50");
  ASSERT_EQ(ex::PINDevice_PromptTip(0, &tip), 0);
  EXPECT_EQ(tip, 150);
  sim.cancelTip();
  EXPECT_EQ(ex::PINDevice_PromptTip(0, &tip), 3);

  const std::size_t start = commands().size();
  sim.pressYes();  // a tip, please
  sim.enterTip("  2.25");
  sim.pressYes();  // the total with the tip is right
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "12.5", &tip), 0);
  EXPECT_EQ(tip, 225);
  std::vector<std::string> questions;
  for (const std::string& c : commandsFrom(start))
    if (c.rfind("XATT|3|", 0) == 0) questions.push_back(c.substr(7));
  EXPECT_EQ(questions,
            (std::vector<std::string>{"Your current total is $12.50.  Would you like to add a tip?",
                                      "Your total with tip is $14.75.  Is this correct?"}));
}

TEST_P(MxTest, ASignatureIsWrittenByteForByteAndHandedBackOnOK) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::string bitmap = SignatureBitmap(2250);
  sim.sign(bitmap, 1000);
  QObject context;
  actWhen(
      &context, [] { return shownStatusWindow() && shownStatusWindow()->btnAccept->isEnabled(); },
      [] { shownStatusWindow()->btnAccept->click(); });
  const std::size_t start = commands().size();
  char fileName[256] = {};
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 0);
  const std::string path = platform::tempFolder() + "Signature.bmp";
  EXPECT_EQ(std::string(fileName), path);
  EXPECT_EQ(prefix.readFile(path), bitmap);
  std::vector<std::string> expected = {"72", "XIFM|" + std::string(model().FormSignature) + "|1",
                                       "XSFM"};
  if (GetParam() == 17) expected.push_back("S040051104752350");
  for (std::string c : {"S030600500000060sig.bmp", "S00", "72"}) expected.push_back(c);
  expected.push_back(idle());
  expected.push_back("XSFM");
  EXPECT_EQ(commandsFrom(start), expected);
}

TEST_P(MxTest, RetryCapturesAgainAndASignatureThatCannotBeSavedIsAFailure) {
  if (GetParam() != kVeriFoneMx860 && GetParam() != kVeriFoneMx850)
    GTEST_SKIP() << "two models suffice";
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::string first = RealBitmap(Qt::red), second = RealBitmap(Qt::blue);
  sim.sign(first, 1000);
  int shown = 0;
  QObject context;
  // The operator retries the first picture and accepts the second (Retry clears the picture).
  const auto pictureShown = [] {
    return shownStatusWindow() && !shownStatusWindow()->imageSignature->pixmap().isNull();
  };
  std::function<void()> answer = [&] {
    actWhen(&context, pictureShown, [&] {
      if (++shown == 1) {
        sim.sign(second, 1000);
        shownStatusWindow()->btnRetry->click();
        answer();
      } else {
        shownStatusWindow()->btnAccept->click();
      }
    });
  };
  answer();
  char fileName[256] = {};
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 0);
  EXPECT_EQ(shown, 2);
  const std::string path = platform::tempFolder() + "Signature.bmp";
  EXPECT_EQ(prefix.readFile(path), second);

  // Without the confirmation the path comes back as soon as the file is written.
  sim.sign(first, 1000);
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 0);
  EXPECT_EQ(prefix.readFile(path), first);

  // Nothing signed: 3. A file that cannot be written: 4, and no path.
  sim.sign("", 1000);
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 3);
  std::filesystem::remove(prefix.host(path));
  std::filesystem::create_directories(prefix.host(path) / "in-the-way");
  sim.sign(first, 1000);
  std::memset(fileName, 0, sizeof fileName);
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 0), 4);
  EXPECT_STREQ(fileName, "");
}

TEST_P(MxTest, ACancelDuringTheUploadLeavesTheLinkReadyForTheNextPrompt) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  sim.sign(SignatureBitmap(3000), 1000);
  sim.stallUploadAfter(20 + 200);  // the header and 200 bytes of the first data frame
  // Decline once the first data frame is half on its way: the receive filter is inside its
  // payload then. The short pause lets the port's reader take the bytes the pad wrote.
  QObject context;
  actWhen(
      &context,
      [&] {
        return shownStatusWindow() &&
               sim.link().device().bytes(sim::PtyDevice::Direction::ToHost).find("\x02S0211000") !=
                   std::string::npos;
      },
      [&] {
        QTimer::singleShot(100, &context, [] {
          if (shownStatusWindow()) shownStatusWindow()->btnDecline->click();
        });
      });
  char fileName[256] = {};
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign here", fileName, 1), 3);
  EXPECT_STREQ(fileName, "");
  EXPECT_EQ(sim.uploadBytesSent(), 220u);

  sim.pressYes();
  uint8_t yes = 0;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Still there?", &yes), 0);
  EXPECT_EQ(yes, 1);
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kAckWaitMs);  // no send was lost
}

TEST_P(MxTest, DisplayTextDrawsEveryRowWithItsColourRuns) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>ab<FONT COLOR=\"RED\">cd</FONT>ef"),
            0);
  const auto drawn = sim.drawnTexts();
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(model().screen.LinesPerScreen + 2));
  const auto fields = [](const std::string& d) {
    std::vector<std::string> f;
    std::size_t s = 0;
    for (std::size_t i = 0; i <= d.size(); ++i)
      if (i == d.size() || d[i] == '\x1C') {
        f.push_back(d.substr(s, i - s));
        s = i + 1;
      }
    return f;
  };
  const int chars = model().screen.CharsPerLine;
  EXPECT_EQ(fields(drawn[0])[0], std::to_string(8 * (chars - 5) / 2));
  EXPECT_EQ(fields(drawn[0])[7], "Hello");
  EXPECT_EQ(fields(drawn[1])[7], "ab");
  EXPECT_EQ(fields(drawn[2])[7], "cd");
  EXPECT_EQ(fields(drawn[2])[0], "16");
  EXPECT_EQ(fields(drawn[2])[8], "FFFFFF|FF0000|");
  EXPECT_EQ(fields(drawn[3])[8], "FFFFFF|FF0000|");
  EXPECT_EQ(fields(drawn.back())[7], std::string(static_cast<std::size_t>(chars), ' '));
  EXPECT_EQ(sim.shownForm(), model().FormBlank);
}

TEST_P(MxTest, FormsAndSlidesDownloadInChunksAndTheSlidesShowInTurn) {
  Configure(GetParam(), 2);
  const std::string folder = GetDataFolder() + "\\Keystrel\\" + name + "\\";
  std::string logo(901, '\0'), slide1(450, '\x03'), slide2;
  for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<char>(i % 256);
  prefix.writeFile(folder + "logo.jpg", logo);
  prefix.writeFile(folder + "Slide1.jpg", slide1);
  prefix.writeFile(folder + "Slide2.jpg", slide2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(GENERIC_LoadForms(0), 0);
  EXPECT_EQ(sim.files(), (std::map<std::string, std::string>{
                             {"logo.jpg", logo}, {"Slide1.jpg", slide1}, {"Slide2.jpg", slide2}}));
  EXPECT_EQ(sim.chunkHeads(), (std::vector<std::string>{"Y04500001", "Y04500002", "N00010003",
                                                        "N04500001", "N00000001"}));
  std::vector<std::string> announced;
  for (const std::string& c : commandsFrom(0))
    if (c.rfind("SFL", 0) == 0) announced.push_back(c);
  EXPECT_EQ(announced,
            (std::vector<std::string>{"SFL|logo.jpg|901|0450|1", "SFL|Slide1.jpg|450|0450|1",
                                      "SFL|Slide2.jpg|0|0450|1"}));

  ASSERT_EQ(ex::PINDevice_ShowLogo(0), 0);
  EXPECT_EQ(sim.shownImage(), "logo.jpg");
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(device().NextSlide(std::atomic<bool>{false}), 1);
    shown.push_back(sim.shownImage());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Slide1.jpg", "Slide2.jpg", "Slide1.jpg"}));

  // A file the pad does not accept, and one that is not there.
  sim.refuseNextTransfer();
  EXPECT_EQ(device().DownloadFile(folder.substr(0, folder.size() - 1), "logo.jpg"), 4);
  EXPECT_EQ(device().DownloadFile(folder.substr(0, folder.size() - 1), "missing.jpg"), 4);
  EXPECT_EQ(device().ShowDeviceImage("missing.jpg"), 4);
}

// --- The link's reliability through an Mx operation ---------------------------------------------

TEST_P(MxTest, AnUnpluggedPadEndsTheWaitAtOnceAndInitWorksWhenItIsBack) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  std::thread puller([&] {
    sim.link().waitUntil([&] { return sim.shownForm() == model().FormYesNo; },
                         std::chrono::seconds(10));
    sim.link().unplug();
  });
  uint8_t yes = 0;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Anyone?", &yes), kCommunicationError);
  EXPECT_LT(platform::tickCount() - start, 5000u);
  puller.join();
  EXPECT_EQ(shownStatusWindow(), nullptr);

  sim.link().plugIn();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  sim.pressYes();
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Back?", &yes), 0);
  EXPECT_EQ(yes, 1);
}

TEST_P(MxTest, GarbageAndDamagedFramesAreRefusedAndTheAnswerStillComes) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  std::thread customer([&] {
    sim.link().waitUntil([&] { return sim.shownForm() == model().FormYesNo; },
                         std::chrono::seconds(10));
    sim.link().sendRaw("noise\x01\x7F\x03x", 50);
    sim.link().sendFrame("XEVT211" + std::string(model().FormYesNo), 80,
                         {sim::FrameFault::Kind::CorruptLrc});
  });
  uint8_t yes = 1;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Sure?", &yes), 0);
  customer.join();
  EXPECT_EQ(yes, 0);  // the No event, once its intact copy came
  EXPECT_GE(sim.link().naksReceived(), 1);
}

TEST_P(MxTest, APadThatNeverAnswersFailsInitWithinItsLimits) {
  FastTicks fast(20);
  sim.link().setSilent(true);
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), kDeviceInitializationError);
  // Four sends of the reset, each waiting 3000 ms for its ACK; the bound leaves room for a
  // loaded machine but not for a wait without end.
  const uint32_t elapsed = platform::tickCount() - start;
  EXPECT_GE(elapsed, 4 * 3000u);
  EXPECT_LT(elapsed, 5 * 60000u);
  EXPECT_TRUE(
      sim.link().waitUntil([&] { return commands().size() >= 4; }, std::chrono::seconds(5)));
  EXPECT_EQ(commandsFrom(0), std::vector<std::string>(4, "72"));
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
}

// The idle show's call into a pad that has stopped answering: stopping the show interrupts the
// call, so the thread ends within the stop's bound instead of being left inside the sends.
TEST_P(MxTest, AStopDuringNextSlideOnASilentPadEndsTheShowWithinItsBound) {
  Configure(GetParam(), 2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  WriteSlideShowSettings(name, {.startDelay = 1, .pause = 1, .enabled = true});
  struct ShowScope {
    explicit ShowScope(int32_t type) : type(type) {
      RegisterSlideShow(IdleSlideShowEntries());
      RegisterSlideDevice(type, DeviceObjectSlideDevice());
      SetSlideShowWait([](int32_t, const std::atomic<bool>&) {});  // no start delay, no pause
    }
    ~ShowScope() {
      StopSlideShow(type, false);
      RegisterSlideDevice(type, {});
      SetSlideShowWait({});
      RegisterSlideShow({});
    }
    int32_t type;
  } scope(GetParam());

  sim.link().setSilent(true);
  const std::size_t before = commands().size();
  StartSlideShow(GetParam(), -1, -1);
  // The thread is inside NextSlide once the pad has seen its first unanswered send.
  ASSERT_TRUE(
      sim.link().waitUntil([&] { return commands().size() > before; }, std::chrono::seconds(10)));
  const auto start = std::chrono::steady_clock::now();
  StopSlideShow(GetParam(), false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSlideShowStopBound);
  // Ended, not left behind inside the call (a thread left behind keeps the show counted as
  // running, and the next start would get no thread).
  EXPECT_FALSE(IsSlideShowRunning());
  sim.link().setSilent(false);
}

// The image manager's Display on an Mx pad: the selected slide file goes to the pad as
// "Temp.jpg" and is shown there.
TEST_P(MxTest, TheImageManagerShowsTheSelectedSlideOnThePadAsTemp) {
  const std::string first = RealBitmap(Qt::red), second = RealBitmap(Qt::green);
  const std::string folder = SlideFolder(GetParam());
  prefix.writeFile(folder + "\\Slide1.jpg", first);
  prefix.writeFile(folder + "\\Slide2.jpg", second);
  Configure(GetParam(), 2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);  // as the set-up page does before it opens the manager

  TfrmSlideShow form(GetParam(), 0);
  form.show();
  QCoreApplication::sendPostedEvents(&form);
  ASSERT_EQ(form.lbImages->count(), 2);
  form.lbImages->setCurrentRow(1);
  form.btnDisplayClick();
  EXPECT_EQ(sim.files()["Temp.jpg"], second);
  EXPECT_EQ(sim.shownImage(), "Temp.jpg");
  EXPECT_EQ(prefix.readFile(folder + "\\Temp.jpg"), second);
  EXPECT_EQ(shownStatusWindow(), nullptr);

  // The manager did not open the pad, so it leaves it open when it closes.
  form.btnOKClick();
  EXPECT_TRUE(Library().DeviceInitialized);
}

}  // namespace
