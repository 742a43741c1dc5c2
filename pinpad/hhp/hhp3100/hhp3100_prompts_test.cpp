// The HHP 3100's own screens through the exports: the card swipe, the yes/no question and the
// credit/debit choice, answered on the pad or on the PC, given up, or left to their limit.
#include <QLabel>

#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/hhp3100/hhp_test_fixture.h"

namespace hhp_test {
namespace {

using namespace pinpad;
using namespace pinpad::hhp;

// Tablet points inside the boxes of the 320 x 240 display on the 4096 x 4096 tablet.
constexpr Pad::Point kInYes{1000, 3000}, kInNo{2800, 3000}, kInCredit{1000, 2500},
    kInDebit{2800, 2500}, kOutside{2000, 500};

class HHP3100Prompts : public PadFixture {
 protected:
  void SetUp() override {
    RegisterDriverEntries("HHP3100", HHP3100DriverEntries());
    Plug(HHP3100Pad(), "WelchAllyn HHP 3100");
    WriteHHP3100Settings("3");
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    Settle();
    pad().clearRecords();
  }
  struct Swipe {
    int32_t result;
    std::string data, t1, t2, t3, cc, mm, yy, name;
  };
  Swipe SwipeExport() {
    char d[1024] = "", t1[256] = "", t2[256] = "", t3[256] = "", cc[64] = "", mm[8] = "",
         yy[8] = "", nm[256] = "";
    const int32_t r = ex::PINDevice_PromptCardSwipe(0, d, t1, t2, t3, cc, mm, yy, nm);
    return {r, d, t1, t2, t3, cc, mm, yy, nm};
  }
  // The customer swipes once the swipe screen looks at the reader.
  void SwipeWhenAsked(std::string t1, std::string t2, std::string t3) {
    actWhen(
        &context, [this] { return !pad().commandsWith(0xE040).empty(); },
        [this, t1, t2, t3] { pad().swipeCard(t1, t2, t3); });
  }
  int32_t YesNo(const char* question, uint8_t* answer) {
    *answer = 7;
    return ex::PINDevice_PromptYesNo(0, question, answer);
  }
};

TEST_F(HHP3100Prompts, ASwipeGivesTheParsedCard) {
  SwipeWhenAsked(kTrack1, kTrack2, "");
  const Swipe s = SwipeExport();
  ASSERT_EQ(s.result, 0);
  // The export hands out the masked number and the card's temporary id; expiry and name stay.
  EXPECT_EQ(s.cc, "XXXXXXXXXXXX1111");
  EXPECT_EQ(s.mm, "12");
  EXPECT_EQ(s.yy, "25");
  EXPECT_EQ(s.name, "DOE/JOHN");
  EXPECT_EQ(s.t1.rfind("PLSECURETEMPID_", 0), 0u);
  // The screen was taken down and the reader's prompt cancelled.
  EXPECT_TRUE(Received(0x3240));
  EXPECT_TRUE(Received(0x6001));
}

TEST_F(HHP3100Prompts, TheTrackDataIsMadeOfTheTracksThePadRead) {
  struct Case {
    std::string t1, t2, t3, data;
  } cases[] = {
      {kTrack1, kTrack2, "", kTrack1 + kTrack2},
      {"", kTrack2, "", kTrack2},
      {"", "", ";0123456789=?", ";0123456789=?"},
  };
  for (const Case& c : cases) {
    SwipeWhenAsked(c.t1, c.t2, c.t3);
    CardOutputs card;
    ASSERT_EQ(HHP3100_CardSwipe(0, "", card), 0) << c.data;
    EXPECT_EQ(card.TrackData, c.data);
    EXPECT_EQ(card.Track1, c.t1);
    EXPECT_EQ(card.Track2, c.t2);
    EXPECT_EQ(card.Track3, c.t3);
  }
}

TEST_F(HHP3100Prompts, ACardSwipedWhileTheTracksAreReadKeepsEveryTrack) {
  // Track 1 was found empty a moment before the card went through.
  for (uint8_t track : {2, 3}) {
    pad().swipeCardAtTrackQuery(track, kTrack1, kTrack2, "");
    CardOutputs card;
    ASSERT_EQ(HHP3100_CardSwipe(0, "", card), 0);
    EXPECT_EQ(card.Track1.view(), kTrack1) << "swiped at track " << int{track};
    EXPECT_EQ(card.TrackData.view(), kTrack1 + kTrack2);
    EXPECT_EQ(card.Name.view(), "DOE/JOHN");
  }
}

TEST_F(HHP3100Prompts, AOneByteTrackIsNoSwipe) {
  // A reader's stray start sentinels are no card: the swipe goes on to the customer's limit.
  SwipeWhenAsked("%", ";", "");
  const Swipe s = SwipeExport();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.data, "");
  EXPECT_EQ(s.cc, "");
}

TEST_F(HHP3100Prompts, CancelEndsTheSwipeAndEmptiesTheReader) {
  SetLimits("WelchAllyn HHP 3100", 600, 1);  // Cancel, not the limit, ends it
  ClickWhenShown(&context, [](THHPStatusForm& w) { return w.btnCancel; });
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(SwipeExport().result, 3);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
  EXPECT_TRUE(Received(0x6001));
  EXPECT_TRUE(Received(0x32F0));
}

TEST_F(HHP3100Prompts, NoSwipeEndsAtTheCustomersLimit) {
  const uint32_t start = platform::tickCount();
  const Swipe s = SwipeExport();
  EXPECT_EQ(s.result, 3);
  EXPECT_EQ(s.cc, "");
  EXPECT_GE(Since(start), 2000u);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
}

TEST_F(HHP3100Prompts, YesAndNoByATouchInsideTheBox) {
  struct Case {
    std::vector<Pad::Stroke> strokes;
    uint8_t answer;
  } cases[] = {
      {{{kInYes}}, 1},
      {{{kInNo}}, 0},
      {{{kOutside}, {kInNo}}, 0},          // a touch outside both boxes is ignored
      {{{kInYes, kInNo}}, 1},              // only the first point of a touch counts
      {{{kOutside, kInYes}, {kInNo}}, 0},  // nor does a stroke that slides into a box
  };
  for (const Case& c : cases) {
    pad().penStrokes(c.strokes);
    uint8_t answer = 7;
    EXPECT_EQ(YesNo("Is the amount right?", &answer), 0);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(HHP3100Prompts, TheQuestionIsOnThePadAndThePC) {
  QString shown;
  actWhen(
      &context, [] { return ShownHHPWindow() && ShownHHPWindow()->btnNo->isVisible(); },
      [&shown] {
        shown = ShownHHPWindow()->lblStatus->text();
        ShownHHPWindow()->btnNo->click();
      });
  uint8_t answer = 7;
  EXPECT_EQ(YesNo("Do you want cash back with this purchase today?", &answer), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(shown, "Do you want cash back with this purchase today?");
  std::vector<std::string> lines;
  for (const auto& c : With(0x3280)) lines.push_back(c.payload.substr(6));
  EXPECT_EQ(lines, (std::vector<std::string>{"Do you want cash back with", "this purchase today?",
                                             "YES", "NO"}));
}

TEST_F(HHP3100Prompts, AQuestionNobodyAnswersEndsAtTheLimit) {
  const uint32_t start = platform::tickCount();
  uint8_t answer = 7;
  EXPECT_EQ(YesNo("Anyone?", &answer), 3);
  EXPECT_EQ(answer, 0);
  EXPECT_GE(Since(start), 2000u);
  EXPECT_LT(Since(start), kShortWaitBoundMs);
  EXPECT_FALSE(pad().penOn());
}

TEST_F(HHP3100Prompts, CreditOrDebitByATouchOrThePC) {
  int32_t type = 7;
  pad().penStrokes({{kInCredit}});
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0);
  EXPECT_EQ(type, 1);
  pad().penStrokes({{kInDebit}});
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0);
  EXPECT_EQ(type, 0);
  ClickWhenShown(&context, [](THHPStatusForm& w) { return w.btnCredit; });
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, &type), 0);
  EXPECT_EQ(type, 1);
}

TEST_F(HHP3100Prompts, APadThatCutsOrGarblesItsRepliesNeverAnswersZero) {
  for (auto behaviour : {Pad::Behaviour::StopsMidReply, Pad::Behaviour::Garbage}) {
    const char* what = behaviour == Pad::Behaviour::Garbage ? "noise" : "cut";
    ASSERT_EQ(ex::PINDevice_Close(0), 0);
    Plug(HHP3100Pad(), "WelchAllyn HHP 3100");
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    Settle();
    pad().swipeCard(kTrack1, kTrack2, "");
    pad().setPinReply("710FFFF9876543210E00001ABCDEF0123456789");
    pad().setBehaviour(behaviour);
    const Swipe swipe = SwipeExport();
    EXPECT_NE(swipe.result, 0) << what;
    EXPECT_EQ(swipe.cc, "") << what;
    EXPECT_EQ(swipe.data, "") << what;
    char block[64] = "", key[64] = "";
    EXPECT_NE(ex::PINDevice_PromptPINEx(0, "Enter PIN", "4111111111111111", "1.00", block, key), 0)
        << what;
    EXPECT_STREQ(block, "") << what;
  }
}

}  // namespace
}  // namespace hhp_test
