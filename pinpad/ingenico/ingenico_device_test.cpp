// The Ingenico pad object against the simulated pad's services, through the OPOS-style controls.
#include "pinpad/ingenico/ingenico_device.h"

#include <fstream>
#include <sstream>

#include "components/opos/opos_test_fixture.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "testing/recording_ui.h"

namespace pinpad {
namespace {

// The callback adds one entry to each of the three vectors, so the same index in `events`,
// `tracks` and `pinKeys` means the same pad event. Nothing empties them during a test.
class IngenicoDevice : public opos_test::OposTest {
 protected:
  // A pad object of `model` whose events are recorded as "<form> <status>" lines.
  std::unique_ptr<TIngenico> make(int32_t model) {
    auto pad = std::make_unique<TIngenico>(model);
    // The callback holds the fixture's address, so the pad object must not outlive the test body.
    // The values are copied into strings because the record is reused, and its tracks and PIN data
    // are wiped when it is cleared.
    pad->SetResultsCallback(
        [this](void*, const TEventResults& r) {
          events.push_back(std::to_string(r.FormIndex) + " " + std::to_string(r.Status));
          tracks.push_back(std::string(r.Track1.view()) + "|" + std::string(r.Track2.view()));
          pinKeys.push_back(std::string(r.PINBlock.view()) + "|" + std::string(r.PINKey.view()));
        },
        nullptr);
    return pad;
  }
  // The sample form files in the model's form folder.
  void putForms(int32_t model, std::initializer_list<const char*> names) {
    // The folder comes from the model number alone, so files can be put there before a pad object
    // exists. They are read in binary so that the bytes arrive unchanged.
    const std::string folder = TIngenicoInfo(model).GetFormFolder();
    for (const char* name : names) {
      std::ifstream in(sim::SampleFormsFolder() / name, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      prefix.writeFile(folder + "\\" + name, bytes.str());
    }
  }
  // `n` counts from the start of the test, not from the last prompt: a second prompt waits for 2.
  // The events arrive only while this thread processes its messages, so the wait has to pump.
  bool waitForEvents(size_t n) {
    return pumpUntil([&] { return events.size() >= n; });
  }

  std::vector<std::string> events, tracks, pinKeys;
};

TEST_F(IngenicoDevice, WritesTheServiceSettingsOfEachModelWhenItOpens) {
  // `settings` is a function, not a value, so that each row writes its settings just before its
  // own pad opens. Model 8 appears twice, and its later row must not replace the earlier one too
  // soon.
  struct Case {
    int32_t model;
    std::function<void()> settings;
    std::string open;
  };
  // A port number such as "3" turns into \\.\COM3. Models 9 and 10 are given no address, so they
  // get an empty IPAddress and the number 65000 as IPPort. Model 8 on a serial port keeps its
  // IPPort as text, here empty. Model 10 is written as DeviceModel 6510. The last row ends before
  // DisplayMode, which is therefore not compared there.
  const Case cases[] = {
      {8, [] { WriteIngenico6780Settings("3", "TCP/IP", "10.0.0.5", "9100"); },
       "ConnectType=text:TCP/IP Port\tPort=text:\\\\.\\COM3\tIPAddress=text:10.0.0.5\t"
       "IPPort=text:9100\tDeviceModel=text:6780\tDisplayMode=text:14x40"},
      {9, [] { WriteIngenico6550Settings("2", "USB"); },
       "ConnectType=text:USB Device\tPort=text:\\\\.\\COM2\tIPAddress=text:\tIPPort=dword:65000\t"
       "DeviceModel=text:6550\tDisplayMode=text:10x30"},
      {10, [] { WriteIngenico3070Settings("4"); },
       "ConnectType=text:Serial Port\tPort=text:\\\\.\\COM4\tIPAddress=text:\t"
       "IPPort=dword:65000\tDeviceModel=text:6510\tDisplayMode=text:4x16"},
      {8, [] { WriteIngenico6780Settings("1", "Serial", "", ""); },
       "ConnectType=text:Serial Port\tPort=text:\\\\.\\COM1\tIPAddress=text:\tIPPort=text:\t"
       "DeviceModel=text:6780"},
  };
  for (const Case& c : cases) {
    c.settings();
    // Emptied for each row, so that the single open counted below belongs to this row's pad.
    pad.clearLog();
    auto device = make(c.model);
    ASSERT_TRUE(device->Init()) << c.model;
    const std::vector<std::string> open = pad.logOf("SignatureCapture.Open");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0].find("device=Ing6XXX\t" + c.open), std::string::npos) << open[0];
    EXPECT_EQ(pad.logOf("MSR.SetTracksToRead"),
              std::vector<std::string>{"MSR.SetTracksToRead\ttracks=3\t-> 0"});
  }
}

TEST_F(IngenicoDevice, GivesBackWhatAFailedInitOpenedSoTheNextOneWorks) {
  // The scripted answers are used in order: the first Init meets 112 at the PIN pad's claim, the
  // second meets 0 and can go on.
  pad.script({"PINPad.ClaimDevice\t112", "PINPad.ClaimDevice\t0"});
  auto device = make(8);
  EXPECT_FALSE(device->Init());
  EXPECT_FALSE(device->Opened());
  const std::string log = pad.logText();
  // The card reader was claimed and open, so it is both released and closed. The PIN pad was open
  // but its claim failed, so a close is all that is expected of it.
  EXPECT_NE(log.find("MSR.ReleaseDevice"), std::string::npos) << log;
  EXPECT_NE(log.find("MSR.CloseService"), std::string::npos) << log;
  EXPECT_NE(log.find("PINPad.CloseService"), std::string::npos) << log;
  EXPECT_TRUE(device->Init());
  EXPECT_TRUE(device->Opened());
  // Open again: only the settings and the tracks are written.
  pad.clearLog();
  EXPECT_TRUE(device->Init());
  EXPECT_TRUE(pad.logOf("MSR.Open").empty());
  EXPECT_EQ(pad.logOf("MSR.SetTracksToRead").size(), 1u);
}

// A pad object that can say what each of its controls answered to the last call it got.
class ControlsInView final : public TPLOPOSPINPad {
 public:
  // The base constructor takes no model, so the subclass sets it here, before any Init. The class
  // derives from TPLOPOSPINPad because TIngenico is final and `Controls()` is protected.
  ControlsInView() { InitOPOS(kIngenico6780); }
  std::string GetDeviceName() override { return "Ing6XXX"; }
  // The order is card reader, PIN pad, form control. A code stays -1 if the control writes none.
  // The control objects must exist; Close gives up the services but leaves the objects, so this
  // can be called after it.
  std::vector<int32_t> LastResults() const {
    std::vector<int32_t> codes(3, -1);
    Controls()->PL_OPOSMSR->get_ResultCode(&codes[0]);
    Controls()->PL_OPOSPINPad->get_ResultCode(&codes[1]);
    Controls()->PL_IVICMForm->get_ResultCode(&codes[2]);
    return codes;
  }
};

// The card reader and the PIN pad were opened when the PIN pad's claim failed: they are given
// back once, and a Close afterwards (as the window's close makes) calls no control that is not
// open, so each still reports the success of its own close.
TEST_F(IngenicoDevice, AFailedInitClosesWhatItOpenedOnceAndCloseLeavesTheRestAlone) {
  pad.script({"PINPad.ClaimDevice\t112"});
  ControlsInView device;
  EXPECT_FALSE(device.Init());
  // These counts are taken before Close is called, so they show what the failed Init did by
  // itself.
  EXPECT_EQ(pad.logOf("MSR.ReleaseDevice").size(), 1u);
  EXPECT_EQ(pad.logOf("MSR.CloseService").size(), 1u);
  EXPECT_EQ(pad.logOf("PINPad.CloseService").size(), 1u);
  // The controls are opened in the order card reader, PIN pad, form, so a failure at the PIN pad
  // leaves the form control unopened.
  EXPECT_TRUE(pad.logOf("SignatureCapture.Open").empty());
  EXPECT_TRUE(device.Close());
  // The form control's code is not compared: it was not opened, so it has no close of its own to
  // report.
  const std::vector<int32_t> last = device.LastResults();
  EXPECT_EQ(last[0], opos::OPOS_SUCCESS) << "the card reader heard nothing after its close";
  EXPECT_EQ(last[1], opos::OPOS_SUCCESS) << "the PIN pad heard nothing after its close";
}

TEST_F(IngenicoDevice, ReportsASwipeWithTheFormShown) {
  pad.storeSampleForm(4, "Swipe.icg");
  // One answer for each of the three prompts below, used in order: a good track 2, two empty
  // tracks, and a track 1 with "?", the end sentinel, in the middle of its data.
  pad.script(
      {"Customer.Form4\t0\ttrack1=\ttrack2=4111111111111111=2512101",
       "Customer.Form4\t0\ttrack1=\ttrack2=", "Customer.Form4\t0\ttrack1=B41?11\ttrack2=41=25"});
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  EXPECT_EQ(device->PromptCardSwipe(), kSuccess);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(events[0], "4 58");
  EXPECT_EQ(tracks[0], "|4111111111111111=2512101");
  // Empty tracks and tracks no card carries are errors; the reader is ready again.
  EXPECT_EQ(device->PromptCardSwipe(), kSuccess);
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(events[1], "4 9");
  EXPECT_EQ(device->PromptCardSwipe(), kSuccess);
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(events[2], "4 9");
  // Track 2 came with this swipe as well, but an error is reported with both tracks empty.
  EXPECT_EQ(tracks[2], "|");
}

TEST_F(IngenicoDevice, ReportsFormKeysButNotCodesFrom256On) {
  pad.storeSampleForm(5, "Sign.icg");
  pad.storeSampleForm(2, "YesNo.icg");
  pad.script({"Customer.Form5\t0\tkey=Clear", "Customer.Form2\t0\tkey=No"});
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  EXPECT_EQ(device->PromptSignature(""), kSuccess);
  // An event that should not come cannot be waited for, so the messages are pumped for a while to
  // give a wrong one the chance to arrive.
  pumpFor(100);
  EXPECT_TRUE(events.empty()) << "the pad's own key (300) makes no event";
  EXPECT_EQ(device->PromptYesNo("Is the amount right?"), kSuccess);
  ASSERT_TRUE(waitForEvents(1));
  // Form 2 was showing, and its No key answers 4. That is below 256, so it is passed on as the
  // status and kept as the last status.
  EXPECT_EQ(events[0], "2 4");
  EXPECT_EQ(device->LastStatus(), 4);
}

TEST_F(IngenicoDevice, EntersAPINAndKeepsTheLastSixteenCharactersAsKey) {
  // The first information has 20 characters: the leading FFFF is dropped and the last 16 are the
  // key. The second has only 5, fewer than 16, and is kept whole.
  pad.script({"Customer.PIN\t0\tpin=0123456789ABCDEF\tinfo=FFFF0123456789ABCDE0",
              "Customer.PIN\t0\tpin=AB\tinfo=SHORT"});
  auto device = make(9);
  ASSERT_TRUE(device->Init());
  EXPECT_EQ(device->PromptPIN("4111111111111111", "12.5"), kSuccess);
  EXPECT_EQ(device->CurrentForm(), kFormPIN);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(events[0], "11 58");
  EXPECT_EQ(pinKeys[0], "0123456789ABCDEF|0123456789ABCDE0");
  // The log shows the first six and last four digits of the account. The amount "12.5" reaches the
  // control with four decimals, as 12.5000.
  EXPECT_NE(pad.logText().find("PINPad.EnablePINEntry\taccount=411111******1111\tamount=12.5000"),
            std::string::npos);
  EXPECT_EQ(device->PromptPINEx("Title", "4111111111111111", "3"), kSuccess);
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(pinKeys[1], "AB|SHORT");
}

TEST_F(IngenicoDevice, PromptsOnlyWhatTheModelCanAndSaysWhenThePadRefuses) {
  auto i3070 = make(10);
  ASSERT_TRUE(i3070->Init());
  EXPECT_EQ(i3070->PromptSignature("Sign"), kFunctionNotSupported);
  EXPECT_EQ(i3070->PromptYesNo("?"), kFunctionNotSupported);
  EXPECT_EQ(i3070->PromptDebitOrCredit(), kFunctionNotSupported);
  // This model can prompt for a swipe, so the answer is a failure and not "not supported": the
  // prompt gets as far as showing form 4, which this test has not stored.
  EXPECT_EQ(i3070->PromptCardSwipe(), kFunctionFailed) << "no swipe form stored";
  EXPECT_FALSE(i3070->ShowLogo());
}

TEST_F(IngenicoDevice, LaysTextOutOnTheScreen) {
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  std::string markup = "Line 1";
  for (int i = 2; i <= 16; ++i) markup += "<BR>Line " + std::to_string(i);
  pad.clearLog();
  EXPECT_TRUE(device->DisplayText(markup));
  // The tab after the name keeps DisplayTextAt calls out of the match.
  const std::vector<std::string> shown = pad.logOf("SignatureCapture.DisplayText\t");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find("Line 2 "), std::string::npos);
  EXPECT_NE(shown[0].find("text=\"Line 3" + std::string(34, ' ') + "\\r\\nLine 4"),
            std::string::npos)
      << shown[0];
  EXPECT_NE(shown[0].find("Line 16" + std::string(33, ' ') + "\"\tattribute=0\ttypeface=1"),
            std::string::npos);
  // Background 11 and black, then the screen cleared, before the text.
  EXPECT_NE(pad.logText().find("DirectIO:10\tcommand=10\tdata=15"), std::string::npos)
      << pad.logText();

