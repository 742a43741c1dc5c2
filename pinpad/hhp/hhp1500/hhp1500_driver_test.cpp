// The HHP 1500 through the library's exports against the PenWare pad simulator (model 1500): its
// yes/no screen inside its 160 x 65 display and on the wire, a touch inside its boxes, the
// signature file, the PC's card dialogs, and what the pad does not do.
#include "pinpad/hhp/hhp1500/hhp1500_driver.h"

#include <QPushButton>
#include <filesystem>

#include "components/report/picture.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/windows/card_dialogs.h"
#include "pinpad/hhp/hhp1500/hhp1500_screens.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/hhp/hhp3100/hhp_test_fixture.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace hhp_test {
namespace {

using namespace pinpad;
using namespace pinpad::hhp;

// Tablet points (1024 x 1024) inside the boxes of the 160 x 65 display. The customer touches a
// moment after the screen is up (the pad's pen-on commands have their echoes first).
constexpr Pad::Point kInYes{300, 800}, kInNo{700, 800}, kAboveNo{700, 200};

// Checks the screen as a list of drawing operations, before any pad is involved: a text is taken
// as 8 pixels per character and 12 high, so 20 characters fill the 160-pixel width.
TEST(HHP1500Screen, EverythingLiesWithinTheDisplay) {
  // Four question lines go in although the display has room for three; the count below shows that
  // the fourth is dropped.
  const PadScreen screen = YesNoScreen1500(
      {"Do you want cash", "back with this", "purchase today?", "and a fourth line"});
  int texts = 0;
  for (const PadOp& op : screen) {
    switch (op.kind) {
      case PadOp::Text:
        ++texts;
        EXPECT_GE(op.a, 0);
        EXPECT_LE(op.a + 8 * static_cast<int32_t>(op.text.size()), kDisplay1500Width) << op.text;
        EXPECT_LE(op.b + 12, kDisplay1500Height) << op.text;
        break;
      case PadOp::Rect:
      case PadOp::Fill:
        EXPECT_GE(op.a, 0);
        EXPECT_GE(op.b, 0);
        EXPECT_LE(op.a + op.c, kDisplay1500Width);
        EXPECT_LE(op.b + op.d, kDisplay1500Height);
        break;
      default: break;
    }
  }
  EXPECT_EQ(texts, 3 + 2) << "three lines of the question, then YES and NO";
  for (const AnswerBox& b : {kYesBox1500, kNoBox1500}) {
    // The boxes are laid out in display pixels but pen points arrive in tablet units, so a box
    // must still lie on the tablet after scaling.
    const PadBox t = MapBoxToTablet(b.box, 160, 65, 1024, 1024);
    EXPECT_GT(t.width(), 0);
    EXPECT_LE(t.bottom, 1024) << "a box the pen can reach";
  }
}

// Puts the driver table and a simulated pad in place for each test but leaves the pad unopened, so
// a test chooses whether to call Open() first.
class HHP1500Test : public PadFixture {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP1500", HHP1500DriverEntries());
    Plug(HHP1500Pad(), "WelchAllyn HHP 1500");
  }
  void Open() {
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    // Traffic from the initialisation has to finish before the records are cleared, or it would
    // show up among the commands a test examines.
    Settle();
    pad().clearRecords();
  }
  // The answer is preset to 7, which is neither yes nor no, so a 0 or 1 afterwards was written by
  // the call.
  int32_t YesNo(const char* question, uint8_t* answer) {
    *answer = 7;
    return ex::PINDevice_PromptYesNo(0, question, answer);
  }
};

