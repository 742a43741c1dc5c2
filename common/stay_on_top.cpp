#include "common/stay_on_top.h"

#include <QWidget>

namespace common {

long SetStayOnTop(QWidget* window, bool on) {
  if (!window) return 0;
  if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
    // Changing a window flag hides the window; it comes back where it was.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible) {
      window->setGeometry(geometry);
      window->show();
    }
  }
  return on ? 1 : 0;
}

}  // namespace common
