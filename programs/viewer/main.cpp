// Pagoro, the report viewer: shows the report of the request named on the command line.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/viewer/frmViewer.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "Pagoro",
    .arguments = "<request>",
    .description =
        "  Shows the report of one request in a window and deletes the request once shown. The "
        "request\n"
        "  is an invoice request (INV_...) in \\\\<Server>\\VOXHUB\\ or a shop request (SHOPR..., "
        "SHOPQ...)\n"
        "  in the store's \"temp\\\" folder; the server and the store come from the settings file\n"
        "  KelCatalog.ini of the workstation, the prefix $KEL_PREFIX (default "
        "~/.local/share/brightmoor).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  platform::setCommandLine(argc, argv);
  // Started by hand without a request: what it expects, not an empty window.
  if (platform::commandLineTail().empty()) {
    std::cerr << "Pagoro: no request named\n" << platform::usageLine(kUsage);
    return 2;
  }
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Pagoro")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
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
