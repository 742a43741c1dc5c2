/*
 * Checks the slide functions against a simulated script server, first with no interface, then with
 * one, then with a failing call.
 */
#include "pinpad/hhp/tt8500/tt8500_slides.h"

#include <gtest/gtest.h>

#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8500 {
namespace {

TEST(Tt8500Slides, ShownThroughTheScriptInterfaceWhenThereIsOne) {
  testing_support::TempPrefix prefix;
  sim::ScriptServerStandIn server(prefix.root(), KEL_SIM_SCRIPTIFACE);
  const SlideDevice slides = TT8500SlideDevice();
  std::atomic<bool> stop{false};
  EXPECT_FALSE(slides.IsStored(2, stop));
  slides.Show(2, stop);
  slides.ReturnToLogo();
  EXPECT_TRUE(server.calls("DisplayObject").empty());

  CurrentScriptInterface() = std::make_unique<THHPIScriptInterface>();
  // The mark alone makes slide 2 count as stored; no picture is loaded.
  CurrentScriptInterface()->MarkSlideShowObject(2);
  EXPECT_TRUE(slides.IsStored(2, stop));
  EXPECT_FALSE(slides.IsStored(3, stop));
  slides.Show(2, stop);
  slides.ReturnToLogo();
  // The slide is drawn at 0,0; returning to the logo draws object 100 at 1,1.
  EXPECT_EQ(
      server.calls("DisplayObject"),
      (std::vector<std::string>{"DisplayObject\t2\t0,0\t-> 1", "DisplayObject\t100\t1,1\t-> 1"}));
  // A server that fails does not stop the show.
  server.script({"DisplayObject\tfail"});
  EXPECT_NO_THROW(slides.Show(2, stop));
  // The interface is global and must not outlive this test's server.
  CurrentScriptInterface().reset();
}

}  // namespace
}  // namespace pinpad::tt8500
