// The print program's windows (programs/printer/screen.h): Qt Widgets' application object and
// the platform's Qt dialogs, in a module the program loads only on a screen.
#include <QApplication>
#include <type_traits>

#include "platform/ui_services.h"
#include "programs/printer/screen.h"

extern "C" {

__attribute__((visibility("default"))) QGuiApplication* KelMelvaneScreenApplication(int* argc,
                                                                                    char** argv) {
  return new QApplication(*argc, argv);
}

__attribute__((visibility("default"))) platform::UiServices* KelMelvaneScreenDialogs() {
  return platform::makeQtUiServices().release();
}

}  // extern "C"

// The entry points have the types the program calls them by.
static_assert(std::is_same_v<decltype(&KelMelvaneScreenApplication), melvane::ScreenApplicationFn>);
static_assert(std::is_same_v<decltype(&KelMelvaneScreenDialogs), melvane::ScreenDialogsFn>);