TEST_F(HHP1500Test, TheYesNoScreenOnTheWire) {
  Open();
  // The touch is arranged before the question is asked, because the call returns only once it has
  // an outcome.
  pad().penStrokes({{kInYes}}, 100);
  uint8_t answer = 0;
  ASSERT_EQ(YesNo("Is it right?", &answer), 0);
  EXPECT_EQ(answer, 1);
  std::string screen;
  // Only what came before the echo is compared; byte commands are left out of the text.
  for (const auto& c : pad().commands()) {
    if (c.code == 0x1240) break;  // the echo after the answer
    if (c.byteCommand) continue;
    // The code is written low byte first, so 0x3240 appears as "40 32", followed by the payload.
    screen +=
        sim::toHex(std::string{static_cast<char>(c.code & 0xFF), static_cast<char>(c.code >> 8)}) +
        " " + sim::toHex(c.payload) + "\n";
  }
  // Clear, the question centred at the top, the YES and NO boxes with their 2-pixel shadows and
  // labels (the 1500 keeps its one font).
  EXPECT_EQ(screen,
            "40 32 \n"
            "80 32 20 00 00 00 0C 00 49 73 20 69 74 20 72 69 67 68 74 3F\n"
            "50 32 14 00 26 00 32 00 18 00\n"
            "51 32 16 00 3E 00 32 00 02 00\n"
            "51 32 46 00 28 00 02 00 18 00\n"
            "80 32 21 00 2D 00 03 00 59 45 53\n"
            "50 32 5A 00 26 00 32 00 18 00\n"
            "51 32 5C 00 3E 00 32 00 02 00\n"
            "51 32 8C 00 28 00 02 00 18 00\n"
            "80 32 6B 00 2D 00 02 00 4E 4F\n"
            // The YES box marked as hit.
            "50 32 15 00 27 00 30 00 16 00\n"
            "50 32 16 00 28 00 2E 00 14 00\n")
      << "no command 0x3034 before pen input";
}

TEST_F(HHP1500Test, EveryPenDownPointCounts) {
  Open();
  // Both points belong to one stroke. On a linear scale (700, 200) is about pixel (109, 13), above
  // the box, and (700, 800) about (109, 51), inside it, so looking at the first point alone would
  // miss the answer.
  pad().penStrokes({{kAboveNo, kInNo}}, 100);  // the pen slides from above into NO
  uint8_t answer = 7;
  EXPECT_EQ(YesNo("Is it right?", &answer), 0);
  EXPECT_EQ(answer, 0);
  // The second question gets no pen stroke: the click on the status window's YES button answers
  // it, and is arranged before the call that waits for it.
  ClickWhenShown(&context, [](THHPStatusForm& w) { return w.btnYes; });
  EXPECT_EQ(YesNo("And now?", &answer), 0);
  EXPECT_EQ(answer, 1);
}

// Open() is not called, so the signature request has to succeed on a pad nobody has initialised.
// The question afterwards gets neither touch nor click and must end by itself with 3.
TEST_F(HHP1500Test, SignatureFileAndTheLimits) {
  pad().setSignature({Line(100, 300, 900, 500), Line(150, 700, 850, 650)});
  char file[256] = "";
  ASSERT_EQ(ex::PINDevice_PromptSignature(0, "Sign", file, 0), 0);
  EXPECT_EQ(std::string(file), SignatureFilePath());
  const report::Picture picture = report::Picture::load(file);
  // Lower bounds only: the picture must be of a usable size, whatever its exact dimensions.
  EXPECT_GE(picture.image().width(), 200);
  EXPECT_GE(picture.image().height(), 60);

  uint8_t answer = 7;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(YesNo("Anyone?", &answer), 3);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
}

TEST_F(HHP1500Test, ASignatureCutShortFailsWithFourAndWritesNoFile) {
  Open();
  pad().setSignature({Line(100, 300, 900, 500), Line(150, 700, 850, 650)});
  pad().setBehaviour(Pad::Behaviour::StopsMidReply);
  // Preset so that the empty string expected below proves the call cleared the name.
  char file[256] = "untouched";
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign", file, 0), 4);
  EXPECT_STREQ(file, "");
  // Strokes that arrived before the pad stopped must not be saved as if they were the whole
  // signature.
  EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
}

