// Built only into libKeystrelTestPad.so, the tests' variant of the library: the test device class
// over the serial link serves the VeriFone Mx 850 (COM 7), so an outside host can run a
// status-window operation against the pad simulator; and an operator who presses Cancel on the
// set-up dialog as soon as it shows, so that an outside host can open it and get control back.
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/test_helpers/serial_test_pad_device.h"

namespace {

// The operator's timer; it goes with the library, whose code it runs.
struct Operator {
  QPointer<QTimer> timer;
  ~Operator() { delete timer.data(); }
} g_operator;

// Runs when the library makes its application object (a host without one).
void CancelTheSetupDialogWhenShown() {
  g_operator.timer = new QTimer(QCoreApplication::instance());
  QObject::connect(g_operator.timer.data(), &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmPinPadSetup" && w->isVisible())
        if (auto* cancel = w->findChild<QPushButton*>("btnCancel")) cancel->click();
  });
  g_operator.timer->start(50);
}

const bool g_registered = [] {
  pinpad::RegisterDeviceClass(pinpad::kVeriFoneMx850,
                              [] { return std::make_unique<pinpad_test::SerialTestPad>(); });
  // Only in a host without an application object: a host with its own answers its dialogs.
  if (!QCoreApplication::instance()) qAddPreRoutine(CancelTheSetupDialogWhenShown);
  return true;
}();

}  // namespace
