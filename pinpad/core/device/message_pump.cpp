/*
 * Runs pending Qt events, and does so only on the UI thread.
 */
#include "pinpad/core/device/message_pump.h"

#include <QCoreApplication>

#include "platform/pumping_wait.h"

namespace pinpad {

void ProcessPendingMessages() {
  if (platform::onUiThread()) QCoreApplication::processEvents();
}

}  // namespace pinpad
