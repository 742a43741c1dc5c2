#include "pinpad/hhp/tt8810/tt8810_slides.h"
#include "pinpad/hhp/tt8810/tt8810_test_fixture.h"

#include <gtest/gtest.h>

#include <thread>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/library_class.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {
namespace {

TEST(Tt8810Slides, ShownThroughTheLibraryTheWindowHoldsAndOnItsThread) {
  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  sim::TT8810StandIn stand(prefix.root(), KEL_SIM_PADCOM8810, kInstalledFolder);
  sim::RegisterServerFolder(CLSID_PINPad, kInstalledFolder);
  stand.script({"object\t3"});
  const SlideDevice slides = TT8810SlideDevice();
  std::atomic<bool> stop{false};
  // Nobody holds the library: nothing is stored, nothing is loaded.
  EXPECT_FALSE(slides.IsStored(3, stop));
  slides.Show(3, stop);
  EXPECT_EQ(stand.logText(), "");
  // The slide functions only borrow the library, so held must live until the last of them has run.
  auto held = padcom::AcquirePadLibrary(0, CLSID_PINPad);
  ASSERT_TRUE(held->Loaded());
  std::thread show([&] {
    EXPECT_TRUE(slides.IsStored(3, stop));
    EXPECT_FALSE(slides.IsStored(4, stop));
    slides.Show(3, stop);
  });
  // Joined first, so the log is complete before it is counted.
  show.join();
  slides.ReturnToLogo();
  EXPECT_EQ(stand.calls("pad8800DisplayObject"),
            std::vector<std::string>{"pad8800DisplayObject\t3\t0,0\t-> 1"});
  EXPECT_EQ(stand.calls("pad8800PutLogo").size(), 1u);
  // The pad was called for from two threads, yet one thread entry is expected: the library's own.
  EXPECT_EQ(stand.calls("thread").size(), 1u);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace pinpad::tt8810
