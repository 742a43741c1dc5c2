// The HHP 3100 through the library's exports against the PenWare pad simulator: opening and
// closing, the signature file, the PIN prompt and its checks, a pad that stops answering.
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/hhp3100/hhp_jobs.h"

#include <QImage>
#include <QLabel>
#include <filesystem>
#include <thread>

#include "components/report/picture.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/hhp/hhp3100/hhp_test_fixture.h"
#include "pinpad/penware/link/pw_link.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace hhp_test {
namespace {

using namespace pinpad;
using namespace pinpad::hhp;

class HHP3100Test : public PadFixture {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP3100", HHP3100DriverEntries());
    Plug(HHP3100Pad(), "WelchAllyn HHP 3100");
    WriteHHP3100Settings("3");
  }
  // Opens the pad and forgets what it heard so far.
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    Settle();
    pad().clearRecords();
  }
  int32_t Signature(const char* title, bool display, std::string* path = nullptr) {
    char file[256] = "";
    const int32_t r = ex::PINDevice_PromptSignature(0, title, file, display ? 1 : 0);
    if (path) *path = file;
    return r;
  }
};

TEST_F(HHP3100Test, InitFindsThePadOnItsPortAndSetsItUp) {
  EXPECT_EQ(ex::PINDevice_Init(0), 0);
  EXPECT_TRUE(Library().DeviceInitialized);
  // The prompt cancelled, the idle screen, then command 0x3620 with 1.
  const auto setting = With(0x3620);
  ASSERT_EQ(setting.size(), 1u);
  EXPECT_EQ(setting[0].payload, std::string("\x01", 1));
  EXPECT_TRUE(Received(0x6001));
  EXPECT_TRUE(Received(0x32F0));
}

TEST_F(HHP3100Test, InitWithoutAPadGivesSevenAndLeavesTheFlagClear) {
  WriteHHP3100Settings("5");  // nothing there
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(ex::PINDevice_Init(0), 7);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(HHP3100Test, SignatureBecomesAReadableBitmapInTheTemporaryFolder) {
  // A signature over most of the pad.
  pad().setSignature({Line(300, 2000, 3800, 1200, 20), Line(600, 3000, 3400, 3300, 20)});
  std::string path;
  ASSERT_EQ(Signature("Sign here", false, &path), 0);
  EXPECT_EQ(path, SignatureFilePath());
  ASSERT_TRUE(platform::fileExists(path));
  // The report programs open it; a whole-pad signature is large enough to read at 96 dpi.
  const report::Picture picture = report::Picture::load(path);
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.image().width(), 200);
  EXPECT_GE(picture.image().height(), 60);
  const auto capture = With(0x6070);
  ASSERT_EQ(capture.size(), 1u);
  EXPECT_NE(capture[0].payload.find("Sign here"), std::string::npos);
}

TEST_F(HHP3100Test, ASignatureThatCannotBeWrittenIsNotReported) {
  pad().setSignature({Line(300, 2000, 3800, 1200, 20), Line(600, 3000, 3400, 3300, 20)});
  // The signature file's name leads into a folder that is not there: the bitmap's write fails.
  const std::filesystem::path host = *platform::toHostPath(SignatureFilePath());
  std::filesystem::remove(host);
  std::filesystem::create_symlink(host.parent_path() / "gone" / "Signature.bmp", host);
  std::string path = "unset";
  EXPECT_NE(Signature("Sign here", false, &path), 0);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
}

