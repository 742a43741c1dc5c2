#pragma once
// The application object that a library's windows need inside a host.
class QApplication;

namespace platform {

// The host's application object; when the host has none, one made on the calling thread under
// `name` and kept for the life of the process (a host without a display gets the offscreen
// platform, so a library call never stops the host). Null when the host's application object has
// no windows; `made` tells whether this call made it.
QApplication* EnsureLibraryApplication(const char* name, bool* made = nullptr);

}  // namespace platform
