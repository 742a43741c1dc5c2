#include "pinpad/hhp/tt8810/tt8810_screen_loops.h"
#include "pinpad/hhp/tt8810/tt8810_test_fixture.h"

#include <gtest/gtest.h>

#include "pinpad/core/base/library_class.h"
#include "platform/clock.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {
namespace {

class Tt8810ScreenLoops : public Tt8810PadFixture {
 protected:
  void SetUp() override {
    Tt8810PadFixture::SetUp();
    ASSERT_TRUE(ConnectJob(pad(), 1));
    loop_.window = 77;
    loop_.pump = [this] { ++pumps_; };
    // The check turns true once pumps_ has passed stopAfter_, so a value of 5 stops at the sixth
    // pump; a negative value switches it off.
    loop_.stopped = [this] { return stopAfter_ >= 0 && pumps_ > stopAfter_; };
  }

  ScreenLoop loop_;
  int pumps_ = 0;
  int stopAfter_ = -1;  // a PC button after that many pumps
};

TEST_F(Tt8810ScreenLoops, ASwipeIsReadOnceATrackOfMoreThanOneByteArrives) {
  stand_.script(
      {"swipe-polls\t3", "card\t%B4111111111111111^CARD/TEST^3012?\t;4111111111111111=3012?\t"});
  stand_.clearLog();
  auto tracks = ReadCardSwipe(pad(), loop_);
  ASSERT_TRUE(tracks);
  EXPECT_EQ(tracks->track1, "%B4111111111111111^CARD/TEST^3012?");
  EXPECT_EQ(tracks->track2, ";4111111111111111=3012?");
  EXPECT_EQ(tracks->track3, "");
  EXPECT_EQ(stand_.calls("pad8800SetArea"),
            std::vector<std::string>{"pad8800SetArea\t1500,3000,2500,3500\t-> 1"});
  EXPECT_EQ(stand_.calls("pad8800Record")[0], "pad8800Record\twindow=1\tmessage=1104\t0,0\t-> 1");
  const auto log = stand_.log();
  // The end of the log shows the clean-up order: the screen is cleared third from last and the
  // prompt reset is the final call.
  EXPECT_EQ(log[log.size() - 3], "pad8800Clear\t\t-> 1");
  EXPECT_EQ(log.back(), "pad8800PromptReset\t\t-> 1");
  // Three polls of the reader came to nothing before the card was read.
  EXPECT_EQ(stand_.calls("pad8800GetMagTrack").size(), 1u + 4 * 3);
}

TEST_F(Tt8810ScreenLoops, ATrackOfOneByteDoesNotCountAndTrackThreeAloneDoes) {
  stand_.script({"swipe-polls\t0", "card\t%\t\t+T3DATA?", "card\t;\t\t"});
  auto tracks = ReadCardSwipe(pad(), loop_);
  ASSERT_TRUE(tracks);
  EXPECT_EQ(tracks->track3, "+T3DATA?");
  // A card whose tracks are one byte each is never taken; the PC button ends the wait.
  stopAfter_ = pumps_ + 20;
  // pumps_ still holds the turns of the first swipe, so the stop count had to be set relative to
  // it.
  EXPECT_FALSE(ReadCardSwipe(pad(), loop_));
}

TEST_F(Tt8810ScreenLoops, ASwipeEndsAtThePCButtonAtItsLimitAndWhenThePadFallsSilent) {
  stopAfter_ = 5;
  EXPECT_FALSE(ReadCardSwipe(pad(), loop_));
  // With the stop check off again, the waits below have to end by the time limit or by the pad's
  // silence.
  stopAfter_ = -1;
  platform::setTickScaleForTest(2000);
  loop_.limitMs = 600000;
  EXPECT_FALSE(ReadCardSwipe(pad(), loop_));  // no card ever comes
  stand_.script({"silent", "card\t%B4111^X^30?\t\t"});
  EXPECT_FALSE(ReadCardSwipe(pad(), loop_));
}

TEST_F(Tt8810ScreenLoops, TheFirstTouchIsNeverAnAnswer) {
  // Tablet units: Yes spans 576..1280 x 1632..2232, No 1920..2624 (same rows).
  RunPadOps(pad(), YesNoScreen(std::vector<std::string>{"Ok?"}, 3));
  // 100,100 lies outside both boxes and 2000,2000 lies in No, so the answer has to come from the
  // last touch.
  stand_.script({"touches\t1000,2000 100,100 1000,2000,1 2000,2000"});
  stand_.clearLog();
  EXPECT_EQ(PollBoxes(pad(), loop_, kYesBox, kNoBox), 0);  // the first touch was in Yes
  // No starts at 190,165 and is 70 x 60, so its inner frames are one and two pixels in; a frame
  // for Yes would make the list longer and fail.
  EXPECT_EQ(stand_.calls("pad8800Frame"),
            (std::vector<std::string>{"pad8800Frame\t191,166,68,58\t-> 1",
                                      "pad8800Frame\t192,167,66,56\t-> 1"}));
  EXPECT_EQ(stand_.calls("pad8800SetArea"),
            std::vector<std::string>{"pad8800SetArea\t1,1,4000,4000\t-> 1"});
  EXPECT_FALSE(stand_.calls("pad8800Flush").empty());
  stand_.script({"touches\t1,1 800,1500"});  // Credit: 576..1280 x 1200..1800
  // 1,1 is spent as the first touch and 800,1500 falls in Credit, whose answer is 1.
  EXPECT_EQ(PollBoxes(pad(), loop_, kCreditBox, kDebitBox), 1);
}

TEST_F(Tt8810ScreenLoops, ABoxScreenEndsAtThePCButtonOrItsLimit) {
  stand_.script({"touches\t5,5 6,6"});  // touches outside both boxes
  stopAfter_ = 10;
  EXPECT_FALSE(PollBoxes(pad(), loop_, kYesBox, kNoBox));
  stopAfter_ = -1;
  platform::setTickScaleForTest(2000);
  EXPECT_FALSE(PollBoxes(pad(), loop_, kYesBox, kNoBox));
  StopBoxScreen(pad());
  FinishBoxScreen(pad(), loop_.pump);
  EXPECT_FALSE(stand_.calls("pad8800SoundEnable").empty());
}

}  // namespace
}  // namespace pinpad::tt8810
