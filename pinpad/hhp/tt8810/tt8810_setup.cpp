/*
 * Supplies the buttons of the pad's set-up page and the image operations of the slide-show
 * manager. The logo load and the text test call the driver on the page's port and report the
 * outcome in a message box. The image operations open nothing themselves: they go through OnPad to
 * a library that is already held, and give their failure value when it is missing, not loaded or
 * busy. They therefore belong between the device's Open and Close.
 */
#include "pinpad/hhp/tt8810/tt8810_setup.h"

#include <optional>
#include <string>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/hhp/status/hhp_setup_kit.h"
#include "pinpad/hhp/tt8810/tt8810_driver.h"

namespace pinpad::tt8810 {
namespace {

using T = padcom::Pad8800Table;

constexpr size_t kTestTextBuffer = 255;  // the caller's buffer of 256 characters

void LoadDefaultLogo(TfrmPinPadSetup& dialog, const SetupPageWidgets& page) {
  const std::optional<std::string> file = dialog.RunOpenPictureDialog();
  // When no file is chosen, the action ends without a message and without touching the pad.
  if (!file) return;
  const int32_t result = HHP8810_LoadLogo(dialog.Window(), *file, hhp::PagePort(page));
  if (result != kSuccess)
    SetupBox("An error was encountered while loading the logo:  " + TranResultText(result));
  else
    SetupBox("Logo loaded successfully");
}

void TestPrompt(TfrmPinPadSetup& dialog, const SetupPageWidgets& page) {
  std::string text;
  const int32_t result =
      HHP8810_TestPrompt(dialog.Window(), "Test - Enter text", &text, hhp::PagePort(page));
  if (text.size() > kTestTextBuffer) text.resize(kTestTextBuffer);
  if (result != kSuccess)
    SetupBox("The test was unsuccessful:  " + TranResultText(result));
  else
    SetupBox("The test was successful. \n\nText returned from device:  '" + text + "'");
}

// One call through the library the status window holds; `fallback` when none is held, or while
// its thread is still inside a call the page would wait for.
template <class R, class Fn, class... A>
R OnPad(R fallback, Fn T::*entry, A... args) {
  auto pad = padcom::HeldPadLibrary(0);
  if (!pad || !pad->Loaded() || pad->Busy()) return fallback;
  // The library's result is converted to R, so a bool caller gets true for any non-zero value.
  return static_cast<R>(pad->Call(entry, args...));
}

// The call must succeed and also set found; a pad that cannot be reached therefore counts as not
// holding the image.
bool ImageStored(int32_t n) {
  uint8_t found = 0;
  return OnPad<bool>(false, &T::pad8800MemFind, static_cast<int16_t>(n), &found) && found != 0;
}

void ShowImage(int32_t n) {
  OnPad<int32_t>(0, &T::pad8800Clear);
  OnPad<int32_t>(0, &T::pad8800DisplayObject, static_cast<int16_t>(n), int16_t{0}, int16_t{0});
}

}  // namespace

SetupPage TT8810SetupPage() {
  return {.caption = "HHP TT8810",
          .objectName = "tab8810",
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
            // The button callbacks keep the address of page and not a copy, so the widgets must
            // stay in place as long as the buttons can be pressed. In return, the port is read at
            // the moment of the press.
            SetupPageWidgets* p = &page;
            dialog.AddButton(page, "&Load Default Logo...",
                             [&dialog, p] { LoadDefaultLogo(dialog, *p); });
            dialog.AddButton(page, "&Edit Logo Template...",
                             [&dialog] { hhp::EditLogoTemplate(dialog, false); });
            dialog.AddButton(page, "&Test...", [&dialog, p] { TestPrompt(dialog, *p); });
            dialog.AddButton(page, "Slide Show...", [&dialog, p] {
              dialog.OpenSlideShowManager(kHHPTT8810, hhp::PagePort(*p));
            });
          }};
}

SlideImageDevice TT8810SlideImages() {
  return {.storage = SlideStorage::PadImages,
          .picture = {.width = 320, .height = 240, .format = "bmp"},
          .fileFilter = "Bitmaps|*.bmp",
          .Open = [](platform::HWND window,
                     int32_t comPort) { return HHP8810_InitOnPort(window, comPort); },
          .Close = [] { HHP8810_Close(0); },
          .ImageStored = ImageStored,
          .FreeMemoryKB = []() -> std::optional<int32_t> {
            int32_t kb = 0;
            // A failed call gives no value instead of 0, which keeps an unknown amount apart from
            // a full memory.
            if (!OnPad<int32_t>(0, &T::pad8800MemGetFree, &kb)) return std::nullopt;
            return kb;
          },
          .StoreImage =
              [](int32_t n, const std::string& file) {
                // A result of 0 from the library and the fallback for an unusable one both come
                // back as false.
                return OnPad<int32_t>(0, &T::pad8800MemLoadBitmapFile, static_cast<int16_t>(n),
                                      file.c_str()) != 0;
              },
          .DeleteImage =
              [](int32_t n) {
                return OnPad<int32_t>(0, &T::pad8800MemDelete, static_cast<int16_t>(n)) != 0;
              },
          .DisplayImage = ShowImage,
          .ShowLogo = [] { OnPad<int32_t>(0, &T::pad8800PutLogo); }};
}

}  // namespace pinpad::tt8810
