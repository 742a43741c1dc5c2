/*
 * Builds one page of the set-up dialog: a caption, an object name and four buttons whose handlers
 * run while the dialog is open. The logo load and the test prompt take the port from the page at
 * the moment of the click, call the driver and turn its result into a message box.
 */
#include "pinpad/hhp/hhp3100/hhp3100_setup_page.h"

#include <optional>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/hhp/status/hhp_setup_kit.h"

namespace pinpad::hhp {
namespace {

constexpr size_t kTestTextBuffer = 255;  // the caller's buffer of 256 characters

void LoadDefaultLogo(TfrmPinPadSetup& dialog, const SetupPageWidgets& page) {
  const std::optional<std::string> file = dialog.RunOpenPictureDialog();
  // A picture dialog given up yields no file name, so the pad is left alone and no box appears.
  if (!file) return;
  const int32_t result = HHP3100_LoadLogo(dialog.Window(), *file, PagePort(page));
  if (result != kSuccess)
    SetupBox("An error was encountered while loading the logo:  " + TranResultText(result));
  else
    SetupBox("Logo loaded successfully");
}

void TestPrompt(TfrmPinPadSetup& dialog, const SetupPageWidgets& page) {
  const int32_t port = PagePort(page);
  std::string text;
  const int32_t result = HHP3100_TestPrompt(dialog.Window(), "Test - Enter text", &text, port);
  // Cut before it goes into the box: a text of 300 characters would be shown as its first 255.
  if (text.size() > kTestTextBuffer) text.resize(kTestTextBuffer);
  if (result != kSuccess)
    SetupBox("The test was unsuccessful:  " + TranResultText(result));
  else
    SetupBox("The test was successful. \n\nText returned from device:  '" + text + "'");
}

}  // namespace

SetupPage HHP3100SetupPage() {
  return {.caption = "HHP TT3101",
          .objectName = "tab3101",
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
            // The handlers run after Build has returned, so the dialog and the page they refer to
            // must live as long as the buttons.
            SetupPageWidgets* p = &page;
            dialog.AddButton(page, "&Load Default Logo...",
                             [&dialog, p] { LoadDefaultLogo(dialog, *p); });
            dialog.AddButton(page, "&Edit Logo Template...",
                             [&dialog] { EditLogoTemplate(dialog, false); });
            dialog.AddButton(page, "&Test...", [&dialog, p] { TestPrompt(dialog, *p); });
            dialog.AddButton(page, "Slide Show...", [&dialog, p] {
              dialog.OpenSlideShowManager(kWelchAllynHHP3100, PagePort(*p));
            });
          }};
}

}  // namespace pinpad::hhp
