/*
 * Polls a condition at a fixed pace, deciding once, at the start, whether this thread pumps Qt
 * events between checks.
 */
#include "platform/pumping_wait.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace platform {

bool onUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool pumpingWait(const std::function<bool()>& done, uint32_t timeoutMs, uint32_t stepMs) {
  const uint32_t start = tickCount();
  const bool pump = onUiThread();
  for (;;) {
    if (done()) return true;
    // Unsigned subtraction survives a wrapping counter: start 0xFFFFFFF0 and now 0x10 give 32.
    if (tickCount() - start >= timeoutMs) return false;
    if (pump) QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
}

}  // namespace platform
