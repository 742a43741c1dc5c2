/*
 * Gives the pads' set-up pages a drawn logo template, a save-and-edit step for it, and the
 * selected COM port as a number. Failures reach the page as exceptions, while a cancelled save
 * dialog is no error.
 */
#include "pinpad/hhp/status/hhp_setup_kit.h"

#include <QColor>
#include <QComboBox>
#include <cstdlib>
#include <optional>
#include <string>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace pinpad::hhp {

QImage LogoTemplate(bool colour) {
  QImage image(320, 240, QImage::Format_RGB888);
  image.fill(Qt::white);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 240; ++y) {
      const bool frame = x < 4 || y < 4 || x >= 316 || y >= 236;
      // The band follows the diagonal in integer steps, 11 pixels high: at x = 160 the centre is
      // 120, so y from 115 to 125 is drawn.
      const bool band = std::abs(x * 240 / 320 - y) < 6;
      if (frame)
        image.setPixelColor(x, y, Qt::black);
      else if (band)
        image.setPixelColor(x, y, colour ? QColor(0, 90, 170) : QColor(Qt::black));
    }
  // Only black and white were drawn for this case, so the threshold conversion to one bit loses
  // nothing.
  return colour ? image : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

void EditLogoTemplate(TfrmPinPadSetup& dialog, bool colour) {
  SetupBox(
      "You will now be prompted to save the default logo image template to a folder.  Once the "
      "image has been saved to a folder it will be loaded in the default editor for Bitmaps where "
      "it can be edited and customized.  To load the logo into the device select the 'Load "
      "Default Logo...' option and select the logo Bitmap that was edited.");
  platform::SaveAsRequest request;
  request.title = "Save Logo Template for Editing";
  request.fileName = "Logo.bmp";
  request.filter = "Bitmaps (*.bmp)|*.bmp";
  request.defaultExtension = "bmp";
  const std::optional<std::string> file = platform::ui().saveAs(request);
  // The operator cancelled the dialog: nothing is written or opened.
  if (!file) return;
  const auto host = platform::toHostPath(*file);
  // The picture is written through the host path, but the message and ShellOpen use the path as
  // the operator chose it.
  if (!host || !LogoTemplate(colour).save(QString::fromStdString(host->string()), "BMP"))
    throw KeystrelError("Cannot create file " + *file);
  dialog.ShellOpen(*file);
}

// A page without a port list is treated like one with nothing selected: both pass an empty text to
// StrToInt.
int32_t PagePort(const SetupPageWidgets& page) {
  return StrToInt(page.port ? page.port->currentText().toStdString() : std::string());
}

}  // namespace pinpad::hhp
