/*
 * Builds the set-up page and the slide-image functions of the two pads, the tt8501 flag choosing
 * texts, file types and device number. The page's test, logo and script buttons run through
 * WithConnection, which connects on the values the page shows at that moment, runs one action and
 * closes. The slide-image functions work on the current script interface instead: Open connects to
 * the configured pad if there is none, and the connection is then left open. Loading, deleting and
 * displaying go through ServerCall, which turns a missing interface or a platform::Error into
 * false.
 */
#include "pinpad/hhp/tt8500/tt8500_setup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <optional>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/hhp/status/hhp_setup_kit.h"
#include "pinpad/hhp/tt8500/hhp_script_interface.h"
#include "pinpad/hhp/tt8500/tt8500_driver.h"
#include "pinpad/hhp/tt8500/tt8500_script.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace pinpad::tt8500 {
namespace {

// Whether the script server for USB connections is registered (its class key can be opened).
// Without it every USB connection fails at its connect.
bool IsUsbScriptServerRegistered() {
  // The key is opened for reading alone, since full access under HKEY_CLASSES_ROOT needs rights an
  // ordinary user may lack. OpenKey(false) does not create a missing key, so asking leaves the
  // registry as it was.
  TRMRegistry reg;
  reg.RootKey = hkey_CLASSES_ROOT;
  reg.AccessMask.key_ALL_ACCESS = false;
  reg.AccessMask.key_READ = true;
  reg.SubKey = "ScriptIfaceUSB.ScriptInterfaceUSB";
  const bool registered = reg.OpenKey(false);
  reg.CloseKey();
  return registered;
}

// A script-server call of the manager: false when there is no interface or the call fails.
template <class Fn>
bool ServerCall(Fn fn) {
  // The interface is looked up at each call, because it goes away when the pad is closed.
  if (!CurrentScriptPad()) return false;
  try {
    return fn(*CurrentScriptPad());
  } catch (const platform::Error& e) {
    // The server's text goes to the debug log only; the caller decides what the user sees.
    // Exceptions of other types pass through.
    WriteDebugLog(std::string("Script server: ") + e.what());
    return false;
  }
}

// Connects on the page's values for a set-up action; the slide show is stopped first.
bool ConnectForSetup(TfrmPinPadSetup& dialog, const SetupPageWidgets& page, const char* failure) {
  Hourglass wait;
  QCoreApplication::processEvents();
  StopSlideShow(dialog.ConfiguredType(), true);
  // Type and port are read from the widgets, not from the settings, so a choice that is not yet
  // saved can be tried out.
  const std::string comType = page.comType ? page.comType->currentText().toStdString() : "";
  // The TT8500's function serves the TT8501's page too: connecting on a given port is a message of
  // the TT8500's status window only.
  if (HHP8500_InitOnPort(dialog.Window(), comType, hhp::PagePort(page)) == kSuccess) return true;
  SetupBox(failure);
  return false;
}

// Connects, runs `action` on the connection, and closes in every case.
template <class Fn>
void WithConnection(TfrmPinPadSetup& dialog, const SetupPageWidgets& page, const char* failure,
                    Fn action) {
  // Made before the connect, so the destructor also runs after a failed connect or when the action
  // throws. It must be the TT8500's close for both pages, matching the function that connected.
  struct Close {
    HWND window;
    ~Close() { HHP8500_Close(window); }
  } close{dialog.Window()};
  if (ConnectForSetup(dialog, page, failure)) action();
}

// Both result messages are shown inside the action, before WithConnection closes the pad. The
// answer in `yes` is read only after kSuccess; a failed call shows no answer.
void Test(TfrmPinPadSetup& dialog, const SetupPageWidgets& page, bool tt8501) {
  WithConnection(dialog, page, "Unable to initialize and connect to device", [&] {
    bool yes = false;
    const int32_t result =
        HHP8500_TestYesNo(dialog.Window(),
                          tt8501 ? "Honeywell 8501 Test.  Please select Yes or No"
                                 : "HHP 8500 Test.  Please select Yes or No",
                          &yes);
    if (result != kSuccess)
      SetupBox("The test was unsuccessful");
    else
      SetupBox(std::string("The test was successful. \n\nSelected :  ") + (yes ? "Yes" : "No"));
  });
}

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold for letters outside ASCII.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The picture rule of the logo: a 320 x 240 bitmap (TT8500; a signed bitmap passes unexamined),
// a signed bitmap (TT8501).
bool LogoAccepted(const std::string& file, bool tt8501) {
  const std::string name = Upper(file);
  if (tt8501) {
    if (!EndsWithText(name, "SBMP")) {
      SetupBox("Invalid image type.  A .sbmp file is required.");
      return false;
    }
    return true;
  }
  if (!EndsWithText(name, "BMP") && !EndsWithText(name, "SBMP")) {
    SetupBox("Invalid image type.  A bitmap image is required.");
    return false;
  }
  // Only a name ending in ".BMP" is measured. LOGO.BMP is; LOGO.SBMP also ends in "BMP" but has an
  // S where the dot would be, so it is accepted without a look at its size.
  if (EndsWithText(name, ".BMP")) {
    const auto host = platform::toHostPath(file);
    // The reader is asked for the size without decoding the picture. A path with no host
    // equivalent, or a file it can't read, gives an invalid size of -1 x -1 and so is refused with
    // the size message.
    const QSize size =
        QImageReader(host ? QString::fromStdString(host->string()) : QString()).size();
    if (size.width() != 320 || size.height() != 240) {
      SetupBox("Invalid image size.  A bitmap with 320x240 dimensions is required.");
      return false;
    }
  }
  return true;
}

void LoadLogo(TfrmPinPadSetup& dialog, const SetupPageWidgets& page, bool tt8501) {
  dialog.PictureDialog() =
      tt8501 ? TfrmPinPadSetup::PictureDialogState{"Signed Bitmaps|*.sbmp", "logo.sbmp"}
             : TfrmPinPadSetup::PictureDialogState{"Bitmaps|*.bmp", "logo.bmp"};
  const std::optional<std::string> file = dialog.RunOpenPictureDialog();
  // A cancelled dialog ends silently and a refused file has already had its message; in both cases
  // no connection is attempted.
  if (!file || !LogoAccepted(*file, tt8501)) return;
  WithConnection(dialog, page,
                 "Unable to initialize and connect to device with current saved settings", [&] {
                   if (ServerCall([&](THHPIScriptInterface& pad) {
                         return pad.LoadMemBitmap(kLogoObject, 1, *file);
                       }))
                     SetupBox("Logo loaded successfully");
                   else
                     SetupBox("An error was encountered while loading the logo");
                 });
}

void LoadScript(TfrmPinPadSetup& dialog, const SetupPageWidgets& page, bool tt8501) {
  platform::OpenRequest request;
  request.title = "Load Script File";
  request.defaultExtension = "bin";
  request.filter = tt8501 ? "Signed Script Files|*.sbin" : "Script Files|*.bin";
  request.fileName = tt8501 ? "PL_8501.sbin" : "PL_8500.bin";
  const std::optional<std::string> file = platform::ui().openFile(request);
  if (!file) return;
  WithConnection(dialog, page, "Unable to initialize and connect to device", [&] {
    if (ServerCall([&](THHPIScriptInterface& pad) { return pad.LoadScript(*file, "AUTORUN"); }))
      SetupBox("Script loaded successfully");
    else
      SetupBox("Error loading script");
  });
}

}  // namespace