  pad.clearLog();
  device->DisplayText("<CUSTOMOPTION LINE=3>Approved<BR>not shown");
  EXPECT_TRUE(pad.logOf("SignatureCapture.DisplayText\t").empty());
  const std::vector<std::string> at = pad.logOf("SignatureCapture.DisplayTextAt");
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NE(at[0].find("line=2\tcolumn=0\ttext=\"Approved"), std::string::npos);
  // The tab keeps DirectIO:10, the background command, from matching.
  EXPECT_TRUE(pad.logOf("SignatureCapture.DirectIO:1\t").empty()) << "nothing cleared";
}

TEST_F(IngenicoDevice, GivesTheOtherModelsTextInColourOne) {
  // The same colour 4 is sent as 12 on model 8 but as 1 on models 9 and 10.
  for (auto [model, code] : {std::pair{8, 12}, {9, 1}, {10, 1}}) {
    auto device = make(model);
    ASSERT_TRUE(device->Init());
    // Emptied after Init, so the one colour command expected comes from the call below.
    pad.clearLog();
    device->SetTextForeColor(4);  // red
    EXPECT_EQ(pad.logOf("SignatureCapture.DirectIO:9"),
              std::vector<std::string>{"SignatureCapture.DirectIO:9\tcommand=9\tdata=" +
                                       std::to_string(code) + "\ttext=\"\"\t-> 0"});
    device->Close();
  }
}

