/*
 * Gives the dialogs their pictures, fonts, placement and background. The picture functions go
 * through Picture, which loads from the compiled-in resources, and PlaceDialog takes its window
 * icon the same way. EnsureDialogApplication has to succeed first, because Qt needs an application
 * object before a pixmap or widget can be made.
 */
#include "paymentcontrol/dialogs/dialog_support.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <cstdlib>

#include "paymentcontrol/objects/object_support.h"
#include "platform/application_object.h"

// The pictures are compiled into this static library; Qt registers them on request.
static void InitDialogResources() { Q_INIT_RESOURCE(dialogs); }

namespace paymentcontrol {
namespace {

QPixmap Picture(const char* name) {
  // The static runs the registration once, on the first picture asked for; without it the ":/"
  // path below would find nothing in a static library.
  static const bool registered = (InitDialogResources(), true);
  (void)registered;
  return QPixmap(QString(":/paymentcontrol/dialogs/") + name);
}

}  // namespace

QApplication& EnsureDialogApplication() {
  QApplication* app = platform::EnsureLibraryApplication("Veltrix32");
  if (!app) throw ControlError("The host's application object has no windows");
  return *app;
}

QPixmap DownloadIconPicture() { return Picture("DownloadIcon"); }
QPixmap LogoPicture() { return Picture("Logo"); }
QPixmap MessageIconPicture() { return Picture("MessageIcon"); }

QFont DialogFont(const QString& family, int pixelHeight, bool bold) {
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

void PlaceDialog(QDialog& dialog, int clientWidth, int clientHeight) {
  dialog.setFixedSize(clientWidth, clientHeight);
  dialog.setWindowIcon(QIcon(DownloadIconPicture()));
  // Without a primary screen the dialog keeps its size and icon but is not moved. On a free area
  // 1920 wide starting at 0, a 470 wide dialog gets x = 725.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog.move(area.x() + (area.width() - clientWidth) / 2,
                area.y() + (area.height() - clientHeight) / 2);
  }
}

void SetBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, color);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

}  // namespace paymentcontrol