TEST(SignatureResolution, TheScreensUnlessAWholePadComesOutTooSmall) {
  struct Case {
    int32_t width, height, resX, resY;
    SignatureResolution at;
  } cases[] = {
      {4096, 4096, 1024, 1365, {0, 0}},        // 384 x 288 at 96 dpi
      {320, 240, 512, 512, {512, 512}},        // 60 x 45: the pad's own resolution
      {2084, 640, 1000, 1000, {0, 0}},         // 200 x 61
      {2080, 4096, 1000, 1000, {1000, 1000}},  // 199 wide
      {4096, 600, 1000, 1000, {1000, 1000}},   // 57 high
      {4096, 4096, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const SignatureResolution r = SignatureRenderResolution(c.width, c.height, c.resX, c.resY);
    EXPECT_EQ(r.x, c.at.x) << c.width << " x " << c.height;
    EXPECT_EQ(r.y, c.at.y) << c.width << " x " << c.height;
  }
}

TEST_F(HHP3100Test, ASmallDensePadGivesItsSignatureAtThePadsResolution) {
  // A pad of 1024 x 1024 points on one square inch: 96 x 96 pixels for all of it at 96 dpi.
  pad().setSignature({});
  ASSERT_EQ(ex::PINDevice_Close(0), 0);
  Pad::Options small = HHP3100Pad();
  small.tabletWidth = small.tabletHeight = 1024;
  small.tabletActiveX = small.tabletActiveY = 100;
  Plug(small, "WelchAllyn HHP 3100");
  pad().setSignature({Line(100, 400, 900, 300, 20), Line(150, 700, 850, 650, 20)});
  std::string path;
  ASSERT_EQ(Signature("Sign here", false, &path), 0);
  const report::Picture picture = report::Picture::load(path);
  EXPECT_GE(picture.image().width(), 700) << "one pixel per pad point";
  EXPECT_GE(picture.image().height(), 300);
}

TEST_F(HHP3100Test, AnEmptySignatureIsNoFile) {
  pad().setSignature({});
  std::string path = "untouched";
  EXPECT_EQ(Signature("Sign here", false, &path), 3);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
}

TEST_F(HHP3100Test, ACaptureThatIsNoSignatureFailsWithFourAndWritesNoFile) {
  struct Case {
    const char* what;
    std::function<void(Pad&)> spoil;
  } cases[] = {
      {"the pad stops mid-reply",
       [](Pad& p) {
         p.setSignature({Line(300, 2000, 3800, 1200), Line(600, 3000, 3400, 3300),
                         Line(500, 1000, 900, 3000)});
         p.setBehaviour(Pad::Behaviour::StopsMidReply);
       }},
      {"noise", [](Pad& p) { p.setBehaviour(Pad::Behaviour::Garbage); }},
      {"a touch without a stroke",
       [](Pad& p) {
         p.setSignature({{{2000, 2000}}});
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ex::PINDevice_Close(0), 0);
    Plug(HHP3100Pad(), "WelchAllyn HHP 3100");
    Open();
    c.spoil(pad());
    std::string path = "untouched";
    EXPECT_EQ(Signature("Sign here", false, &path), 4) << c.what;
    EXPECT_EQ(path, "") << c.what;
    EXPECT_FALSE(platform::fileExists(SignatureFilePath())) << c.what;
  }
}

TEST_F(HHP3100Test, ThePinPromptEndsAtTheCustomersLimit) {
  Open();
  // The pad answers long after the customer's 2 s.
  pad().setPinReply("710FFFF9876543210E00001ABCDEF0123456789", 70000);
  char block[64] = "", key[64] = "";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_STREQ(block, "");
  EXPECT_STREQ(key, "");
}

TEST_F(HHP3100Test, APinReplyThatStallsMidwayIsNotWaitedFor) {
  Open();
  pad().setPinReply("");  // the test sends the reply itself, in two parts
  const std::string text = "710FFFF9876543210E00001ABCDEF0123456789";
  const std::string reply = std::string{static_cast<char>(text.size()), 0} + text;
  std::thread customer([&] {
    pad().waitUntil([&] { return !pad().commandsWith(0x6061).empty(); }, std::chrono::seconds(10));
    pad().device().send(reply.substr(0, 12));
    // A stall far beyond the gap allowed between the bytes of a reply under way.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    pad().device().send(reply.substr(12));
  });
  char block[64] = "", key[64] = "";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_STREQ(block, "");
  customer.join();
}

TEST_F(HHP3100Test, CloseAfterCloseIsHarmless) {
  Open();
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  EXPECT_EQ(HHP3100_Close(0), 0);
  EXPECT_EQ(HHP3100_Close(0), 0);
}

TEST_F(HHP3100Test, ACustomerWhoNeverSignsEndsAtTheLimit) {
  pad().setSignature({Line(300, 2000, 3800, 1200)}, 60000);  // would answer after a minute
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(Signature("Sign here", false), 3);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
}

TEST_F(HHP3100Test, TheOperatorAnswersTheCapturedSignature) {
  pad().setSignature({Line(300, 2000, 3800, 1200)});
  ClickWhenShown(&context, [](THHPStatusForm& w) { return w.btnAccept; });
  std::string path;
  EXPECT_EQ(Signature("Sign here", true, &path), 0);
  EXPECT_EQ(path, SignatureFilePath());

  // Retry captures again in the same window; Decline then gives 3 even after a good capture.
  int captures = 0;
  actWhen(
      &context, [&] { return ShownHHPWindow() && ShownHHPWindow()->btnRetry->isEnabled(); },
      [&] {
        ++captures;
        ShownHHPWindow()->btnRetry->click();
        // Declined once the pad has the new capture: the retry is posted, and a Decline that
        // came first would end the prompt before it.
        actWhen(
            &context,
            [&] {
              auto* w = ShownHHPWindow();
              return w && w->btnDecline->isVisible() && w->btnDecline->isEnabled() &&
                     pad().commandsWith(0x6070).size() >= 3;
            },
            [] { ShownHHPWindow()->btnDecline->click(); });
      });
  EXPECT_EQ(Signature("Sign here", true, &path), 3);
  EXPECT_EQ(path, "");
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(With(0x6070).size(), 3u);
}

TEST_F(HHP3100Test, DeclineDuringTheCaptureGivesUpAtOnce) {
  // The customer's limit far from what the test bounds: giving up at once is told from waiting
  // for the limit or for the pad, whatever the machine's load.
  SetLimits("WelchAllyn HHP 3100", 600, 1);
  // Before the pad has the capture command, and while it waits for the customer.
  for (bool padWaits : {false, true}) {
    pad().setSignature({Line(300, 2000, 3800, 1200)}, 60000);
    actWhen(
        &context,
        [&] {
          auto* w = ShownHHPWindow();
          return w && w->btnDecline->isVisible() &&
                 (!padWaits || !pad().commandsWith(0x6070).empty());
        },
        [] { ShownHHPWindow()->btnDecline->click(); });
    const uint32_t start = platform::tickCount();
    EXPECT_EQ(Signature("Sign here", true), 3) << padWaits;
    EXPECT_LT(Since(start), kShortWaitBoundMs) << padWaits;
    EXPECT_TRUE(Received(0x6001)) << "the pad's prompt cancelled";
    pad().clearRecords();
  }
}

TEST_F(HHP3100Test, PinEntrySplitsTheReply) {
  Open();
  pad().setPinReply("710FFFF9876543210E00001ABCDEF0123456789");
  char block[64] = "", key[64] = "";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 0);
  EXPECT_STREQ(block, "ABCDEF0123456789");
  EXPECT_STREQ(key, "FFFF9876543210E00001");
  const auto request = With(0x6061);
  ASSERT_EQ(request.size(), 1u);
  EXPECT_NE(request[0].payload.find("4111111111111111"), std::string::npos);
  EXPECT_EQ(request[0].payload.find("12.50"), std::string::npos) << "the amount stays on the PC";

  pad().setPinReply("710");  // no PIN given
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "12.50", block, key), 3);
  EXPECT_STREQ(block, "");
}

