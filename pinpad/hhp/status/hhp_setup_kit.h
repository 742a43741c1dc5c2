#pragma once
// What the set-up pages of the HHP pads share: the logo template the operator edits, and the
// page's COM port as a number.
#include <QImage>
#include <cstdint>

namespace pinpad {
class TfrmPinPadSetup;
struct SetupPageWidgets;
}  // namespace pinpad

namespace pinpad::hhp {

// A 320 x 240 picture with a frame and a diagonal band, so the editor opens on a picture of the
// right size and depth: monochrome (HHP 3100, TT8810) or 24-bit colour (TT8500, TT8501).
QImage LogoTemplate(bool colour);

// "&Edit Logo Template...": explains the steps, asks where to save the template as "Logo.bmp",
// saves it there and opens it in the desktop's editor. KeystrelError when it cannot be written.
void EditLogoTemplate(TfrmPinPadSetup& dialog, bool colour);

// The page's COM port list as a number; KeystrelError naming the text when nothing is selected.
int32_t PagePort(const SetupPageWidgets& page);

}  // namespace pinpad::hhp
