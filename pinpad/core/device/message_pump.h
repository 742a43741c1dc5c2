#pragma once
// The library's one way of letting window messages run in the middle of a device operation: the
// waits, the status windows, the drivers and the dialogs call it so that the operator's buttons
// and the host's windows stay live while the caller's thread is busy.
namespace pinpad {

// Processes the pending events of the application object, on its thread only; on any other
// thread (the slide show's) and without an application object it does nothing.
void ProcessPendingMessages();

}  // namespace pinpad