TEST_F(HHP3100Test, PinPromptRefusesItsArgumentsBeforeAnyByte) {
  Open();
  char block[64] = "", key[64] = "";
  struct Case {
    const char *card, *amount;
    int32_t result;
  } cases[] = {
      {"4111111111111111", "-1.00", 10}, {"1234", "-1.00", 10},  // the amount first
      {"4111111111111111", "ten", 10},   {"4111111111111112", "1.00", 9}, {"1234", "1.00", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "Enter PIN", c.card, c.amount, block, key), c.result)
        << c.card << " " << c.amount;
  }
  Settle();
  EXPECT_EQ(pad().received(), "") << "nothing reached the pad";
}

TEST_F(HHP3100Test, DisplayTextAndLogo) {
  Open();
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "<CENTER>Hello</CENTER>"), 0);
  const auto texts = With(0x3280);
  ASSERT_EQ(texts.size(), 1u);
  // x 140, y 4, 5 characters.
  EXPECT_EQ(texts[0].payload, std::string("\x8c\x00\x04\x00\x05\x00Hello", 11));
  pad().clearRecords();
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 0);
  // The idle screen, then the echo that tells the pad took it.
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{0x32F0, 0x1240}));
}

TEST_F(HHP3100Test, ResetCancelsAndEchoes) {
  Open();
  EXPECT_EQ(ex::PINDevice_Reset(0), 0);
  EXPECT_TRUE(Received(0x1240));
  EXPECT_EQ(With(0x3620).size(), 1u);
}

