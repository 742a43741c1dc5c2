#pragma once
// The application object the library's windows need.
class QApplication;

namespace pinpad {

// The host's application object; when the host has none, one made on the calling thread and
// kept for the life of the process (a host without a display gets the offscreen platform, so a
// library call never stops the host). A KeystrelError when the host has an application object
// without windows, or when called on another thread than the application object's (the
// library's windows run only there).
QApplication& EnsureApplicationObject();

}  // namespace pinpad
