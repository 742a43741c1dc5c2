/*
 * Builds the set-up dialog's page for an Mx model and carries out what its buttons ask.
 * MxSetupPage returns a description whose Build step adds the buttons, and each handler works on
 * the dialog passed to Build. A chosen logo is checked against the configured model's picture size
 * and copied into the selected device's data folder; sending it to the pad is left to the form
 * load. The slide-show and form-load handlers both run the driver's Init and then stop a running
 * slide show before going further.
 */
#include "pinpad/verifone/mx/mx_setup_page.h"

#include <QImage>
#include <cctype>
#include <filesystem>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/paths.h"

namespace pinpad::mx {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The logo's size on the configured device: its model's full-screen picture, 320 x 240 for any
// other device.
void PictureSize(int32_t configured, int& width, int& height) {
  const Model* model = FindModel(configured);
  width = model ? model->PictureWidth : 320;
  height = model ? model->PictureHeight : 240;
}

// A signed bitmap passes unexamined; any other file must be a picture of the configured
// device's size.
bool ValidateLogoImage(TfrmPinPadSetup& dialog, const std::string& winPath) {
  // The ending is compared in capitals, so "logo.sbmp" and "LOGO.SBMP" both pass without being
  // opened.
  if (Upper(winPath).ends_with(".SBMP")) return true;
  QImage image;
  // A path with no host equivalent leaves the image null, so it ends in the same error as a file
  // Qt can't decode.
  if (auto host = platform::toHostPath(winPath)) image.load(QString::fromStdString(host->string()));
  if (image.isNull()) throw KeystrelError("Unable to load the picture " + winPath);
  int width = 0, height = 0;
  PictureSize(dialog.ConfiguredType(), width, height);
  if (image.width() == width && image.height() == height) return true;
  SetupBox("Invalid image resolution.  The image must be " + std::to_string(width) + "x" +
               std::to_string(height),
           "PIN Pad Setup", platform::kMbIconWarning);
  return false;
}

void SelectLogoFile(TfrmPinPadSetup& dialog) {
  if (FindModel(dialog.ConfiguredType())) {
    int width = 0, height = 0;
    PictureSize(dialog.ConfiguredType(), width, height);
    SetupBox("The logo file must be a .jpg file with a size of " + std::to_string(width) + " x " +
             std::to_string(height) + " pixels.");
  }
  // The JPEG choice leaves the dialog's own filter and name as they were.
  TfrmPinPadSetup::PictureDialogState& picture = dialog.PictureDialog();
  // The picture dialog's state belongs to the whole dialog, so it is put back right after the run,
  // before a cancelled choice can return.
  const TfrmPinPadSetup::PictureDialogState former = picture;
  picture = {"JPEG|*.jpg", ""};
  const std::optional<std::string> file = dialog.RunOpenPictureDialog();
  picture = former;
  if (!file) {
    SetupBox("Canceled.");
    return;
  }
  const std::string target =
      GetDataFolder() + "\\Keystrel\\" + dialog.SelectedDevice() + "\\logo" + ".jpg";
  // Must come before the copy: copy_file reports an error when source and target are the same
  // file.
  if (Upper(*file) == Upper(target)) {
    SetupBox("This logo file was already selected.");
    return;
  }
  if (!ValidateLogoImage(dialog, *file)) return;
  const auto from = platform::toHostPath(*file), to = platform::toHostPath(target);
  std::error_code ec;
  bool copied = from && to;
  if (copied) {
    std::filesystem::create_directories(to->parent_path(), ec);
    // copy_file sets ec afresh, so a folder that could not be created shows up here as a failed
    // copy.
    copied = std::filesystem::copy_file(*from, *to,
                                        std::filesystem::copy_options::overwrite_existing, ec) &&
             !ec;
  }
  if (copied)
    SetupBox("Image selected.  Use \"Load Forms to Device\" to accept.");
  else
    SetupBox("An error was encountered while loading the logo.");
}

void OpenSlideShow(TfrmPinPadSetup& dialog) {
  // The driver answers 0 for success; on anything else the running show is left alone and the
  // manager stays closed.
  if (CallDriver(dialog.Services().Init, dialog.Window()) != 0) {
    SetupBox("Unable to Intiailize device", kKeystrelTitle, platform::kMbIconError);
    return;
  }
  const int32_t type = dialog.ConfiguredType();
  StopSlideShow(type, true);
  dialog.OpenSlideShowManager(type, 0);
}

void LoadForms(TfrmPinPadSetup& dialog) {
  if (!AskToLoadForms()) return;
  try {
    // The dialog's present settings are stored before Init opens the device. The save is inside
    // the try, so an error in it ends in the same box as a failed load.
    dialog.SaveSetupSettings();
    // Lives to the end of the try block, so the early return and an exception end it too.
    Hourglass hourglass;
    if (CallDriver(dialog.Services().Init, dialog.Window()) != 0) {
      SetupBox("Unable to Intiailize device", kKeystrelTitle, platform::kMbIconError);
      return;
    }
    StopSlideShow(dialog.ConfiguredType(), true);
    if (GENERIC_LoadForms(dialog.Window()) != 0) {
      SetupBox("Failed to load images", kKeystrelTitle);
    } else {
      // The logo is shown only once the forms have loaded; its result doesn't alter the success
      // message.
      CallDriver(dialog.Services().ShowLogo, dialog.Window());
      SetupBox("All forms loaded successfully", kKeystrelTitle);
    }
    ProcessPendingMessages();
  } catch (const std::exception&) {
    SetupBox("Error loading images to device.", kKeystrelTitle);
  }
}

}  // namespace

SetupPage MxSetupPage(const Model& model) {
  // Takes what follows the last space: "VeriFone Mx 860" gives "860", hence the caption "VeriFone
  // MX860" and the object name "tabMX860". A name without a space is used whole, since npos + 1 is
  // 0.
  const std::string number(model.DeviceName.substr(model.DeviceName.rfind(' ') + 1));
  return {.caption = "VeriFone MX" + number,
          .objectName = "tabMX" + number,
          .savedOnPick = true,
          .Build = [](TfrmPinPadSetup& dialog, const std::string&, SetupPageWidgets& page) {
            // The handlers hold the dialog by reference, so they must not run after it is gone.
            // Nothing refers to the model, whose number was copied into the strings above.
            dialog.AddButton(page, "Se&lect Logo File...", [&dialog] { SelectLogoFile(dialog); });
            dialog.AddButton(page, "&Test...", [&dialog] { RunPinTest(dialog); });
            dialog.AddButton(page, "Slide Show...", [&dialog] { OpenSlideShow(dialog); });
            dialog.AddButton(page, "Load Forms to Device...", [&dialog] { LoadForms(dialog); });
            SaveOnFieldChanges(dialog, page);
          }};
}

}  // namespace pinpad::mx
