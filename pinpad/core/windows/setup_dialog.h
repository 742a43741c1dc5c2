#pragma once
// The set-up dialog as PINDevice_EditSetup runs it: modal, on the caller's thread; it may change
// the configured device. The dialog registers itself here; until it does, nothing is shown.
#include <functional>

namespace pinpad {

void RegisterSetupDialog(std::function<void()> show);
void ShowSetupDialog();

}  // namespace pinpad
