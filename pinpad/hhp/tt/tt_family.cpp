#include "pinpad/hhp/tt/tt_family.h"

#include <QCoreApplication>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/hhp/status/hhp_kept_window.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_status_form.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/hhp/tt8500/tt8500_driver.h"
#include "pinpad/hhp/tt8500/tt8500_setup.h"
#include "pinpad/hhp/tt8500/tt8500_slides.h"
#include "pinpad/hhp/tt8810/tt8810_driver.h"
#include "pinpad/hhp/tt8810/tt8810_setup.h"
#include "pinpad/hhp/tt8810/tt8810_status_form.h"
#include "pinpad/hhp/tt8810/tt8810_slides.h"

namespace pinpad {
namespace {

// What the TT pads hold past a call goes when the library unloads (or, when the loader keeps it,
// when the process exits), whether or not the host closed the device: the pad library's object
// and the script interface are deleted and their threads end, so no thread runs this library's
// code after it is gone. This runs under the loader's lock, so the pad library itself stays
// loaded to the process's end. Nothing is said to the pads or the servers meanwhile: the script
// server's object is released on its own thread without a method call (one stuck in a call is
// left as it is, see ScriptInterfaceClient::LetGo). Called from the kept
// windows' release (armed with the first window and again once a script server's library is
// loaded, so it runs before the window system's and the server's statics go) and again, finding
// nothing, from the family's own static.
void ReleaseTTPads() {
  _ClosingApplication = 1;
  try {
    if (tt8810::frmHHP8810Status && tt8810::frmHHP8810Status->PadCom) {
      tt8810::frmHHP8810Status->PadCom->KeepLoadedAtUnload();
      tt8810::frmHHP8810Status->PadCom.reset();
    }
    if (auto& script = CurrentScriptInterface()) {
      script->ReleaseServer();  // nothing, while the server is stuck in its connect
      scriptiface::ScriptInterfaceClient::LetGo(script);
    }
    // The windows themselves only while the application object still exists.
    if (QCoreApplication::instance()) {
      hhp::FreeKeptWindow(tt8810::frmHHP8810Status);
      hhp::FreeKeptWindow(tt8500::frmHHP8500Status);
      hhp::FreeKeptWindow(tt8500::frmHHP8501Status);
    }
  } catch (...) {
  }
}

struct ReleaseAtUnload {
  ~ReleaseAtUnload() { ReleaseTTPads(); }
};

}  // namespace

void RegisterHHPTTFamily() {
  static ReleaseAtUnload release;
  hhp::SetKeptWindowsRelease(ReleaseTTPads);
  RegisterDriverEntries("HHP8810", tt8810::HHP8810DriverEntries());
  RegisterDriverEntries("HHP8500", tt8500::HHP8500DriverEntries());
  RegisterDriverEntries("HHP8501", tt8500::HHP8501DriverEntries());
  RegisterSlideDevice(kHHPTT8810, tt8810::TT8810SlideDevice());
  RegisterSlideDevice(kHHPTT8500, tt8500::TT8500SlideDevice());
  RegisterSlideDevice(kHHPTT8501, tt8500::TT8500SlideDevice());
  RegisterSetupPage(kHHPTT8810, tt8810::TT8810SetupPage());
  RegisterSetupPage(kHHPTT8500, tt8500::TT8500SetupPage(false));
  RegisterSetupPage(kHHPTT8501, tt8500::TT8500SetupPage(true));
  RegisterSlideImageDevice(kHHPTT8810, tt8810::TT8810SlideImages());
  RegisterSlideImageDevice(kHHPTT8500, tt8500::TT8500SlideImages(false));
  RegisterSlideImageDevice(kHHPTT8501, tt8500::TT8500SlideImages(true));
}

}  // namespace pinpad
