// Pagoro, the report viewer: shows the report of the request named on the command line.
#include <QApplication>
#include <filesystem>
#include <string>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/viewer/frmViewer.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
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
