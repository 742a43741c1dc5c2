#include "programs/printassign/dorrin_app.h"

#include <QApplication>
#include <QPrinterInfo>

#include "programs/printassign/dorrin_window.h"

namespace dorrin {

int Run() {
  // The installed print queues, in the platform's order.
  DorrinWindow window(QPrinterInfo::availablePrinterNames());
  window.load();
  window.show();
  return QApplication::exec();
}

}  // namespace dorrin
