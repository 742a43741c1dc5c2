/*
 * Builds the shared pieces of the status windows from the fixed bounds in the header. The Make
 * functions return widgets owned by their Qt parent, so callers keep plain pointers and do not
 * delete them. StyleStatusWindow treats the dialog itself and belongs before it is shown, since
 * changing window flags hides a visible window.
 */
#include "pinpad/core/device/status_window_parts.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace pinpad {

void PlaceWidget(QWidget* widget, const WindowBounds& b) {
  widget->setGeometry(b.left, b.top, b.width, b.height);
}

void StyleStatusWindow(QDialog& window, const QString& caption) {
  window.setWindowTitle(caption);
  // CustomizeWindowHint switches off the default title bar hints, so only the title asked for here
  // remains.
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  window.setPalette(pal);
  QFont f(QStringLiteral("MS Sans Serif"));
  const double dpi = window.logicalDpiY() > 0 ? window.logicalDpiY() : 96.0;
  // Points shrink as the resolution grows, which keeps the pixel size about the same: 96 dpi gives
  // 8, 120 dpi gives 6 (6.9 cut off), 192 dpi gives 4. The lower limit of 1 is there because Qt
  // rejects a size of 0.
  f.setPointSize(std::max(1, static_cast<int>(8.0 * 96.0 / dpi + 0.5)));
  window.setFont(f);
}

QFrame* MakeStatusPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  PlaceWidget(panel, kStatusPanelBounds);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A child widget does not paint its own background by default, so without this the white would
  // not appear.
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel->setPalette(white);
  return panel;
}

QLabel* MakeStatusLabel(QFrame* panel, int pixelSize) {
  auto* label = new QLabel(panel);
  PlaceWidget(label, kStatusLabelBounds);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette black = label->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(black);
  return label;
}

QFrame* MakePicturePanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  PlaceWidget(panel, kPicturePanelBounds);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  panel->setAutoFillBackground(true);
  QPalette workspace = panel->palette();
  workspace.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));  // application workspace
  panel->setPalette(workspace);
  return panel;
}

QPushButton* MakeStatusButton(QWidget* parent, const char* caption, const WindowBounds& bounds) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  PlaceWidget(button, bounds);
  button->setAutoDefault(false);
  // Otherwise the button would appear together with its parent; a layout has to show the ones it
  // needs.
  button->hide();
  return button;
}

}  // namespace pinpad
