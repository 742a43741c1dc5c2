#pragma once
// What a family still holds when the library unloads, or when the process exits while the loader
// keeps the library: released from a handler registered as the library's own statics are, so it
// runs at the library's unload, or at exit in reverse order of registration among every
// library's statics. An outside library loaded after the family armed its release (a script
// server, the OPOS controls) has its statics destroyed at exit before that release would run;
// the family arms its release again once such a library is loaded, so that the objects it holds
// of that library go while the library is still whole.
#include <string_view>

namespace pinpad {

// Registers `release` to run at the library's unload or the process's exit, once per
// (`release`, `key`); a key armed before is passed over. `release` must find nothing left to do
// when it runs again.
void ArmReleaseAtUnload(void (*release)(), std::string_view key);

}  // namespace pinpad
