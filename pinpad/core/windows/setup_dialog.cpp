/*
 * Keeps one replaceable callback in a function-local static, so registering works even during
 * another file's static initialisation.
 */
#include "pinpad/core/windows/setup_dialog.h"

namespace pinpad {
namespace {

std::function<void()>& Dialog() {
  static std::function<void()> dialog;
  return dialog;
}

}  // namespace

void RegisterSetupDialog(std::function<void()> show) { Dialog() = std::move(show); }

void ShowSetupDialog() {
  if (Dialog()) Dialog()();
}

}  // namespace pinpad
