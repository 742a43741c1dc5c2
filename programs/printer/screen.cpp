/*
 * Opens the windows module, looks up its two entry points and calls the first for the application
 * object. The second is kept in a mutex-guarded global, from which ScreenDialogs makes dialogs
 * later; until a start has got that far, ScreenDialogs gives null.
 */
#include "programs/printer/screen.h"

#include <filesystem>
#include <mutex>

#include "platform/process.h"
#include "platform/shared_library.h"

namespace melvane {
namespace {

std::mutex g_moduleMutex;
ScreenDialogsFn g_dialogs = nullptr;

}  // namespace

std::unique_ptr<QGuiApplication> StartScreenApplication(int& argc, char** argv, std::string* why,
                                                        const std::string& folder) {
  const std::filesystem::path where =
      folder.empty() ? std::filesystem::path(platform::runningProgramFile()).parent_path()
                     : std::filesystem::path(folder);
  const std::string file = (where / kScreenModule).string();
  // Kept for the rest of the process: the application object and the dialogs come from it.
  std::string reason;
  void* module = platform::openSharedLibrary(file, &reason);
  if (!module) {
    if (why)
      *why = "the windows module " + file + " cannot be loaded" +
             (reason.empty() ? std::string() : " (" + reason + ")");
    return nullptr;
  }
  auto application = reinterpret_cast<ScreenApplicationFn>(
      platform::sharedLibraryEntry(module, kScreenApplicationEntry));
  auto dialogs =
      reinterpret_cast<ScreenDialogsFn>(platform::sharedLibraryEntry(module, kScreenDialogsEntry));
  // Both entries are checked before either is used, so a module lacking one is closed with
  // g_dialogs unchanged.
  if (!application || !dialogs) {
    if (why) *why = "the windows module " + file + " lacks its entry points";
    platform::closeSharedLibrary(module);
    return nullptr;
  }
  {
    std::lock_guard lock(g_moduleMutex);
    g_dialogs = dialogs;
  }
  // QApplication keeps a reference to this argc, so the caller's argc and argv must outlive the
  // returned object.
  return std::unique_ptr<QGuiApplication>(application(&argc, argv));
}

std::unique_ptr<platform::UiServices> ScreenDialogs() {
  std::lock_guard lock(g_moduleMutex);
  // Each successful call makes a new object, which the caller owns.
  return std::unique_ptr<platform::UiServices>(g_dialogs ? g_dialogs() : nullptr);
}

}  // namespace melvane