// The functions stored in the page run after this one has returned, so they hold tt8501 by value.
SetupPage TT8500SetupPage(bool tt8501) {
  SetupPage p;
  p.caption = tt8501 ? "HHP TT8501" : "HHP TT8500";
  p.objectName = tt8501 ? "tab8501" : "tab8500";
  p.comTypes = {"Serial", "USB"};
  p.firstPortWhenMissing = true;
  p.ComTypeChanged = [](SetupPageWidgets& w) {
    // Anything but "USB" counts as serial, an empty text included, so the port stays usable unless
    // USB is really chosen.
    const bool serial = w.comType->currentText() != "USB";
    if (w.port) w.port->setEnabled(serial);
    if (w.portLabel) w.portLabel->setEnabled(serial);
  };
  p.Build = [tt8501](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
    // Both pads connect over USB through the same server: without it "USB" is not offered, and
    // a stored USB connection shows (and is saved as) the first type left.
    if (page.comType && !IsUsbScriptServerRegistered()) {
      const int usb = page.comType->findText("USB");
      if (usb >= 0) page.comType->removeItem(usb);
    }
    // The buttons keep this pointer and read the widgets when pressed. The page must therefore
    // stay at the same address for as long as its buttons can be pressed.
    SetupPageWidgets* w = &page;
    dialog.AddButton(page, "&Load Default Logo...",
                     [&dialog, w, tt8501] { LoadLogo(dialog, *w, tt8501); });
    dialog.AddButton(page, "&Edit Logo Template...",
                     [&dialog] { hhp::EditLogoTemplate(dialog, true); });
    dialog.AddButton(page, "&Test...", [&dialog, w, tt8501] { Test(dialog, *w, tt8501); });
    // This button makes no connection on the page's values; the manager is opened for the model's
    // device number.
    dialog.AddButton(page, "Slide Show...", [&dialog, tt8501] {
      dialog.OpenSlideShowManager(tt8501 ? kHHPTT8501 : kHHPTT8500, -1);
    });
    dialog.AddButton(page, "Load Script to Device...",
                     [&dialog, w, tt8501] { LoadScript(dialog, *w, tt8501); });
  };
  return p;
}

