// The Mx 8xx pads' operations end to end, on every model: initialisation, the prompts, text,
// forms and slides.
#include <gtest/gtest.h>

#include "pinpad/verifone/mx/mx_test_fixture.h"

namespace {

using namespace mx_test;

// Each TEST_P below runs five times, once per device type, and the generator names the runs Type13
// to Type17. GetParam() therefore decides both which device is configured and which model's forms
// are expected.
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
  // Every flag starts at 0 in f, so the ones at index 0 to 6 and at 8 must have been written by
  // the call, while a flag the call skipped would still pass as 0.
  const uint8_t expected[15] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(f, expected, sizeof f), 0);
  EXPECT_TRUE(commands().empty());  // the port was never opened

  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  // Counting from the very first command also shows that the capability query above added nothing:
  // the reset, the idle form and the command that shows it are all the pad got.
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

  // The flag is set by hand because DisplayText holds it only while it is sending. It must be
  // cleared again, or later resets and texts on this device would be refused.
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
  // The sixteen digits keep their length: twelve become X and the last four stay readable. The
  // full number is reachable only through the store, under the id returned in place of the track
  // data.
  EXPECT_STREQ(cc, "XXXXXXXXXXXX1111");
  EXPECT_STREQ(mm, "12");
  EXPECT_STREQ(yy, "25");
  EXPECT_STREQ(holder, "DOE/JOHN");
  auto stored = TheSensitiveCCStore().FindByID(trackData, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CardNumber.view(), "4111111111111111");
  // The first four commands are the prompt (reset, swipe form, show, card request). The last three
  // are the closing step, which puts the pad back on its idle form.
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
  // The joined data puts % before track one, but the separate track one output does not have it.
  // Track two carries its ; and ? in both outputs.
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
  // The strings still hold the first swipe's values when the second call starts, so an empty card
  // number proves that the device clears an output it cannot fill.
  EXPECT_EQ(out[4], "");
  EXPECT_TRUE(device().IgnoreErrorTracks);
  sim.cancelSwipe();
  EXPECT_EQ(
      GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
      3);
}

// A card-data frame that holds no track is no swipe: a failure, and no card id is handed out.
TEST_P(MxTest, ASwipeWithoutATrackFailsAndHandsOutNoId) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  // Three frames without a track: an empty body, a bare card number, and nothing but 0x1C
  // separators. The closing M is no hex digit, so it ends the last escape instead of being read
  // into it.
  const std::string frames[] = {"81.M", "81.4111111111111111M", "81.\x1C\x1C\x1CM"};
  for (const std::string& frame : frames) {
    sim.sendCardData(frame);
    char trackData[1000] = {}, t1[255] = {}, t2[255] = {}, t3[255] = {}, cc[50] = {}, mm[10] = {},
         yy[10] = {}, holder[255] = {};
    EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, trackData, t1, t2, t3, cc, mm, yy, holder), 4);
    EXPECT_STREQ(trackData, "");
    EXPECT_STREQ(cc, "");
    EXPECT_EQ(TheSensitiveCCStore().Count(), 0u) << frame;
    // The failure must pass through the closing step too, or the pad would stay on the swipe form.
    EXPECT_EQ(sim.shownForm(), model().FormIdle);
  }
}

TEST_P(MxTest, PinEntryGivesTheKeyAndTheBlock) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  const std::size_t start = commands().size();
  // After the eight-character head 73000000 come the 20 characters expected as the key, then the
  // 16 expected as the PIN block. The outputs are in the opposite order, block before key.
  sim.enterPin("73000000FFFF9876543210E000010123456789ABCDEF");
  char block[50] = {}, key[50] = {};
  ASSERT_EQ(ex::PINDevice_PromptPIN(0, "4111111111111111", "12.50", block, key), 0);
  EXPECT_STREQ(block, "0123456789ABCDEF");
  EXPECT_STREQ(key, "FFFF9876543210E00001");
  const std::string lines = GetParam() == 17 ? "Please enter your |PIN" : "Please enter |your PIN";
  // Index 1 skips the reset that opens the prompt. The card number goes into the command, but the
  // amount 12.50 appears nowhere in it.
  EXPECT_EQ(commandsFrom(start)[1], "Z62.4111111111111111|0412N" + lines + "| ");
  // Neither reply carries a PIN block, yet the results must differ: XE counts as the customer's
  // cancel (3), and the lone 1 as a failure (4).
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
  // The question is set between loading the form and showing it, so the customer never sees the
  // form without its text. The \r\n of the caller has become a single \n by then.
  EXPECT_EQ(commandsFrom(start),
            (std::vector<std::string>{"72", "XIFM|" + std::string(model().FormYesNo), "XCTT|3",
                                      "XATT|3|Pay now?\nReally?", "XSFM", "72", idle(), "XSFM"}));
  // yes still holds 1 from the first question, so reading 0 afterwards shows that the No answer is
  // written and not just left out.
  sim.pressNo();
  ASSERT_EQ(ex::PINDevice_PromptYesNo(0, "Again?", &yes), 0);
  EXPECT_EQ(yes, 0);
}

