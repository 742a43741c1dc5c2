// Built only into libKeystrelTestPad.so, the tests' variant of the library: the test device class
// over the serial link serves the VeriFone Mx 850 (COM 7), so an outside host can run a
// status-window operation against the pad simulator; and an operator who presses Cancel on the
// set-up dialog as soon as it shows, so that an outside host can open it and get control back.
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/test_helpers/serial_test_pad_device.h"

namespace {

// Runs when the library makes its application object (a host without one).
void CancelTheSetupDialogWhenShown() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmPinPadSetup" && w->isVisible())
        if (auto* cancel = w->findChild<QPushButton*>("btnCancel")) cancel->click();
  });
  timer->start(50);
}

const bool g_registered = [] {
  pinpad::RegisterDeviceClass(pinpad::kVeriFoneMx850,
                              [] { return std::make_unique<pinpad_test::SerialTestPad>(); });
  qAddPreRoutine(CancelTheSetupDialogWhenShown);
  return true;
}();

}  // namespace
