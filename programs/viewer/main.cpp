// Pagoro, the report viewer: shows the report of the request named on the command line.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/viewer/frmViewer.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (platform::commandLineTail().empty())
    std::cerr << "Pagoro: no request named (an empty viewer is shown). usage: Pagoro <request>, "
                 "the name of an invoice request (INV_...) in \\\\<Server>\\VOXHUB\\ or of a "
                 "shop request (SHOPR..., SHOPQ...) in the store's \"temp\\\" folder"
              << std::endl;
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Pagoro")) return platform::kNoDisplayExitCode;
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