SlideImageDevice TT8500SlideImages(bool tt8501) {
  SlideImageDevice d;
  d.storage = SlideStorage::PadImages;
  d.scriptServer = true;
  d.picture = {.width = 320, .height = 240, .format = "bmp", .signedBitmapsUnexamined = true};
  d.fileFilter = tt8501 ? "Signed Bitmaps|*.sbmp" : "Bitmaps|*.bmp";
  // The configured pad, connected as every operation connects it; it stays open.
  d.Open = [tt8501](platform::HWND window, int32_t) -> int32_t {
    // An interface that already exists is used as it is, without asking which model opened it.
    if (CurrentScriptPad()) return kSuccess;
    return tt8501 ? HHP8501_Init(window) : HHP8500_Init(window);
  };
  // Deliberately empty: the manager's close must not end a connection that other operations share.
  d.Close = [] {};
  d.ImageStored = [](int32_t n) {
    bool stored = false;
    return CurrentScriptPad() && CurrentScriptPad()->IsSlideShowObjectStored(n, stored);
  };
  // No figure for free memory is given; the manager shows "N/A" for the empty value.
  d.FreeMemoryKB = [] { return std::optional<int32_t>(); };
  d.StoreImage = [](int32_t n, const std::string& file) {
    return ServerCall([&](THHPIScriptInterface& pad) {
      // The mark follows a successful load only. Marking first would leave a number listed as a
      // slide with no picture behind it when the load fails.
      if (!pad.LoadMemBitmap(n, 1, file)) return false;
      pad.MarkSlideShowObject(n);
      return true;
    });
  };
  d.DeleteImage = [](int32_t n) {
    return ServerCall([&](THHPIScriptInterface& pad) { return pad.DeleteSlideShowObject(n); });
  };
  d.DisplayImage = [](int32_t n) {
    ServerCall([&](THHPIScriptInterface& pad) {
      // The device script is sent to its start label before the picture is drawn at 0,0. The
      // result is dropped, so a failure here only reaches the log.
      pad.GotoLabel(std::string(kLabelStart));
      return pad.DisplayObject(n, 0, 0);
    });
  };
  d.ShowLogo = [] { ServerCall([](THHPIScriptInterface& pad) { return pad.ShowLogoObject(); }); };
  return d;
}

}  // namespace pinpad::tt8500
