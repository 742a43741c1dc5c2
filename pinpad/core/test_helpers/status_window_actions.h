#pragma once
// Test support for the status window: act on it while an operation runs inside it.
#include <QObject>
#include <QTimer>
#include <functional>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_status_form.h"

namespace pinpad_test {

// Polls every 5 ms on the UI thread (inside whatever event processing runs) and does `action`
// once `condition` holds; stops with its context object.
inline void actWhen(QObject* context, std::function<bool()> condition,
                    std::function<void()> action) {
  auto* timer = new QTimer(context);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, context, [timer, condition, action] {
    if (!condition()) return;
    timer->stop();
    action();
  });
  timer->start();
}

// The status window of the request under way, when it is shown.
inline pinpad::TfrmPINPadStatus* shownStatusWindow() {
  pinpad::TfrmPINPadStatus* form = pinpad::Library().frmPINPadStatus;
  return form && form->isVisible() ? form : nullptr;
}

}  // namespace pinpad_test
