#pragma once
// Drives the control's modal windows from timers, as a person would: finds a top-level window
// by its objectName and presses its buttons by theirs.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace paymentcontrol::testing_dialogs {

// The visible top-level window named `name`, or null.
inline QWidget* FindWindow(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

// Presses the button `button` of the window `window` now; false when either is missing or the
// button is hidden or disabled.
inline bool Press(const QString& window, const QString& button) {
  QWidget* w = FindWindow(window);
  if (!w) return false;
  auto* b = w->findChild<QAbstractButton*>(button);
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  b->click();
  return true;
}

// From `afterMs` on, every 20 ms, calls `act` with the window `window` once it is shown; gives
// up after `limitMs`. `act` runs once. The timer belongs to `owner`'s lifetime (a test object).
inline void WhenShown(QObject* owner, const QString& window, int afterMs,
                      std::function<void(QWidget*)> act, int limitMs = 20000) {
  auto* timer = new QTimer(owner);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    if (clock->elapsed() < afterMs) return;
    QWidget* w = FindWindow(window);
    if (w || clock->elapsed() > limitMs) {
      timer->stop();
      timer->deleteLater();
      if (w) act(w);
    }
  });
  timer->start(20);
}

// Presses `button` of `window` once it is shown, `afterMs` or later.
inline void PressWhenShown(QObject* owner, const QString& window, const QString& button,
                           int afterMs = 0, bool* pressed = nullptr) {
  WhenShown(owner, window, afterMs, [=](QWidget*) {
    const bool done = Press(window, button);
    if (pressed) *pressed = done;
  });
}

}  // namespace paymentcontrol::testing_dialogs