TEST_F(HHP1500Test, ASignatureThatCannotBeWrittenIsNotReported) {
  pad().setSignature({Line(100, 300, 900, 500), Line(150, 700, 850, 650)});
  // The signature file's name leads into a folder that is not there: the bitmap's write fails.
  const std::filesystem::path host = *platform::toHostPath(SignatureFilePath());
  // Creating the link fails if something already has that name, so any earlier file goes first;
  // removing a file that is not there is no error.
  std::filesystem::remove(host);
  // The link's target lies in a folder that does not exist, so opening the path for writing cannot
  // create the file.
  std::filesystem::create_symlink(host.parent_path() / "gone" / "Signature.bmp", host);
  char file[256] = "untouched";
  // Any failure code will do here; what matters is that no file name is reported for a picture
  // that was not saved.
  EXPECT_NE(ex::PINDevice_PromptSignature(0, "Sign", file, 0), 0);
  EXPECT_STREQ(file, "");
  EXPECT_FALSE(platform::fileExists(SignatureFilePath()));
}

TEST_F(HHP1500Test, CardSwipeAndCardTypeAreThePCsDialogs) {
  Open();
  // The dialog blocks the export call, so the click has to be set up beforehand and runs once the
  // dialog is visible.
  actWhen(
      &context, [] { return frmCreditCardSwipe && frmCreditCardSwipe->isVisible(); },
      [] { frmCreditCardSwipe->btnCancel->click(); });
  // Each buffer starts as "x", so the empty strings below show that a cancelled swipe clears every
  // output.
  char d[1024] = "x", t1[256] = "x", t2[256] = "x", t3[256] = "x", cc[64] = "x", mm[8] = "x",
       yy[8] = "x", nm[256] = "x";
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, d, t1, t2, t3, cc, mm, yy, nm), 3);
  for (const char* out : {d, t1, t2, t3, cc, mm, yy, nm}) EXPECT_STREQ(out, "");

  actWhen(
      &context, [] { return frmCardType && frmCardType->isVisible(); },
      [] { frmCardType->btnCredit->click(); });
  int32_t type = 7;
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0);
  EXPECT_EQ(type, 1);
  Settle();
  // Open() emptied the records, so anything received here would have come from the two dialogs;
  // settling first lets late traffic arrive.
  EXPECT_EQ(pad().received(), "") << "neither reached the pad";
}

// The driver table assigns none of these functions, and the exports are expected to answer 1 for
// them.
TEST_F(HHP1500Test, PinDisplayAndLogoAreNotSupported) {
  char block[64] = "", key[64] = "";
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, "PIN", "4111111111111111", "1.00", block, key), 1);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "Hello"), 1);
  EXPECT_EQ(ex::PINDevice_ShowLogo(0), 1);
}

TEST_F(HHP1500Test, ResetLeavesTheDisplayAndCloseAfterCloseIsHarmless) {
  Open();
  EXPECT_EQ(ex::PINDevice_Reset(0), 0);
  // 0x3240 is the command that starts the yes/no screen, so its absence shows that a reset does
  // not clear the display.
  EXPECT_FALSE(Received(0x3240));
  EXPECT_TRUE(Received(0x1240));
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
  // Called directly, past the export, on a pad already closed; the driver must accept this and
  // return 0.
  EXPECT_EQ(HHP1500_Close(0), 0);
  EXPECT_EQ(ex::PINDevice_Close(0), 0);
}

TEST_F(HHP1500Test, AnUnpluggedPadFailsWithinTheLimit) {
  Open();
  pad().unplug();
  uint8_t answer = 7;
  // The clock is restarted for each call, so the signature gets its own time limit rather than
  // what the question left over.
  uint32_t start = platform::tickCount();
  EXPECT_EQ(YesNo("Still there?", &answer), 3);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
  char file[256] = "";
  start = platform::tickCount();
  // Result 3, unlike the 4 expected for a signature that stops halfway: here the pad is gone
  // before the request begins.
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, "Sign", file, 0), 3);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
}

}  // namespace
}  // namespace hhp_test