TEST_P(MxTest, DebitOrCreditByTheModelsEvents) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  // Both 0 (debit) and 1 (credit) are real answers, so the start value is neither of them.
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
  // The three answers are queued in the order PromptTipEx asks for them: whether to tip, the
  // amount, and whether the total is right. 12.50 plus 2.25 gives the 14.75 of the second
  // question.
  sim.pressYes();  // a tip, please
  sim.enterTip("  2.25");
  sim.pressYes();  // the total with the tip is right
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, "12.5", &tip), 0);
  EXPECT_EQ(tip, 225);
  std::vector<std::string> questions;
  // The prefix XATT|3| is seven characters long, so substr(7) leaves the bare question.
  for (const std::string& c : commandsFrom(start))
    if (c.rfind("XATT|3|", 0) == 0) questions.push_back(c.substr(7));
  EXPECT_EQ(questions,
            (std::vector<std::string>{"Your current total is $12.50.  Would you like to add a tip?",
                                      "Your total with tip is $14.75.  Is this correct?"}));
}

TEST_P(MxTest, DisplayTextDrawsEveryRowWithItsColourRuns) {
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>ab<FONT COLOR=\"RED\">cd</FONT>ef"),
            0);
  const auto drawn = sim.drawnTexts();
  // Each screen row is one drawn text, except the second: its colour changes split it into ab, cd
  // and ef, which adds two.
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(model().screen.LinesPerScreen + 2));
  const auto fields = [](const std::string& d) {
    std::vector<std::string> f;
    std::size_t s = 0;
    // The loop runs one step past the last character so that the final field is pushed as well.
    // Empty fields are kept, which keeps the indexes used below fixed.
    for (std::size_t i = 0; i <= d.size(); ++i)
      if (i == d.size() || d[i] == '\x1C') {
        f.push_back(d.substr(s, i - s));
        s = i + 1;
      }
    return f;
  };
  const int chars = model().screen.CharsPerLine;
  // A character is 8 units wide and half the free width goes to the left: with 32 characters a
  // line, 8 * 27 / 2 = 108. Multiplying before halving keeps the half character that an odd
  // remainder gives.
  EXPECT_EQ(fields(drawn[0])[0], std::to_string(8 * (chars - 5) / 2));
  EXPECT_EQ(fields(drawn[0])[7], "Hello");
  EXPECT_EQ(fields(drawn[1])[7], "ab");
  EXPECT_EQ(fields(drawn[2])[7], "cd");
  EXPECT_EQ(fields(drawn[2])[0], "16");
  EXPECT_EQ(fields(drawn[2])[8], "FFFFFF|FF0000|");
  EXPECT_EQ(fields(drawn[3])[8], "FFFFFF|FF0000|");
  // A row without text is drawn as a full line of spaces, not skipped.
  EXPECT_EQ(fields(drawn.back())[7], std::string(static_cast<std::size_t>(chars), ' '));
  EXPECT_EQ(sim.shownForm(), model().FormBlank);
}

TEST_P(MxTest, FormsAndSlidesDownloadInChunksAndTheSlidesShowInTurn) {
  Configure(GetParam(), 2);
  const std::string folder = GetDataFolder() + "\\Keystrel\\" + name + "\\";
  // The sizes cover the chunk limits: 901 is two full chunks of 450 and one byte, 450 is exactly
  // one, and the second slide is empty. The logo holds every byte value and the first slide only
  // 0x03, the ETX that ends a frame, so file data must not be taken for framing.
  std::string logo(901, '\0'), slide1(450, '\x03'), slide2;
  for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<char>(i % 256);
  prefix.writeFile(folder + "logo.jpg", logo);
  prefix.writeFile(folder + "Slide1.jpg", slide1);
  prefix.writeFile(folder + "Slide2.jpg", slide2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);
  ASSERT_EQ(GENERIC_LoadForms(0), 0);
  EXPECT_EQ(sim.files(), (std::map<std::string, std::string>{
                             {"logo.jpg", logo}, {"Slide1.jpg", slide1}, {"Slide2.jpg", slide2}}));
  // A head is Y while more chunks follow or N for the last, then four digits of length and four of
  // sequence, which restarts at 0001 for each file. The empty file still sends one chunk of length
  // 0.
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
  // Three calls on two slides show the wrap back to the first. NextSlide reports success as 1,
  // unlike the operations that return 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(device().NextSlide(std::atomic<bool>{false}), 1);
    shown.push_back(sim.shownImage());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Slide1.jpg", "Slide2.jpg", "Slide1.jpg"}));

  // A file the pad does not accept, and one that is not there.
  sim.refuseNextTransfer();
  // The substr drops the trailing backslash, since DownloadFile takes the folder without one.
  EXPECT_EQ(device().DownloadFile(folder.substr(0, folder.size() - 1), "logo.jpg"), 4);
  EXPECT_EQ(device().DownloadFile(folder.substr(0, folder.size() - 1), "missing.jpg"), 4);
  EXPECT_EQ(device().ShowDeviceImage("missing.jpg"), 4);
}

// --- The link's reliability through an Mx operation ---------------------------------------------

// The image manager's Display on an Mx pad: the selected slide file goes to the pad as
// "Temp.jpg" and is shown there.
TEST_P(MxTest, TheImageManagerShowsTheSelectedSlideOnThePadAsTemp) {
  // Two colours make the files differ, so sending the wrong slide would fail the comparisons
  // below.
  const std::string first = RealBitmap(Qt::red), second = RealBitmap(Qt::green);
  const std::string folder = SlideFolder(GetParam());
  prefix.writeFile(folder + "\\Slide1.jpg", first);
  prefix.writeFile(folder + "\\Slide2.jpg", second);
  Configure(GetParam(), 2);
  ASSERT_EQ(ex::PINDevice_Init(0), 0);  // as the set-up page does before it opens the manager

  TfrmSlideShow form(GetParam(), 0);
  form.show();
  // Delivers what show() posted to the form without running an event loop, so the list is checked
  // only after that work is done.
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