TEST_F(IngenicoDevice, PutsTheTitleCentredOnTheSignatureForm) {
  pad.storeSampleForm(5, "Sign.icg");
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  EXPECT_EQ(device->PromptSignature("Please sign"), kSuccess);
  // The title has 11 characters on a 40-column line: (40 - 11) / 2 is 14 after rounding down, so
  // 14 spaces go in front. None are added behind it.
  EXPECT_EQ(pad.logOf("SignatureCapture.DisplayTextAt"),
            std::vector<std::string>{"SignatureCapture.DisplayTextAt\tline=6\tcolumn=0\ttext=\"" +
                                     std::string(14, ' ') +
                                     "Please sign\"\tattribute=0\ttypeface=1\t-> 0"});
  pad.clearLog();
  EXPECT_EQ(device->PromptSignature(""), kSuccess);
  EXPECT_TRUE(pad.logOf("SignatureCapture.DisplayTextAt").empty());
}

TEST_F(IngenicoDevice, LoadsAllFormsInOrder) {
  testing_support::RecordingUi ui;
  putForms(8, {"Logo.icg", "YesNo.icg", "DebOrCrd.icg", "Swipe.icg", "Sign.icg", "SlideSh1.icg",
               "SlideSh2.icg", "SlideSh3.icg", "SlideSh4.icg", "SlideSh5.icg"});
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  pad.clearLog();
  EXPECT_TRUE(device->LoadAllFormsToDevice());
  const std::vector<std::string> stored = pad.logOf("SignatureCapture.StoreFormOnDevice");
  ASSERT_EQ(stored.size(), 10u);
  // The tabs on both sides of the index keep 1 from matching 10.
  for (size_t i = 0; i < stored.size(); ++i)
    EXPECT_NE(stored[i].find("\tindex=" + std::to_string(i + 1) + "\t"), std::string::npos)
        << stored[i];
  EXPECT_EQ(pad.logOf("SignatureCapture.DirectIO:2").size(), 1u);
  EXPECT_EQ(pad.logOf("SignatureCapture.DisplayFormOnDevice").size(), 7u)
      << "the logo, the five slides, and the logo at the end";
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(device->ValidateFormsExistOnDevice());
}

