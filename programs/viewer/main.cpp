// Pagoro, the report viewer: shows the report of the request named on the command line.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "programs/viewer/frmViewer.h"

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The viewer is a window: without a display to show it on, Qt would abort. The offscreen and
// other explicitly chosen platforms need none.
bool haveDisplay() {
  const std::string platform = environment("QT_QPA_PLATFORM");
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
    return true;
  if (platform.rfind("wayland", 0) == 0) return !environment("WAYLAND_DISPLAY").empty();
  if (platform.rfind("xcb", 0) == 0) return !environment("DISPLAY").empty();
  return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();
}

}  // namespace

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (platform::commandLineTail().empty())
    std::cerr << "Pagoro: no request named (an empty viewer is shown). usage: Pagoro <request>, "
                 "the name of an invoice request (INV_...) in \\\\<Server>\\VOXHUB\\ or of a "
                 "shop request (SHOPR..., SHOPQ...) in the store's \"temp\\\" folder"
              << std::endl;
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!haveDisplay()) {
    std::cerr << "Pagoro: no display to show the viewer on (set DISPLAY, or run it under xvfb-run)"
              << std::endl;
    return 2;
  }
  QApplication app(argc, argv);
  // A request name without a folder is a file in the folder the program was started in.
  std::error_code ec;
  if (auto folder = platform::hostToWindowsPath(std::filesystem::current_path(ec)); folder && !ec)
    platform::setCurrentDirectory(*folder);
  frmViewer window;
  if (auto code = window.Form_Load(platform::commandLineTail())) return *code;
  if (!window.isVisible()) window.show();
  return app.exec();
}
