#pragma once
// The print program's windows live in a module of their own beside the program, loaded only
// where it runs on a screen: Qt Widgets and Qt's print support, and the print scheduler's
// client library they bring, stay out of the start of a print that has none.
#include <QGuiApplication>
#include <memory>
#include <string>

#include "platform/ui_services.h"

namespace melvane {

// The module's file name, in the folder of the program's file.
inline constexpr char kScreenModule[] = "libMelvaneScreen.so";
// Its entry points: the application object with windows, and Qt's dialogs.
using ScreenApplicationFn = QGuiApplication* (*)(int* argc, char** argv);
using ScreenDialogsFn = platform::UiServices* (*)();
inline constexpr char kScreenApplicationEntry[] = "KelMelvaneScreenApplication";
inline constexpr char kScreenDialogsEntry[] = "KelMelvaneScreenDialogs";

// Loads the module from `folder` (default: the folder of the running program's file) and
// makes the application object with windows. Null, with `why` saying why, when the module
// cannot be loaded or lacks an entry point.
std::unique_ptr<QGuiApplication> StartScreenApplication(int& argc, char** argv, std::string* why,
                                                        const std::string& folder = {});
// Qt's dialogs from the module once it is loaded; null before.
std::unique_ptr<platform::UiServices> ScreenDialogs();

}  // namespace melvane