TEST_F(IngenicoDevice, StopsLoadingAtAMissingFormAndSaysWhich) {
  testing_support::RecordingUi ui;
  // YesNo.icg, the second form to be stored, is absent. DebOrCrd.icg is there but comes later, so
  // it shows that loading stops at the first failure and does not skip ahead.
  putForms(8, {"Logo.icg", "DebOrCrd.icg"});
  auto device = make(8);
  ASSERT_TRUE(device->Init());
  pad.clearLog();
  EXPECT_FALSE(device->LoadAllFormsToDevice());
  EXPECT_EQ(pad.logOf("SignatureCapture.StoreFormOnDevice").size(), 1u) << "the logo only";
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "An error occurred while loading the form: \r\rFile not found: "
            "C:\\ProgramData\\Ostrander\\Paylane\\Keystrel\\Ingenico 6780\\YesNo.icg");
  EXPECT_EQ(ui.messages[0].title, "Keystrel");
}

TEST_F(IngenicoDevice, StoresOnlyTheLogoAndSwipeFormsOnA3070) {
  testing_support::RecordingUi ui;
  // Two files are enough for success here: forms the model does not support are passed over
  // without an error, and the stored ones keep their own indexes, 1 and 4.
  putForms(10, {"Logo.icg", "Swipe.icg"});
  auto device = make(10);
  ASSERT_TRUE(device->Init());
  pad.clearLog();
  EXPECT_TRUE(device->LoadAllFormsToDevice());
  const auto stored = pad.logOf("SignatureCapture.StoreFormOnDevice");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0].find("index=1\t"), std::string::npos);
  EXPECT_NE(stored[1].find("index=4\t"), std::string::npos);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace pinpad