TEST_F(HHP3100Test, AnUnpluggedPadFailsWithinTheLimit) {
  Open();
  pad().unplug();
  struct Step {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
  } steps[] = {
      {"signature", [&] { return Signature("Sign", false); }, 3},
      {"swipe",
       [] {
         char d[1024] = "", t1[256] = "", t2[256] = "", t3[256] = "", cc[64] = "", mm[8] = "",
              yy[8] = "", nm[256] = "";
         return ex::PINDevice_PromptCardSwipe(0, d, t1, t2, t3, cc, mm, yy, nm);
       },
       3},
      {"yes/no",
       [] {
         uint8_t yes = 0;
         return ex::PINDevice_PromptYesNo(0, "Is it?", &yes);
       },
       3},
      {"debit or credit",
       [] {
         int32_t type = 0;
         return ex::PINDevice_PromptDebitOrCredit(0, &type);
       },
       3},
      {"reset", [] { return ex::PINDevice_Reset(0); }, 7},
      {"display", [] { return ex::PINDevice_DisplayText(0, "Hello"); }, 4},
      {"logo", [] { return ex::PINDevice_ShowLogo(0); }, 4},
  };
  for (const Step& s : steps) {
    const uint32_t start = platform::tickCount();
    EXPECT_EQ(s.call(), s.result) << s.name;
    EXPECT_LT(Since(start), kShortWaitBoundMs) << s.name;
  }
}

TEST_F(HHP3100Test, APadThatStopsAnsweringEndsEveryWaitAtItsLimit) {
  Open();
  pad().setBehaviour(Pad::Behaviour::Silent);
  struct Step {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
  } steps[] = {
      {"signature", [&] { return Signature("Sign", false); }, 3},
      {"yes/no",
       [] {
         uint8_t yes = 0;
         return ex::PINDevice_PromptYesNo(0, "Is it?", &yes);
       },
       3},
      {"reset", [] { return ex::PINDevice_Reset(0); }, 7},
      {"display", [] { return ex::PINDevice_DisplayText(0, "Hello"); }, 4},
      {"logo", [] { return ex::PINDevice_ShowLogo(0); }, 4},
      {"swipe",
       [] {
         char d[1024] = "", t1[256] = "", t2[256] = "", t3[256] = "", cc[64] = "", mm[8] = "",
              yy[8] = "", nm[256] = "";
         return ex::PINDevice_PromptCardSwipe(0, d, t1, t2, t3, cc, mm, yy, nm);
       },
       3},
  };
  // Each ends at the customer's 2 s or the echo's 1 s for each exchange that waits.
  for (const Step& s : steps) {
    const uint32_t start = platform::tickCount();
    EXPECT_EQ(s.call(), s.result) << s.name;
    EXPECT_LT(Since(start), kShortWaitBoundMs) << s.name;
  }
}

TEST_F(HHP3100Test, CloseClosesWhatItsInitOpenedWhateverIsConfigured) {
  Open();
  WriteConfiguredDeviceName("VeriFone Mx 850");
  EXPECT_EQ(HHP3100_Close(0), 0);
  EXPECT_TRUE(Received(0x1000)) << "the pad was closed";
  // Nothing of the HHP 3100 open now, another device configured: nothing to close.
  EXPECT_EQ(HHP3100_Close(0), 6);
}

TEST_F(HHP3100Test, ACloseWhileTheLibraryUnloadsSaysNothingToThePad) {
  Open();
  _ClosingApplication = 1;
  const int32_t result = HHP3100_Close(0);
  _ClosingApplication = 0;
  EXPECT_EQ(result, 0);
  Settle();
  EXPECT_EQ(pad().received(), "");
  EXPECT_FALSE(penware::PwPortIsOpen());
}

TEST_F(HHP3100Test, OpeningOnAPortForAnotherConfiguredDeviceLeavesTheFlagAlone) {
  WriteConfiguredDeviceName("VeriFone Mx 850");
  EXPECT_EQ(HHP3100_InitOnPort(0, 3), 0);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(HHP3100_Close(0), 0);
}

}  // namespace
}  // namespace hhp_test
