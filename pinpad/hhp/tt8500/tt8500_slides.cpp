/*
 * Gives the idle slide show three functions that look up the current script interface at each
 * call, so one SlideDevice serves before a pad is connected, while it is open and after it is
 * closed.
 */
#include "pinpad/hhp/tt8500/tt8500_slides.h"

#include "pinpad/core/base/trace.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"

namespace pinpad::tt8500 {

SlideDevice TT8500SlideDevice() {
  return {
      .IsStored =
          [](int32_t n, const std::atomic<bool>&) {
            bool stored = false;
            return CurrentScriptInterface() &&
                   CurrentScriptInterface()->IsSlideShowObjectStored(n, stored);
          },
      .Show =
          [](int32_t n, const std::atomic<bool>&) {
            if (!CurrentScriptInterface()) return;
            // The failure is logged and swallowed here, so one slide that can't be drawn does not
            // end the show.
            try {
              CurrentScriptInterface()->DisplayObject(n, 0, 0);
            } catch (const std::exception& e) {
              WriteDebugLog(std::string("Slide not shown: ") + e.what());
            }
          },
      .ReturnToLogo =
          [] {
            if (!CurrentScriptInterface()) return;
            try {
              CurrentScriptInterface()->ShowLogoObject();
            } catch (const std::exception& e) {
              WriteDebugLog(std::string("Logo not shown: ") + e.what());
            }
          },
  };
}

}  // namespace pinpad::tt8500
