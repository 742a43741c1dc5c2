#pragma once
// What the payment control's windows share: the application object they need, their pictures
// (the download icon every window carries, the logo, the message icon) and their placement.
#include <QFont>
#include <QPixmap>
#include <QString>

class QApplication;
class QDialog;
class QWidget;

namespace paymentcontrol {

// The host's application object; one the control makes (offscreen when there is no display)
// when the host has none. Throws ControlError when the host's object has no windows.
QApplication& EnsureDialogApplication();

// The group icon resource "DownloadIcon", the logo (105 by 96) and the message icon (51 by 49).
QPixmap DownloadIconPicture();
QPixmap LogoPicture();
QPixmap MessageIconPicture();

// A font of `family` whose characters are `pixelHeight` pixels high.
QFont DialogFont(const QString& family, int pixelHeight, bool bold);

// Gives the window its fixed client size, the download icon, and places it in the middle of
// the screen it will show on.
void PlaceDialog(QDialog& dialog, int clientWidth, int clientHeight);

// Paints the window's background in `color` (white forms, the window colour).
void SetBackground(QWidget& widget, const QColor& color);

}  // namespace paymentcontrol
